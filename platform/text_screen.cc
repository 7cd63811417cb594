/*
 * Keeps the grid as one flat row-major array and takes running text through Print, whose line
 * feeds either move the cursor or scroll the window through ScrollWindow. Print, Clear and
 * line-feed scrolls draw in attr_, whereas ScrollWindow, ShiftRow and WriteDirect take their
 * attribute as an argument and leave the cursor alone. SetCursor clamps to the screen, which lets
 * Print index cells_ without a range check.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace platform {

namespace {

bool InRange(int row, int col) { return row >= 1 && row <= TextScreen::kRows && col >= 1 && col <= TextScreen::kCols; }
// (1, 1) gives 0, (2, 1) gives 80 and (25, 80) gives 1999. Nothing is checked here, so callers
// test or clip the range first.
size_t Index(int row, int col) { return static_cast<size_t>((row - 1) * TextScreen::kCols + (col - 1)); }

}  // namespace

TextScreen::TextScreen() { cells_.fill(Cell{}); }

Cell TextScreen::At(int row, int col) const {
  if (!InRange(row, col)) return Cell{};
  return cells_[Index(row, col)];
}

void TextScreen::Set(int row, int col, Cell cell) {
  if (!InRange(row, col)) return;
  cells_[Index(row, col)] = cell;
  ++version_;
}

std::string TextScreen::RowText(int row, int col, int len) const {
  std::string text;
  // At() supplies blanks off the screen, so the result keeps its full length even when col + len
  // passes column 80.
  for (int c = col; c < col + len; ++c) text.push_back(static_cast<char>(At(row, c).ch));
  return text;
}

void TextScreen::SetColor(int fg, int bg) {
  // Bit 4 of fg moves up to bit 7: 17 on 1 gives 1 | 0x10 | 0x80 = 0x91. The masks cut larger
  // values down, so a bg of 9 becomes 1.
  attr_ = static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | ((fg & 16) << 3));
}

void TextScreen::SetCursor(int row, int col) {
  cursor_row_ = std::clamp(row, 1, kRows);
  cursor_col_ = std::clamp(col, 1, kCols);
  wrap_pending_ = false;
  ++version_;
}

void TextScreen::ShowCursor(bool visible) {
  if (cursor_visible_ == visible) return;
  cursor_visible_ = visible;
  ++version_;
}

void TextScreen::SetCursorShape(int shape) {
  if (cursor_shape_ == shape) return;
  cursor_shape_ = shape;
  ++version_;
}

void TextScreen::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  // Reversed bounds are accepted; the swap keeps window_top_ <= window_bottom_, which Clear's loop
  // relies on.
  if (top > bottom) std::swap(top, bottom);
  window_top_ = top;
  window_bottom_ = bottom;
  SetCursor(top, 1);
}

void TextScreen::LineFeed() {
  wrap_pending_ = false;
  if (cursor_row_ == window_bottom_) {
    ScrollWindow(window_top_, 1, window_bottom_, kCols, 1, attr_);
  } else if (cursor_row_ < kRows) {
    // Above or inside the window the cursor simply moves down; below the
    // window it stops at the last row rather than scrolling the status rows.
    ++cursor_row_;
  }
  ++version_;
}

void TextScreen::Print(std::string_view text) {
  for (unsigned char ch : text) {
    switch (ch) {
      case '\r':
        cursor_col_ = 1;
        wrap_pending_ = false;
        ++version_;
        break;
      case '\n':
        LineFeed();
        break;
      case 7:
        ++beeps_;
        break;
      case 8:
      case 29:
        wrap_pending_ = false;
        if (cursor_col_ > 1) --cursor_col_;
        ++version_;
        break;
      default:
        // The cursor still sits on the glyph in column 80, so the wrap it owes is carried out
        // before this glyph is placed. LineFeed resets the flag and may scroll.
        if (wrap_pending_) {
          cursor_col_ = 1;
          LineFeed();
        }
        cells_[Index(cursor_row_, cursor_col_)] = Cell{ch, attr_};
        if (cursor_col_ < kCols) {
          ++cursor_col_;
        } else {
          wrap_pending_ = true;
        }
        ++version_;
        break;
    }
  }
}

void TextScreen::NewLine() {
  cursor_col_ = 1;
  LineFeed();
}

void TextScreen::Clear() {
  for (int r = window_top_; r <= window_bottom_; ++r)
    for (int c = 1; c <= kCols; ++c) cells_[Index(r, c)] = Cell{' ', attr_};
  SetCursor(window_top_, 1);
}

void TextScreen::ClearAll() {
  cells_.fill(Cell{' ', attr_});
  SetCursor(window_top_, 1);
}

void TextScreen::ScrollWindow(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kCols);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int n = lines < 0 ? -lines : lines;
  if (n == 0 || n >= height) n = height;  // 0, or a scroll by the full height, blanks
  bool up = lines >= 0;
  const Cell blank{' ', attr};
  if (up) {
    // The copy is in place, so rows run downwards to read row r + n before it is overwritten. For
    // rows 2..4 and n = 1, row 2 takes row 3, row 3 takes row 4, and row 4 is blanked.
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        cells_[Index(r, c)] = r + n <= bottom ? cells_[Index(r + n, c)] : blank;
  } else {
    // Scrolling down reads from above, so the rows run upwards for the same reason.
    for (int r = bottom; r >= top; --r)
      for (int c = left; c <= right; ++c)
        cells_[Index(r, c)] = r - n >= top ? cells_[Index(r - n, c)] : blank;
  }
  ++version_;
}

void TextScreen::ShiftRow(int row, int left, int right, bool toRight, uint8_t attr) {
  if (row < 1 || row > kRows) return;
  left = std::max(left, 1);
  right = std::min(right, kCols);
  if (left > right) return;
  const Cell blank{' ', attr};
  if (toRight) {
    // Starting at the right end reads each cell before it is overwritten; the other direction
    // would smear the leftmost cell along the row.
    for (int c = right; c > left; --c) cells_[Index(row, c)] = cells_[Index(row, c - 1)];
    cells_[Index(row, left)] = blank;
  } else {
    for (int c = left; c < right; ++c) cells_[Index(row, c)] = cells_[Index(row, c + 1)];
    cells_[Index(row, right)] = blank;
  }
  ++version_;
}

void TextScreen::WriteDirect(int row, int col, std::string_view text, int attr) {
  if (row < 1 || col < 1 || col > kCols) return;
  for (unsigned char ch : text) {
    if (row > kRows) break;
    Cell& cell = cells_[Index(row, col)];
    cell.ch = ch;
    if (attr != 255) cell.attr = static_cast<uint8_t>(attr);
    if (++col > kCols) {
      col = 1;
      ++row;
    }
  }
  ++version_;
}

}  // namespace platform
