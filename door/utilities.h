// Date, number and text utilities of the door library: the visit's date
// and month, and the texts the door builds from them. The pure text and
// number helpers that every program shares are in formats/text.h.
#pragma once

#include <string>

#include "formats/text.h"
#include "platform/clock.h"

// The length, names and symbols of the visit's month (VisitDate).
int DaysInMonth();  // "DaysInMonth%"
// Day 0 means today's day of the month.
std::string DaySymbol(int day);  // "DaySymbol%"
// Month 0 means the current month.
std::string MonthName(int month);  // "MonthName$"
std::string LastMonth();           // "LastMonth$"
std::string Dollar(std::string text);  // "Dollar$"
std::string FormatRank(int rank, int lead, int trail);

// The visit's date, "MM-DD-YYYY": the day the session started
// (Session.StartDate) for the whole visit, past midnight too; the clock's
// date where no session has started.
std::string VisitDate();
// The clock's time of day, "HH:MM:SS".
std::string TimeOfDay();
// The pieces of the visit's date: its day, month and year.
int TodayDay();
int TodayMonth();
int TodayYear();
using platform::DaysInMonthOf;
using platform::IsLeapYear;
