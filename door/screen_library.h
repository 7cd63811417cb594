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

// Companion programs: draws a screen straight into the text screen. Ends the
// program (platform::ProgramExit{1}) when the library is missing, after the
// message the companion programs show, and at once when it cannot be opened.
// A number without an entry, or an entry outside the file, draws nothing.
void ShowScreen(int number, bool clearFirst);
// When set, ShowScreen calls this instead of ending the program itself when
// the library is missing (with 53) or cannot be opened or read (with the
// run-time error number): ZV_EDIT ends through its own error exit. Should it
// return, ShowScreen returns without drawing.
extern std::function<void(int errorNumber)> ScreenLibraryFailure;
void PrintAt(const std::string& text, int row, int col, int attr);
int MakeAttr(int fg, int bg);
