#include "door/screen_library.h"

#include <algorithm>
#include <memory>

#include "platform/coding.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"

std::function<void(const LibraryProblem& problem)> ScreenLibraryFailure;

namespace {

const platform::StateReset kResetLibraryFailure([] { ScreenLibraryFailure = nullptr; });

constexpr char kEsc = 27;
constexpr size_t kNameWidth = 20;
// The companion programs always read the library of this game.
constexpr const char* kLibraryFile = "QUINTARA.SLB";

// Opens the library for reading; nothing when it does not exist (also when
// it vanishes between the test and the open).
std::unique_ptr<platform::File> OpenLibrary(const std::string& path, bool shared) {
  platform::FileSystem& files = *platform::env().files;
  if (!files.Exists(path)) return nullptr;
  try {
    return files.Open(path, platform::Access::kRead, shared ? platform::Share::kShared : platform::Share::kNone);
  } catch (const platform::RunTimeError& e) {
    if (e.number() == platform::kFileNotFound) return nullptr;
    throw;
  }
}

std::optional<ScreenEntry> EntryOf(platform::File& file, int number) {
  if (number < 1) return std::nullopt;
  uint64_t offset = static_cast<uint64_t>(number - 1) * kScreenEntrySize;
  if (offset + kScreenEntrySize > file.Size()) return std::nullopt;
  std::string raw = file.ReadAt(offset, kScreenEntrySize);
  if (raw.size() < kScreenEntrySize) return std::nullopt;
  ScreenEntry entry;
  entry.position = platform::GetUint32(raw, 0);
  entry.length = platform::GetUint32(raw, 4);
  entry.name = platform::GetText(raw, 8, kNameWidth);
  return entry;
}

// The system's reason in a failed operation's words, without the file's
// name in front ("open: Permission denied").
std::string Reason(const std::string& path, const std::string& what) {
  if (what.compare(0, path.size() + 2, path + ": ") == 0) return what.substr(path.size() + 2);
  return what;
}

LibraryProblem CutShort(const std::string& path, uint64_t screen) {
  return {platform::kInputPastEnd,
          path + " file is cut short at screen " + std::to_string(screen) + " and is needed to run."};
}

}  // namespace

std::optional<LibraryProblem> CheckScreenLibrary(const std::string& path, bool shared) {
  platform::FileSystem& files = *platform::env().files;
  const std::string needed = " and is needed to run.";
  if (!files.Exists(path) && !files.IsDirectory(path)) {
    return LibraryProblem{platform::kFileNotFound, path + " file does not exist" + needed};
  }
  try {
    std::unique_ptr<platform::File> file =
        files.Open(path, platform::Access::kRead, shared ? platform::Share::kShared : platform::Share::kNone);
    const uint64_t size = file->Size();
    // The index runs from the start of the file to the first screen's
    // data; every entry in it must lie whole inside the file, and so must
    // the data of every screen it names.
    if (size < kScreenEntrySize) return CutShort(path, 1);
    uint64_t indexEnd = size;
    std::string index;
    for (uint64_t n = 1; (n - 1) * kScreenEntrySize < indexEnd; ++n) {
      const uint64_t offset = (n - 1) * kScreenEntrySize;
      if (offset + kScreenEntrySize > indexEnd) {
        // The file ends inside this entry; a screen's data right after the
        // index may start anywhere, so only a file that is all index is cut.
        if (indexEnd == size) return CutShort(path, n);
        break;
      }
      if (offset + kScreenEntrySize > index.size()) {
        index += file->ReadAt(index.size(), static_cast<size_t>(std::min<uint64_t>(indexEnd - index.size(), 1 << 16)));
        if (offset + kScreenEntrySize > index.size()) return CutShort(path, n);
      }
      const uint32_t position = platform::GetUint32(index, offset);
      const uint32_t length = platform::GetUint32(index, offset + 4);
      if (length == 0) continue;
      if (position < 1 || position - 1 + static_cast<uint64_t>(length) > size) return CutShort(path, n);
      indexEnd = std::min<uint64_t>(indexEnd, position - 1);
    }
  } catch (const platform::RunTimeError& e) {
    if (e.number() == platform::kFileNotFound) {
      return LibraryProblem{platform::kFileNotFound, path + " file does not exist" + needed};
    }
    return LibraryProblem{e.number(), path + " file cannot be read (" + Reason(path, e.what()) + ")" + needed};
  }
  return std::nullopt;
}

