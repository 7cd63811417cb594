// The play loop of one hand: the caller's keys, the moves, the scoring, the
// end of the hand and its bonuses.
#pragma once

#include "league/league_state.h"

// How the play loop ended.
enum class PlayExit {
  kHandOver,     // won or ended with "D"; the end-of-hand scoring is done
  kRedrawPanel,  // "R" or "H": redraw the game panel (RedrawOnly set)
  kStandings,    // "S": the standings menu, then the game panel redrawn
};

// Rounds of keys until the hand is over or a redraw key is pressed.
PlayExit PlayLoop();
// The end-of-hand bonuses for a won hand; entered after a win or "D".
void EndHand();

// The single moves of the loop. Each returns true when it won the hand.
bool PlaySelectedColumn();
bool UseFreeCard();
// "W": the who-is-online list, then the board redrawn.
void ShowWhoIsOnline();

// Adds whole points to DayScore(PlayDay) and MonthScore.
void AddScore(int points);
// The day index of PlayDay into the player's day arrays (1 to 31; 0 when
// PlayDay is out of range, so nothing outside the arrays is touched).
size_t PlayDayIndex();
