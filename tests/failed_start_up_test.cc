// A start-up that fails, as the caller sees it on each way a host hands
// the caller to the door: the cleared screen, the failure's screen and the
// sentence that names what is wrong, left standing until the caller has
// had time to read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
