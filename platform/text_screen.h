// The PC text screen: 80 x 25 cells of CP437 code and attribute, a cursor
// and a text window, behaving as a PC text-mode console does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Utf8Decoder;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  TextScreen();

  // Rows and columns count from 1. Out-of-range reads give a blank cell and
  // out-of-range writes are ignored.
  Cell At(int row, int col) const;
  void Set(int row, int col, Cell cell);
  // The characters of one row from col to col + len - 1, for tests.
  std::string RowText(int row, int col = 1, int len = kCols) const;

  // Current attribute used by Print and Clear: fg 0..15 (16..31 set blink),
  // bg 0..7.
  void SetColor(int fg, int bg);
  void SetAttr(uint8_t attr) { attr_ = attr; }
  uint8_t Attr() const { return attr_; }

  int CursorRow() const { return cursor_row_; }
  int CursorCol() const { return cursor_col_; }
  void SetCursor(int row, int col);
  bool CursorVisible() const { return cursor_visible_; }
  void ShowCursor(bool visible);
  // 0 normal underline, 1 block (insert mode of the editors), 2 hidden.
  int CursorShape() const { return cursor_shape_; }
  void SetCursorShape(int shape);

  // Text window: rows top..bottom, full width. Setting it homes the cursor
  // to the window's top-left corner, as the console's VIEW PRINT does.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return window_top_; }
  int WindowBottom() const { return window_bottom_; }

  // Prints at the cursor in the current attribute. CR returns to column 1,
  // LF moves down a row, BEL is not shown (Beeps() counts it), BS and 29
  // move the cursor left (never past column 1); other bytes are drawn as
  // CP437 glyphs. Printing past column 80 wraps: after a glyph in column 80
  // the cursor stays there and the wrap happens with the next glyph, so a
  // full row followed by CR LF does not leave an empty row and filling the
  // window's last row does not scroll it. Moving below the window's last
  // row scrolls the window up by one row; a cursor below the window moves
  // down to row 25 and stops there without scrolling.
  void Print(std::string_view text);
  // CR LF: next row, column 1, scrolling the window when needed.
  void NewLine();
  // Clears the text window with the current attribute; cursor to its top-left.
  void Clear();
  // Clears the whole screen (all 25 rows) with the current attribute; cursor
  // to the text window's top-left corner.
  void ClearAll();

  // BIOS window scroll: lines > 0 scroll up, lines < 0 scroll down by -lines,
  // 0 (or a count of the window's height or more) blanks the window. Opened
  // rows get attr. Rows and columns from 1, clipped to the screen.
  void ScrollWindow(int top, int left, int bottom, int right, int lines, uint8_t attr);
  // Shifts the cells of one row between columns left..right by one column,
  // towards the right when toRight, opening a blank of attr at the other end.
  void ShiftRow(int row, int left, int right, bool toRight, uint8_t attr);

  // Direct video write: characters from (row, col) onward, wrapping to the
  // next row past column 80, never scrolling (text past row 25 is dropped),
  // not moving the cursor. Every byte is a glyph, control codes included. An
  // attr of 255 keeps the attributes already on the screen.
  void WriteDirect(int row, int col, std::string_view text, int attr);

  int Beeps() const { return beeps_; }

  // Bumped on every change, so a renderer can tell when to redraw.
  uint64_t Version() const { return version_; }

 private:
  void LineFeed();
  std::array<Cell, kRows * kCols> cells_;
  uint8_t attr_ = 7;
  int cursor_row_ = 1, cursor_col_ = 1;
  bool wrap_pending_ = false;  // a glyph went into column 80
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  int window_top_ = 1, window_bottom_ = kRows;
  int beeps_ = 0;
  uint64_t version_ = 0;
};

// CP437 <-> Unicode, for the terminal renderer, the screen compiler and UTF-8
// callers. Every byte has a glyph (the control codes 1..31 and 127 the PC's
// symbols, 0 stays U+0000); UnicodeToCp437 maps U+0000..U+007F to
// themselves and the glyphs back to their bytes. Code points without a
// CP437 form give -1.
char32_t Cp437ToUnicode(uint8_t ch);
int UnicodeToCp437(char32_t cp);
// Every byte as its glyph in UTF-8; Utf8ToCp437 turns it back unchanged.
std::string Cp437ToUtf8(std::string_view cp437);
// Decodes UTF-8 into CP437 bytes; characters without a CP437 form and invalid
// sequences are dropped. With a decoder, a character cut at the end is kept
// in it and completed by the next call.
std::string Utf8ToCp437(std::string_view utf8);
std::string Utf8ToCp437(std::string_view utf8, Utf8Decoder& decoder);

}  // namespace platform
