// The state a program keeps for its whole run outside the objects it hands
// around: the door's session record and hooks, the league's and the game's
// state, input held back between reads, the open link, the stop signal, the
// console's held keys.
//
// Each module that keeps such state registers, beside it, how to put it
// back as a freshly started program has it:
//
//   const platform::StateReset kResetLeague([] { League = LeagueState{}; });
//
// and ResetProgramState() runs every reset that the program links. A test
// calls it before it starts, so it cannot reset one part and forget another.
// State that needs no reset (a counter that its scope gives back, the
// installed environment) says so where it is declared.
#pragma once

namespace platform {

class StateReset {
 public:
  // Registers `reset`; for objects at namespace scope only.
  explicit StateReset(void (*reset)());
};

// Puts every registered piece of state back as a freshly started program
// has it.
void ResetProgramState();

}  // namespace platform
