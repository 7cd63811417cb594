// A start-up that fails, as the caller sees it on each way a host hands
// the caller to the door: the cleared screen, the failure's screen and the
// sentence that names what is wrong, left standing until the caller has
// had time to read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

constexpr const char* kScreenTitle = "could not start: there is no drop file";

struct Way {
  const char* name;
  Mode mode;
};

class FailedStartUp : public ::testing::TestWithParam<Way> {};

// No drop file where the node's record says: the caller reads why, the
// door waits for a key, and ends with status 1 once one comes.
TEST_P(FailedStartUp, TheCallerReadsWhyUntilAKey) {
  Visit visit(GetParam().mode);
  std::filesystem::remove(visit.dir.File("DOOR.SYS"));
  visit.Start();
  e2e::Caller& caller = *visit.caller;
  ASSERT_TRUE(caller.WaitForScreen("Quintarra could not start: DOOR.SYS not found.", 10))
      << caller.ScreenText() << visit.dir.Read("door.stderr");
  EXPECT_NE(caller.ScreenText().find(kScreenTitle), std::string::npos) << caller.ScreenText();
  EXPECT_EQ(caller.Row(23), "Quintarra could not start: DOOR.SYS not found.");
  // Nothing of what stood there before is left: the screen was cleared.
  EXPECT_EQ(caller.Row(1), "");
  EXPECT_EQ(caller.received().find("\x1b[!"), std::string::npos);  // no visit's greeting

  // Still there, a while later.
  caller.Settle(1500, 3);
  EXPECT_FALSE(visit.door.WaitExit(0)) << "the door ended without waiting";
  caller.Send("x");
  EXPECT_EQ(visit.Ended(3), 1);
  std::string report = visit.dir.Read("QUINTARA.ERR");
  EXPECT_NE(report.find("\r\nStart-Up Stage 3 (Drop File Missing): DOOR.SYS not found\r\n"), std::string::npos)
      << report;
}

// A caller who hangs up ends the wait at once.
TEST_P(FailedStartUp, ACallerWhoHangsUpEndsTheWait) {
  Visit visit(GetParam().mode);
  std::filesystem::remove(visit.dir.File("DOOR.SYS"));
  visit.Start();
  ASSERT_TRUE(visit.caller->WaitForScreen("DOOR.SYS not found.", 10)) << visit.caller->ScreenText();
  visit.caller->HangUp();
  EXPECT_EQ(visit.Ended(3), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWayIn, FailedStartUp,
                         ::testing::Values(Way{"StdioSocket", Mode::kFossil}, Way{"StdioTerminal", Mode::kFossilPty},
                                           Way{"StdioPipes", Mode::kFossilPipes},
                                           Way{"SocketWord", Mode::kSocketWord}),
                         [](const ::testing::TestParamInfo<Way>& way) { return std::string(way.param.name); });

// Without a key the door ends by itself once the caller has had ten
// seconds (the clock runs ten times as fast here).
TEST(FailedStartUpAlone, EndsByItselfAfterTheReadingTime) {
  Visit visit(Mode::kFossil);
  std::filesystem::remove(visit.dir.File("DOOR.SYS"));
  visit.options.faketime = "+0 x10";
  visit.Start();
  ASSERT_TRUE(visit.caller->WaitForScreen("DOOR.SYS not found.", 10)) << visit.caller->ScreenText();
  double shown = e2e::Now();
  std::optional<int> status;
  while (!status && e2e::Now() < shown + 10) {
    visit.caller->Pump(50);
    status = visit.door.WaitExit(0);
  }
  EXPECT_EQ(status, 1);
  EXPECT_GT(e2e::Now() - shown, 0.5);
}

// The drop file an earlier visit on the node read is no caller's now: a
// host that writes its drop file elsewhere leaves the old one where the
// door looks, and its caller would play as that one. The second visit on
// the same DOOR.SYS is refused, its caller told why; once the host has
// written the drop file anew, the next visit plays.
TEST(FailedStartUpAlone, TheDropFileOfAnEarlierVisitIsRefused) {
  e2e::GameDir dir;
  auto visit = [&dir](e2e::Caller*& caller, e2e::DoorProcess& door, e2e::SocketPair& sockets) {
    e2e::DoorOptions options;
    options.args = {"FOSSIL"};
    options.stdin_fd = options.stdout_fd = sockets.door;
    door.Start(dir, options);
    sockets.CloseDoorEnd();
    caller = new e2e::Caller(sockets.TakeCaller());
  };
  for (const char* pass : {"first", "again", "written anew"}) {
    SCOPED_TRACE(pass);
    if (std::string(pass) == "written anew") dir.RenewDropFile();
    e2e::SocketPair sockets;
    e2e::DoorProcess door;
    e2e::Caller* raw = nullptr;
    visit(raw, door, sockets);
    std::unique_ptr<e2e::Caller> caller(raw);
    if (std::string(pass) == "again") {
      ASSERT_TRUE(caller->WaitForScreen("file elsewhere.", 10)) << caller->ScreenText();
      EXPECT_EQ(caller->Row(22), "Quintarra could not start: DOOR.SYS is an earlier visit's (node 1): the host");
      EXPECT_EQ(caller->Row(23), "writes this visit's drop file elsewhere.");
      EXPECT_NE(caller->ScreenText().find(kScreenTitle), std::string::npos) << caller->ScreenText();
      caller->Send("x");
      EXPECT_EQ(door.WaitExit(3), 1);
      continue;
    }
    ASSERT_TRUE(caller->WaitForBytes("\x1b[!", 10)) << caller->ScreenText();
    double until = e2e::Now() + 20;
    while (caller->ScreenText().find(e2e::kMainMenuText) == std::string::npos) {
      ASSERT_LT(e2e::Now(), until) << caller->ScreenText();
      caller->Send(" ");
      caller->Pump(250);
    }
    caller->Settle(100);
    caller->Send("7");
    ASSERT_TRUE(caller->WaitForScreen(e2e::kQuitQuestionText)) << caller->ScreenText();
    caller->Send("Y");
    EXPECT_EQ(door.WaitExit(5), 0);
  }
  std::vector<std::string> log = dir.LogLines();
  ASSERT_EQ(log.size(), 9u) << dir.Read("QUINTARA.LOG");
  EXPECT_NE(log[5].find("Ended By Error 255"), std::string::npos) << log[5];
}

}  // namespace
