/*
 * Drives the door's input routines against a fake clock, screen, keyboard, caller link and waiter,
 * so minutes of waiting pass without real delay. A test sets the Session globals, queues keys,
 * calls a routine, and then checks the session fields, the screen cells and the exact bytes sent
 * to the caller. Caller bytes queued before KeyBrd count as answers, but local keys queued before
 * it are dropped, so local answers are pushed from the waiter's hook, which runs when the routine
 * waits. The session and its hooks are global, so each test depends on the fixture's set-up, and
 * tests with several cases run that set-up again between them.
 */
#include "door/input.h"

#include <gtest/gtest.h>

#include <map>

#include "door/door_session.h"
#include "door/output.h"
#include "door/remote.h"
#include "door/test_session.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/run_time_error.h"

namespace {

// The escape character that starts each colour sequence in the expected bytes.
const std::string E = "\x1b";

// Thrown by the test's exit sequence so a test can see that it ran.
struct ExitRan {};

// Holds the fake environment and the session state shared by the tests. A test starts with a
// caller connected and 60 minutes, then narrows the time with Budget or drops the caller with
// Local.
class InputTest : public ::testing::Test {
 protected:
  // Also called by hand between the cases of one test, so it has to clear what a case leaves
  // behind: screen, sent and incoming bytes, local keys, the counters and the wait hook.
  void SetUp() override {
    env.screen = platform::TextScreen();
    // Rows 1 to 23 are the window UpdateTimeLeft puts back after drawing its field in row 24.
    env.screen.SetWindow(1, 23);
    env.link.TakeSent();
    env.link.Purge();
    env.keyboard.Clear();
    // A hook from the previous case captures that case's locals by reference, so it must not
    // survive into the next one.
    env.waiter.on_wait = nullptr;
    typed = false;
    exits = 0;
    StartTestSession({.remote = true, .minutes = 60, .keepsStartDay = true});
    // The idle time-out is declared as never returning, so the hook throws to hand control back to
    // the test instead of ending the program.
    Hooks.ExitSequence = [this] {
      ++exits;
      throw ExitRan{};
    };
  }
  // Time left from now, already drawn (so the first update draws nothing).
  void Budget(int seconds) {
    // StartTime and StartDate have to come from the same clock: SessionSecond adds 86400 for each
    // day between StartDate and today, and EndTime is compared with that sum.
    Session.StartTime = ClockSecond();
    Session.StartDate = env.clock.Date();
    Session.EndTime = Session.StartTime + seconds;
    Session.SecondsLeft = seconds;
    Session.MinutesLeft = static_cast<int16_t>(seconds / 60);
    // UpdateTimeLeft draws only when the minute differs from the one last shown, unless it is
    // forced.
    Session.LastShownMinutes = Session.MinutesLeft;
  }
  // Takes the caller away: the idle limit no longer applies and the sysop's cursor keys become
  // keys in their own right.
  void Local() {
    Session.LocalMode = true;
    Session.PortOpen = false;
  }
  platform::FakeEnv env;
  int exits = 0;
  // Lets a wait hook push its key once, although the hook runs at each wait.
  bool typed = false;
};

// A default stays untouched until the first edit. With "ABC", typing X first blanks the field and
// gives "X", while a backspace first keeps the text for editing: "AB" is left, and X makes "ABX".
// Backspaces on an empty line do nothing, and characters past maxLen are refused.
TEST_F(InputTest, LineEditingWithADefault) {
  struct Case {
    std::string initial;
    int maxLen;
    std::string keys;
    std::string result;
  } cases[] = {
      {"ABC", 10, "\r", "ABC"},
      {"ABC", 10, "X\r", "X"},
      {"ABC", 10, "\bX\r", "ABX"},
      {"ABC", 10, "\b\b\b\b\bQ\r", "Q"},
      {"", 3, "HELLO\r", "HEL"},
      {"", 5, "AB\aC\r", "AC"},
      {"", 5, "\b\r", ""},
      // A default longer than its field is cut to the field.
      {"ABCDEFGH", 4, "\r", "ABCD"},
      {"ABCDEFGH", 4, "\bX\r", "ABCX"},
      {"ABCDEFGH", 4, "YZ\r", "YZ"},
  };
  for (const Case& c : cases) {
    SetUp();
    env.link.PushIncoming(c.keys);
    Session.DisplayText = c.initial;
    KeyBrd(5, 10, 15, 1, c.maxLen, kAnyKey, 0);
    EXPECT_EQ(Session.LastKey, c.result) << c.initial << " / " << c.keys;
    std::string field = c.result;
    // The screen should hold the result padded with blanks, which shows that erased or replaced
    // characters were wiped as well.
    field.resize(static_cast<size_t>(c.maxLen), ' ');
    EXPECT_EQ(env.screen.RowText(5, 10, c.maxLen), field) << c.initial << " / " << c.keys;
    // The column just past the field stays blank, so neither the default nor the typing ran over
    // the edge.
    EXPECT_EQ(env.screen.RowText(5, 10 + c.maxLen, 1), " ");
  }
}

// Pins the exact byte stream, since extra or missing cursor moves would show on the caller's
// terminal.
TEST_F(InputTest, LineFieldBytesForTheCaller) {
  env.link.PushIncoming("AB\b\r");
  KeyBrd(5, 10, 15, 1, 3, kAnyKey, 1);
  // The colours are expected twice: KeyBrd sends them on entry, and drawing the blank field sends
  // them again.
  const std::string colours = E + "[1;37m" + E + "[44m";
  // With echo 1 each character is preceded by its cursor position; the erase is sent bare, and
  // Enter sends nothing.
  EXPECT_EQ(env.link.sent(), colours + colours + At(5, 10) + "   " + At(5, 10) + At(5, 10) + "A" + At(5, 11) +
                                 "B" + "\b \b");
  EXPECT_EQ(Session.LastKey, "A");

  SetUp();
  env.link.PushIncoming("AB\r");
  // Colours of -1 send no colour sequence, and echo 0 sends the characters without positions.
  KeyBrd(5, 10, -1, -1, 3, kAnyKey, 0);
  EXPECT_EQ(env.link.sent(), At(5, 10) + "   " + At(5, 10) + "AB");
  EXPECT_EQ(env.screen.At(5, 10).ch, 'A');
  EXPECT_TRUE(env.screen.CursorVisible());
}

// GetKey passes row -1, which makes DisplayText a prompt rather than a default. The answer itself
// is not echoed: only the prompt is sent.
TEST_F(InputTest, PromptIsPrintedAtTheCursor) {
  env.link.PushIncoming("y");
  Session.DisplayText = "Sure? ";
  EXPECT_EQ(GetKey(kLetters), "y");
  EXPECT_EQ(env.link.sent(), "Sure? ");
  EXPECT_EQ(env.screen.RowText(1, 1, 6), "Sure? ");
}

// Refused keys are skipped and the wait goes on, so "A7" read as digits gives "7". Enter is
// accepted in any class because it is tested before the class is. A NUL is an ordinary key here,
// since no carriage return came just before it.
TEST_F(InputTest, KeyClasses) {
  struct Case {
    int inputClass;
    std::string keys;
    std::string result;
  } cases[] = {
      {kDigits, "A7", "7"},         {kDigits, "\b 5", "5"},      {kLetters, "1!x", "x"},
      {kLetters, "9 ", " "},        {kLettersDigits, "!.4", "4"}, {kLettersDigits, "\x80Q", "Q"},
      {kAnyKey, "!", "!"},          {kDigits, "\r", "\r"},       {kAnyKey, "\b", "\b"},
      {kAnyKey, std::string(1, '\0'), std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SetUp();
    env.link.PushIncoming(c.keys);
    EXPECT_EQ(GetKey(c.inputClass), c.result) << c.inputClass << " " << c.keys;
  }
}

TEST_F(InputTest, LocalCursorKeysAreNamedOnlyInLocalMode) {
  struct Case {
    uint8_t scan;
    const char* name;
  } cases[] = {
      {platform::scan::kRight, "ARROW_RT"}, {platform::scan::kLeft, "ARROW_LF"}, {platform::scan::kUp, "ARROW_UP"},
      {platform::scan::kDown, "ARROW_DN"},  {platform::scan::kHome, "HOME"},     {platform::scan::kEnd, "END"},
      {platform::scan::kPgUp, "PAGE_UP"},   {platform::scan::kPgDn, "PAGE_DN"},  {platform::scan::kIns, "INSERT"},
      {platform::scan::kDel, "DELETE"},
  };
  for (const Case& c : cases) {
    SetUp();
    Local();
    // The key arrives during the wait because KeyBrd discards local keys that were there before
    // the question.
    env.waiter.on_wait = [&](double) {
      if (!typed) env.keyboard.PushScan(c.scan);
      typed = true;
    };
    // Asking for digits shows that a cursor key ends a single-key wait whatever the class.
    EXPECT_EQ(GetKey(kDigits), c.name);
  }
  // With a caller connected the local cursor keys are ignored.
  SetUp();
  env.waiter.on_wait = [&](double) {
    if (typed) return;
    typed = true;
    env.keyboard.PushScan(platform::scan::kUp);
    env.link.PushIncoming("k");
  };
  EXPECT_EQ(GetKey(kAnyKey), "k");
  // The arrow was taken off the keyboard and ignored, not left behind for a later read.
  EXPECT_TRUE(env.keyboard.Empty());
}

TEST_F(InputTest, KeysPressedBeforeTheQuestionAreDropped) {
  Local();
  env.keyboard.PushText("QQ");
  env.keyboard.PushScan(platform::scan::kF1);  // served during the flush
  env.waiter.on_wait = [&](double) {
    if (!typed) env.keyboard.PushChar('z');
    typed = true;
  };
  EXPECT_EQ(GetKey(kAnyKey), "z");
  // The 3600 seconds of the test session plus the minute F1 gives, even though F1 was pressed
  // before the question.
  EXPECT_EQ(Session.EndTime - Session.StartTime, 3660);
}

TEST_F(InputTest, IdleCallerIsTimedOutAfterFiveMinutes) {
  double start = env.clock.SecondsSinceMidnight();
  EXPECT_THROW(GetKey(kAnyKey), ExitRan);
  double idle = env.clock.SecondsSinceMidnight() - start;
  // The limit is counted in rounded clock seconds, so the true time can differ from 300 by a
  // fraction.
  EXPECT_GE(idle, 299.5);
  EXPECT_LT(idle, 301.0);
  EXPECT_EQ(Session.ExitReason, 7);
  EXPECT_EQ(env.screen.RowText(1, 1, 23), "No input in 5 minutes! ");
  // "No input in " fills columns 1 to 12, so column 13 holds the red 5.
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
  // One key press, due once the given silence has passed since the previous activity.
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
    int32_t lastActivity = ClockSecond();
    env.waiter.on_wait = [&](double) {
      // Runs at each wait and delivers the next step when its silence is over; the waits end at
      // second changes, so a step falls on its exact second.
      if (next == c.steps.size() || ClockSecond() - lastActivity < c.steps[next].silence) return;
      const Step& step = c.steps[next++];
      if (step.scan != 0) {
        env.keyboard.PushScan(step.scan);
      } else {
        env.link.PushIncoming(step.key);
      }
      lastActivity = ClockSecond();
    };
    bool timedOut = false;
    try {
      if (c.line) {
        KeyBrd(5, 10, 15, 1, 5, kAnyKey, 0);
      } else {
        GetKey(kAnyKey);
      }
    } catch (const ExitRan&) {
      timedOut = true;
    }
    if (c.read) {
      EXPECT_FALSE(timedOut);
      EXPECT_EQ(Session.LastKey, c.read);
      EXPECT_EQ(next, c.steps.size());
    } else {
      EXPECT_TRUE(timedOut);
      EXPECT_EQ(Session.ExitReason, 7);
      EXPECT_EQ(ClockSecond() - lastActivity, 300);
      // KeyBrd checks the idle limit before it waits again, so at 300 s the hook never gets to
      // push the last key.
      EXPECT_EQ(next, c.steps.size() - 1);
    }
  }
}

// Starts 100 s before midnight, so 300 s of silence end at 200 on the next day. The elapsed time
// is 200 - 86300 = -86100, and adding 86400 gives 300.
TEST_F(InputTest, IdleTimeCountsAcrossMidnight) {
  env.clock.Set("06-15-2026", 86400 - 100);
  Budget(3600);
  Session.MultiNodeOn = false;
  EXPECT_THROW(GetKey(kAnyKey), ExitRan);
  EXPECT_EQ(env.clock.Date(), "06-16-2026");
  EXPECT_NEAR(env.clock.SecondsSinceMidnight(), 200, 1.0);
}

TEST_F(InputTest, NoIdleLimitInLocalMode) {
  Local();
  env.waiter.on_wait = [&](double) {
    // 400 s is well past the 300 s limit that would apply to a caller.
    if (env.waiter.waited >= 400 && !typed) {
      env.keyboard.PushChar('x');
      typed = true;
    }
  };
  EXPECT_EQ(GetKey(kAnyKey), "x");
  EXPECT_EQ(exits, 0);
}

// Minutes are rounded down: 59 s show 0 and 61 s show 1. The number is padded to five characters,
// but only four fit from column 77 to column 80, so only four are compared.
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
    // Forced, because Budget has marked this minute as already shown.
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
  // Used time is rounded to the nearest minute: 320 s is 5.33 and shows 5. Time left is rounded
  // down: the 570 s set next are 9.5 minutes and show 9.
  Session.StartTime = ClockSecond() - 5 * 60 - 20;
  Session.EndTime = ClockSecond() + 9 * 60 + 30;
  UpdateTimeLeft(false, false);
  EXPECT_EQ(env.screen.RowText(2, 70, 3), "5  ");
  EXPECT_EQ(env.screen.RowText(3, 70, 3), "9  ");
  EXPECT_EQ(env.screen.At(3, 70).attr, 0x1B);
  EXPECT_FALSE(Session.WarnPending);

