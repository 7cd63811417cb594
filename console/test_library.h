// Tests of the companion programs: screens that show which screen was drawn,
// the screen libraries of formats/test_screen_library.h, and what the console
// shows.
#pragma once

#include <map>
#include <string>

#include "formats/test_screen_library.h"
#include "platform/text_screen.h"

// Screen data that draws `text` at (row, col) in white on black.
inline std::string MarkerScreen(int row, int col, const std::string& text) {
  return Pos(row, col) + "\x1b" "F" + static_cast<char>(15) + "\x1b" "B0" + text;
}

// The text padded with blanks (or cut) to `width`.
inline std::string Padded(const std::string& text, size_t width) {
  std::string s = text;
  s.resize(width, ' ');
  return s;
}

// The screen's text at (row, col), as long as `text`: compared with it, it
// shows whether the screen shows that text there.
inline std::string At(const platform::TextScreen& screen, int row, int col, const std::string& text) {
  return screen.RowText(row, col, static_cast<int>(text.size()));
}

// The marker text of screen n: "<061>".
inline std::string Marker(int n) {
  std::string digits = std::to_string(n);
  return "<" + std::string(3 - digits.size(), '0') + digits + ">";
}
