// The time of day and the date, read through one interface.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with fractions: 0 <= t < 86400.
  virtual double SecondsSinceMidnight() = 0;
  // Today's date as "MM-DD-YYYY".
  virtual std::string Date() = 0;
};

class SystemClock : public Clock {
 public:
  double SecondsSinceMidnight() override;
  std::string Date() override;
};

// A settable clock for tests. Advance() carries the date over midnight
// (months and leap years included).
class FakeClock : public Clock {
 public:
  FakeClock(std::string date = "06-15-2026", double seconds = 12 * 3600.0)
      : date_(std::move(date)), seconds_(seconds) {}
  double SecondsSinceMidnight() override { return seconds_; }
  std::string Date() override { return date_; }
  void Set(std::string date, double seconds) {
    date_ = std::move(date);
    seconds_ = seconds;
  }
  void SetSeconds(double seconds) { seconds_ = seconds; }
  void Advance(double seconds);

 private:
  std::string date_;
  double seconds_;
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