  Session.EndTime = ClockSecond() + 12 * 60;
  UpdateTimeLeft(false, false);
  EXPECT_EQ(env.screen.RowText(3, 70, 3), "12 ");

  // Below four minutes the warning is due, unless suppressed.
  Session.EndTime = ClockSecond() + 3 * 60 + 10;
  UpdateTimeLeft(false, true);
  EXPECT_FALSE(Session.WarnPending);
  // Forced, because the call before it has already shown minute 3, and an unchanged minute returns
  // before the warning is considered.
  UpdateTimeLeft(true, false);
  EXPECT_TRUE(Session.WarnPending);

  // During start-up the time fields are not drawn.
  Session.SessionStage = 1;
  // Blanks the field drawn earlier, so any redraw during start-up would be seen.
  env.screen.WriteDirect(2, 70, "   ", 7);
  UpdateTimeLeft(true, true);
  EXPECT_EQ(env.screen.RowText(2, 70, 3), "   ");
}

TEST_F(InputTest, TimePastMidnight) {
  // Single node: the session goes on past midnight.
  env.clock.Set("06-15-2026", 86000);
  // EndTime becomes 86000 + 3600 = 89600. At 600 on the next day the session second is 87000,
  // which leaves 2600 s, or 43 whole minutes.
  Budget(3600);
  env.clock.Set("06-16-2026", 600);
  UpdateTimeLeft(false, false);
  EXPECT_EQ(Session.SecondsLeft, 2600);
  EXPECT_EQ(Session.MinutesLeft, 43);

  // A clock a moment behind the start on the same date adds no day.
  SetUp();
  Session.MultiNodeOn = true;
  Session.StartTime = 100;
  Session.EndTime = 900;
  env.clock.Set("06-16-2026", 50);
  UpdateTimeLeft(false, false);
  // The day count comes from the dates, not from the clock running backwards, so 900 - 50 = 850 is
  // left.
  EXPECT_EQ(Session.SecondsLeft, 850);
}

