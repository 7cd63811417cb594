#include "platform/clock.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace platform {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonthOf(int month, int year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 31;
  }
}

int64_t DayNumber(int year, int month, int day) {
  // Years counted from March, so that the leap day ends the year.
  int64_t y = month <= 2 ? int64_t{year} - 1 : int64_t{year};
  int64_t m = month <= 2 ? month + 9 : month - 3;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yearOfEra = y - era * 400;
  int64_t dayOfYear = (153 * m + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

ClockReading ReadClock(Clock& clock) {
  std::string date = clock.Date();
  double seconds = clock.SecondsSinceMidnight();
  std::string after = clock.Date();
  if (after != date) {
    // Midnight passed between the reads: the time read now belongs to the
    // new date.
    date = after;
    seconds = clock.SecondsSinceMidnight();
  }
  return {date, seconds};
}

namespace {

std::string DateText(int month, int day, int year) {
  char text[40];  // room for any three ints, so nothing is ever cut short
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  return text;
}

// The local calendar time now, with the fraction of the second.
struct tm LocalNow(double* fraction) {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  time_t seconds = now.tv_sec;
  struct tm local {};
  localtime_r(&seconds, &local);
  if (fraction) *fraction = static_cast<double>(now.tv_nsec) / 1e9;
  return local;
}

}  // namespace

double SystemClock::SecondsSinceMidnight() {
  double fraction = 0;
  struct tm local = LocalNow(&fraction);
  // A leap second (tm_sec 60) is folded into the last second of the day.
  double t = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  return t < 86400.0 ? t : 86399.999;
}

std::string SystemClock::Date() {
  struct tm local = LocalNow(nullptr);
  return DateText(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

Instant SystemClock::Monotonic() {
  struct timespec now {};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return MonotonicAt(static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9);
}

void FakeClock::Advance(double seconds) {
  // Time passing never runs back: a test sets the local clock back with
  // Set or JumpLocal.
  if (seconds < 0) throw std::invalid_argument("FakeClock::Advance: time runs forwards only");
  double left = seconds;
  while (!jumps_.empty() && jumps_.front().at <= monotonic_ + left) {
    LocalJump due = jumps_.front();
    jumps_.erase(jumps_.begin());
    double until = std::max(due.at - monotonic_, 0.0);
    MoveLocal(until);
    monotonic_ += until;
    left -= until;
    MoveLocal(due.jump);
  }
  // Without a jump the local time moves by exactly the seconds passed.
  MoveLocal(left);
  monotonic_ += left;
}

void FakeClock::JumpLocalAfter(double after, double jump) {
  LocalJump due{monotonic_ + std::max(after, 0.0), jump};
  auto later = std::find_if(jumps_.begin(), jumps_.end(), [&](const LocalJump& j) { return j.at > due.at; });
  jumps_.insert(later, due);
}

void FakeClock::MoveLocal(double seconds) {
  int month = 1, day = 1, year = 2000;
  if (std::sscanf(date_.c_str(), "%d-%d-%d", &month, &day, &year) != 3 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonthOf(month, year)) {
    // An unparsable date is left alone; the time of day still wraps.
    seconds_ = std::fmod(seconds_ + seconds, 86400.0);
    if (seconds_ < 0) seconds_ += 86400.0;
    return;
  }
  seconds_ += seconds;
  while (seconds_ >= 86400.0) {
    seconds_ -= 86400.0;
    if (++day > DaysInMonthOf(month, year)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  while (seconds_ < 0) {
    seconds_ += 86400.0;
    if (--day < 1) {
      if (--month < 1) {
        month = 12;
        --year;
      }
      day = DaysInMonthOf(month, year);
    }
  }
  date_ = DateText(month, day, year);
}

std::string TimeText(double secondsSinceMidnight) {
  long total = static_cast<long>(std::floor(secondsSinceMidnight));
  total %= 86400;
  if (total < 0) total += 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
  return text;
}

}  // namespace platform
