// Screen and ANSI output: everything shown goes to the local console and,
// with a caller connected, to the caller as text with ANSI sequences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ansi_interpreter.h"
#include "platform/text_screen.h"

// The colours of the console's status lines (rows 24 and 25, the sysop's
// alone): black on white.
constexpr uint8_t kStatusLineAttr = 0x70;

// Colour arguments below 0 leave the colour as it is; foreground 16 clears.
void ChangeColor(int fg, int bg);
// Where DisplayAt prints and whether it ends the line (the stored code is
// the mode's number).
enum class EchoMode {
  kNoLineEnd = 0,      // both screens, the line not ended
  kLineEnd = 1,        // both screens, the line ended on both
  kCallerLineEnd = 2,  // both screens, the line ended on the caller's only
  kCallerOnly = 3,     // the caller's screen alone, the line ended
};

// Prints Session.DisplayText at (row, col) on both screens, then empties it.
void DisplayAt(int row, int col, int fg, int bg, EchoMode mode = EchoMode::kNoLineEnd);
void DisplayHere(int fg, int bg);
// Convenience for the common "put text in DisplayText and print it".
void DisplayAt(const std::string& text, int row, int col, int fg, int bg, EchoMode mode = EchoMode::kNoLineEnd);
void DisplayHere(const std::string& text, int fg, int bg);

struct CellInfo {
  int ch = 0;
  int attr = 0;
  int fg = 0;
  int bg = 0;
};
CellInfo Attribute(int row, int col);

void ClearLine(int fromRow, int col, int toRow);

// A rectangle of the console's cells (rows top..bottom, columns
// left..right), kept while something is drawn over it.
struct SavedCells {
  int top = 1, left = 1, bottom = 0, right = 0;
  std::vector<platform::Cell> cells;
};
SavedCells SaveCells(int top, int left, int bottom, int right);
// Puts the cells back: locally exactly as they were, and to the caller in
// one text, a row at a time, each run of one colour after its colour. The
// colours in force are then the last run's; callers set their own.
void RestoreCells(const SavedCells& saved);
void Scroll(int top, int left, int bottom, int right, int lines, int attr);
void ScrollTen();
void ScrollBox();

// What has been drawn goes to the caller and the sysop's terminal now,
// not at the next wait: for a screen that asks the caller to wait while
// work that takes a while runs.
void ShowNow();

// The way a file of the sysop's (the intro art) goes out: whatever the file
// does (more rows than the console's text window, a cursor put on row 25),
// the console shows what the caller's terminal shows. The file is drawn on
// a model of that terminal, 80 x 25 with every row in its scrolling area,
// and the console's text window shows the model's rows; the rows below the
// window stay the sysop's. The model starts as the text window stands.
class SysopFileOutput {
 public:
  SysopFileOutput();
  SysopFileOutput(const SysopFileOutput&) = delete;
  SysopFileOutput& operator=(const SysopFileOutput&) = delete;

  // Shows `bytes` (the file's, as they are) on the console and sends them
  // to the caller.
  void Send(const std::string& bytes);

 private:
  platform::TextScreen terminal_;
  platform::AnsiInterpreter ansi_;
};

// The ANSI sequence that puts the caller's cursor at (row, col).
std::string CursorText(int row, int col);
// What takes back the character before the cursor: on the console
// (Session.LocalErase) and on the caller's terminal (Session.RemoteErase),
// each with its default when the session names none.
std::string LocalEraseText();
std::string RemoteEraseText();
// ChangeColor's work without sending: sets the local colours, CurFg and
// CurBg (clearing the local text window for foreground 16) and returns the
// ANSI text for the caller. Routines that send their own text use it so a
// screen operation goes out in one piece.
std::string ColorChangeText(int fg, int bg);