std::optional<ScreenEntry> ReadScreenEntry(const std::string& path, int number, bool shared) {
  std::unique_ptr<platform::File> file = OpenLibrary(path, shared);
  if (!file) return std::nullopt;
  return EntryOf(*file, number);
}

std::optional<std::string> ReadScreen(const std::string& path, int number, bool shared) {
  std::unique_ptr<platform::File> file = OpenLibrary(path, shared);
  if (!file) return std::nullopt;
  std::optional<ScreenEntry> entry = EntryOf(*file, number);
  if (!entry) return std::nullopt;
  if (entry->length == 0) return std::string();
  // Position counts from 1; the whole screen must lie inside the file.
  uint64_t size = file->Size();
  if (entry->position < 1 || entry->position - 1 + static_cast<uint64_t>(entry->length) > size) {
    return std::nullopt;
  }
  std::string data = file->ReadAt(entry->position - 1, entry->length);
  if (data.size() != entry->length) return std::nullopt;
  return data;
}

int MakeAttr(int fg, int bg) { return (fg & 15) | ((bg & 7) << 4) | ((fg & 16) << 3); }

void PrintAt(const std::string& text, int row, int col, int attr) {
  // Video memory is one run of cells: a column past 80 is that many cells
  // further on, on the rows below.
  if (row < 1 || col < 1) return;
  row += (col - 1) / platform::TextScreen::kCols;
  col = (col - 1) % platform::TextScreen::kCols + 1;
  platform::env().screen->WriteDirect(row, col, text, attr);
}

void ShowScreen(int number, bool clearFirst) {
  platform::TextScreen& screen = *platform::env().screen;
  if (clearFirst) {
    screen.SetColor(7, 0);
    screen.ClearAll();
  }
  std::optional<std::string> data;
  std::optional<LibraryProblem> problem = CheckScreenLibrary(kLibraryFile, false);
  if (!problem) {
    try {
      data = ReadScreen(kLibraryFile, number, false);
    } catch (const platform::RunTimeError& e) {
      problem = LibraryProblem{e.number(), std::string(kLibraryFile) + " file cannot be read (" +
                                               Reason(kLibraryFile, e.what()) + ") and is needed to run."};
    }
  }
  if (problem) {
    if (ScreenLibraryFailure) {
      ScreenLibraryFailure(*problem);
      return;
    }
    screen.SetColor(7, 0);
    screen.ClearAll();
    PrintAt(problem->text, 1, 1, MakeAttr(7, 0));
    throw platform::ProgramExit{1};
  }
  if (!data) return;

  const std::string& bytes = *data;
  int row = 0, col = 0, fg = 0, bg = 0, attr = 0;
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    PrintAt(pending, row, col, attr);
    col += static_cast<int>(pending.size());
    pending.clear();
  };
  auto colour = [](uint8_t c) { return c == '0' ? 0 : static_cast<int>(c); };

  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != kEsc) {
      pending += bytes[i++];
      continue;
    }
    flush();
    // A command cut off by the end of the data ends the screen.
    if (i + 1 >= bytes.size()) break;
    char command = bytes[i + 1];
    auto argument = [&](size_t k) { return static_cast<uint8_t>(bytes[i + 1 + k]); };
    size_t arguments = command == 'P' ? 2 : (command == 'F' || command == 'B' || command == 'J') ? 1 : 0;
    if (i + 1 + arguments >= bytes.size()) break;
    switch (command) {
      case 'F':
        fg = colour(argument(1));
        attr = MakeAttr(fg, bg);
        break;
      case 'B':
        bg = colour(argument(1));
        attr = MakeAttr(fg, bg);
        break;
      case 'J': {
        int n = argument(1);
        PrintAt(std::string(static_cast<size_t>(n), ' '), row, col, attr);
        col += n;
        break;
      }
      case 'P':
        row = argument(1);
        col = argument(2);
        break;
      default:
        // Not a command: the ESC is dropped and the letter is text.
        pending += command;
        break;
    }
    i += 2 + arguments;
  }
  flush();
}
