/*
 * Turns a byte stream with escape sequences into calls on a TextScreen. Feed runs a state machine
 * whose state and parameter text live in members, so a sequence may end in a later call. Runs of
 * plain text go to Print, while the final byte of a sequence goes to Execute, which reads its
 * numbers through Param and moves the cursor, erases or changes colours. The colours are kept as
 * separate fields, and ApplyAttr packs them into the screen's attribute before text or blanks are
 * written.
 */
#include "platform/ansi_interpreter.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to the PC's (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr size_t kMaxParams = 64;  // longer parameter strings are garbage

}  // namespace

// The attribute is already in PC colour order, so kAnsiToPc is not applied: 0x1E gives foreground
// 6, bold, background 1. Reverse cannot be told from an attribute, so 0x70 is read as plain 0 on
// 7.
AnsiInterpreter::AnsiInterpreter(TextScreen& screen) : screen_(screen) {
  uint8_t attr = screen.Attr();
  fg_ = attr & 7;
  bold_ = (attr & 8) != 0;
  bg_ = (attr >> 4) & 7;
  blink_ = (attr & 0x80) != 0;
}

// Only local copies are swapped, so code 27 can undo reverse later. Bold stays with whichever
// colour is in front: 6 on 1 with bold, reversed, gives 0x69.
void AnsiInterpreter::ApplyAttr() {
  int fg = fg_, bg = bg_;
  if (reverse_) std::swap(fg, bg);
  int attr = fg | (bold_ ? 8 : 0) | (bg << 4) | (blink_ ? 0x80 : 0);
  screen_.SetAttr(static_cast<uint8_t>(attr));
}

void AnsiInterpreter::Feed(std::string_view bytes) {
  size_t text_start = 0;
  auto flush = [&](size_t end) {
    // Callers must flush before they leave kText, or the pending text is lost. At the end of Feed
    // the same test keeps a half-read sequence off the screen.
    if (state_ == State::kText && end > text_start) {
      ApplyAttr();
      screen_.Print(bytes.substr(text_start, end - text_start));
    }
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    switch (state_) {
      case State::kText:
        if (c == 27 || c == '\t') {
          flush(i);
          if (c == 27) {
            state_ = State::kEscape;
          } else {
            // Stops are columns 1, 9, 17 and so on: column 5 goes to 9, column 9 to 17. The text
            // before the tab is flushed first because the stop depends on the cursor.
            int col = std::min(((screen_.CursorCol() - 1) / 8 + 1) * 8 + 1, TextScreen::kCols);
            screen_.SetCursor(screen_.CursorRow(), col);
          }
          text_start = i + 1;
        }
        break;
      case State::kEscape:
        if (c == '[') {
          state_ = State::kCsi;
          params_.clear();
          params_overflow_ = false;
          private_ = false;
        } else if (c != 27) {
          state_ = State::kText;  // a two-byte sequence we do not keep
        }
        text_start = i + 1;
        break;
      case State::kCsi:
        if (c >= 0x40 && c <= 0x7E) {
          state_ = State::kText;
          if (!private_ && !params_overflow_) Execute(static_cast<char>(c));
          text_start = i + 1;
        } else if (c >= 0x20 && c <= 0x3F) {
          if (c == '?' || c == '=' || c == '>' || c == '<') private_ = true;
          if (params_.size() < kMaxParams) {
            params_.push_back(static_cast<char>(c));
          } else {
            // The whole sequence is then dropped at its final byte, so a truncated number is never
            // executed.
            params_overflow_ = true;
          }
          text_start = i + 1;
        } else {
          // Not part of a sequence: the sequence is abandoned and the byte
          // handled as it comes.
          state_ = State::kText;
          text_start = i;
          // Steps back so that the loop reads this byte again as text, where ESC and tab have
          // their handling. At i = 0 the unsigned wrap is undone by the loop's ++i.
          if (c == 27 || c == '\t') --i;
        }
        break;
    }
  }
  flush(bytes.size());
}

// Fields are counted from 0 between semicolons. With ";9", Param(0, 1) is the fallback 1 and
// Param(1, 1) is 9.
int AnsiInterpreter::Param(size_t index, int fallback) const {
  size_t start = 0;
  for (size_t k = 0; k < index; ++k) {
    start = params_.find(';', start);
    if (start == std::string::npos) return fallback;
    ++start;
  }
  size_t end = params_.find(';', start);
  std::string_view field = std::string_view(params_).substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (field.empty()) return fallback;
  int value = 0;
  for (char ch : field) {
    if (ch < '0' || ch > '9') return fallback;
    // Capping at each digit keeps value * 10 far below int overflow, however many digits arrive.
    value = std::min(value * 10 + (ch - '0'), 9999);
  }
  return value;
}

