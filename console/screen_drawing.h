// The companion programs' drawing of the screen library: a screen's
// commands drawn straight into the local console's text screen.
#pragma once

#include <functional>
#include <string>

#include "formats/screen_library.h"

// Companion programs: draws a screen straight into the text screen. A
// library that cannot be used ends the program (platform::ProgramExit{1})
// with its problem's text on the cleared screen. A number without an entry
// draws nothing.
void ShowScreen(int number, bool clearFirst);
// When set, ShowScreen calls this with the problem instead of ending the
// program itself: ZV_EDIT ends through its own error exit. Should it return,
// ShowScreen returns without drawing.
extern std::function<void(const LibraryProblem& problem)> ScreenLibraryFailure;
void PrintAt(const std::string& text, int row, int col, int attr);
int MakeAttr(int fg, int bg);
