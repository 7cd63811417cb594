#include "platform/clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/terminal_renderer.h"
#include "platform/waiter.h"

namespace platform {
namespace {

// Time passing and the local clock set forwards or back carry the date over
// midnight alike (months and leap years included).
TEST(FakeClockTest, TheLocalDateRollsOverMidnight) {
  struct Case {
    const char* date;
    double seconds;
    double move;
    const char* newDate;
    double newSeconds;
  } cases[] = {
      {"06-15-2026", 100, 50, "06-15-2026", 150},
      {"06-15-2026", 86398, 2, "06-16-2026", 0},
      {"06-15-2026", 86399.5, 1, "06-16-2026", 0.5},
      {"06-30-2026", 86000, 1000, "07-01-2026", 600},
      {"12-31-2026", 86399, 1, "01-01-2027", 0},
      {"02-28-2024", 86399, 1, "02-29-2024", 0},  // leap year
      {"02-28-2023", 86399, 1, "03-01-2023", 0},
      {"02-28-1900", 86399, 1, "03-01-1900", 0},  // century, not leap
      {"02-28-2000", 86399, 1, "02-29-2000", 0},  // 400-year rule
      {"02-29-2024", 86399, 1, "03-01-2024", 0},
      {"01-30-2026", 0, 3 * 86400.0, "02-02-2026", 0},
      {"03-01-2024", 10, -20, "02-29-2024", 86390},  // backwards
      {"01-01-2026", 0, -1, "12-31-2025", 86399},
      {"10-31-2027", 7199, -3600, "10-31-2027", 3599},  // summer time ends
      {"09-04-2027", 86399, 3601, "09-05-2027", 3600},  // summer time begins at midnight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " + " + std::to_string(c.move));
    FakeClock jumped(c.date, c.seconds);
    jumped.JumpLocal(c.move);
    EXPECT_EQ(jumped.Date(), c.newDate);
    EXPECT_DOUBLE_EQ(jumped.SecondsSinceMidnight(), c.newSeconds);
    if (c.move < 0) continue;
    FakeClock passed(c.date, c.seconds);
    passed.Advance(c.move);
    EXPECT_EQ(passed.Date(), c.newDate);
    EXPECT_DOUBLE_EQ(passed.SecondsSinceMidnight(), c.newSeconds);
  }
}

// Spans come from the clock that never jumps: time passing moves it, the
// local clock set by the sysop or by daylight saving does not.
TEST(FakeClockTest, OnlyTimePassingMovesTheMonotonicClock) {
  struct Case {
    const char* what;
    std::function<void(FakeClock&)> change;
    double elapsed;
    const char* date;
    double seconds;
  } cases[] = {
      {"10 s pass", [](FakeClock& c) { c.Advance(10); }, 10, "03-28-2027", 3590},
      {"summer time begins", [](FakeClock& c) { c.JumpLocal(3600); }, 0, "03-28-2027", 7180},
      {"summer time ends", [](FakeClock& c) { c.JumpLocal(-3600); }, 0, "03-27-2027", 86380},
      {"the sysop sets the date", [](FakeClock& c) { c.Set("01-01-2030", 5); }, 0, "01-01-2030", 5},
      {"the sysop sets the time", [](FakeClock& c) { c.SetSeconds(600); }, 0, "03-28-2027", 600},
      {"a second passes, then the hour jumps",
       [](FakeClock& c) {
         c.Advance(1);
         c.JumpLocal(3600);
         c.Advance(1);
       },
       2, "03-28-2027", 7182},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock("03-28-2027", 3580);
    Stopwatch watch(clock);
    Deadline fiveSeconds(clock, 5);
    Instant before = clock.Monotonic();
    c.change(clock);
    EXPECT_DOUBLE_EQ(clock.Monotonic().SecondsSince(before), c.elapsed);
    EXPECT_DOUBLE_EQ(watch.Elapsed(), c.elapsed);
    EXPECT_DOUBLE_EQ(fiveSeconds.Left(), 5 - c.elapsed);
    EXPECT_EQ(fiveSeconds.Passed(), c.elapsed >= 5);
    EXPECT_EQ(clock.Date(), c.date);
    EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), c.seconds);
  }
  FakeClock clock;
  EXPECT_THROW(clock.Advance(-1), std::invalid_argument);
}

// A change due inside a wait happens at its moment: the wait's seconds
// before it count on the old local time, the rest on the new.
TEST(FakeClockTest, ALocalJumpDueInsideAWaitHappensAtItsMoment) {
  FakeClock clock("03-28-2027", 3590);
  clock.JumpLocalAfter(10, 3600);
  clock.JumpLocalAfter(25, -60);
  Stopwatch watch(clock);
  clock.Advance(9.5);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 3599.5);
  clock.Advance(0.5);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 7200);  // at the moment itself: the new time
  clock.Advance(20);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 7160);
  EXPECT_DOUBLE_EQ(watch.Elapsed(), 30);
  clock.Advance(100);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 7260);  // each change happens once
}

