#include "door/utilities.h"

#include "door/door_session.h"
#include "platform/clock.h"
#include "platform/env.h"

std::string VisitDate() {
  if (!Session.StartDate.empty()) return Session.StartDate;
  return platform::env().clock->Date();
}

std::string TimeOfDay() { return platform::TimeText(platform::env().clock->SecondsSinceMidnight()); }

int TodayMonth() { return DatePartsOf(VisitDate()).month; }
int TodayDay() { return DatePartsOf(VisitDate()).day; }
int TodayYear() { return DatePartsOf(VisitDate()).year; }

int DaysInMonth() {
  ProcScope proc("DaysInMonth%");
  return DaysInMonthOf(TodayMonth(), TodayYear());
}

std::string DaySymbol(int day) {
  ProcScope proc("DaySymbol%");
  if (day == 0) day = TodayDay();
  return DayOrdinal(day);
}

std::string MonthName(int month) {
  ProcScope proc("MonthName$");
  if (month == 0) month = TodayMonth();
  return MonthNameOf(month);
}

std::string LastMonth() {
  ProcScope proc("LastMonth$");
  int month = TodayMonth() - 1;
  if (month < 1) month = 12;
  return MonthNameOf(month);
}

std::string Dollar(std::string text) {
  ProcScope proc("Dollar$");
  size_t start = text.find_first_not_of(' ');
  text = start == std::string::npos ? std::string() : text.substr(start);
  if (text.size() <= 3) return text;
  // The grouping is meant for the digits of a whole number; a sign stays in
  // front of the groups and a fraction stays behind them.
  std::string sign;
  if (text[0] == '-' || text[0] == '+') {
    sign = text.substr(0, 1);
    text.erase(0, 1);
  }
  std::string fraction;
  size_t point = text.find('.');
  if (point != std::string::npos) {
    fraction = text.substr(point);
    text.erase(point);
  }
  size_t lead = text.size() % 3;
  std::string result = text.substr(0, lead);
  for (size_t i = lead; i < text.size(); i += 3) {
    if (!result.empty()) result += ',';
    result += text.substr(i, 3);
  }
  return sign + result + fraction;
}

std::string FormatRank(int rank, int lead, int trail) {
  ProcScope proc("FormatRank");
  if (rank >= 1 && rank <= 9) {
    lead += 2;
  } else if (rank >= 10 && rank <= 99) {
    lead += 1;
  }
  if (lead < 0) lead = 0;
  if (trail < 0) trail = 0;
  return std::string(lead, ' ') + std::to_string(rank) + "." + std::string(trail, ' ');
}

