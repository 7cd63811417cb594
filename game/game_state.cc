/*
 * Defines the shared game state and a reset to its defaults.
 */
#include "game/game_state.h"

#include "platform/program_state.h"

GameState Game;

namespace {
const platform::StateReset kResetGame([] { Game = GameState(); });
}  // namespace