TEST(StopwatchTest, RestartCountsFromNow) {
  FakeClock clock;
  Stopwatch watch(clock);
  clock.Advance(7);
  watch.Restart();
  clock.Advance(2.5);
  EXPECT_DOUBLE_EQ(watch.Elapsed(), 2.5);
}

// A clock whose day ends after a given number of reads of the date.
class MidnightClock : public Clock {
 public:
  explicit MidnightClock(int datesBeforeMidnight) : left_(datesBeforeMidnight) {}
  double SecondsSinceMidnight() override { return left_ > 0 ? 86399.9 : 0.1; }
  std::string Date() override { return left_-- > 0 ? "06-30-2026" : "07-01-2026"; }
  Instant Monotonic() override { return MonotonicAt(0); }

 private:
  int left_;
};

TEST(ReadClockTest, DateAndTimeOfOneMoment) {
  struct Case {
    int datesBeforeMidnight;
    const char* date;
    double seconds;
  } cases[] = {
      {5, "06-30-2026", 86399.9},  // no midnight between the reads
      {1, "07-01-2026", 0.1},      // midnight after the first read of the date
      {0, "07-01-2026", 0.1},
  };
  for (const Case& c : cases) {
    MidnightClock clock(c.datesBeforeMidnight);
    ClockReading now = ReadClock(clock);
    EXPECT_EQ(now.date, c.date) << c.datesBeforeMidnight;
    EXPECT_DOUBLE_EQ(now.seconds, c.seconds) << c.datesBeforeMidnight;
  }
}

TEST(TimeTextTest, FormatsWholeSeconds) {
  struct Case {
    double t;
    const char* text;
  } cases[] = {{0, "00:00:00"}, {59.99, "00:00:59"}, {3661, "01:01:01"}, {86399.9, "23:59:59"}, {43200, "12:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(TimeText(c.t), c.text) << c.t;
}

TEST(SystemClockTest, GivesAPlausibleTimeAndDate) {
  SystemClock clock;
  double t = clock.SecondsSinceMidnight();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 86400);
  std::string date = clock.Date();
  int month = 0, day = 0, year = 0;
  ASSERT_EQ(date.size(), 10u) << date;
  ASSERT_EQ(std::sscanf(date.c_str(), "%2d-%2d-%4d", &month, &day, &year), 3) << date;
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2000) << date;
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
}

// Runs this test program under faketime and reads what SystemClock says
// there: the door's end-to-end tests rely on the clock following it. The
// library is preloaded as those tests do; the faketime wrapper would take a
// semaphore named after its process number, which a wrapper killed earlier
// may have left behind.
TEST(SystemClockTest, FollowsFaketime) {
  if (const char* probe = std::getenv("QUINTARA_CLOCK_PROBE")) {
    (void)probe;
    SystemClock clock;
    std::printf("CLOCK %s %s\n", clock.Date().c_str(), TimeText(clock.SecondsSinceMidnight()).c_str());
    return;
  }
  if (access("/usr/bin/faketime", X_OK) != 0) GTEST_SKIP() << "faketime is not installed";
  std::string command =
      "QUINTARA_CLOCK_PROBE=1 ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='/usr/$LIB/faketime/libfaketime.so.1' "
      "FAKETIME='@2024-02-29 23:59:58' /proc/" + std::to_string(getpid()) +
      "/exe --gtest_filter=SystemClockTest.FollowsFaketime 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  EXPECT_NE(output.find("CLOCK 02-29-2024 23:59:5"), std::string::npos) << output;
}