TEST_F(InputTest, TimeUpEndsTheGameButNotStartUp) {
  // Screen 23 is the one UpdateTimeLeft displays when the time has run out.
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{23, Pos(5, 5) + "TIME IS UP"}}));
  Session.SessionStage = 1;
  Budget(-5);
  UpdateTimeLeft(false, false);
  EXPECT_EQ(Session.ExitReason, 9);
  EXPECT_EQ(exits, 0);

  // Once the game runs, the first update ends the session.
  Session.SessionStage = 2;
  Session.ExitReason = 0;
  // The minute was already shown by the call above and nothing is forced, yet the session ends:
  // the limit is tested before the check for a changed minute.
  EXPECT_THROW(UpdateTimeLeft(false, false), ExitRan);
  EXPECT_EQ(Session.ExitReason, 9);
  EXPECT_EQ(env.screen.RowText(5, 5, 10), "TIME IS UP");

  // In the input loop the limit is met at the second it runs out.
  SetUp();
  Budget(30);
  double start = env.clock.SecondsSinceMidnight();
  EXPECT_THROW(GetKey(kAnyKey), ExitRan);
  EXPECT_NEAR(env.clock.SecondsSinceMidnight() - start, 30, 1.0);
}

TEST_F(InputTest, TimeDelay) {
  // Across midnight.
  env.clock.Set("06-30-2026", 86398);
  // The end is 86398 + 5 = 86403, which becomes 3 after midnight. The pause first waits for the
  // clock to wrap and only then compares with 3.
  TimeDelay(5, true);
  EXPECT_EQ(env.clock.Date(), "07-01-2026");
  EXPECT_NEAR(env.clock.SecondsSinceMidnight(), 3.0, 1e-9);

  // A key ends it early; keys already waiting were flushed first.
  env.link.PushIncoming("old");
  int base = env.waiter.waits;
  env.waiter.on_wait = [&](double) {
    // Pauses are cut into waits of at most 1 s. Two full waits pass and K arrives in the third, so
    // 2 s have gone by.
    if (env.waiter.waits == base + 3) env.link.PushIncoming("K");
  };
  double start = env.clock.SecondsSinceMidnight();
  TimeDelay(10, true);
  EXPECT_EQ(Session.LastKey, "K");
  EXPECT_NEAR(env.clock.SecondsSinceMidnight() - start, 2.0, 1e-9);

  Local();
  TimeDelay(0.25, false);
  EXPECT_EQ(Session.CurrentProc, "TimeDelay");
}

