#include "league/league_text.h"

#include "door/utilities.h"
#include "formats/text.h"

std::string Field(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string RightAligned(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string FitRight(std::string_view text, size_t width) {
  if (text.size() <= width) return RightAligned(text, width);
  std::string digits;
  for (char c : text) {
    if (c != ',') digits += c;
  }
  if (digits.size() <= width) return RightAligned(digits, width);
  return std::string(width, '*');
}

std::string ScoreText(Score score) { return Dollar(ScoreDigits(score)); }
std::string PointsText(int64_t value) { return Dollar(NumberText(value)); }

std::string CountText(int64_t value) { return std::to_string(value); }

int HalfRoundedEven(int x) {
  int half = x / 2;
  if (x % 2 == 0) return half;
  // x / 2 lies halfway between two whole numbers: take the even one.
  int lower = x >= 0 ? half : half - 1;
  return lower % 2 == 0 ? lower : lower + 1;
}

std::string TodayDate() { return VisitDate(); }
