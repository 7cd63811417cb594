#include "door/time_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/input_test_fixture.h"
#include "door/line_editor.h"
#include "door/run_visit.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/keyboard.h"

namespace {

using door_test::InputTest;

TEST_F(InputTest, IdleCallerIsTimedOutAfterFiveMinutes) {
  double start = env.clock.SecondsSinceMidnight();
  EXPECT_THROW(RunVisit([&] { GetKey(kAnyKey); }), ExitRan);
  double idle = env.clock.SecondsSinceMidnight() - start;
  EXPECT_GE(idle, 299.5);
  EXPECT_LT(idle, 301.0);
  EXPECT_EQ(Session.ExitReason, ExitReason::kIdleTimeOut);
  EXPECT_EQ(env.screen.RowText(1, 1, 23), "No input in 5 minutes! ");
  EXPECT_EQ(env.screen.At(1, 13).attr, 0x04);
  std::string sent = env.link.sent();
  EXPECT_NE(sent.find(E + "[40m" + E + "[2J" + At(1, 1)), std::string::npos);
  EXPECT_NE(sent.find(E + "[1;37m" + At(1, 1) + "No input in " + E + "[0;31m" + "5" + E + "[1;37m" + " minutes! "),
            std::string::npos);
  // The waits followed the clock's seconds instead of spinning.
  EXPECT_LT(env.waiter.waits, 320);
}

// The caller who sends nothing for 300 s is timed out at that second, not
// one earlier or later, wherever the door waits for the caller's input: a
// single key, a line (counted from its last key), and after the sysop has
// given or taken a minute (which counts as activity).
TEST_F(InputTest, IdleLimitIsFiveMinutesToTheSecond) {
  struct Step {
    int silence;      // seconds since the last activity when it is typed
    std::string key;  // the caller's bytes, or empty for the sysop's key
    uint8_t scan = 0;
  };
  struct Case {
    const char* what;
    bool line;
    std::vector<Step> steps;
    const char* read;  // the key or line read; nullptr: timed out
  } cases[] = {
      {"one key after 299 s", false, {{299, "z"}}, "z"},
      {"one key after 300 s", false, {{300, "z"}}, nullptr},
      {"a line whose Enter follows its last key by 299 s", true, {{200, "A"}, {299, "\r"}}, "A"},
      {"a line whose Enter would follow its last key by 300 s", true, {{200, "A"}, {300, "\r"}}, nullptr},
      {"a key 299 s after the sysop's minute more", false, {{200, "", platform::scan::kF1}, {299, "z"}}, "z"},
      {"a key 300 s after the sysop's minute more", false, {{200, "", platform::scan::kF1}, {300, "z"}}, nullptr},
      {"a key 299 s after the sysop's minute less", false, {{200, "", platform::scan::kF2}, {299, "z"}}, "z"},
      {"a key 300 s after the sysop's minute less", false, {{200, "", platform::scan::kF2}, {300, "z"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    size_t next = 0;
    int32_t lastActivity = SessionSecond();
    env.waiter.on_wait = [&](double) {
      if (next == c.steps.size() || SessionSecond() - lastActivity < c.steps[next].silence) return;
      const Step& step = c.steps[next++];
      if (step.scan != 0) {
        env.keyboard.PushScan(step.scan);
      } else {
        env.link.PushIncoming(step.key);
      }
      lastActivity = SessionSecond();
    };
    bool timedOut = false;
    try {
      RunVisit([&] {
        if (c.line) {
          KeyBrd(5, 10, 15, 1, 5, kAnyKey, 0);
        } else {
          GetKey(kAnyKey);
        }
      });
    } catch (const ExitRan&) {
      timedOut = true;
    }
    if (c.read) {
      EXPECT_FALSE(timedOut);
      EXPECT_EQ(Session.LastKey, c.read);
      EXPECT_EQ(next, c.steps.size());
    } else {
      EXPECT_TRUE(timedOut);
      EXPECT_EQ(Session.ExitReason, ExitReason::kIdleTimeOut);
      EXPECT_EQ(SessionSecond() - lastActivity, 300);
      EXPECT_EQ(next, c.steps.size() - 1);
    }
  }
}

TEST_F(InputTest, IdleTimeCountsAcrossMidnight) {
  env.clock.Set("06-15-2026", 86400 - 100);
  Budget(3600);
  Session.MultiNodeOn = false;
  EXPECT_THROW(RunVisit([&] { GetKey(kAnyKey); }), ExitRan);
  EXPECT_EQ(env.clock.Date(), "06-16-2026");
  EXPECT_NEAR(env.clock.SecondsSinceMidnight(), 200, 1.0);
}

TEST_F(InputTest, NoIdleLimitInLocalMode) {
  Local();
  env.waiter.on_wait = [&](double) {
    if (env.waiter.waited >= 400 && !typed) {
      env.keyboard.PushChar('x');
      typed = true;
    }
  };
  EXPECT_EQ(GetKey(kAnyKey), "x");
  EXPECT_EQ(exits, 0);
}

TEST_F(InputTest, TimeLeftField) {
  struct Case {
    int secondsLeft;
    std::string field;
  } cases[] = {
      {600, " 10  "}, {59, " 0   "}, {3599, " 59  "}, {5940, " 99  "}, {61, " 1   "},
  };
  for (const Case& c : cases) {
    SetUp();
    Budget(c.secondsLeft);
    env.screen.SetCursor(7, 9);
    Session.CurFg = 14;
    UpdateTimeLeft(true, false);
    EXPECT_EQ(env.screen.RowText(24, 77, 4), c.field.substr(0, 4)) << c.secondsLeft;
    EXPECT_EQ(env.screen.At(24, 77).attr, 0x70);
    EXPECT_EQ(env.screen.CursorRow(), 7);
    EXPECT_EQ(env.screen.CursorCol(), 9);
    EXPECT_EQ(env.screen.WindowBottom(), 23);
    EXPECT_EQ(Session.CurFg, 14);
    // The caller's cursor and colours are set again.
    EXPECT_EQ(env.link.sent(), E + "[1;33m" + E + "[40m" + At(7, 9));
  }
}

TEST_F(InputTest, TimeFieldsOnTheGameScreen) {
  Session.ShowTimeFields = true;
  Session.TimeUsedRow = 2;
  Session.TimeUsedCol = 70;
  Session.TimeLeftRow = 3;
  Session.TimeLeftCol = 70;
  Session.TimeFieldFg = 11;
  Session.TimeFieldBg = 1;
  Session.StartTime = SessionSecond() - 5 * 60 - 20;
  Session.EndTime = SessionSecond() + 9 * 60 + 30;
  UpdateTimeLeft(false, false);
  EXPECT_EQ(env.screen.RowText(2, 70, 3), "5  ");
  EXPECT_EQ(env.screen.RowText(3, 70, 3), "9  ");
  EXPECT_EQ(env.screen.At(3, 70).attr, 0x1B);
  EXPECT_FALSE(Session.WarnPending);

  Session.EndTime = SessionSecond() + 12 * 60;
  UpdateTimeLeft(false, false);
  EXPECT_EQ(env.screen.RowText(3, 70, 3), "12 ");

  // Below four minutes the warning is due, unless suppressed.
  Session.EndTime = SessionSecond() + 3 * 60 + 10;
  UpdateTimeLeft(false, true);
  EXPECT_FALSE(Session.WarnPending);
  UpdateTimeLeft(true, false);
  EXPECT_TRUE(Session.WarnPending);

  // During start-up the time fields are not drawn.
  Session.SessionStage = 1;
  env.screen.WriteDirect(2, 70, "   ", 7);
  UpdateTimeLeft(true, true);
  EXPECT_EQ(env.screen.RowText(2, 70, 3), "   ");
}

TEST_F(InputTest, TimePastMidnight) {
  // Single node: the session goes on past midnight.
  env.clock.Set("06-15-2026", 86000);
  Budget(3600);
  env.clock.Advance(1000);
  ASSERT_EQ(env.clock.Date(), "06-16-2026");
  UpdateTimeLeft(false, false);
  EXPECT_EQ(Session.SecondsLeft, 2600);
  EXPECT_EQ(Session.MinutesLeft, 43);

  // A clock set back a moment behind the start on the same date neither
  // adds a day nor gives time back.
  SetUp();
  Session.MultiNodeOn = true;
  env.clock.Set("06-16-2026", 100);
  Budget(800);
  env.clock.Advance(20);
  env.clock.Set("06-16-2026", 50);
  UpdateTimeLeft(false, false);
  EXPECT_EQ(Session.SecondsLeft, 780);
}

TEST_F(InputTest, TimeUpEndsTheGameButNotStartUp) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{23, Pos(5, 5) + "TIME IS UP"}}));
  Session.SessionStage = 1;
  Budget(-5);
  UpdateTimeLeft(false, false);
  EXPECT_EQ(Session.ExitReason, ExitReason::kTimeLimit);
  EXPECT_EQ(exits, 0);

