#include "platform/fd_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/program_state.h"
#include "platform/stop_signal.h"
#include "platform/test_pty.h"

namespace platform {
namespace {

struct SocketPair {
  int door = -1, caller = -1;
  SocketPair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    door = fds[0];
    caller = fds[1];
  }
  ~SocketPair() {
    if (door >= 0) close(door);
    if (caller >= 0) close(caller);
  }
  void HangUpCaller() {
    close(caller);
    caller = -1;
  }
};

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(FdLink, ReceivedBytesComeOnePerReadInOrderWithEveryValue) {
  SocketPair pair;
  FdLink link(pair.door, pair.door, false);
  EXPECT_FALSE(link.DataWaiting());
  EXPECT_EQ(link.ReadByte(), 0);  // nothing waits

  std::string bytes = AllBytes() + "\x1b[A";
  WriteAll(pair.caller, bytes);
  std::string got;
  while (link.DataWaiting()) got.push_back(static_cast<char>(link.ReadByte()));
  EXPECT_EQ(got, bytes);
  EXPECT_FALSE(link.CarrierLost());
}

TEST(FdLink, PurgeDiscardsEverythingReceivedSoFar) {
  SocketPair pair;
  FdLink link(pair.door, pair.door, false);
  WriteAll(pair.caller, "RIPSCRIP015400 and more");
  link.Purge();
  EXPECT_FALSE(link.DataWaiting());
  WriteAll(pair.caller, "Y");
  ASSERT_TRUE(link.DataWaiting());
  EXPECT_EQ(link.ReadByte(), 'Y');
}

TEST(FdLink, SendDeliversALargeTextWholeThroughPartialWrites) {
  SocketPair pair;
  FdLink link(pair.door, pair.door, false);
  std::string text;
  for (int i = 0; i < 300000; ++i) text.push_back(static_cast<char>(i * 7 + i / 256));
  std::string received;
  std::thread reader([&] {
    while (received.size() < text.size()) {
      std::string chunk = ReadAvailable(pair.caller);
      if (chunk.empty()) break;
      received += chunk;
    }
  });
  link.Send(text);  // far more than the socket buffer holds
  reader.join();
  EXPECT_EQ(received, text);
  EXPECT_FALSE(link.CarrierLost());
}

TEST(FdLink, FloodOfKeysIsBoundedAndNothingIsLost) {
  SocketPair pair;
  FdLink link(pair.door, pair.door, false);
  std::string flood;
  for (int i = 0; i < 200000; ++i) flood.push_back(static_cast<char>('A' + i % 26));
  std::thread writer([&] {
    size_t at = 0;
    while (at < flood.size()) {
      ssize_t n = write(pair.caller, flood.data() + at, flood.size() - at);
      if (n > 0) at += static_cast<size_t>(n);
    }
  });
  std::string got;
  while (got.size() < flood.size()) {
    if (!link.DataWaiting()) {
      pollfd p = {link.Fd(), POLLIN, 0};
      poll(&p, 1, 1000);
      continue;
    }
    got.push_back(static_cast<char>(link.ReadByte()));
  }
  writer.join();
  EXPECT_EQ(got, flood);
}

TEST(FdLink, CallerHangingUpDropsTheCarrierAndSendingReturnsAtOnce) {
  struct Case {
    const char* name;
    bool pipes;  // separate pipes for input and output, as a BBS may hand them
    bool close_input;
  };
  const Case cases[] = {{"socket closed", false, true},
                        {"input pipe closed", true, true},
                        {"output pipe's reader gone", true, false}};
  InstallStopSignalHandlers();  // SIGPIPE must not kill the process
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.pipes) {
      SocketPair pair;
      FdLink link(pair.door, pair.door, false);
      pair.HangUpCaller();
      EXPECT_TRUE(link.CarrierLost());
      link.Send("nobody listens");
      EXPECT_EQ(link.Fd(), -1);
      continue;
    }
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    FdLink link(in[0], out[1], true);
    EXPECT_FALSE(link.CarrierLost());
    if (c.close_input) {
      close(in[1]);
      close(out[0]);
      EXPECT_TRUE(link.CarrierLost());
    } else {
      close(out[0]);
      link.Send("to a closed pipe");  // EPIPE, not a signal
      EXPECT_TRUE(link.CarrierLost());
      close(in[1]);
    }
    link.Send("more");
  }
}

