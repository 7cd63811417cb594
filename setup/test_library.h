// Tests of the companion programs: screen libraries in memory, and the
// library the build compiles from screens/.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/coding.h"

// A library holding the given screens (number -> data); numbers between
// them get empty entries.
inline std::string BuildTestLibrary(const std::map<int, std::string>& screens) {
  int highest = screens.empty() ? 0 : screens.rbegin()->first;
  std::string index(static_cast<size_t>(highest) * 28, ' ');
  std::string data;
  for (int n = 1; n <= highest; ++n) {
    size_t at = static_cast<size_t>(n - 1) * 28;
    auto it = screens.find(n);
    uint32_t length = it == screens.end() ? 0 : static_cast<uint32_t>(it->second.size());
    platform::PutUint32(index, at, static_cast<uint32_t>(index.size() + data.size() + 1));
    platform::PutUint32(index, at + 4, length);
    if (it != screens.end()) data += it->second;
  }
  return index + data;
}

// Screen data that draws `text` at (row, col) in white on black.
inline std::string MarkerScreen(int row, int col, const std::string& text) {
  std::string s = "\x1b" "P";
  s += static_cast<char>(row);
  s += static_cast<char>(col);
  s += "\x1b" "F";
  s += static_cast<char>(15);
  s += "\x1b" "B0";
  return s + text;
}

// The marker text of screen n: "<061>".
inline std::string Marker(int n) {
  std::string digits = std::to_string(n);
  return "<" + std::string(3 - digits.size(), '0') + digits + ">";
}

// QUINTARA.SLB as the build made it; empty when it has not been built.
inline std::string BuiltLibrary() {
  std::ifstream in(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
