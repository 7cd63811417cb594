#include "formats/text.h"

#include <charconv>
#include <limits>

#include "platform/clock.h"

namespace {

// The calendar's day number of a "MM-DD-YYYY" date; false when the text is
// no real date.
bool DayNumberOf(const std::string& date, int64_t* number) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (date[i] < '0' || date[i] > '9') return false;
  }
  int month = std::stoi(date.substr(0, 2));
  int day = std::stoi(date.substr(3, 2));
  int year = std::stoi(date.substr(6, 4));
  if (month < 1 || month > 12 || day < 1 || day > platform::DaysInMonthOf(month, year)) return false;
  *number = platform::DayNumber(year, month, day);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number as it stands at the start of a text, split into its pieces: the
// sign, the digits of the mantissa (integer and fraction part run together)
// and where the decimal point falls among them once the exponent is applied.
struct ParsedNumber {
  bool negative = false;
  std::string digits;    // leading zeros removed
  int64_t pointAt = 0;   // digits before the decimal point
};

ParsedNumber ParseNumber(std::string_view text) {
  ParsedNumber n;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    n.negative = text[i] == '-';
    ++i;
  }
  std::string digits;
  int64_t intDigits = 0;
  bool any = false;
  while (i < text.size() && IsDigit(text[i])) {
    digits += text[i++];
    ++intDigits;
    any = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      digits += text[i++];
      any = true;
    }
  }
  int64_t exponent = 0;
  // BASIC reads both E and D as the exponent mark; it only counts when
  // digits follow (an optional sign between).
  if (any && i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
    }
  }
  size_t lead = 0;
  while (lead < digits.size() && digits[lead] == '0') ++lead;
  n.digits = digits.substr(lead);
  n.pointAt = intDigits - static_cast<int64_t>(lead) + exponent;
  if (n.digits.empty()) n.negative = false;
  return n;
}

}  // namespace

DateParts DatePartsOf(const std::string& date) {
  auto part = [&date](size_t offset, size_t length) {
    if (date.size() < offset + length) return 0;
    return static_cast<int>(NumericValueRounded(std::string_view(date).substr(offset, length)));
  };
  return {part(0, 2), part(3, 2), part(6, 4)};
}

std::string MonthNameOf(int month) {
  static const char* const kNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return "";
  return kNames[month - 1];
}

std::string DayOrdinal(int day) {
  if (day < 1 || day > 31) return "";
  const char* suffix = "th";
  if (day == 1 || day == 21 || day == 31) {
    suffix = "st";
  } else if (day == 2 || day == 22) {
    suffix = "nd";
  } else if (day == 3 || day == 23) {
    suffix = "rd";
  }
  return std::to_string(day) + suffix;
}

int64_t DaysBetween(const std::string& from, const std::string& to) {
  int64_t a = 0, b = 0;
  if (!DayNumberOf(from, &a) || !DayNumberOf(to, &b)) return 0;
  return b - a;
}

double NumericValue(std::string_view text) {
  ParsedNumber n = ParseNumber(text);
  if (n.digits.empty()) return 0.0;
  std::string normal = (n.negative ? "-0." : "0.") + n.digits + "e" + std::to_string(n.pointAt);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Too large gives the largest magnitude; too small is 0.
    if (n.pointAt > 0) {
      value = n.negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    } else {
      value = 0.0;
    }
  }
  return value;
}

int64_t NumericValueRounded(std::string_view text) {
  ParsedNumber n = ParseNumber(text);
  if (n.digits.empty() || n.pointAt < 0) return 0;
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  if (n.pointAt > 19) return n.negative ? kMin : kMax;
  // Exact decimal arithmetic on the digits: the whole part, then the first
  // dropped digit and whether anything non-zero follows it decide the
  // rounding (halves go to the even neighbour).
  size_t whole = static_cast<size_t>(n.pointAt);
  std::string wholeDigits = n.digits.substr(0, std::min(whole, n.digits.size()));
  wholeDigits.append(whole > n.digits.size() ? whole - n.digits.size() : 0, '0');
  std::string rest = whole < n.digits.size() ? n.digits.substr(whole) : std::string();
  // Magnitudes up to 2^63 fit in an unsigned 64-bit value with room to spare
  // for 19 digits (at most 9,999,999,999,999,999,999 < 2^64).
  uint64_t magnitude = 0;
  for (char c : wholeDigits) magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  if (!rest.empty()) {
    char first = rest[0];
    bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
    bool up = first > '5' || (first == '5' && (beyond || (magnitude & 1) != 0));
    if (up) {
      if (magnitude == std::numeric_limits<uint64_t>::max()) return n.negative ? kMin : kMax;
      ++magnitude;
    }
  }
  const uint64_t kMaxMagnitude = static_cast<uint64_t>(kMax);
  if (n.negative) {
    if (magnitude > kMaxMagnitude) return kMin;
    return -static_cast<int64_t>(magnitude);
  }
  if (magnitude > kMaxMagnitude) return kMax;
  return static_cast<int64_t>(magnitude);
}

std::string Trim(std::string_view text) {
  const char* kBlanks = " \t\r\n";
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return "";
  size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string NumberText(int64_t value) {
  if (value < 0) {
    // Negate in unsigned arithmetic so the smallest value has its digits too.
    uint64_t magnitude = 0 - static_cast<uint64_t>(value);
    return "-" + std::to_string(magnitude);
  }
  return " " + std::to_string(value);
}

std::string TwoWide(int value) {
  std::string digits = std::to_string(value);
  return digits.size() < 2 ? " " + digits : digits;
}

std::string ScoreDigits(int64_t fixedPoint) {
  // The whole part; scores are whole numbers, so nothing is lost.
  int64_t whole = fixedPoint / 10000;
  if (whole < 0) return "-" + std::to_string(0 - static_cast<uint64_t>(whole));
  return std::to_string(whole);
}

