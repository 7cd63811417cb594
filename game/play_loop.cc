/*
 * Runs one hand from the keyboard: PlayLoop turns keys into cursor moves, deals and card plays
 * until the hand ends or another screen is asked for. A play changes the board in Game.Hand, and
 * Discard adds the points at once. FinishMove then takes the card off its column, tests for the
 * win and pays milestones, and its result makes the loop stop. EndHand pays the bonuses for a win,
 * which it learns from Game.HandWon.
 */
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "game/play_loop.h"

#include "door/door_session.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/utilities.h"
#include "door/view_help.h"
#include "formats/league_scores.h"
#include "game/board_render.h"
#include "game/game_state.h"
#include "game/hands_file.h"
#include "league/league.h"
#include "screens/screen_names.h"

namespace {

// A card is discarded: one more discard, 100 points, the new figures shown.
void Discard(bool& moved, bool& discarded) {
  HandState& hand = Game.Hand;
  moved = true;
  ++hand.Discards;
  AddScore(100);
  ShowScores();
  DisplayAt(TwoWide(hand.Discards), 23, 75, 15, 4);
  discarded = true;
}

// Won when the stock is empty and each column holds one ace and nothing above row 1, which means
// 48 of the 52 cards are gone.
bool HandComplete() {
  const HandState& hand = Game.Hand;
  if (hand.StockLeft != 0) return false;
  for (int c = 1; c <= 4; ++c) {
    for (int r = 2; r < kBoardRows; ++r)
      if (hand.Board[static_cast<size_t>(r)][static_cast<size_t>(c)] != 0) return false;
    if (hand.Card(hand.Board[1][static_cast<size_t>(c)]).Rank != kAceRank) return false;
  }
  return true;
}

// Discards rise by one at a time, so each equality test is met once in a hand. At 26 the step is
// 2, which picks the second screen after kHandWonFreeHand and pays 2000 points.
void MilestoneAt(int discards) {
  PlayerRec& player = League.Player;
  if (discards == 13 || discards == 26 || discards == 39) {
    int step = discards / 13;
    DisplayScreen(screens::kHandWonFreeHand + step, false);
    AddScore(1000 * step);
    ShowScores();
    TimeDelay(4, true);
    DisplayAt(std::string(30, ' '), 22, 46, -1, 0);
    return;
  }
  if (discards != 45) return;
  DisplayScreen(screens::k45Discards, false);
  size_t d = PlayDayIndex();
  if (player.HandsAllowed[d] < kHandsPerDay) {
    ++player.FreeHands;
    ++player.HandsAllowed[d];
    DisplayAt(std::to_string(player.FreeHands), 7, 29, 14, 0);
    ShowHandCounts();
  } else {
    DisplayAt("Free Hand ", 22, 44, 15, 0);
    DisplayHere("Limit Has Been Reached", 14, -1);
    DisplayHere("!", 15, -1);
  }
  TimeDelay(4, true);
  DisplayHere("", -1, 0);
  ClearLine(22, 44, 22);
}

// Takes the played card off its column, redraws the column, tests for the
// win and the milestones. True when the hand is won.
bool FinishMove(int column, bool moved, bool discarded) {
  HandState& hand = Game.Hand;
  if (moved) {
    // The card must go before Count is read, so that the redraw shows the card below it or wipes
    // an empty column's three rows.
    hand.Pop(column);
    int n = hand.Count(column);
    if (n > 0) {
      DrawCard(hand.TopCard(column), CardRow(column), CardCol(n), false, true);
    } else {
      DisplayAt("     ", CardRow(column), CardCol(1), -1, 0);
      DisplayAt("     ", CardRow(column) + 1, CardCol(1), -1, -1);
      DisplayAt("     ", CardRow(column) + 2, CardCol(1), -1, -1);
    }
  }
  bool complete = HandComplete();
  if (discarded) MilestoneAt(hand.Discards);
  if (complete) Game.HandWon = true;
  return complete;
}

void CopyTopCards() {
  HandState& hand = Game.Hand;
  for (int c = 1; c <= 4; ++c) hand.TopCards[static_cast<size_t>(c)] = static_cast<int16_t>(hand.TopCard(c));
}

}  // namespace

// Gives 0 for a day outside 1 to 31. AddScore then leaves the day scores alone but still adds to
// the month.
size_t PlayDayIndex() {
  int day = League.PlayDay;
  return day >= 1 && day <= 31 ? static_cast<size_t>(day) : 0;
}

void AddScore(int points) {
  PlayerRec& player = League.Player;
  Score amount = static_cast<Score>(points) * kScoreUnit;
  size_t d = PlayDayIndex();
  if (d != 0) player.DayScore[d] = AddScores(player.DayScore[d], amount);
  player.MonthScore = AddScores(player.MonthScore, amount);
}

