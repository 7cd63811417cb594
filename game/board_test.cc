/*
 * These tests run HandState alone, without screen or link. The board holds deck positions, not
 * cards: row 0 of a column is its card count, rows 1 to 13 run from the bottom card up, and 0
 * marks an empty cell. Push, Pop and MoveToEmpty must keep count and cells in step, and
 * CheckBoardInvariants returns an empty string when the whole hand agrees.
 */
#include "game/board.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A hand after its first deal and one more deal: columns of two cards.
HandState DealtHand() {
  HandState hand;
  for (int p = 1; p <= 52; ++p) hand.Deck[static_cast<size_t>(p)] = DecodeCard(p, 1);
  for (int c = 1; c <= 4; ++c) hand.Push(c, c);
  for (int c = 1; c <= 4; ++c) hand.Push(c, 4 + c);
  // Eight cards are dealt, so 52 - 8 = 44 remain and position 9 is next; the invariants compare
  // these numbers with the board.
  hand.StockLeft = 44;
  hand.NextDeal = 9;
  return hand;
}

TEST(Board, PushPopAndTopCard) {
  HandState hand;
  EXPECT_EQ(hand.TopCard(2), 0);
  EXPECT_EQ(hand.TopEntry(2).Suit, 0);
  EXPECT_EQ(hand.TopEntry(2).Rank, 0);
  EXPECT_TRUE(hand.Push(2, 7));
  EXPECT_TRUE(hand.Push(2, 11));
  EXPECT_EQ(hand.Count(2), 2);
  EXPECT_EQ(hand.TopCard(2), 11);
  EXPECT_EQ(hand.Board[1][2], 7);
  EXPECT_TRUE(hand.Pop(2));
  EXPECT_EQ(hand.TopCard(2), 7);
  // Pop must zero the cell as well as lower the count, as a card left above the count breaks the
  // invariants.
  EXPECT_EQ(hand.Board[2][2], 0);
  EXPECT_TRUE(hand.Pop(2));
  EXPECT_EQ(hand.Count(2), 0);
  EXPECT_FALSE(hand.Pop(2));
  EXPECT_EQ(hand.Count(2), 0);
}

TEST(Board, RefusesWhatWouldLeaveTheBoard) {
  HandState hand;
  for (int k = 1; k <= 13; ++k) ASSERT_TRUE(hand.Push(1, k));
  // Position 14 is a valid card, so only the full column can be the reason for refusal.
  EXPECT_FALSE(hand.Push(1, 14));
  EXPECT_EQ(hand.Count(1), 13);
  EXPECT_FALSE(hand.Push(0, 20));
  EXPECT_FALSE(hand.Push(5, 20));
  EXPECT_FALSE(hand.Push(2, 0));
  EXPECT_FALSE(hand.Push(2, 53));
  EXPECT_EQ(hand.TopCard(0), 0);
  EXPECT_EQ(hand.TopCard(5), 0);
  EXPECT_EQ(hand.Card(-1), DeckEntry{});
  EXPECT_EQ(hand.Card(53), DeckEntry{});
}

TEST(Board, MoveToEmptyColumn) {
  HandState hand;
  hand.Push(1, 3);
  hand.Push(1, 9);
  hand.Push(3, 4);
  EXPECT_FALSE(hand.MoveToEmpty(1, 3));  // not empty
  EXPECT_FALSE(hand.MoveToEmpty(2, 4));  // nothing to move
  EXPECT_TRUE(hand.MoveToEmpty(1, 4));
  EXPECT_EQ(hand.Count(4), 1);
  EXPECT_EQ(hand.Board[1][4], 9);
  EXPECT_EQ(hand.Count(1), 1);
  EXPECT_EQ(hand.TopCard(1), 3);
  // The source cell is cleared too, otherwise card 9 would be on the board twice.
  EXPECT_EQ(hand.Board[2][1], 0);
}

TEST(Board, ClearBoardEmptiesEveryColumn) {
  HandState hand = DealtHand();
  hand.ClearBoard();
  for (const auto& row : hand.Board)
    for (int16_t v : row) EXPECT_EQ(v, 0);
}

TEST(BoardInvariants, HoldForConsistentHands) {
  EXPECT_EQ(CheckBoardInvariants(HandState{}), "");
  HandState hand = DealtHand();
  EXPECT_EQ(CheckBoardInvariants(hand), "");
  hand.Pop(2);
  // A popped card has to be counted as a discard: 7 on the board, 1 discarded and 44 in stock make
  // 52. The "card lost" case below leaves this out.
  hand.Discards = 1;
  EXPECT_EQ(CheckBoardInvariants(hand), "");
}

TEST(BoardInvariants, ReportEachKindOfDamage) {
  // Each entry damages a consistent hand in one place. For example, "card twice" overwrites
  // position 5 with 6, which column 2 already holds, so the counts still add up.
  const std::pair<const char*, std::function<void(HandState&)>> cases[] = {
      {"card lost", [](HandState& h) { h.Pop(1); }},
      {"card twice", [](HandState& h) { h.Board[2][1] = 6; }},
      {"undealt card on the board", [](HandState& h) { h.Board[2][1] = 30; }},
      {"card above the count", [](HandState& h) { h.Board[5][3] = 2; }},
      {"count too high", [](HandState& h) { h.Board[0][4] = 14; }},
      {"stock disagrees", [](HandState& h) { h.StockLeft = 40; }},
      {"next deal disagrees", [](HandState& h) { h.NextDeal = 13; }},
      {"column 0 used", [](HandState& h) { h.Board[0][0] = 1; }},
      {"cursor off the board", [](HandState& h) { h.CursorColumn = 5; }},
      {"deck entry 0 filled", [](HandState& h) { h.Deck[0].Rank = 3; }},
      {"dealt position without a card", [](HandState& h) { h.Deck[6] = DeckEntry{}; }},
      {"negative discards", [](HandState& h) { h.Discards = -1; }},
  };
  for (const auto& [what, damage] : cases) {
    // A fresh hand for each case keeps one damage from hiding another.
    HandState hand = DealtHand();
    damage(hand);
    EXPECT_NE(CheckBoardInvariants(hand), "") << what;
  }
  HandState undealt;
  undealt.Push(1, 1);
  EXPECT_NE(CheckBoardInvariants(undealt), "");
}

}  // namespace