TEST_F(InputTest, PauseWithoutKeyAbortKeepsTypedKeys) {
  env.link.PushIncoming("ab");
  env.keyboard.PushChar('L');
  double start = env.clock.SecondsSinceMidnight();
  TimeDelay(1, false);
  EXPECT_NEAR(env.clock.SecondsSinceMidnight() - start, 1.0, 1e-9);
  // The pause moves waiting input into the type-ahead, and the readers must still return it,
  // oldest first.
  EXPECT_EQ(SerialPort(), "a");
  EXPECT_EQ(SerialPort(), "b");
  EXPECT_EQ(SerialPort(), "");
  std::optional<platform::PcKey> key = LocalKey();
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ch, 'L');
}

TEST_F(InputTest, FlushKeysEmptiesBothSides) {
  env.link.PushIncoming("abc");
  env.keyboard.PushText("xyz");
  Session.LastKey = "q";
  FlushKeys();
  EXPECT_EQ(Session.LastKey, "");
  EXPECT_TRUE(env.link.IncomingEmpty());
  EXPECT_TRUE(env.keyboard.Empty());
}

// Covers the edges of both keys. At 23:55 in multi-node operation with 240 s left, EndTime is
// 86340 and the latest end is 86395, so only 55 s are added, giving 295. DecreaseTime needs more
// than 60 s: 61 drops to 1, while 50 stays.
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
    // UpdateTimeLeft has recomputed SecondsLeft from EndTime by now, so this also proves that both
    // were moved together.
    EXPECT_EQ(Session.SecondsLeft, c.after) << c.clock << " " << c.secondsLeft;
    EXPECT_EQ(Session.MinutesLeft, c.after / 60);
  }
}

