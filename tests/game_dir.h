// A fresh game directory for the tests and benchmarks that run the real
// door program, and the file helpers they share.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/test_drop_file.h"

namespace e2e {

inline std::string BinDir() { return QUINTARA_BIN_DIR; }
inline std::string SourceDir() { return QUINTARA_SOURCE_DIR; }

inline double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

using ::CrLfLines;  // lines joined with CR LF, each ended

// The lines of a CR LF text; a last line without its CR LF counts too.
inline std::vector<std::string> CrLfSplit(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A game directory made fresh from demo/ and the built screen library and
// intro files; removed at the end.
class GameDir {
 public:
  GameDir() {
    namespace fs = std::filesystem;
    char name[] = "/tmp/quintara_XXXXXX";
    if (mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path = name;
    for (const auto& entry : fs::directory_iterator(SourceDir() + "/demo")) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path + "/" + entry.path().filename().string());
    }
    for (const char* file : {"QUINTARA.SLB", "QUINTARA.ANS", "QUINTARA.ASC"}) {
      fs::copy_file(BinDir() + "/" + file, path + "/" + file, fs::copy_options::overwrite_existing);
    }
  }
  ~GameDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string Read(const std::string& name) const { return ReadFile(File(name)); }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(File(name), bytes); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

  // Replaces line `number` (from 1) of QUINTARA.CFG.
  void SetConfigLine(int number, const std::string& value) const {
    std::vector<std::string> lines = CrLfSplit(Read("QUINTARA.CFG"));
    if (lines.size() < static_cast<size_t>(number)) lines.resize(number);
    lines[number - 1] = value;
    Write("QUINTARA.CFG", CrLfLines(lines));
  }

  // Writes drop file `name` anew, as a host does before each visit (the
  // same text unless `bytes` are given), its time of change the present to
  // the file system's finest: the door takes no caller from the drop file
  // an earlier visit on the node read, nor from one older than that visit's
  // end, and a time of the kernel's coarser clock could tie with that end.
  void RenewDropFile(const std::string& name = "DOOR.SYS", const std::string& bytes = "") const {
    Write(name, bytes.empty() ? Read(name) : bytes);
    std::filesystem::last_write_time(File(name), std::filesystem::file_time_type::clock::now());
  }

  // The lines of the log, in order.
  std::vector<std::string> LogLines() const { return CrLfSplit(Read("QUINTARA.LOG")); }

  std::string path;
};

}  // namespace e2e
