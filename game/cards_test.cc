/*
 * Checks the decoding of card numbers with worked cases in both colour modes, with numbers just
 * and far outside the pack, and with a sweep over the whole pack. The rank characters are checked
 * separately from a table.
 */
#include "game/cards.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
  int number;
  int16_t suit;
  int16_t rank;
  int16_t colourInColour;
  int16_t colourInMono;
};

TEST(DecodeCard, SuitsRanksAndColours) {
  // The first two rows hold both ends of each suit, where a slip of one in the division or the
  // remainder would show.
  const DecodeCase cases[] = {
      {13, kHearts, 14, 4, 0},  {26, kDiamonds, 14, 4, 0}, {39, kClubs, 14, 0, 0}, {52, kSpades, 14, 0, 0},
      {1, kHearts, 2, 4, 0},    {14, kDiamonds, 2, 4, 0},  {27, kClubs, 2, 0, 0},  {40, kSpades, 2, 0, 0},
      {22, kDiamonds, 10, 4, 0}, {12, kHearts, 13, 4, 0},  {37, kClubs, 12, 0, 0}, {49, kSpades, 11, 0, 0},
      {8, kHearts, 9, 4, 0},
  };
  for (const DecodeCase& c : cases) {
    DeckEntry colour = DecodeCard(c.number, 1);
    DeckEntry mono = DecodeCard(c.number, 2);
    EXPECT_EQ(colour.Suit, c.suit) << c.number;
    EXPECT_EQ(colour.Rank, c.rank) << c.number;
    EXPECT_EQ(colour.CardColour, c.colourInColour) << c.number;
    EXPECT_EQ(mono.CardColour, c.colourInMono) << c.number;
    EXPECT_EQ(mono.Suit, c.suit) << c.number;
    EXPECT_EQ(colour.Spare, 0);
  }
}

TEST(DecodeCard, NumbersOutsideThePackGiveTheEmptyCard) {
  for (int number : {0, -1, 53, 32767, -32768}) EXPECT_EQ(DecodeCard(number, 1), DeckEntry{}) << number;
}

TEST(DecodeCard, EveryCardOfThePackOnce) {
  // Suit and rank index this directly, up to 6 and 14, so the range checks must be ASSERTs that
  // end the test first. With 52 numbers and no repeat, all four suits of thirteen ranks are
  // covered.
  bool seen[7][15] = {};
  for (int n = 1; n <= 52; ++n) {
    DeckEntry card = DecodeCard(n, 1);
    ASSERT_GE(card.Suit, 3);
    ASSERT_LE(card.Suit, 6);
    ASSERT_GE(card.Rank, 2);
    ASSERT_LE(card.Rank, 14);
    EXPECT_FALSE(seen[card.Suit][card.Rank]) << n;
    seen[card.Suit][card.Rank] = true;
  }
}

TEST(RankText, OneCharacterPerRankAndNoneForTheEmptyCard) {
  const std::pair<int, const char*> cases[] = {{14, "A"}, {13, "K"}, {12, "Q"}, {11, "J"}, {10, "T"}, {9, "9"},
                                               {2, "2"},  {5, "5"},  {0, ""},   {1, ""},   {15, ""},  {-3, ""}};
  for (const auto& [rank, text] : cases) EXPECT_EQ(RankText(rank), text) << rank;
}

}  // namespace