TEST(FdLink, KeysSentJustBeforeTheHangUpAreStillDelivered) {
  SocketPair pair;
  FdLink link(pair.door, pair.door, false);
  WriteAll(pair.caller, "Q");
  pair.HangUpCaller();
  ASSERT_TRUE(link.DataWaiting());
  EXPECT_EQ(link.ReadByte(), 'Q');
  EXPECT_TRUE(link.CarrierLost());
}

TEST(FdLink, CallerWhoStopsReadingCannotHoldTheSendForever) {
  SocketPair pair;
  FdLink link(pair.door, pair.door, false);
  link.SetStallLimit(0.2);
  std::string screen(4 * 1024 * 1024, 'x');
  auto start = std::chrono::steady_clock::now();
  link.Send(screen);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 5.0);
  EXPECT_TRUE(link.CarrierLost());
  start = std::chrono::steady_clock::now();
  link.Send(screen);  // the carrier is gone: at once
  took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 0.1);
}

TEST(FdLink, GiveUpTestEndsAStalledSend) {
  SocketPair pair;
  FdLink link(pair.door, pair.door, false);
  int asked = 0;
  link.SetGiveUp([&] { return ++asked >= 3; });
  link.Send(std::string(4 * 1024 * 1024, 'y'));
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(link.CarrierLost());
}

TEST(FdLink, EveryStopSignalDropsTheCarrier) {
  InstallStopSignalHandlers();
  for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal_number));
    SocketPair pair;
    FdLink link(pair.door, pair.door, false);
    ResetProgramState();
    EXPECT_FALSE(link.CarrierLost());
    raise(signal_number);
    EXPECT_EQ(StopSignalled(), signal_number);
    EXPECT_TRUE(link.CarrierLost());
    EXPECT_EQ(link.Fd(), -1);
    ResetProgramState();
  }
}

TEST(FdLink, CloseGivesBackTheFlagsAndClosesOnlyWhatItOwns) {
  SocketPair pair;
  int before = fcntl(pair.door, F_GETFL);
  ASSERT_FALSE(before & O_NONBLOCK);
  {
    FdLink link(pair.door, pair.door, false);
    EXPECT_TRUE(fcntl(pair.door, F_GETFL) & O_NONBLOCK);
    link.Close();
    EXPECT_EQ(fcntl(pair.door, F_GETFL), before);
    EXPECT_FALSE(link.CarrierLost());  // an orderly close is no lost carrier
    link.Send("after close");          // does nothing
  }
  EXPECT_GE(fcntl(pair.door, F_GETFD), 0);  // not owned: still open

  int owned = dup(pair.door);
  { FdLink link(owned, owned, true); }
  EXPECT_EQ(fcntl(owned, F_GETFD), -1);
}

// Output is pending while the far end has not taken it: a socket's peer or
// a pipe's reader that has not read yet. A terminal's queue empties into
// its other side at once. Nothing is pending on a hung-up link.
TEST(FdLink, OutputIsPendingUntilTheFarEndHasReadIt) {
  {
    SocketPair pair;
    FdLink link(pair.door, pair.door, false);
    EXPECT_FALSE(link.OutputPending());
    link.Send("hello");
    EXPECT_TRUE(link.OutputPending());
    EXPECT_EQ(ReadAvailable(pair.caller, 1000), "hello");
    EXPECT_FALSE(link.OutputPending());
    link.Send("again");
    pair.HangUpCaller();
    link.DataWaiting();  // notices the hang-up
    EXPECT_FALSE(link.OutputPending());
  }
  {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    {
      FdLink link(in[0], out[1], false);
      link.Send("hello");
      EXPECT_TRUE(link.OutputPending());
      EXPECT_EQ(ReadAvailable(out[0], 1000), "hello");
      EXPECT_FALSE(link.OutputPending());
    }
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  }
  {
    TestPty pty(true);
    ASSERT_TRUE(pty.made);
    FdLink link(pty.slave, pty.slave, false);
    link.Send("hello");
    EXPECT_EQ(ReadAvailable(pty.master, 1000), "hello");
    EXPECT_FALSE(link.OutputPending());
  }
}

