#include "platform/telnet_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/run_time_error.h"
#include "platform/test_pty.h"

namespace platform {
namespace {

using namespace telnet;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

const std::string kOffer = Bytes({kIac, kWill, kEcho, kIac, kWill, kSuppressGoAhead});

// A telnet session on a socket pair; the test is the caller's client.
struct Session {
  int caller = -1;
  TelnetLink* link = nullptr;
  std::string greeting;
  Session() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    caller = fds[1];
    link = new TelnetLink(fds[0]);
    greeting = ReadAvailable(caller);
  }
  ~Session() {
    delete link;
    if (caller >= 0) close(caller);
  }
  // Sends the chunks one by one, collecting the keys the door sees after
  // each, so a command cut between two reads is covered too.
  std::string Keys(const std::vector<std::string>& chunks) {
    std::string keys;
    for (const std::string& chunk : chunks) {
      EXPECT_EQ(write(caller, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
      while (link->DataWaiting()) keys.push_back(static_cast<char>(link->ReadByte()));
    }
    return keys;
  }
};

TEST(TelnetLink, OffersEchoAndSuppressGoAheadAtTheStart) {
  Session s;
  EXPECT_EQ(s.greeting, kOffer);
}

TEST(TelnetLink, OnlyOpenStreamSocketsAreAccepted) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  int datagram = socket(AF_INET, SOCK_DGRAM, 0);
  int closed = dup(pipe_fds[0]);
  close(closed);
  for (int fd : {pipe_fds[0], datagram, closed, -1, 0x7fff}) {
    SCOPED_TRACE(fd);
    EXPECT_FALSE(IsOpenSocket(fd));
    try {
      TelnetLink link(fd);
      ADD_FAILURE() << "accepted";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kDeviceIoError);
    }
  }
  EXPECT_GE(fcntl(pipe_fds[0], F_GETFD), 0);  // a refused descriptor is left alone
  close(pipe_fds[0]);
  close(pipe_fds[1]);
  close(datagram);
}

TEST(TelnetLink, SentByte255IsDoubled) {
  Session s;
  s.link->Send(Bytes({'a', 255, 'b', 255, 255}) + "\x1b[0m");
  EXPECT_EQ(ReadAvailable(s.caller), Bytes({'a', 255, 255, 'b', 255, 255, 255, 255}) + "\x1b[0m");
}

TEST(TelnetLink, CallersCommandsNeverReachTheGame) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string keys;
    std::string replies;
  };
  std::string long_sb = Bytes({kIac, kSb, 24}) + std::string(TelnetLink::kMaxSubnegotiation + 74, 'z');
  const Case cases[] = {
      {"plain text", {"abc 123"}, "abc 123", ""},
      {"CR NUL is one CR", {Bytes({'\r', 0, 'x'})}, "\rx", ""},
      {"CR LF is one CR", {"\r\nY"}, "\rY", ""},
      {"CR CR LF", {"\r\r\n"}, "\r\r", ""},
      {"CR and NUL in separate reads", {"\r", Bytes({0}), "n"}, "\rn", ""},
      {"a bare LF is Enter", {"\n"}, "\r", ""},
      {"LF LF is two Enters", {"\nq\n\n"}, "\rq\r\r", ""},
      {"CR LF LF is two Enters", {"\r\n", "\n"}, "\r\r", ""},
      {"NUL alone stays", {Bytes({0})}, Bytes({0}), ""},
      {"escaped 255 is data", {Bytes({kIac, kIac, 'k'})}, Bytes({255, 'k'}), ""},
      {"two-byte commands", {Bytes({'a', kIac, 241, 'b', kIac, 246, kIac, 249, 'c'})}, "abc", ""},
      {"DO for our offers is no news", {Bytes({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, 'q'})}, "q", ""},
      {"DO of another option is refused once",
       {Bytes({kIac, kDo, 24, kIac, kDo, 24, 'q'})},
       "q",
       Bytes({kIac, kWont, 24})},
      {"WILL of the caller is refused once",
       {Bytes({kIac, kWill, 31, kIac, kWill, 31, kIac, kWill, 24})},
       "",
       Bytes({kIac, kDont, 31, kIac, kDont, 24})},
      {"WONT needs no answer", {Bytes({kIac, kWont, 1, kIac, kWont, 31, 'w'})}, "w", ""},
      {"DONT ECHO switches it off, DO ECHO back on",
       {Bytes({kIac, kDont, kEcho, kIac, kDont, kEcho, kIac, kDo, kEcho})},
       "",
       Bytes({kIac, kWont, kEcho, kIac, kWill, kEcho})},
      {"window size subnegotiation", {Bytes({kIac, kSb, 31, 0, 80, 0, 24, kIac, kSe}) + "ok"}, "ok", ""},
      {"255 inside a subnegotiation", {Bytes({kIac, kSb, 31, 1, kIac, kIac, 0, 24, kIac, kSe, 'm'})}, "m", ""},
      {"command cut over four reads",
       {Bytes({'1', kIac}), Bytes({kSb, 24}), Bytes({0, 'V', 'T', kIac}), Bytes({kSe, '2'})},
       "12",
       ""},
      {"negotiation cut between reads", {Bytes({kIac}), Bytes({kWill}), Bytes({31, 'x'})}, "x", Bytes({kIac, kDont, 31})},
      {"unterminated subnegotiation is given up", {long_sb + "OK"}, std::string(74, 'z') + "OK", ""},
      {"a command ends a subnegotiation without SE", {Bytes({kIac, kSb, 24, 'a', kIac, 241, 'k'})}, "k", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    EXPECT_EQ(s.Keys(c.chunks), c.keys);
    EXPECT_EQ(ReadAvailable(s.caller, c.replies.empty() ? 50 : 1000), c.replies);
  }
}

TEST(TelnetLink, RepliesGoOutWithoutWaitingForTheDoorToSend) {
  Session s;
  s.Keys({Bytes({kIac, kDo, 39})});  // the door only looked for keys
  EXPECT_EQ(ReadAvailable(s.caller), Bytes({kIac, kWont, 39}));
  s.link->Send("hi");
  EXPECT_EQ(ReadAvailable(s.caller), "hi");
}

TEST(TelnetLink, ClosedConnectionDropsTheCarrier) {
  Session s;
  EXPECT_FALSE(s.link->CarrierLost());
  close(s.caller);
  s.caller = -1;
  EXPECT_TRUE(s.link->CarrierLost());
  s.link->Send("gone");
}

}  // namespace
}  // namespace platform
