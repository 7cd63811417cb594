/*
 * Reads, writes and steps calendar months. Both parsers test length and separators first, then
 * pass their digits through Checked, which alone decides the range of year and month.
 */
#include "net/net_month.h"

#include <cstdio>

#include "platform/clock.h"

namespace {

// Has no overflow test of its own; the callers pass two or four characters.
std::optional<int> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<NetMonth> Checked(std::optional<int> year, std::optional<int> month) {
  if (!year || !month || *year < 1 || *year > 9999 || *month < 1 || *month > 12) return std::nullopt;
  return NetMonth{*year, *month};
}

}  // namespace

std::optional<NetMonth> ParseNetMonth(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  return Checked(Digits(text.substr(0, 4)), Digits(text.substr(5, 2)));
}

std::string NetMonthText(const NetMonth& m) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d", m.year, m.month);
  return buffer;
}

// The day must read as 1 to 31 but is not compared with the month's length, and the result drops
// it. "06-15-2026" gives month 6 of 2026.
std::optional<NetMonth> MonthOfDate(std::string_view date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return std::nullopt;
  std::optional<int> day = Digits(date.substr(3, 2));
  if (!day || *day < 1 || *day > 31) return std::nullopt;
  return Checked(Digits(date.substr(6, 4)), Digits(date.substr(0, 2)));
}

NetMonth NextMonth(const NetMonth& m) { return m.month == 12 ? NetMonth{m.year + 1, 1} : NetMonth{m.year, m.month + 1}; }

NetMonth PreviousMonth(const NetMonth& m) {
  return m.month == 1 ? NetMonth{m.year - 1, 12} : NetMonth{m.year, m.month - 1};
}

int DaysOf(const NetMonth& m) { return platform::DaysInMonthOf(m.month, m.year); }