TEST(FdLink, UnusableDescriptorIsALostCarrierNotACrash) {
  FdLink link(-1, -1, false);
  EXPECT_TRUE(link.CarrierLost());
  EXPECT_FALSE(link.DataWaiting());
  link.Send("x");
  EXPECT_EQ(link.Fd(), -1);
  EXPECT_FALSE(link.OutputPending());
}

// Each write the link makes arrives as one record on a sequenced-packet
// socket: what has arrived, a record an element.
struct RecordPair {
  int door = -1, caller = -1;
  RecordPair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    door = fds[0];
    caller = fds[1];
  }
  ~RecordPair() {
    if (door >= 0) close(door);
    if (caller >= 0) close(caller);
  }
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    std::string buffer(1 << 20, '\0');
    for (;;) {
      ssize_t n = recv(caller, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n <= 0) break;
      writes.push_back(buffer.substr(0, static_cast<size_t>(n)));
    }
    return writes;
  }
};

TEST(FdLink, GatheredTextLeavesInOrderInOneWriteAtEachWayOut) {
  const std::string gathered = "\x1b[5;1H\x1b[1;33mA\x1b[44m" + AllBytes();
  const std::string full(FdLink::kMaxGathered, 'z');
  struct Case {
    const char* name;
    std::function<void(FdLink&)> out;
    std::string written;  // the one write
  };
  const Case cases[] = {
      {"flush", [](FdLink& l) { EXPECT_TRUE(l.Flush()); }, gathered},
      {"send", [](FdLink& l) { l.Send("now"); }, gathered + "now"},
      {"close", [](FdLink& l) { l.Close(); }, gathered},
      {"the buffer filled", [&](FdLink& l) { l.Gather(full); }, gathered + full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordPair pair;
    FdLink link(pair.door, pair.door, false);
    link.Gather(gathered.substr(0, 8));
    link.Gather(gathered.substr(8, 7));
    link.Gather("");
    link.Gather(gathered.substr(15));
    EXPECT_TRUE(pair.Writes().empty());
    EXPECT_TRUE(link.OutputPending());  // on its way, though not yet written
    c.out(link);
    EXPECT_EQ(pair.Writes(), std::vector<std::string>{c.written});
    // Nothing is kept twice.
    EXPECT_TRUE(link.Flush());
    EXPECT_TRUE(pair.Writes().empty());
  }
}

// A write that fails when what was gathered goes out is a lost carrier,
// like a send that fails: the text is dropped, nothing more is written and
// the link says so at once.
TEST(FdLink, GatheredTextForACallerWhoHasGoneIsDroppedAndTheCarrierLost) {
  InstallStopSignalHandlers();  // SIGPIPE must not kill the process
  struct Case {
    const char* name;
    std::function<void(SocketPair&, FdLink&)> lose;
  };
  const Case cases[] = {
      {"the caller hung up", [](SocketPair& p, FdLink&) { p.HangUpCaller(); }},
      {"the caller stopped reading",
       [](SocketPair& p, FdLink& l) {
         // The socket's buffers full, the stall limit runs out at the flush.
         std::string block(65536, 'f');
         while (write(p.door, block.data(), block.size()) > 0) {
         }
         l.SetStallLimit(0.2);
       }},
      {"a stop signal", [](SocketPair&, FdLink&) { raise(SIGTERM); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    SocketPair pair;
    FdLink link(pair.door, pair.door, false);
    link.Gather("the last screen");
    c.lose(pair, link);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.Flush());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_TRUE(link.CarrierLost());
    EXPECT_EQ(link.Fd(), -1);
    // Dropped, not kept for later.
    link.Gather("more");
    EXPECT_TRUE(link.Flush());
    ResetProgramState();
  }
}

}  // namespace
}  // namespace platform
