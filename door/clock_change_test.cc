// Visits across daylight-saving changes: the local clock jumps an hour, the
// visit's spans (the idle limit, the time left, the minutes used, pauses,
// the rest of an escape sequence, the sysop's minutes) do not. Each row is
// a change of a real zone; the rows are checked against the system's time
// zone data where it is installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/input_test_fixture.h"
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "door/local_keys.h"
#include "door/run_visit.h"
#include "door/sysop_keys.h"
#include "door/time_budget.h"
#include "formats/test_screen_library.h"
#include "formats/text.h"
#include "platform/clock.h"
#include "platform/fake_env.h"
#include "platform/keyboard.h"

namespace {

using door_test::InputTest;

struct Change {
  const char* name;
  const char* zone;
  int64_t utc;             // the moment of the change, seconds since 1970 (UTC)
  const char* dateBefore;  // the local date and time of day of the second before it
  int before;
  const char* dateAfter;  // ... and of the moment itself
  int after;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

const Change kChanges[] = {
    {"LondonSpring", "Europe/London", 1806195600, "03-28-2027", 3599, "03-28-2027", 7200},      // 01:00 -> 02:00
    {"LondonAutumn", "Europe/London", 1824944400, "10-31-2027", 7199, "10-31-2027", 3600},      // 02:00 -> 01:00
    {"SantiagoSpring", "America/Santiago", 1820116800, "09-04-2027", 86399, "09-05-2027", 3600},  // 24:00 -> 01:00
    {"SantiagoAutumn", "America/Santiago", 1806807600, "04-03-2027", 86399, "04-03-2027", 82800},  // 24:00 -> 23:00
    {"HavanaSpring", "America/Havana", 1805000400, "03-13-2027", 86399, "03-14-2027", 3600},  // 00:00 -> 01:00
    {"HavanaAutumn", "America/Havana", 1825563600, "11-07-2027", 3599, "11-07-2027", 0},      // 01:00 -> 00:00
    {"BeirutSpring", "Asia/Beirut", 1806184800, "03-27-2027", 86399, "03-28-2027", 3600},     // 00:00 -> 01:00
    {"BeirutAutumn", "Asia/Beirut", 1824930000, "10-30-2027", 86399, "10-30-2027", 82800},    // 24:00 -> 23:00
};

// How far the local clock jumps at the change.
double JumpOf(const Change& c) {
  double days = static_cast<double>(DaysBetween(c.dateBefore, c.dateAfter));
  return days * 86400 + c.after - (c.before + 1);
}

// The local date and time of day of a moment in a zone, from the system's
// time zone data.
std::optional<std::pair<std::string, int>> LocalIn(const char* zone, int64_t utc) {
  std::string path = std::string("/usr/share/zoneinfo/") + zone;
  if (access(path.c_str(), R_OK) != 0) return std::nullopt;
  const char* was = getenv("TZ");
  std::string kept = was ? was : "";
  setenv("TZ", zone, 1);
  tzset();
  time_t t = static_cast<time_t>(utc);
  struct tm local {};
  localtime_r(&t, &local);
  if (was) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  char date[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return std::make_pair(std::string(date), local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

class ClockChangeTest : public InputTest, public ::testing::WithParamInterface<Change> {
 protected:
  // A fresh visit whose local clock stands `lead` seconds before the change
  // and jumps when the change comes: a caller connected, single node, the
  // game's screen with its time fields, `minutes` granted.
  void StartBefore(double lead, int minutes = 30, bool multiNode = false) {
    SetUp();
    const Change& c = GetParam();
    env.clock.Set(c.dateBefore, c.before + 1 - lead);
    env.clock.JumpLocalAfter(lead, JumpOf(c));
    Session.MultiNodeOn = multiNode;
    SetTimes(minutes);
    Session.SessionStage = 2;
    Session.ShowTimeFields = true;
    Session.TimeUsedRow = 2;
    Session.TimeUsedCol = 70;
    Session.TimeLeftRow = 3;
    Session.TimeLeftCol = 70;
    UpdateTimeLeft(true, true);
  }
  // The caller presses a key each second of the visit until `until` seconds.
  void KeyEverySecond(const platform::Stopwatch& visit, double until) {
    nextKey_ = 1;
    env.waiter.on_wait = [this, &visit, until](double) {
      if (visit.Elapsed() >= nextKey_ && visit.Elapsed() < until) {
        env.link.PushIncoming("x");
        nextKey_ += 1;
      }
    };
  }
  // A caller who presses a key every second plays on until the visit ends:
  // the time limit must be what ends it; the seconds it lasted.
  double SecondsUntilTheTimeLimit() {
    platform::Stopwatch visit(env.clock);
    KeyEverySecond(visit, 1e9);
    try {
      RunVisit([] { for (;;) GetKey(kAnyKey); });
    } catch (const ExitRan&) {
    }
    EXPECT_EQ(Session.ExitReason, ExitReason::kTimeLimit);
    return visit.Elapsed();
  }
  int MinutesOnRow24() { return std::stoi(env.screen.RowText(24, 77, 4)); }
  int MinutesUsedShown() { return std::stoi(env.screen.RowText(2, 70, 3)); }

 private:
  double nextKey_ = 1;
};

// The rows are the zones' own changes.
TEST_P(ClockChangeTest, TheRowIsTheZonesChange) {
  const Change& c = GetParam();
  auto before = LocalIn(c.zone, c.utc - 1);
  auto after = LocalIn(c.zone, c.utc);
  if (!before || !after) GTEST_SKIP() << "no time zone data for " << c.zone;
  EXPECT_EQ(before->first, c.dateBefore);
  EXPECT_EQ(before->second, c.before);
  EXPECT_EQ(after->first, c.dateAfter);
  EXPECT_EQ(after->second, c.after);
  EXPECT_EQ(std::abs(JumpOf(c)), 3600);
}

// A caller who presses a key every second from two minutes before the change
// to three minutes after it plays on: the time left falls by the five minutes
// that passed, never by an hour more or less, and the minutes shown step down
// one at a time. Then the caller goes quiet and is timed out 300 s after the
// last key, not sooner.
TEST_P(ClockChangeTest, AKeyEverySecondKeepsTheVisit) {
  StartBefore(120);
  const int32_t startLeft = Session.SecondsLeft;
  platform::Stopwatch visit(env.clock);
  KeyEverySecond(visit, 300);
  int shown = MinutesOnRow24();
  try {
    RunVisit([&] {
      for (int key = 1; key < 300; ++key) {
        EXPECT_EQ(GetKey(kAnyKey), "x");
        int now = MinutesOnRow24();
        EXPECT_TRUE(now == shown || now == shown - 1) << shown << " then " << now << " at " << visit.Elapsed();
        shown = now;
      }
    });
  } catch (const ExitRan&) {
    ADD_FAILURE() << "the visit ended (reason " << Session.ExitReason << ") after " << visit.Elapsed() << " s";
  }
  EXPECT_NEAR(visit.Elapsed(), 299, 1);
  UpdateTimeLeft(true, true);
  EXPECT_NEAR(Session.SecondsLeft, startLeft - 299, 1);
  EXPECT_EQ(MinutesUsedShown(), 5);
  EXPECT_EQ(MinutesOnRow24(), Session.SecondsLeft / 60);

  platform::Stopwatch quiet(env.clock);
  EXPECT_THROW(RunVisit([&] { GetKey(kAnyKey); }), ExitRan);
  EXPECT_EQ(Session.ExitReason, ExitReason::kIdleTimeOut);
  EXPECT_NEAR(quiet.Elapsed(), 300, 1);
}

// A caller who goes quiet 100 s before the change is timed out 300 s after
// the last key, across the change.
TEST_P(ClockChangeTest, TheIdleLimitCountsAcrossTheChange) {
  StartBefore(100);
  platform::Stopwatch quiet(env.clock);
  EXPECT_THROW(RunVisit([&] { GetKey(kAnyKey); }), ExitRan);
  EXPECT_EQ(Session.ExitReason, ExitReason::kIdleTimeOut);
  EXPECT_NEAR(quiet.Elapsed(), 300, 1);
}

// The time runs out when the minutes granted have passed, whatever the local
// clock did meanwhile.
TEST_P(ClockChangeTest, TheTimeLimitCountsAcrossTheChange) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{23, Pos(5, 5) + "TIME IS UP"}}));
  StartBefore(60, 3);
  double played = SecondsUntilTheTimeLimit();
  EXPECT_NEAR(played, 3 * 60 - 5, 1);
}

// A multi-node visit that starts before a change is over 23:59:55 of its day,
// as the local clock placed it at the start; counted on the clock that never
// jumps, it is not an hour sooner or later.
TEST_P(ClockChangeTest, AMultiNodeVisitEndsWhenItsStartPlacedIt) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{23, Pos(5, 5) + "TIME IS UP"}}));
  const Change& c = GetParam();
  StartBefore(90, 60, true);
  double expected = std::min<double>(60 * 60 - 5, kLatestMultiNodeEnd - (c.before + 1 - 90));
  double played = SecondsUntilTheTimeLimit();
  EXPECT_NEAR(played, expected, 1);
}

