// Date, number and text utilities of the door library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/coding.h"

// The length, names and symbols of the visit's month (VisitDate).
int DaysInMonth();  // "DaysInMonth%"
// Day 0 means today's day of the month.
std::string DaySymbol(int day);  // "DaySymbol%"
// Month 0 means the current month.
std::string MonthName(int month);  // "MonthName$"
std::string LastMonth();           // "LastMonth$"
std::string Dollar(std::string text);  // "Dollar$"
std::string FormatRank(int rank, int lead, int trail);
void ViewHelp(int count, int first);

// The visit's date, "MM-DD-YYYY": the day the session started
// (Session.StartDate) for the whole visit, past midnight too; the clock's
// date where no session has started (the companion programs).
std::string VisitDate();
// The pieces of the visit's date: its day, month and year.
int TodayDay();
int TodayMonth();
int TodayYear();
using platform::DaysInMonthOf;
using platform::IsLeapYear;
// The whole days from one "MM-DD-YYYY" date to another (negative when `to`
// comes first); 0 when either does not read as a date.
int64_t DaysBetween(const std::string& from, const std::string& to);

// The numeric value of a text: the decimal number at its start (leading
// blanks skipped, stopping where it cannot continue), 0 when there is none.
double NumericValue(std::string_view text);
// The same rounded to the nearest whole number, halves to even, saturated
// to the range of the result.
int64_t NumericValueRounded(std::string_view text);

std::string Trim(std::string_view text);
std::string Upper(std::string_view text);
// A number as a number is printed: a blank for the sign (or "-"), then the
// digits.
std::string NumberText(int64_t value);
// A score (value times 10,000) as the digits of its whole part.
std::string ScoreDigits(int64_t fixedPoint);
// Control characters (below 32 and 127) become blanks, so a text taken from
// outside never carries control codes to a screen or a file.
using platform::BlankControls;
