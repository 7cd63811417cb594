#include "game/board_render.h"

#include "door/output.h"
#include "door/utilities.h"
#include "game/game_state.h"
#include "league/league.h"
#include "league/league_text.h"

namespace {

const char kHalfBlock = static_cast<char>(222);
const char kRule = static_cast<char>(196);

int Day() { return League.PlayDay >= 1 && League.PlayDay <= 31 ? League.PlayDay : 0; }

}  // namespace

void DrawCard(int dealPosition, int row, int col, bool overlapping, bool repair) {
  const DeckEntry& card = Game.Hand.Card(dealPosition);
  std::string rank = RankText(card.Rank);
  std::string suit(1, static_cast<char>(card.Suit));
  int fg = card.CardColour;
  if (repair && !overlapping) {
    DisplayAt("   ", row, col + 2, fg, 7);
    DisplayHere("   ", -1, 0);
    DisplayAt(suit + "  ", row + 1, col + 2, fg, 7);
    DisplayHere("   ", -1, 0);
    DisplayAt(" " + suit + rank, row + 2, col + 2, fg, 7);
    DisplayHere("   ", -1, 0);
    return;
  }
  const std::string lines[3] = {rank + suit + "   ", "  " + suit + "  ", "   " + suit + rank};
  for (int i = 0; i < 3; ++i) {
    if (overlapping) {
      DisplayAt(std::string(1, kHalfBlock), row + i, col - 1, 8, 7);
      DisplayHere(lines[i], fg, 7);
    } else {
      DisplayAt(lines[i], row + i, col, fg, 7);
    }
  }
}

void DrawCursor() { DisplayAt(">", CursorRow(Game.Hand.CursorColumn), kCursorCol, 10, 0); }

void EraseCursor() { DisplayAt(" ", CursorRow(Game.Hand.CursorColumn), kCursorCol, 10, 0); }

void ShowScores() {
  PlayerRec& player = League.Player;
  DisplayAt(ScoreText(player.MonthScore), 10, 21, 14, 0);
  DisplayAt(ScoreText(player.DayScore[static_cast<size_t>(Day())]), 11, 21, -1, 0);
  OnLineUpDate(League.Player, League.Online);
}

void ShowHandCounts() {
  const PlayerRec& player = League.Player;
  auto d = static_cast<size_t>(Day());
  DisplayAt(std::to_string(player.HandsPlayed[d]) + " ", 23, 22, 15, 4);
  DisplayAt(std::to_string(player.HandsAllowed[d]) + " ", 23, 28, -1, -1);
  DisplayAt(TwoWide(Game.Hand.Discards), 23, 75, 15, -1);
}

void ShowStock() { DisplayAt(TwoWide(Game.Hand.StockLeft), 23, 58, 15, 4); }

void ClearMessageBox() {
  for (int row = 16; row <= 20; ++row) DisplayAt(std::string(31, ' '), row, 4, -1, 0);
}

void ClearBoardArea() {
  DisplayHere("", -1, 0);
  ClearLine(6, 38, 22);
}

void ShowFreeCardLabel() {
  if (!Game.Hand.FreeCardUsed) {
    DisplayAt("* ", 22, 9, 12, 0);
    DisplayHere("Play ", 14, -1);
    DisplayHere("[", 8, -1);
    DisplayHere("F", 15, -1);
    DisplayHere("]", 8, -1);
    DisplayHere("ree Card ", 14, -1);
    DisplayHere("*", 12, -1);
    return;
  }
  DisplayAt(std::string(5, kRule), 22, 9, 9, 0);
  DisplayHere(std::string(10, kRule), 7, 0);
  DisplayHere(std::string(5, kRule), 9, -1);
}

void ShowNoFreeCardBonus() {
  DisplayAt(std::string(5, kRule) + " ", 17, 8, 12, 0);
  DisplayHere("5,000 ", 15, -1);
  DisplayHere("Bonus ", 14, -1);
  DisplayHere(std::string(5, kRule), 12, -1);
  DisplayAt("For Not Using Free Play", 19, 8, 7, 0);
}

void RedrawBoard() {
  const HandState& hand = Game.Hand;
  for (int c = 1; c <= 4; ++c) {
    for (int k = 1; k <= hand.Count(c); ++k) {
      DrawCard(hand.Board[static_cast<size_t>(k)][static_cast<size_t>(c)], CardRow(c), CardCol(k), k > 1, false);
    }
  }
}
