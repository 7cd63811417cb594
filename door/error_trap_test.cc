#include "door/error_trap.h"

#include <gtest/gtest.h>

#include <map>

#include "door/door_session.h"
#include "door/failure_test_fixture.h"
#include "door/sharing_retry.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace {

class ErrorTrapTest : public DoorFailureTest {};

TEST_F(ErrorTrapTest, ExitReasonTexts) {
  const char* texts[] = {"",
                         "",
                         "Already Played Today",
                         "Quit Before Playing",
                         "Normal Exit",
                         "None ANSI - Aborted Game",
                         "Selected No, To Time Adjustment",
                         "No-Input Time-Out",
                         "Carrier Dropped",
                         "Time Limit Exceeded",
                         "Forced Off By Sysop",
                         ""};
  for (int reason = 0; reason <= 11; ++reason) {
    EXPECT_EQ(ExitReasonText(static_cast<ExitReason>(reason)), texts[reason]) << reason;
  }
}

TEST_F(ErrorTrapTest, SharingRefusalInSingleNodeIsReportedAtOnce) {
  double start = env.clock.SecondsSinceMidnight();
  Session.CurrentProc = "UpdateChamps";
  Ends([] { ErrorTrap(70); });
  EXPECT_DOUBLE_EQ(env.clock.SecondsSinceMidnight(), start);
  EXPECT_EQ(env.files.Get("QUINTARA.ERR"),
            "Quintarra ERROR 70 on 06-15-2026 at 14:07:31\r\nLast Precedure Was: UpdateChamps\r\n");
}

TEST_F(ErrorTrapTest, StartUpStagesShowTheirScreens) {
  std::map<int, std::string> screens;
  for (int n : {10, 11, 13, 15, 16, 17}) screens[n] = Pos(2, 1) + "screen " + std::to_string(n);
  // Each screen is a failure: status 1, and the report gets the stage as a
  // third line, since the screen alone may reach nobody.
  struct Case {
    int stage;
    const char* shown;
    const char* stageLine;
  } cases[] = {{1, "screen 10", "Start-Up Stage 1 (Command Line)"},
               {2, "screen 13", "Start-Up Stage 2 (Configuration File)"},
               {3, "screen 15", "Start-Up Stage 3 (Drop File Missing)"},
               {4, "screen 16", "Start-Up Stage 4 (Drop File Unusable)"},
               {8, "screen 17", "Start-Up Stage 8 (Time Setting And Link)"},
               {10, "screen 11", "Start-Up Stage 10 (Unknown Drop File Kind)"},
               {5, "         ", "Start-Up Stage 5 (Start-Up)"}};
  for (const Case& c : cases) {
    SetUp();
    env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
    env.screen.WriteDirect(5, 1, "old text", 0x1F);
    Session.ErrorStage = static_cast<ErrorStage>(c.stage);
    Session.CurrentProc = "ParaInitialize";
    EXPECT_EQ(Ends([] { ErrorTrap(platform::RunTimeError(53, "DOOR.SYS: open: No such file or directory")); }), 1);
    EXPECT_EQ(env.screen.RowText(2, 1, 9), c.shown) << c.stage;
    EXPECT_EQ(env.screen.RowText(5, 1, 8), "        ") << c.stage;
    EXPECT_EQ(env.screen.Attr(), 0x07);
    EXPECT_EQ(env.files.Get("QUINTARA.ERR"),
              "Quintarra ERROR 53 on 06-15-2026 at 14:07:31\r\n"
              "Last Precedure Was: ParaInitialize\r\n" +
                  std::string(c.stageLine) + ": DOOR.SYS: open: No such file or directory\r\n")
        << c.stage;
    EXPECT_TRUE(env.link.closed());
  }
  // Entered directly, without an error: the door's own refusal (255), but
  // the command line's help is no failure at all.
  SetUp();
  env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
  Session.ErrorStage = ErrorStage::kDropFileMissing;
  EXPECT_EQ(Ends([] { ErrorTrap(); }), 1);
  EXPECT_EQ(env.screen.RowText(2, 1, 9), "screen 15");
  EXPECT_EQ(env.files.Get("QUINTARA.ERR").substr(0, 20), "Quintarra ERROR 255 ");
  SetUp();
  env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
  Session.ErrorStage = ErrorStage::kCommandLine;
  EXPECT_EQ(Ends([] { ErrorTrap(); }), 0);
  EXPECT_EQ(env.screen.RowText(2, 1, 9), "screen 10");
  EXPECT_FALSE(env.files.Has("QUINTARA.ERR"));
}

TEST_F(ErrorTrapTest, StageScreenThatCannotBeReadStillEnds) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{13, Pos(1, 1) + "config"}}));
  env.files.HoldLock("QUINTARA.SLB", 1000);
  Session.ErrorStage = ErrorStage::kConfiguration;
  EXPECT_EQ(Ends([] { ErrorTrap(62); }), 1);
  EXPECT_NE(env.files.Get("QUINTARA.ERR").find("Start-Up Stage 2 (Configuration File)"), std::string::npos);
}

}  // namespace

namespace {}  // namespace
