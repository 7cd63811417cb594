#include "formats/hands_record.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/coding.h"

namespace {

TEST(HandsRecord, WordsLieByDealPositionThenHand) {
  DayHands day;
  for (int h = 0; h <= 10; ++h)
    for (int p = 0; p < kDealPositions; ++p) day.Cards[static_cast<size_t>(h)][static_cast<size_t>(p)] = static_cast<int16_t>(100 * h + p - 300);
  std::string record = EncodeDayHands(day);
  ASSERT_EQ(record.size(), 1166u);
  const std::pair<int, int> places[] = {{0, 0}, {1, 1}, {52, 10}, {17, 3}, {5, 0}, {0, 9}};
  for (const auto& [p, h] : places) EXPECT_EQ(platform::GetInt16(record, static_cast<size_t>(2 * (11 * p + h))), 100 * h + p - 300) << p << "," << h;
  EXPECT_EQ(DecodeDayHands(record), day);
  // A short record decodes as far as it goes.
  DayHands partial = DecodeDayHands(record.substr(0, 2 * 11 * 2));
  EXPECT_EQ(partial.Cards[10][1], day.Cards[10][1]);
  EXPECT_EQ(partial.Cards[0][2], 0);
}

TEST(HandsRecord, HandNumbersStayWithinTheTenHands) {
  const std::pair<int, int> cases[] = {{1, 1}, {10, 10}, {11, 1}, {12, 2}, {20, 10}, {25, 5}, {0, 10}, {-3, 7}, {32767, 7}, {-32768, 2}};
  for (const auto& [played, hand] : cases) EXPECT_EQ(HandNumberFor(played), hand) << played;
}

TEST(HandsRecord, CompleteHandNeedsEachCardOnce) {
  DayHands day = OrderedHands();
  EXPECT_TRUE(IsCompleteHand(day, 1));
  EXPECT_FALSE(IsCompleteHand(day, 0));
  EXPECT_FALSE(IsCompleteHand(day, 11));
  day.Cards[4][9] = day.Cards[4][10];
  EXPECT_FALSE(IsCompleteHand(day, 4));
  day = OrderedHands();
  day.Cards[5][52] = 53;
  EXPECT_FALSE(IsCompleteHand(day, 5));
}

}  // namespace
