// A calendar month of the league ("2026-06"), as the network names it.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

struct NetMonth {
  int year = 0;
  int month = 0;  // 1 to 12
  auto operator<=>(const NetMonth&) const = default;
};

// "YYYY-MM", year 1 to 9999; nothing for anything else.
std::optional<NetMonth> ParseNetMonth(std::string_view text);
std::string NetMonthText(const NetMonth& month);
// The month of a "MM-DD-YYYY" date (the clock's and the league files'
// form); nothing when it does not read as one.
std::optional<NetMonth> MonthOfDate(std::string_view date);
NetMonth NextMonth(const NetMonth& month);
NetMonth PreviousMonth(const NetMonth& month);
int DaysOf(const NetMonth& month);
