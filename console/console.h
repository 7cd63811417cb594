// The console toolkit of the companion programs: rectangles of the text
// screen for pop-up boxes and scrolling lists, key input, the one-line field
// editor, tick delays and the cursor. Everything works on the local console
// (platform::env().screen and .keyboard); nothing here talks to a caller.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

// Key codes returned by WaitKey, ReadKey and EditField: the character code
// for ordinary keys, minus the scan code for keys without one.
namespace key {
constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
constexpr int kHome = -71, kUp = -72, kPgUp = -73, kLeft = -75, kRight = -77;
constexpr int kEnd = -79, kDown = -80, kPgDn = -81, kIns = -82, kDel = -83;
constexpr int kAltC = -46, kAltR = -19;
}  // namespace key

// The code of a PC key as above.
int KeyCode(platform::PcKey key);

// The cells of a saved rectangle, row by row.
using RectBuffer = std::vector<platform::Cell>;

// Rows 1 to 25 and columns 1 to 80; rectangles are clipped to the screen.
void SaveRect(int top, int left, int bottom, int right, RectBuffer& buffer);
void RestoreRect(int top, int left, int bottom, int right, const RectBuffer& buffer);
// Moves the cells of the rectangle down (or up) by `lines` rows. The rows
// that open up get blanks and keep their attributes, so scrolling by the
// full height blanks the rectangle in its own colours.
void ScrollRectDown(int top, int left, int bottom, int right, int lines);
void ScrollRectUp(int top, int left, int bottom, int right, int lines);
// Blanks in attr; 255 writes blanks and keeps the attributes.
void ClearRect(int top, int left, int bottom, int right, int attr);

// The text cut or padded with blanks to `width` characters: a field as it
// is shown and stored.
std::string Pad(std::string text, int width);

// A list of entries 1..count shown in rows top..bottom, one of them
// highlighted; the window scrolls (columns left..right) when the highlight
// passes its edge.
struct ScrollingList {
  int top, bottom, left, right;
  int count;
  std::function<void(int entry, int row, bool selected)> draw;
};
// Moves the highlight from `entry` at `row` one entry up (step -1) or down
// (+1); at either end of the list nothing changes.
void StepHighlight(const ScrollingList& list, int step, int& entry, int& row);

// Throws away every key already typed, then waits for the next one. The
// waits for a key sleep at most kKeyWaitSeconds at a time (they end as soon
// as a key arrives, or the console hangs up). Once the console's keyboard
// has reached the end of its input (its terminal hung up or closed), the
// program ends: ProgramExit with kConsoleGoneStatus.
constexpr double kKeyWaitSeconds = 60.0;
constexpr int kConsoleGoneStatus = 1;
int WaitKey();
// The next key, typed ahead or not (the field editor's input).
int ReadKey();

// The one-line field editor. Edits `text` in place (its length, the field
// width, stays the same) at (row, col) and returns the code of the key that
// ended the edit: Enter, Esc, Tab and the other control characters, the
// extended keys it has no use for, Backspace (8) in the first column, Left
// (-75) in the first column, Right (-77) in the last one, or the character
// typed into the last position. The field starts in insert mode when the
// cursor already shows the insert shape.
//
// A field left at one of its edges (a character typed into its last
// position, Right in its last column, Left or Backspace in its first) is,
// in both programs, edited again at once. That edit (the same row, column
// and width, no key read in between) goes on where the cursor stopped
// instead of in the first column: after a character typed into the last
// position that is just past the field's end, where a character changes
// nothing and Backspace or Left take the sysop back into the field. Alt-R
// brings back the text from before the first of those edits. So a key
// typed past a field's end never changes another of its characters.
//
// `restoreText`, when given, is what Alt-R brings back in place of the text
// on entry: the value from before an edit that the program refused and now
// asks the sysop to correct.
int EditField(std::string& text, int row, int col, int normalAttr, int editAttr, bool upperCase,
              bool digitsOnly, const std::string* restoreText = nullptr);

// Waits n ticks of the PC timer (18.2 a second). Keys typed meanwhile are
// kept for ReadKey.
void PauseTicks(int n);

void ShowCursor();
void HideCursor();

// Before a companion program ends: the cursor, shown, goes to column 1 of
// the row below the last row holding text (row 1 on a blank screen, at most
// row 25), so what the program last said stays readable above the shell's
// prompt.
void ParkCursorAfterText();

// Forgets the keys PauseTicks held back: zv_setup and zv_edit start with
// none, also when the door runs them in its place.
void ResetConsole();
