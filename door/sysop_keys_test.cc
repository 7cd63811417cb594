#include "door/sysop_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_session.h"
#include "door/input_test_fixture.h"
#include "door/line_editor.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/keyboard.h"
#include "platform/run_time_error.h"

namespace {

using door_test::InputTest;

TEST_F(InputTest, SysopTimeKeys) {
  struct Case {
    bool multi;
    double clock;
    int secondsLeft;
    bool increase;
    int after;
  } cases[] = {
      {false, 12 * 3600, 98 * 60 + 30, true, 98 * 60 + 30},  // 5880 reached
      {false, 12 * 3600, 5000, true, 5060},
      {true, 23 * 3600 + 55 * 60, 240, true, 295},  // never past 23:59:55
      {true, 23 * 3600 + 55 * 60, 295, true, 295},  // limit 295
      {true, 23 * 3600 + 55 * 60, 300, true, 300},
      {false, 23 * 3600 + 59 * 60, 50, true, 110},
      {false, 23 * 3600 + 59 * 60, 60, true, 60},  // no further than midnight
      {false, 12 * 3600, 50, false, 50},
      {false, 12 * 3600, 61, false, 1},
      {false, 12 * 3600, 600, false, 540},
  };
  for (const Case& c : cases) {
    SetUp();
    Session.MultiNodeOn = c.multi;
    env.clock.SetSeconds(c.clock);
    Budget(c.secondsLeft);
    if (c.increase) {
      IncreaseTime();
      EXPECT_EQ(Session.CurrentProc, "IncreaseTime");
    } else {
      DecreaseTime();
      EXPECT_EQ(Session.CurrentProc, "DecreaseTime");
    }
    EXPECT_EQ(Session.SecondsLeft, c.after) << c.clock << " " << c.secondsLeft;
    EXPECT_EQ(Session.MinutesLeft, c.after / 60);
  }
}

TEST_F(InputTest, SysopKeysWhileWaiting) {
  Local();
  env.waiter.on_wait = [&](double) {
    if (typed) return;
    typed = true;
    env.keyboard.PushScan(platform::scan::kF1);
    env.keyboard.PushScan(platform::scan::kF1);
    env.keyboard.PushScan(platform::scan::kF2);
    env.keyboard.PushChar('n');
  };
  EXPECT_EQ(GetKey(kLetters), "n");
  EXPECT_EQ(Session.EndTime - Session.StartTime, 3600 + 60);
}

TEST_F(InputTest, ForceUserOffLogsAndEndsWithoutTheExitSequence) {
  Session.Config.LogMode = "LOG";
  Session.LogInLine = "IN: JOE";
  env.keyboard.PushScan(platform::scan::kF10);
  try {
    GetKey(kAnyKey);
    FAIL() << "the program should end";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(env.link.closed());
  EXPECT_EQ(Session.ExitReason, ExitReason::kForcedOff);
  EXPECT_EQ(env.screen.RowText(12, 24, 33), "* Sysop Forcing You Back To BBS *");
  EXPECT_NE(env.link.sent().find(E + "[1;33m" + E + "[40m" + At(12, 24) + "* " + E + "[1;37m" +
                                 "Sysop Forcing You Back To BBS" + E + "[1;33m" + " *"),
            std::string::npos);
  std::string log = env.files.Get("QUINTARA.LOG");
  EXPECT_NE(log.find("Forced Off By Sysop\r\n"), std::string::npos);
}

}  // namespace