// A card goes when another column's top card has the same suit and a higher rank, so a 7 falls to
// a 9. Failing that, it moves to the first empty column, but only from a column of two or more,
// since moving a lone card would just shift the gap.
bool PlaySelectedColumn() {
  HandState& hand = Game.Hand;
  int c = hand.CursorColumn;
  if (hand.Count(c) == 0) return false;
  CopyTopCards();
  bool moved = false;
  bool discarded = false;
  const DeckEntry& played = hand.Card(hand.TopCards[static_cast<size_t>(c)]);
  for (int i = 1; i <= 4 && !discarded; ++i) {
    if (i == c) continue;
    const DeckEntry& other = hand.Card(hand.TopCards[static_cast<size_t>(i)]);
    if (played.Suit == other.Suit && played.Rank < other.Rank) Discard(moved, discarded);
  }
  if (!discarded && hand.Count(c) >= 2) {
    for (int i = 1; i <= 4; ++i) {
      if (i == c || hand.Count(i) != 0) continue;
      DrawCard(hand.TopCard(c), CardRow(i), CardCol(1), false, false);
      moved = true;
      // The card now lies on both columns; FinishMove takes it off the source.
      hand.Push(i, hand.TopCard(c));
      break;
    }
  }
  return FinishMove(c, moved, discarded);
}

// Works once in a hand and not on an ace. The card counts as a normal discard, so it earns 100
// points and can reach a milestone.
bool UseFreeCard() {
  HandState& hand = Game.Hand;
  int c = hand.CursorColumn;
  if (hand.Count(c) == 0 || hand.TopEntry(c).Rank == kAceRank || hand.FreeCardUsed) return false;
  hand.FreeCardUsed = true;
  ShowFreeCardLabel();
  bool moved = false;
  bool discarded = false;
  Discard(moved, discarded);
  return FinishMove(c, moved, discarded);
}

// RedrawOnly must be set before DealFirstCards, so the hand is drawn again and not dealt. It is
// cleared here because play goes on in the same loop.
void ShowWhoIsOnline() {
  Game.RedrawOnly = true;
  ClearMessageBox();
  OnLineDisplay(League.Online);
  ClearBoardArea();
  DealFirstCards();
  DisplayScreen(screens::kBoardOverlay, false);
  Game.RedrawOnly = false;
  DrawCursor();
}

// The cursor wraps between columns 1 and 4. A break ends the hand through EndHand, while the
// returns inside the loop leave it in progress, with RedrawOnly still set for a redraw.
PlayExit PlayLoop() {
  HandState& hand = Game.Hand;
  for (;;) {
    std::string key = Upper(GetKey(kAnyKey));
    if (key == "8" || key == "ARROW_UP") {
      EraseCursor();
      hand.CursorColumn = static_cast<int16_t>(hand.CursorColumn <= 1 ? 4 : hand.CursorColumn - 1);
      DrawCursor();
    } else if (key == "2" || key == "ARROW_DN") {
      EraseCursor();
      hand.CursorColumn = static_cast<int16_t>(hand.CursorColumn >= 4 ? 1 : hand.CursorColumn + 1);
      DrawCursor();
    } else if (key == " " || key == "5") {
      if (PlaySelectedColumn()) break;
    } else if (key == "\r") {
      DealRound();
    } else if (key == "F") {
      if (UseFreeCard()) break;
    } else if (key == "D") {
      break;
    } else if (key == "R") {
      Game.RedrawOnly = true;
      Session.ShowTimeFields = false;
      return PlayExit::kRedrawPanel;
    } else if (key == "H") {
      ViewHelp(8, screens::kHelp1TheGame);
      Game.RedrawOnly = true;
      return PlayExit::kRedrawPanel;
    } else if (key == "S") {
      Session.ShowTimeFields = false;
      return PlayExit::kStandings;
    } else if (key == "W") {
      ShowWhoIsOnline();
    }
  }
  EndHand();
  return PlayExit::kHandOver;
}

// Without a win this only clears the message box. A win pays 5000 points, and 5000 more if the
// free card was not used.
void EndHand() {
  PlayerRec& player = League.Player;
  HandState& hand = Game.Hand;
  ClearMessageBox();
  if (!Game.HandWon) return;
  DisplayAt(" ", CursorRow(hand.CursorColumn), kCursorCol, -1, 0);
  AddScore(5000);
  size_t d = PlayDayIndex();
  if (player.HandsAllowed[d] < kHandsPerDay) {
    DisplayScreen(screens::kHandWonFreeHand, false);
    ++player.HandsAllowed[d];
    ++player.Wins;
    ++player.FreeHands;
    DisplayAt(std::to_string(player.Wins), 7, 20, 14, 0);
    DisplayAt(std::to_string(player.FreeHands), 7, 29, -1, -1);
    ShowHandCounts();
  } else {
    DisplayScreen(screens::kHandWonNoFree, false);
  }
  ShowScores();
  TimeDelay(3, true);
  ClearMessageBox();
  if (!hand.FreeCardUsed) {
    AddScore(5000);
    ShowNoFreeCardBonus();
    ShowScores();
    TimeDelay(3, false);
    ClearMessageBox();
  }
}
