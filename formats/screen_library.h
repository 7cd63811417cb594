// The screen library file: an index of 28-byte entries and the screens'
// data with ESC commands. The reader of the index and of a screen's data,
// and the check of a whole library; the door (door/output.h) and the
// companion programs (console/screen_drawing.h) draw what it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run_time_error.h"

// The file's name: the game file name (formats/file_names.h) and ".SLB".
constexpr std::string_view kScreenLibraryExtension = ".SLB";
std::string ScreenLibraryFileName(std::string_view game);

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
// The problem of a library whose open or read failed with `error`.
LibraryProblem UnreadableLibrary(const std::string& path, const platform::RunTimeError& error);
