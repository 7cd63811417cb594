#include "formats/summary_file.h"

#include "platform/coding.h"

using namespace platform;

namespace {
constexpr size_t kPlayerName = 0;
constexpr size_t kMonthScore = 30;
constexpr size_t kBonus = 38;
constexpr size_t kDaysWon = 46;
constexpr size_t kDaysPlayed = 108;
constexpr size_t kWins = 110;
constexpr size_t kFreeHands = 112;

// The numeric value of a two-character piece: leading blanks skipped, the
// digits up to the first other character.
int PairValue(std::string_view pair) {
  size_t i = 0;
  while (i < pair.size() && pair[i] == ' ') ++i;
  int value = 0;
  for (; i < pair.size() && pair[i] >= '0' && pair[i] <= '9'; ++i) value = value * 10 + (pair[i] - '0');
  return value;
}
}  // namespace

std::string EncodeSummary(const SummaryRec& s) {
  std::string out(kSummaryRecSize, '\0');
  PutText(out, kPlayerName, 30, s.PlayerName);
  PutInt64(out, kMonthScore, s.MonthScore);
  PutInt64(out, kBonus, s.Bonus);
  PutText(out, kDaysWon, kDaysWonWidth, s.DaysWon);
  PutInt16(out, kDaysPlayed, s.DaysPlayed);
  PutInt16(out, kWins, s.Wins);
  PutInt16(out, kFreeHands, s.FreeHands);
  return out;
}

SummaryRec DecodeSummary(std::string_view in) {
  SummaryRec s;
  if (in.size() < kSummaryRecSize) return s;
  s.PlayerName = GetText(in, kPlayerName, 30);
  s.MonthScore = GetInt64(in, kMonthScore);
  s.Bonus = GetInt64(in, kBonus);
  s.DaysWon = GetText(in, kDaysWon, kDaysWonWidth);
  s.DaysPlayed = GetInt16(in, kDaysPlayed);
  s.Wins = GetInt16(in, kWins);
  s.FreeHands = GetInt16(in, kFreeHands);
  return s;
}

int CountDaysWon(std::string_view daysWon) {
  int count = 0;
  // Pairs start at characters 1, 3, ... 61 of the 62-character field.
  for (size_t pos = 0; pos <= 60 && pos < daysWon.size(); pos += 2) {
    if (PairValue(daysWon.substr(pos, 2)) <= 0) break;
    ++count;
  }
  return count;
}
