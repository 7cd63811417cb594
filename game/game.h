// The card game's operations that other subsystems call.
#pragma once

// The door program's start sequence and main flow; returns only by
// throwing platform::ProgramExit (the program's end).
void QuintaraMain();

// Board rendering pieces used outside the play loop.
void ClearMessageBox();
void ClearBoardArea();