// Pauses, the sharing retry's included, last their length across the change,
// and an arrow whose bytes straddle it is one key.
TEST_P(ClockChangeTest, PausesAndTheEscapeWaitLastTheirLength) {
  struct Pause {
    const char* what;
    double seconds;
    bool keyAbort;
  } pauses[] = {{"the warning's pause", 3, true}, {"a retry's second", 1, false}, {"the deal's pause", 5, false}};
  for (const Pause& p : pauses) {
    SCOPED_TRACE(p.what);
    StartBefore(p.seconds / 2);
    platform::Stopwatch pause(env.clock);
    TimeDelay(p.seconds, p.keyAbort);
    EXPECT_NEAR(pause.Elapsed(), p.seconds, 0.002);
  }

  // ESC just before the change; the sysop's key wakes the wait across it,
  // and the rest of the arrow follows 30 ms after the ESC.
  StartBefore(0.01);
  env.link.PushIncoming("\x1b");
  int waits = 0;
  env.waiter.on_wait = [&](double) {
    if (++waits == 1) {
      env.clock.Advance(0.02);
      env.keyboard.PushChar('s');
    } else if (waits == 2) {
      env.clock.Advance(0.01);
      env.link.PushIncoming("[A");
    }
  };
  EXPECT_EQ(CallerKey(), "ARROW_UP");
  EXPECT_EQ(LocalCharKey(), "s");
}

// The sysop's minute more or less is a minute, right after the change.
TEST_P(ClockChangeTest, TheSysopsMinuteIsAMinute) {
  StartBefore(1, 30);
  env.clock.Advance(2);
  UpdateTimeLeft(true, true);
  int32_t left = Session.SecondsLeft;
  EXPECT_EQ(left, 30 * 60 - 5 - 2);
  IncreaseTime();
  EXPECT_EQ(Session.SecondsLeft, left + 60);
  DecreaseTime();
  DecreaseTime();
  EXPECT_EQ(Session.SecondsLeft, left - 60);
  env.clock.Advance(10);
  UpdateTimeLeft(true, true);
  EXPECT_EQ(Session.SecondsLeft, left - 70);
}

INSTANTIATE_TEST_SUITE_P(DaylightSaving, ClockChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

}  // namespace
