#include "game/board.h"

namespace {

bool ValidColumn(int column) { return column >= 1 && column <= 4; }

std::string Text(const char* what, int column) { return std::string(what) + " (column " + std::to_string(column) + ")"; }

}  // namespace

int HandState::Count(int column) const {
  if (!ValidColumn(column)) return 0;
  return Board[0][static_cast<size_t>(column)];
}

int HandState::TopCard(int column) const {
  int n = Count(column);
  if (n < 0 || n > kMaxColumnCards) return 0;
  // An empty column's top card is its count: deal position 0.
  return Board[static_cast<size_t>(n)][static_cast<size_t>(column)];
}

const DeckEntry& HandState::Card(int dealPosition) const {
  if (dealPosition < 0 || dealPosition >= kDeckEntries) return Deck[0];
  return Deck[static_cast<size_t>(dealPosition)];
}

void HandState::ClearBoard() {
  for (auto& row : Board) row.fill(0);
}

bool HandState::Push(int column, int dealPosition) {
  if (!ValidColumn(column) || dealPosition < 1 || dealPosition >= kDeckEntries) return false;
  int n = Count(column);
  if (n < 0 || n >= kMaxColumnCards) return false;
  auto c = static_cast<size_t>(column);
  Board[static_cast<size_t>(n + 1)][c] = static_cast<int16_t>(dealPosition);
  Board[0][c] = static_cast<int16_t>(n + 1);
  return true;
}

bool HandState::Pop(int column) {
  if (!ValidColumn(column)) return false;
  int n = Count(column);
  if (n < 1 || n > kMaxColumnCards) return false;
  auto c = static_cast<size_t>(column);
  Board[static_cast<size_t>(n)][c] = 0;
  Board[0][c] = static_cast<int16_t>(n - 1);
  return true;
}

bool HandState::MoveToEmpty(int from, int to) {
  if (!ValidColumn(from) || !ValidColumn(to) || from == to) return false;
  if (Count(from) < 1 || Count(to) != 0) return false;
  auto t = static_cast<size_t>(to);
  Board[1][t] = static_cast<int16_t>(TopCard(from));
  Board[0][t] = 1;
  return Pop(from);
}

std::string CheckBoardInvariants(const HandState& hand) {
  if (hand.Deck[0] != DeckEntry{}) return "deck entry 0 is not the empty card";
  if (hand.CursorColumn < 1 || hand.CursorColumn > 4) return "cursor off the board";
  for (int c = 0; c < kBoardColumns; ++c) {
    if (c == 0) {
      for (int r = 0; r < kBoardRows; ++r)
        if (hand.Board[static_cast<size_t>(r)][0] != 0) return "column 0 is used";
      continue;
    }
    int n = hand.Board[0][static_cast<size_t>(c)];
    if (n < 0 || n > kMaxColumnCards) return Text("column count out of range", c);
    for (int r = n + 1; r < kBoardRows; ++r)
      if (hand.Board[static_cast<size_t>(r)][static_cast<size_t>(c)] != 0) return Text("card above the count", c);
  }
  if (hand.NextDeal == 0) {
    for (int c = 1; c <= 4; ++c)
      if (hand.Count(c) != 0) return "cards on a board that was never dealt";
    if (hand.Discards != 0 || hand.StockLeft != 0) return "counters set on a board that was never dealt";
    return "";
  }
  if (hand.NextDeal < 5 || hand.NextDeal > kDeckEntries) return "NextDeal out of range";
  if (hand.NextDeal - 1 + hand.StockLeft != kCardsInPack) return "NextDeal and StockLeft disagree";
  if (hand.Discards < 0 || hand.Discards > 48) return "discard count out of range";
  std::array<int, kDeckEntries> seen{};
  int onBoard = 0;
  for (int c = 1; c <= 4; ++c) {
    for (int r = 1; r <= hand.Count(c); ++r) {
      int p = hand.Board[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (p < 1 || p >= hand.NextDeal) return Text("a position that was not dealt is on the board", c);
      if (++seen[static_cast<size_t>(p)] > 1) return Text("a card lies on the board twice", c);
      ++onBoard;
    }
  }
  if (onBoard + hand.Discards + hand.StockLeft != kCardsInPack) return "cards on the board, discards and stock do not make 52";
  for (int p = 1; p < hand.NextDeal; ++p) {
    const DeckEntry& e = hand.Deck[static_cast<size_t>(p)];
    if (e.Suit < kHearts || e.Suit > kSpades || e.Rank < 2 || e.Rank > kAceRank)
      return "deal position " + std::to_string(p) + " holds no card";
  }
  return "";
}
