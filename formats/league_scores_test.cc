// Score arithmetic: every sum of scores (a hand's points on the day and the
// month, a month's score plus its bonus in the standings, the bulletin and
// the month's ranking) goes through AddScores, which never wraps.
#include <gtest/gtest.h>

#include <limits>

#include "formats/league_scores.h"

namespace {

constexpr Score kMax = std::numeric_limits<Score>::max();
constexpr Score kMin = std::numeric_limits<Score>::min();

TEST(Scores, AdditionSaturatesAtTheSixtyFourBitLimits) {
  struct Case {
    const char* what;
    Score a, b, sum;
  } cases[] = {
      {"nothing", 0, 0, 0},
      {"a hand's points", 25 * kScoreUnit, 1000 * kScoreUnit, 1025 * kScoreUnit},
      {"points taken off", 300 * kScoreUnit, -500 * kScoreUnit, -200 * kScoreUnit},
      {"the top reached exactly", kMax - 1, 1, kMax},
      {"one past the top", kMax, 1, kMax},
      {"a bonus past the top", kMax - 10 * kScoreUnit, 5000 * kScoreUnit, kMax},
      {"the top twice", kMax, kMax, kMax},
      {"the bottom reached exactly", kMin + 1, -1, kMin},
      {"one past the bottom", kMin, -1, kMin},
      {"the bottom twice", kMin, kMin, kMin},
      {"the top and the bottom", kMax, kMin, -1},
      {"the top less a point", kMax, -kScoreUnit, kMax - kScoreUnit},
      {"the bottom plus a point", kMin, kScoreUnit, kMin + kScoreUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AddScores(c.a, c.b), c.sum);
    EXPECT_EQ(AddScores(c.b, c.a), c.sum);
  }
}

}  // namespace
