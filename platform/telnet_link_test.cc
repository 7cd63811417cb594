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
      {"two-byte commands, AYT answered",
       {Bytes({'a', kIac, 241, 'b', kIac, kAyt, kIac, 249, 'c'})},
       "abc",
       "\r\n[Yes]\r\n"},
      {"DO for our offers is no news", {Bytes({kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead, 'q'})}, "q", ""},
      {"DO of another option is refused each time it is asked",
       {Bytes({kIac, kDo, 24, kIac, kDo, 24, 'q'})},
       "q",
       Bytes({kIac, kWont, 24, kIac, kWont, 24})},
      {"WILL of the caller is refused each time it is asked",
       {Bytes({kIac, kWill, 31, kIac, kWill, 31, kIac, kWill, 24})},
       "",
       Bytes({kIac, kDont, 31, kIac, kDont, 31, kIac, kDont, 24})},
      {"WONT needs no answer", {Bytes({kIac, kWont, 1, kIac, kWont, 31, 'w'})}, "w", ""},
      {"DONT ECHO answering the offer needs no answer", {Bytes({kIac, kDont, kEcho, 'e'})}, "e", ""},
      {"DONT ECHO switches it off, DO ECHO back on",
       {Bytes({kIac, kDo, kEcho, kIac, kDont, kEcho, kIac, kDont, kEcho, kIac, kDo, kEcho})},
       "",
       Bytes({kIac, kWont, kEcho, kIac, kWill, kEcho})},
      // Taken out before the protocol library, which would otherwise start
      // decompressing the keys that follow.
      {"uninvited compression subnegotiation", {Bytes({kIac, kSb, 86, kIac, kSe}) + "abc", "def"}, "abcdef", ""},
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

