// The board of one hand: the deck in deal order, the four columns of cards
// and the small per-hand state the play loop and the drawing code share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/cards.h"

constexpr int kDeckEntries = 53;  // deal positions 0 to 52; 0 is the empty card
constexpr int kBoardRows = 14;    // row 0 holds the count, rows 1 to 13 the cards
constexpr int kBoardColumns = 5;  // columns 1 to 4; column 0 is not used
constexpr int kMaxColumnCards = 13;

struct HandState {
  // The hand's cards by deal position; entry 0 stays all zero.
  std::array<DeckEntry, kDeckEntries> Deck{};
  // Board[row][column] of deal positions; Board[0][c] is column c's count.
  std::array<std::array<int16_t, kBoardColumns>, kBoardRows> Board{};
  int16_t CursorColumn = 1;
  int16_t Discards = 0;
  bool FreeCardUsed = false;
  int16_t StockLeft = 0;
  int16_t NextDeal = 0;
  // Top cards' deal positions, copied at the start of a play (index 1 to 4).
  std::array<int16_t, kBoardColumns> TopCards{};

  int Count(int column) const;
  // Deal position of the column's top card; 0 (the empty card) when empty.
  int TopCard(int column) const;
  const DeckEntry& TopEntry(int column) const { return Deck[static_cast<size_t>(TopCard(column))]; }
  const DeckEntry& Card(int dealPosition) const;
  // Rows 0 to 13 of columns 1 to 4 set to 0.
  void ClearBoard();
  // Puts deal position p on top of the column; false (nothing changed) when
  // the column is full or the column or position is out of range.
  bool Push(int column, int dealPosition);
  // Takes the top card off the column; false when it is empty.
  bool Pop(int column);
  // Moves the top card of `from` onto the empty column `to`; false (nothing
  // changed) unless `from` holds a card and `to` is empty.
  bool MoveToEmpty(int from, int to);
};

// The first broken invariant of a hand in progress, or an empty text: every
// deal position dealt so far lies on the board exactly once or has been
// discarded, the counts plus the discards plus the stock make 52, NextDeal
// agrees with the stock, no column holds more than 13 cards, rows above a
// count are 0, the cursor is on a column. A board that has not been dealt
// yet (NextDeal 0) must be empty.
std::string CheckBoardInvariants(const HandState& hand);
