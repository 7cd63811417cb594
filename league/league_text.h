// The pieces of the league's screens, bulletins and records as text: fixed
// fields, right-aligned columns, scores and counts with their commas, the
// centring of a line, and the date the league writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "league/league_state.h"

// The text cut to `width` characters and padded with blanks to it.
std::string Field(std::string_view text, size_t width);
// The text preceded by blanks to `width` characters; a longer text is kept
// whole.
std::string RightAligned(std::string_view text, size_t width);
// A value right-aligned in `width` columns. A value wider than its column
// drops its thousands commas when that makes it fit, and is shown as
// `width` asterisks when even its digits do not fit, so a line's columns
// never move.
std::string FitRight(std::string_view text, size_t width);
// A score as whole points with thousands commas.
std::string ScoreText(Score score);
// A whole number with thousands commas.
std::string PointsText(int64_t value);
// Whole numbers of a count as digits (no blank for the sign).
std::string CountText(int64_t value);
// Round half to even of x / 2, for the centring of the league's lines.
int HalfRoundedEven(int x);

// Today's date "MM-DD-YYYY": the visit's date (VisitDate), which a visit
// keeps past midnight.
std::string TodayDate();