void AnsiInterpreter::Execute(char final) {
  int row = screen_.CursorRow(), col = screen_.CursorCol();
  // An explicit 0 counts as 1, as a missing number does.
  auto count = [&] { return std::max(Param(0, 1), 1); };
  switch (final) {
    case 'H':
    case 'f':
      screen_.SetCursor(std::max(Param(0, 1), 1), std::max(Param(1, 1), 1));
      break;
    case 'A':
      screen_.SetCursor(row - count(), col);
      break;
    case 'B':
      screen_.SetCursor(row + count(), col);
      break;
    case 'C':
      screen_.SetCursor(row, col + count());
      break;
    case 'D':
      screen_.SetCursor(row, col - count());
      break;
    case 's':
      saved_row_ = row;
      saved_col_ = col;
      break;
    case 'u':
      screen_.SetCursor(saved_row_, saved_col_);
      break;
    case 'J':
      EraseDisplay(Param(0, 0));
      break;
    case 'K':
      EraseLine(Param(0, 0));
      break;
    case 'm':
      Select();
      break;
    default:
      break;
  }
}

void AnsiInterpreter::Select() {
  std::vector<int> codes;
  // Empty parameters still make one field, which reads as 0, so ESC [ m resets.
  size_t fields = static_cast<size_t>(std::count(params_.begin(), params_.end(), ';')) + 1;
  for (size_t k = 0; k < fields; ++k) codes.push_back(Param(k, 0));
  for (int code : codes) {
    if (code == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = reverse_ = false;
    } else if (code == 1) {
      bold_ = true;
    } else if (code == 5 || code == 6) {
      blink_ = true;
    } else if (code == 7) {
      reverse_ = true;
    } else if (code == 22) {
      bold_ = false;
    } else if (code == 25) {
      blink_ = false;
    } else if (code == 27) {
      reverse_ = false;
    } else if (code >= 30 && code <= 37) {
      fg_ = kAnsiToPc[code - 30];
    } else if (code == 39) {
      fg_ = 7;
    } else if (code >= 40 && code <= 47) {
      bg_ = kAnsiToPc[code - 40];
    } else if (code == 49) {
      bg_ = 0;
    } else if (code >= 90 && code <= 97) {
      fg_ = kAnsiToPc[code - 90];
      // Bright colours are the plain colour plus bold: 93 gives 6 with bold, 0x0E. A later 30..37
      // leaves bold on.
      bold_ = true;
    } else if (code >= 100 && code <= 107) {
      // The background has three bits, since bit 7 is blink, so bright backgrounds become plain
      // ones.
      bg_ = kAnsiToPc[code - 100];
    }
  }
  ApplyAttr();
}

// Both ends are included. The blanks take the screen's attribute, so callers run ApplyAttr first.
void AnsiInterpreter::Blank(int row, int fromCol, int toCol) {
  for (int c = std::max(fromCol, 1); c <= std::min(toCol, TextScreen::kCols); ++c)
    screen_.Set(row, c, Cell{' ', screen_.Attr()});
}

void AnsiInterpreter::EraseDisplay(int mode) {
  ApplyAttr();
  int top = screen_.WindowTop(), bottom = screen_.WindowBottom();
  int row = screen_.CursorRow(), col = screen_.CursorCol();
  if (mode == 2) {
    screen_.Clear();
  } else if (mode == 0) {
    Blank(row, col, TextScreen::kCols);
    // Rows outside the window are skipped, even when the cursor stands above it.
    for (int r = std::max(row + 1, top); r <= bottom; ++r) Blank(r, 1, TextScreen::kCols);
  } else if (mode == 1) {
    for (int r = top; r < row && r <= bottom; ++r) Blank(r, 1, TextScreen::kCols);
    Blank(row, 1, col);
  }
}

void AnsiInterpreter::EraseLine(int mode) {
  ApplyAttr();
  int row = screen_.CursorRow(), col = screen_.CursorCol();
  if (mode == 0) Blank(row, col, TextScreen::kCols);
  if (mode == 1) Blank(row, 1, col);
  if (mode == 2) Blank(row, 1, TextScreen::kCols);
}

}  // namespace platform
