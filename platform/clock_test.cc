#include "platform/clock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/waiter.h"

namespace platform {
namespace {

TEST(FakeClockTest, AdvanceRollsTheDateOverMidnight) {
  struct Case {
    const char* date;
    double seconds;
    double advance;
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
  };
  for (const Case& c : cases) {
    FakeClock clock(c.date, c.seconds);
    clock.Advance(c.advance);
    EXPECT_EQ(clock.Date(), c.newDate) << c.date << " + " << c.advance;
    EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), c.newSeconds) << c.date << " + " << c.advance;
  }
}

// A clock whose day ends after a given number of reads of the date.
class MidnightClock : public Clock {
 public:
  explicit MidnightClock(int datesBeforeMidnight) : left_(datesBeforeMidnight) {}
  double SecondsSinceMidnight() override { return left_ > 0 ? 86399.9 : 0.1; }
  std::string Date() override { return left_-- > 0 ? "06-30-2026" : "07-01-2026"; }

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
