#include "formats/league_scores.h"

#include <limits>

Score AddScores(Score a, Score b) {
  Score sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<Score>::max() : std::numeric_limits<Score>::min();
  }
  return sum;
}

Score DayChampBonus(const ChampRec& champs, int64_t recNo) {
  Score bonus = 0;
  if (recNo < 1) return bonus;
  for (int day = 1; day <= 31; ++day) {
    if (champs.DayChampRecNo[day] == recNo) bonus += 5000 * kScoreUnit;
  }
  return bonus;
}
