// Tests of the companion programs: screens that show which screen was drawn,
// and the screen libraries of door/test_screen_library.h.
#pragma once

#include <map>
#include <string>

#include "door/test_screen_library.h"

// Screen data that draws `text` at (row, col) in white on black.
inline std::string MarkerScreen(int row, int col, const std::string& text) {
  return Pos(row, col) + "\x1b" "F" + static_cast<char>(15) + "\x1b" "B0" + text;
}

// The marker text of screen n: "<061>".
inline std::string Marker(int n) {
  std::string digits = std::to_string(n);
  return "<" + std::string(3 - digits.size(), '0') + digits + ">";
}
