// The time of day and the date, read through one interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A moment on the clock that never jumps: neither the sysop setting the
// time nor daylight saving moves it. It holds no time of day; only the span
// between two moments means anything.
class Instant {
 public:
  Instant() = default;
  // The seconds from `earlier` to this moment.
  double SecondsSince(Instant earlier) const { return seconds_ - earlier.seconds_; }
  Instant Plus(double seconds) const { return Instant(seconds_ + seconds); }
  friend bool operator<(Instant a, Instant b) { return a.seconds_ < b.seconds_; }
  friend bool operator==(Instant a, Instant b) { return a.seconds_ == b.seconds_; }

 private:
  friend class Clock;
  explicit Instant(double seconds) : seconds_(seconds) {}
  double seconds_ = 0;
};

// The clock gives two things. The local date and time of day are what is
// shown or stored (the log's times, the date of a visit, midnight); they
// jump by an hour when daylight saving begins or ends and by anything when
// the sysop sets the clock, so no span is ever measured on them. Every span
// (time left, the idle limit, a pause, a retry) is measured on Monotonic(),
// through a Stopwatch or a Deadline.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with fractions: 0 <= t < 86400.
  virtual double SecondsSinceMidnight() = 0;
  // Today's date as "MM-DD-YYYY".
  virtual std::string Date() = 0;
  // Now on the clock that never jumps.
  virtual Instant Monotonic() = 0;

 protected:
  // The moment `seconds` from the clock's own origin.
  static Instant MonotonicAt(double seconds) { return Instant(seconds); }
};

// Time passed since a moment, on the clock that never jumps.
class Stopwatch {
 public:
  explicit Stopwatch(Clock& clock) : clock_(&clock), start_(clock.Monotonic()) {}
  double Elapsed() const { return clock_->Monotonic().SecondsSince(start_); }
  void Restart() { start_ = clock_->Monotonic(); }

 private:
  Clock* clock_;
  Instant start_;
};

// The end of a span, on the clock that never jumps.
class Deadline {
 public:
  Deadline(Clock& clock, double seconds) : clock_(&clock), end_(clock.Monotonic().Plus(seconds)) {}
  // Seconds to the end; 0 or less once it has passed.
  double Left() const { return end_.SecondsSince(clock_->Monotonic()); }
  bool Passed() const { return Left() <= 0; }

 private:
  Clock* clock_;
  Instant end_;
};

// The system's clocks: the local time as the time zone gives it, and the
// time since the machine started (suspended time included).
class SystemClock : public Clock {
 public:
  double SecondsSinceMidnight() override;
  std::string Date() override;
  Instant Monotonic() override;
};

// A settable clock for tests. Time passing (Advance) moves both clocks;
// setting the local time (Set, SetSeconds, JumpLocal) moves only the local
// one, as the sysop or a daylight-saving change does. The local date is
// carried over midnight (months and leap years included).
class FakeClock : public Clock {
 public:
  FakeClock(std::string date = "06-15-2026", double seconds = 12 * 3600.0)
      : date_(std::move(date)), seconds_(seconds) {}
  double SecondsSinceMidnight() override { return seconds_; }
  std::string Date() override { return date_; }
  Instant Monotonic() override { return MonotonicAt(monotonic_); }
  // The local date and time of day jump to these.
  void Set(std::string date, double seconds) {
    date_ = std::move(date);
    seconds_ = seconds;
  }
  void SetSeconds(double seconds) { seconds_ = seconds; }
  // The local time jumps by `seconds` (3600 when summer time begins, -3600
  // when it ends).
  void JumpLocal(double seconds) { MoveLocal(seconds); }
  // The local time will jump by `jump` once `after` more seconds have
  // passed: a daylight-saving change that falls inside a wait.
  void JumpLocalAfter(double after, double jump);
  // `seconds` pass; the local jumps due meanwhile happen at their moments.
  void Advance(double seconds);

 private:
  void MoveLocal(double seconds);

  struct LocalJump {
    double at;  // on the monotonic clock
    double jump;
  };
  std::vector<LocalJump> jumps_;  // soonest first
  std::string date_;
  double seconds_;
  // An origin of its own, far from any time of day.
  double monotonic_ = 1'000'000.0;
};

// The date and the time of day of one moment. The two are read again when
// the date changed between the reads, so midnight never falls between them.
struct ClockReading {
  std::string date;  // "MM-DD-YYYY"
  double seconds;    // since local midnight
};
ClockReading ReadClock(Clock& clock);

// "HH:MM:SS" for a clock value.
std::string TimeText(double secondsSinceMidnight);

// The calendar: leap years, and the days of a month of a year (31 for a
// month outside 1..12).
bool IsLeapYear(int year);
int DaysInMonthOf(int month, int year);
// The days from 1 March of year 0 to the date (Gregorian calendar): the
// difference of two is the number of days between them.
int64_t DayNumber(int year, int month, int day);

}  // namespace platform
