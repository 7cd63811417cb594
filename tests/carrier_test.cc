// The caller's line as it really behaves: hang-ups at any moment, SIGHUP
// from the BBS, floods of bytes, a caller who goes quiet, a time limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

// The door must be gone this soon after the caller has hung up.
constexpr double kGoneWithin = 1.0;

void ExpectCarrierDropped(Visit& visit) {
  double hung_up_at = e2e::Now();
  std::optional<int> status = visit.Ended(kGoneWithin);
  ASSERT_TRUE(status.has_value()) << "the door is still running";
  EXPECT_LT(e2e::Now() - hung_up_at, kGoneWithin);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Carrier Dropped"})
      << visit.dir.Read("QUINTARA.LOG");
  EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR")) << visit.dir.Read("QUINTARA.ERR");
}

TEST(Carrier, DroppedAtTheMainMenuInEveryMode) {
  struct Case {
    const char* name;
    Mode mode;
    const char* drop_file;
  };
  const Case cases[] = {{"serial line", Mode::kUart, "DOOR.SYS"},
                        {"standard input and output", Mode::kFossil, "DOOR.SYS"},
                        {"telnet socket", Mode::kTelnet, "DOOR32.SYS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Visit visit(c.mode);
    visit.UseDropFile(c.drop_file, c.mode == Mode::kTelnet ? e2e::Door32Sys(2, Visit::kTelnetFd, "Ada Wren", 30)
                                                           : e2e::DoorSys("Ada Wren", 30));
    visit.Start();
    visit.ThroughStartUp();
    visit.caller->HangUp();
    ExpectCarrierDropped(visit);
  }
}

TEST(Carrier, DroppedInTheMiddleOfAHandSavesTheRecord) {
  Visit visit(Mode::kUart);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
  visit.Start();
  visit.ThroughStartUp();
  ASSERT_TRUE(visit.Answer("1", "Hands Played"));
  visit.caller->Settle(200);
  visit.caller->Type(" \r");
  visit.caller->HangUp();
  ExpectCarrierDropped(visit);
  EXPECT_NE(visit.dir.Read("QUINTARA.DAT").find("ADA WREN"), std::string::npos);
}

TEST(Carrier, HangUpsInTheMiddleOfStartUpAndOfSequences) {
  struct Case {
    const char* name;
    std::string last_bytes;  // sent just before hanging up
    bool at_main_menu;
  };
  const Case cases[] = {{"right after the RIPscrip query", "", false},
                        {"cut escape sequence", "\x1b[", true},
                        {"cut escape sequence during start-up", "\x1b", false},
                        {"half a key of every kind", std::string("\x1b[1;", 4) + std::string(1, '\0') + "\xff", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Visit visit(Mode::kFossil);
    visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
    visit.Start();
    if (c.at_main_menu) {
      visit.ThroughStartUp();
    } else {
      ASSERT_TRUE(visit.caller->WaitForBytes("\x1b[!", 10));
    }
    visit.caller->Send(c.last_bytes);
    visit.caller->HangUp();
    // During start-up the door may first finish its one-second RIPscrip wait.
    double hung_up_at = e2e::Now();
    std::optional<int> status = visit.Ended(kGoneWithin + (c.at_main_menu ? 0 : 1));
    ASSERT_TRUE(status.has_value()) << "the door is still running";
    EXPECT_EQ(*status, 0);
    EXPECT_LT(e2e::Now() - hung_up_at, kGoneWithin + 1);
    EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Carrier Dropped"});
    EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR")) << visit.dir.Read("QUINTARA.ERR");
  }
}

TEST(Carrier, HangUpSignalFromTheBbsEndsTheVisitLikeADroppedCarrier) {
  Visit visit(Mode::kFossil);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
  visit.Start();
  visit.ThroughStartUp();
  visit.door.Signal(SIGHUP);
  ExpectCarrierDropped(visit);
}

TEST(Carrier, CallerWhoStopsReadingDoesNotHoldTheDoor) {
  // The caller never reads again and the line's buffers fill up; the
  // session's time runs out (two minutes at sixty times the speed).
  Visit visit(Mode::kFossil);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 2));
  visit.options.faketime = "+0 x60";
  visit.Start();
  visit.ThroughStartUp();
  // Keys that redraw a screen, again and again, with nobody reading.
  for (int i = 0; i < 1000; ++i) {
    if (write(visit.caller->fd(), "A", 1) != 1) break;  // never reading
  }
  std::optional<int> status = visit.Ended(20);
  ASSERT_TRUE(status.has_value()) << "the door is held by a caller who does not read";
  EXPECT_EQ(*status, 0);
  std::vector<std::string> reasons = e2e::OutReasons(visit.dir);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_TRUE(reasons[0] == "Time Limit Exceeded" || reasons[0] == "Carrier Dropped") << reasons[0];
}

TEST(Carrier, FloodOfBytesLeavesTheDoorResponsive) {
  Visit visit(Mode::kTelnet);
  visit.UseDropFile("DOOR32.SYS", e2e::Door32Sys(2, Visit::kTelnetFd, "Ada Wren", 30));
  visit.Start();
  visit.ThroughStartUp();
  // Every byte value the main menu ignores, telnet commands among them,
  // in random order.
  std::string ignored;
  for (int b = 0; b < 256; ++b) {
    if (std::string("1234567Aa").find(static_cast<char>(b)) == std::string::npos) ignored.push_back(static_cast<char>(b));
  }
  std::mt19937 random(7);
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood.push_back(ignored[random() % ignored.size()]);
  flood += "\xff\xfa";  // a subnegotiation without its end, given up after its bound
  flood += std::string(2000, ' ');
  visit.caller->Send(flood);
  double sent_at = e2e::Now();
  ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText, 20));
  EXPECT_LT(e2e::Now() - sent_at, 20);
  visit.caller->Send("Y");
  ASSERT_EQ(visit.Ended(5), 0);
  EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Quit Before Playing"});
}

TEST(TimeKeeping, IdleCallerIsTimedOut) {
  // Five minutes without a key, at sixty times the speed: five seconds.
  Visit visit(Mode::kFossil);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 60));
  visit.options.faketime = "+0 x60";
  visit.Start();
  visit.ThroughStartUp();
  std::optional<int> status = visit.Ended(15);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"No-Input Time-Out"});
  EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR"));
}

TEST(TimeKeeping, TimeLimitEndsTheVisit) {
  // Two minutes granted, a key now and then so the caller is not idle.
  Visit visit(Mode::kUart);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 2));
  visit.options.faketime = "+0 x60";
  visit.Start();
  visit.ThroughStartUp();
  double until = e2e::Now() + 15;
  while (visit.door.Running() && e2e::Now() < until) {
    visit.caller->Send(" ");
    visit.caller->Pump(200);
  }
  std::optional<int> status = visit.Ended(1);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Time Limit Exceeded"});
}

}  // namespace
