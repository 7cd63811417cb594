// The screen library file: an index of 28-byte entries and the screens'
// data with ESC commands. The reader and the plain display routine of the
// companion programs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Index entry size and the reader.
constexpr size_t kScreenEntrySize = 28;

struct ScreenEntry {
  uint32_t position = 0;  // from 1
  uint32_t length = 0;
  std::string name;
};

// The data of screen `number` from the library file `path`, or nothing when
// the file is missing, the index has no such entry, or the entry points past
// the end of the file (throws RunTimeError only for a failed open).
std::optional<std::string> ReadScreen(const std::string& path, int number, bool shared);
// The index entry of screen `number`, or nothing when the file is missing or
// its index is shorter than that entry (same throws as ReadScreen).
std::optional<ScreenEntry> ReadScreenEntry(const std::string& path, int number, bool shared);

// What keeps a screen library from being used.
struct LibraryProblem {
  int number = 0;    // run-time error: 53 missing, 62 cut short, else the open's or the read's
  std::string text;  // what the sysop reads, e.g. "QUINTARA.SLB file does not exist and is needed to run."
};
// The problem of the library `path`, or nothing when it can be used: it
// does not exist, it cannot be opened or read (a directory or a file the
// program may not read included), or it is cut short (the file ends inside
// its index or before the end of a screen's data).
std::optional<LibraryProblem> CheckScreenLibrary(const std::string& path, bool shared);

// Companion programs: draws a screen straight into the text screen. A
// library that cannot be used ends the program (platform::ProgramExit{1})
// with its problem's text on the cleared screen. A number without an entry
// draws nothing.
void ShowScreen(int number, bool clearFirst);
// When set, ShowScreen calls this with the problem instead of ending the
// program itself: ZV_EDIT ends through its own error exit. Should it return,
// ShowScreen returns without drawing.
extern std::function<void(const LibraryProblem& problem)> ScreenLibraryFailure;
void PrintAt(const std::string& text, int row, int col, int attr);
int MakeAttr(int fg, int bg);