TEST_F(InputTest, SysopKeysWhileWaiting) {
  Local();
  // All four keys arrive in one wait. Those not yet served stay in the type-ahead, and the loop
  // takes them one by one: two minutes more and one less leave 60 s extra.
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
  // Pressed before the question, so it is served while KeyBrd drops the old keys.
  env.keyboard.PushScan(platform::scan::kF10);
  try {
    GetKey(kAnyKey);
    FAIL() << "the program should end";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  // This way out raises ProgramExit and bypasses the hook that the idle and time limits go
  // through.
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(env.link.closed());
  EXPECT_EQ(Session.ExitReason, 10);
  EXPECT_EQ(env.screen.RowText(12, 24, 33), "* Sysop Forcing You Back To BBS *");
  EXPECT_NE(env.link.sent().find(E + "[1;33m" + E + "[40m" + At(12, 24) + "* " + E + "[1;37m" +
                                 "Sysop Forcing You Back To BBS" + E + "[1;33m" + " *"),
            std::string::npos);
  std::string log = env.files.Get("QUINTARA.LOG");
  EXPECT_NE(log.find("Forced Off By Sysop\r\n"), std::string::npos);
}

TEST_F(InputTest, WarningBoxOncePerMinuteBelowFour) {
  env.screen.WriteDirect(20, 4, "message area", 0x1E);
  Local();
  Session.ShowTimeFields = true;
  int wipes = 0;
  Hooks.ClearMessageBox = [&] { ++wipes; };
  // 242 s left is minute 4. It turns to 3 after 3 s and to 2 after 63 s, which gives two warnings.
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
    // By 70 s the second warning's pause of 3 s is over; a key pressed during that pause would end
    // it instead of answering.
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
  // Three bells for each of the two warnings.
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

TEST_F(InputTest, ChatWritesBothAreasAndRestoresTheScreen) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{22, Pos(6, 17) + "+--chat--+"}}));
  // Gives neighbouring cells different characters, control codes included, so a cell restored to
  // the wrong place or printed instead of stored would be noticed.
  for (int r = 5; r <= 17; ++r) {
    std::string row;
    for (int c = 1; c <= 80; ++c) row += static_cast<char>(1 + (r * 7 + c) % 250);
    env.screen.WriteDirect(r, 1, row, 0x1E);
  }
  env.screen.Set(9, 30, {'\a', 0x9C});
  platform::TextScreen before = env.screen;

  env.keyboard.PushText("Hi\bo");
  env.link.PushIncoming("yo\rz");
  // ESC from the sysop is what ends the chat. Each round takes one key from either side, so the
  // caller's four keys are written before ESC comes up in the fifth.
  env.keyboard.PushChar(27);
  env.screen.SetCursor(3, 4);
  Session.CurFg = 10;
  ChatMode();

  std::string sent = env.link.sent();
  EXPECT_NE(sent.find(At(7, 20) + E + "[1;33m" + "H"), std::string::npos);
  // After "Hi" the cursor is in column 22; the erase steps back to 21, where the "o" then goes.
  EXPECT_NE(sent.find(At(7, 22) + "\b \b"), std::string::npos);
  EXPECT_NE(sent.find(At(7, 21) + E + "[1;33m" + "o"), std::string::npos);
  EXPECT_NE(sent.find(At(12, 20) + E + "[1;36m" + "y"), std::string::npos);
  // Enter moves to the next row and writes a blank in column 19, so the text after it begins in
  // column 20.
  EXPECT_NE(sent.find(At(13, 19) + E + "[1;36m" + " "), std::string::npos);  // carriage return
  EXPECT_NE(sent.find(At(13, 20) + E + "[1;36m" + "z"), std::string::npos);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(env.screen.At(r, c), before.At(r, c)) << r << "," << c;
  }
  EXPECT_EQ(Session.CurFg, 10);
}

TEST_F(InputTest, ChatAreaWrapsAndStartsOver) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{22, Pos(6, 17) + "chat"}}));
  // 42 characters fill a row (columns 20 to 61); four rows fill the area.
  env.keyboard.PushText(std::string(42, 'a').c_str());
  env.keyboard.PushChar('b');
  // Together with "b" these 125 characters fill the three remaining rows, so "d" is the first that
  // no longer fits.
  env.keyboard.PushText(std::string(42 * 3 - 1, 'c').c_str());
  env.keyboard.PushChar('d');
  env.keyboard.PushChar(27);
  ChatMode();
  std::string sent = env.link.sent();
  EXPECT_NE(sent.find(At(7, 61) + E + "[1;33m" + "a"), std::string::npos);
  EXPECT_NE(sent.find(At(8, 20) + E + "[1;33m" + "b"), std::string::npos);
  // The blanking covers 43 columns, 20 to 62, one more than the text uses.
  for (int r = 7; r <= 10; ++r) EXPECT_NE(sent.find(At(r, 20) + std::string(43, ' ')), std::string::npos) << r;
  EXPECT_NE(sent.find(At(7, 20) + E + "[1;33m" + "d"), std::string::npos);
}

}  // namespace