// Every request the caller makes gets its one answer, for each direction of
// each option on its own (what the door does and what it lets the caller
// do); a request for what already holds gets none. Each case is one session.
TEST(TelnetLink, EveryRequestGetsItsAnswerInEachDirection) {
  struct Case {
    const char* name;
    std::string requests;
    std::string replies;
  };
  auto Cmd = [](int verb, int option) { return Bytes({kIac, verb, option}); };
  const std::string ayt = Bytes({kIac, kAyt});
  const Case cases[] = {
      {"DO BINARY", Cmd(kDo, kBinary), Cmd(kWill, kBinary)},
      {"WILL BINARY", Cmd(kWill, kBinary), Cmd(kDo, kBinary)},
      // The client's "toggle binary": both directions at once, either order.
      {"DO then WILL BINARY", Cmd(kDo, kBinary) + Cmd(kWill, kBinary), Cmd(kWill, kBinary) + Cmd(kDo, kBinary)},
      {"WILL then DO BINARY", Cmd(kWill, kBinary) + Cmd(kDo, kBinary), Cmd(kDo, kBinary) + Cmd(kWill, kBinary)},
      {"BINARY on and off again both ways",
       Cmd(kDo, kBinary) + Cmd(kWill, kBinary) + Cmd(kDont, kBinary) + Cmd(kWont, kBinary) + Cmd(kDo, kBinary) +
           Cmd(kWill, kBinary),
       Cmd(kWill, kBinary) + Cmd(kDo, kBinary) + Cmd(kWont, kBinary) + Cmd(kDont, kBinary) + Cmd(kWill, kBinary) +
           Cmd(kDo, kBinary)},
      {"BINARY asked three times each way", Cmd(kDo, kBinary) + Cmd(kDo, kBinary) + Cmd(kWill, kBinary) +
                                                Cmd(kWill, kBinary) + Cmd(kDo, kBinary) + Cmd(kWill, kBinary),
       Cmd(kWill, kBinary) + Cmd(kDo, kBinary)},
      {"BINARY switched off while off", Cmd(kDont, kBinary) + Cmd(kWont, kBinary), ""},
      // A refusal in one direction leaves the other one to be answered.
      {"WILL TTYPE refused, then DO TTYPE", Cmd(kWill, 24) + Cmd(kDo, 24), Cmd(kDont, 24) + Cmd(kWont, 24)},
      {"DO TTYPE refused, then WILL TTYPE", Cmd(kDo, 24) + Cmd(kWill, 24), Cmd(kWont, 24) + Cmd(kDont, 24)},
      {"DO BINARY after WILL TTYPE refused", Cmd(kWill, 24) + Cmd(kDo, kBinary), Cmd(kDont, 24) + Cmd(kWill, kBinary)},
      // The door echoes and suppresses go-ahead; the caller does neither.
      {"DO ECHO and SGA answer the offers", Cmd(kDo, kEcho) + Cmd(kDo, kSuppressGoAhead) + Cmd(kDo, kEcho), ""},
      {"WILL ECHO and SGA of the caller", Cmd(kWill, kEcho) + Cmd(kWill, kSuppressGoAhead),
       Cmd(kDont, kEcho) + Cmd(kDont, kSuppressGoAhead)},
      {"SGA off and on", Cmd(kDo, kSuppressGoAhead) + Cmd(kDont, kSuppressGoAhead) + Cmd(kDo, kSuppressGoAhead),
       Cmd(kWont, kSuppressGoAhead) + Cmd(kWill, kSuppressGoAhead)},
      {"AYT", ayt, "\r\n[Yes]\r\n"},
      {"AYT twice", ayt + ayt, "\r\n[Yes]\r\n\r\n[Yes]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    EXPECT_EQ(s.Keys({c.requests}), "");
    EXPECT_EQ(ReadAvailable(s.caller, c.replies.empty() ? 50 : 1000, 50), c.replies);
  }
}

// A caller whose client confirms every command it gets (WILL with DO, WONT
// with DONT, DO with WILL, DONT with WONT), as clients without the Q method
// do: the exchange settles after one round whatever the caller starts with.
TEST(TelnetLink, NegotiationWithAClientThatConfirmsEverythingSettles) {
  auto Confirm = [](const std::string& commands) {
    std::string answers;
    for (size_t at = 0; at + 2 < commands.size(); at += 3) {
      uint8_t verb = static_cast<uint8_t>(commands[at + 1]);
      int answer = verb == kWill ? kDo : verb == kWont ? kDont : verb == kDo ? kWill : kWont;
      answers += Bytes({kIac, answer, static_cast<uint8_t>(commands[at + 2])});
    }
    return answers;
  };
  Session s;
  std::string sent = Confirm(s.greeting);
  for (int option : {int(kBinary), 24, 31, 39}) sent += Bytes({kIac, kDo, option, kIac, kWill, option});
  sent += Bytes({kIac, kDont, kEcho});
  int rounds = 0;
  while (!sent.empty() && rounds < 10) {
    ++rounds;
    s.Keys({sent});
    std::string got = ReadAvailable(s.caller, 200, 50);
    sent = Confirm(got);
  }
  EXPECT_EQ(rounds, 2) << "the door still answers after " << rounds << " rounds";
}

// Answers to a caller who floods requests without reading wait in a bounded
// queue; once they have gone out, the next request is answered again.
TEST(TelnetLink, AnswersWaitingForACallerWhoDoesNotReadAreBounded) {
  Session s;
  std::string flood;
  for (size_t i = 0; i < 3 * TelnetLink::kMaxPendingReplies; ++i) flood += Bytes({kIac, kDo, 24});
  ASSERT_EQ(write(s.caller, flood.data(), flood.size()), static_cast<ssize_t>(flood.size()));
  EXPECT_FALSE(s.link->DataWaiting());
  std::string answers = ReadAvailable(s.caller, 1000, 50);
  EXPECT_LE(answers.size(), TelnetLink::kMaxPendingReplies);
  EXPECT_GE(answers.size(), TelnetLink::kMaxPendingReplies - 3);
  EXPECT_EQ(answers.substr(0, 6), Bytes({kIac, kWont, 24, kIac, kWont, 24}));
  EXPECT_EQ(s.Keys({Bytes({kIac, kDo, 39, 'k'})}), "k");
  EXPECT_EQ(ReadAvailable(s.caller), Bytes({kIac, kWont, 39}));
}

TEST(TelnetLink, RepliesGoOutWithoutWaitingForTheDoorToSend) {
  Session s;
  s.Keys({Bytes({kIac, kDo, 39})});  // the door only looked for keys
  EXPECT_EQ(ReadAvailable(s.caller), Bytes({kIac, kWont, 39}));
  s.link->Send("hi");
  EXPECT_EQ(ReadAvailable(s.caller), "hi");
}

// What the door gathers keeps its place ahead of the answers to the
// caller's commands that arrive while it is kept, and its 255 are doubled.
TEST(TelnetLink, GatheredTextGoesOutAheadOfTheAnswersMadeAfterIt) {
  Session s;
  s.link->Gather(Bytes({'a', 255}));
  s.link->Gather("b");
  EXPECT_EQ(ReadAvailable(s.caller, 50), "");
  EXPECT_EQ(s.Keys({Bytes({kIac, kDo, 39})}), "");
  EXPECT_EQ(ReadAvailable(s.caller), Bytes({'a', 255, 255, 'b', kIac, kWont, 39}));
  s.link->Gather(Bytes({255}));
  EXPECT_TRUE(s.link->Flush());
  EXPECT_EQ(ReadAvailable(s.caller), Bytes({255, 255}));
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
