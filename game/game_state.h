// The card game's state for the visit: the hand in progress and the flags of
// the main flow that the play loop and the dealing code read.
#pragma once

#include "game/board.h"

struct GameState {
  HandState Hand;
  // Drawing the game panel and starting a hand only redraw the hand in
  // progress.
  bool RedrawOnly = false;
  // The hand in progress has been won.
  bool HandWon = false;
  // 0 normal play; 1 making up missed days; 2 playing days ahead.
  int MakeUpMode = 0;
  // Make-up days taken during this call.
  int CallExtraDays = 0;
};

extern GameState Game;
