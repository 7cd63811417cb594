// Text and number helpers that touch no session: the door, the companion
// programs and the network's tools read and write their files with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/coding.h"

// The pieces of a "MM-DD-YYYY" date; a piece the text is too short for, or
// that does not start with a number, reads as 0.
struct DateParts {
  int month = 0;
  int day = 0;
  int year = 0;
};
DateParts DatePartsOf(const std::string& date);
// A month's English name ("January" for 1); "" outside 1 to 12.
std::string MonthNameOf(int month);
// A day of the month as "1st", "2nd", "3rd", "4th" ...; "" outside 1 to 31.
std::string DayOrdinal(int day);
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
// A number right-aligned in two characters (" 4", "48").
std::string TwoWide(int value);
// A score (value times 10,000) as the digits of its whole part.
std::string ScoreDigits(int64_t fixedPoint);
// Control characters (below 32 and 127) become blanks, so a text taken from
// outside never carries control codes to a screen or a file.
using platform::BlankControls;
