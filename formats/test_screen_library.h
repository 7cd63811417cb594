// Screen libraries for tests: built in memory or as the build compiled them,
// and the cursor commands their screens and the caller's bytes are made of.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/screen_library.h"
#include "platform/coding.h"

// A library file: entries for screens 1..n (empty data gives a zero-length
// entry), then the data in order.
inline std::string Library(const std::vector<std::string>& screens) {
  std::string index(screens.size() * kScreenEntrySize, ' ');
  std::string data;
  for (size_t i = 0; i < screens.size(); ++i) {
    platform::PutUint32(index, i * kScreenEntrySize, static_cast<uint32_t>(index.size() + data.size() + 1));
    platform::PutUint32(index, i * kScreenEntrySize + 4, static_cast<uint32_t>(screens[i].size()));
    platform::PutText(index, i * kScreenEntrySize + 8, 20, "Screen " + std::to_string(i + 1));
    data += screens[i];
  }
  return index + data;
}

// A library whose single entry says (position, length), followed by `data`.
inline std::string OneEntry(uint32_t position, uint32_t length, const std::string& data) {
  std::string index(kScreenEntrySize, ' ');
  platform::PutUint32(index, 0, position);
  platform::PutUint32(index, 4, length);
  return index + data;
}

// A library holding the given screens (number -> data): index entries for
// screens 1..highest, numbers between them with empty entries, then the data.
inline std::string BuildTestLibrary(const std::map<int, std::string>& screens) {
  int highest = screens.empty() ? 0 : screens.rbegin()->first;
  std::string index(static_cast<size_t>(highest) * kScreenEntrySize, ' ');
  std::string data;
  for (int n = 1; n <= highest; ++n) {
    size_t at = static_cast<size_t>(n - 1) * kScreenEntrySize;
    auto it = screens.find(n);
    uint32_t length = it == screens.end() ? 0 : static_cast<uint32_t>(it->second.size());
    platform::PutUint32(index, at, static_cast<uint32_t>(index.size() + data.size() + 1));
    platform::PutUint32(index, at + 4, length);
    if (it != screens.end()) data += it->second;
  }
  return index + data;
}

// The library's cursor command: ESC P, then the row and the column as bytes.
inline std::string Pos(int row, int col) {
  return std::string("\x1bP") + static_cast<char>(row) + static_cast<char>(col);
}

// The ANSI cursor position the caller is sent.
inline std::string At(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// A file the build made beside the programs (QUINTARA.SLB, QUINTARA.ANS);
// empty when it has not been built.
inline std::string BuiltFile(const std::string& name) {
  std::ifstream in(std::string(QUINTARA_BIN_DIR) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline std::string BuiltLibrary() { return BuiltFile("QUINTARA.SLB"); }
