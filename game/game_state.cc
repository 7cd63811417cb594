#include "game/game_state.h"

GameState Game;

void ResetGameState() { Game = GameState(); }