// Under faketime, across London's changes: the local time jumps an hour
// while the clock that never jumps counts the two seconds that passed.
TEST(SystemClockTest, TheMonotonicClockRunsOnThroughDaylightSaving) {
  if (std::getenv("QUINTARA_CLOCK_PROBE")) return;
  if (const char* probe = std::getenv("QUINTARA_DST_PROBE")) {
    (void)probe;
    SystemClock clock;
    ClockReading before = ReadClock(clock);
    Stopwatch watch(clock);
    Keyboard* keyboard = nullptr;
    Link* link = nullptr;
    TerminalRenderer* renderer = nullptr;
    PollWaiter(keyboard, link, renderer).Sleep(8.0);
    double span = watch.Elapsed();
    ClockReading after = ReadClock(clock);
    std::printf("DST %s %s -> %s %s in %d s\n", before.date.c_str(), TimeText(before.seconds).c_str(),
                after.date.c_str(), TimeText(after.seconds).c_str(), static_cast<int>(span));
    return;
  }
  if (access("/usr/bin/faketime", X_OK) != 0) GTEST_SKIP() << "faketime is not installed";
  if (access("/usr/share/zoneinfo/Europe/London", R_OK) != 0) GTEST_SKIP() << "no time zone data";
  struct Case {
    int64_t utc;  // a second before the change, in seconds since 1970 (UTC)
    const char* seen;
  } cases[] = {
      // 28 March 2027, 00:59:59 GMT: clocks go forward to 02:00 BST.
      {1806195599, "DST 03-28-2027 00:59:5? -> 03-28-2027 02:00:0? in 8 s"},
      // 31 October 2027, 01:59:59 BST: clocks go back to 01:00 GMT.
      {1824944399, "DST 10-31-2027 01:59:5? -> 10-31-2027 01:00:0? in 8 s"},
  };
  for (const Case& c : cases) {
    // The start as an offset from now (a local time of the hour that comes
    // twice would be ambiguous), five seconds before the change at the real
    // pace, so that a slow start of the probe (a loaded machine, a sanitizer
    // build) still reads the time before the change, and the eight seconds'
    // sleep ends after it.
    std::string offset = std::to_string(c.utc - 4 - static_cast<int64_t>(std::time(nullptr)));
    std::string command = std::string("QUINTARA_DST_PROBE=1 TZ=Europe/London ASAN_OPTIONS=verify_asan_link_order=0 ") +
                          "LD_PRELOAD='/usr/$LIB/faketime/libfaketime.so.1' FAKETIME='+" + offset + "' /proc/" +
                          std::to_string(getpid()) +
                          "/exe --gtest_filter=SystemClockTest.TheMonotonicClockRunsOnThroughDaylightSaving 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    size_t at = output.find("DST ");
    ASSERT_NE(at, std::string::npos) << output;
    std::string line = output.substr(at, std::strlen(c.seen));
    bool same = line.size() == std::strlen(c.seen);
    for (size_t i = 0; same && i < line.size(); ++i) same = c.seen[i] == '?' || c.seen[i] == line[i];
    EXPECT_TRUE(same) << line << "\n wanted " << c.seen;
  }
}

TEST(FakeWaiterTest, AdvancesTheClockUnlessInputWaits) {
  FakeClock clock("06-15-2026", 86399);
  FakeWaiter waiter(clock);
  std::vector<double> hooked;
  bool input = false;
  waiter.on_wait = [&](double s) { hooked.push_back(s); };
  waiter.input_waiting = [&] { return input; };

  waiter.Wait(2);
  EXPECT_EQ(clock.Date(), "06-16-2026");
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 1);

  input = true;
  waiter.Wait(5);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 1);

  // The hook runs first and may queue the input that ends the wait.
  input = false;
  waiter.on_wait = [&](double s) {
    hooked.push_back(s);
    input = true;
  };
  waiter.Wait(7);
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 1);

  EXPECT_EQ(waiter.waits, 3);
  EXPECT_DOUBLE_EQ(waiter.waited, 2);
  EXPECT_EQ(hooked, (std::vector<double>{2, 5, 7}));
}

// A sleep is a retry's pause: input waiting does not cut it short.
TEST(FakeWaiterTest, SleepPassesItsTimeWhateverInputWaits) {
  FakeClock clock;
  FakeWaiter waiter(clock);
  int hooked = 0;
  waiter.on_wait = [&](double) { ++hooked; };
  waiter.input_waiting = [] { return true; };
  Stopwatch watch(clock);
  waiter.Sleep(1);
  waiter.Wait(1);
  EXPECT_DOUBLE_EQ(watch.Elapsed(), 1);
  EXPECT_EQ(hooked, 2);
  EXPECT_EQ(waiter.waits, 2);
}

// A wait that ends before its deadline, by less than the clock can tell,
// is followed by a wait for the time left: every wait must move the clock
// on, or a loop that waits out a pause this way never ends.
TEST(FakeWaiterTest, EveryWaitMovesTheClockOn) {
  const double starts[] = {0.3, 43200.7, 86399.9999995};
  const double lengths[] = {1e-13, 1e-9, 4e-7, 0.5};
  for (double start : starts) {
    for (double length : lengths) {
      FakeClock clock("06-15-2026", start);
      FakeWaiter waiter(clock);
      waiter.Wait(length);
      bool moved = clock.Date() != "06-15-2026" || clock.SecondsSinceMidnight() > start;
      EXPECT_TRUE(moved) << "start " << start << ", wait " << length;
      EXPECT_GE(waiter.waited, length) << "start " << start << ", wait " << length;
    }
  }
}

}  // namespace
}  // namespace platform
