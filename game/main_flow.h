// The door's main flow: the start sequence, the menus, the game panel, the
// start of each hand, the prompts between hands, the make-up offer and the
// way out.
#pragma once

#include <string_view>

#include "game/play_loop.h"
#include "league/league_state.h"

// The places the flow moves between after the start sequence. The flow is
// a loop over these steps, so a long visit never deepens the call stack.
enum class FlowStep {
  kGamePanel,     // ShowGamePanel, then the hand or the make-up offer
  kRefreshPanel,  // RefreshGamePanel after a make-up day was chosen
  kStartHand,     // StartHand (a new hand, or the redraw with RedrawOnly)
  kPlay,          // PlayLoop on the hand in progress
  kBetweenHands,  // the prompts after a hand
  kMakeUpOffer,   // the offer of a make-up day
  kLeave,         // LeaveGame
};

// The game's identity and the in-screen clock's places in the session.
void SetGameIdentity();
// Configuration lines 12 to 14 into League.Settings.
void ReadGameSettings();

// The step after the play loop: the prompts after a hand, or the game
// panel again (after the standings menu for PlayExit::kStandings).
FlowStep AfterPlay(PlayExit exit);
// Runs the flow from `first`; ends only through the exit sequence.
[[noreturn]] void RunGame(FlowStep first);

// Returns when the player chooses to play.
void MainMenu();
void ConfirmQuit();
void StandingsMenu();
void ShowGamePanel();
void RefreshGamePanel();
void StartHand();
// The step after the prompts that follow a hand.
FlowStep BetweenHands();
// kRefreshPanel when a make-up day was chosen, kLeave otherwise.
FlowStep MakeUpOffer();
[[noreturn]] void LeaveGame();