  // Once the game runs, the first update ends the session.
  Session.SessionStage = 2;
  Session.ExitReason = ExitReason::kNone;
  EXPECT_THROW(RunVisit([&] { UpdateTimeLeft(false, false); }), ExitRan);
  EXPECT_EQ(Session.ExitReason, ExitReason::kTimeLimit);
  EXPECT_EQ(env.screen.RowText(5, 5, 10), "TIME IS UP");

  // In the input loop the limit is met at the second it runs out.
  SetUp();
  Budget(30);
  double start = env.clock.SecondsSinceMidnight();
  EXPECT_THROW(RunVisit([&] { GetKey(kAnyKey); }), ExitRan);
  EXPECT_NEAR(env.clock.SecondsSinceMidnight() - start, 30, 1.0);
}

TEST_F(InputTest, WarningBoxOncePerMinuteBelowFour) {
  env.screen.WriteDirect(20, 4, "message area", 0x1E);
  Local();
  Session.ShowTimeFields = true;
  int wipes = 0;
  Hooks.ClearMessageBox = [&] { ++wipes; };
  Budget(4 * 60 + 2);
  // What the box shows during the warning's pause.
  std::string warning, minutes;
  uint8_t warningAttr = 0;
  env.waiter.on_wait = [&](double) {
    if (env.screen.RowText(17, 15, 9) == "Warning !") {
      warning = env.screen.RowText(17, 15, 9);
      minutes = env.screen.RowText(18, 10, 20);
      warningAttr = env.screen.At(17, 15).attr;
    }
    if (env.waiter.waited >= 70 && !typed) {
      env.keyboard.PushChar('x');
      typed = true;
    }
  };
  EXPECT_EQ(GetKey(kAnyKey), "x");
  // Two warnings, at 3 and at 2 minutes: the box is wiped before each and
  // given back as it was after it.
  EXPECT_EQ(wipes, 2);
  EXPECT_EQ(warning, "Warning !");
  EXPECT_EQ(minutes, "2 Minutes Remaining ");
  EXPECT_EQ(warningAttr, 0x0C);
  EXPECT_EQ(env.screen.Beeps(), 6);
  EXPECT_EQ(env.screen.RowText(20, 4, 12), "message area");
  EXPECT_EQ(env.screen.At(20, 4).attr, 0x1E);
  EXPECT_FALSE(Session.WarnPending);

  // Without the game screen's time fields the warning only clears itself.
  Session.ShowTimeFields = false;
  Session.WarnPending = true;
  TimeWarning();
  EXPECT_FALSE(Session.WarnPending);
  EXPECT_EQ(wipes, 2);
}

}  // namespace
