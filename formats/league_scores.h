// The arithmetic of the league's scores: sums that saturate instead of
// wrapping, the day champions' bonus, and the order of the rankings.
#pragma once

#include <cstdint>

#include "formats/league_records.h"

// a + b, the nearest value a score holds when the sum does not fit.
Score AddScores(Score a, Score b);
// 5,000 points (as a score) for each day 1 to 31 whose champion is `recNo`.
Score DayChampBonus(const ChampRec& champs, int64_t recNo);

// A (record number, sort value) row of the league's rankings.
struct RankRow {
  Score value = 0;
  uint32_t recNo = 0;
};
// Highest value first, equal values in record order: the order of a bubble
// sort that swaps neighbours only when the first is strictly lower.
inline bool RanksBefore(const RankRow& a, const RankRow& b) {
  return a.value != b.value ? a.value > b.value : a.recNo < b.recNo;
}
