#include "door/screen_library.h"

#include <memory>

#include "platform/coding.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"

std::function<void(int errorNumber)> ScreenLibraryFailure;

namespace {

constexpr char kEsc = 27;
constexpr size_t kNameWidth = 20;
// The companion programs always read the library of this game.
constexpr const char* kLibraryFile = "QUINTARA.SLB";
constexpr const char* kMissingMessage = "QUINTARA.SLB file does not exist and is needed to run.";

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

// Ends a companion program on a library it cannot use: through the
// program's own error exit when it has one, else at once.
void LibraryFailure(int errorNumber) {
  if (ScreenLibraryFailure) {
    ScreenLibraryFailure(errorNumber);
    return;
  }
  throw platform::ProgramExit{1};
}

}  // namespace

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
  if (!platform::env().files->Exists(kLibraryFile)) {
    if (ScreenLibraryFailure) {
      LibraryFailure(platform::kFileNotFound);
      return;
    }
    screen.SetColor(7, 0);
    screen.ClearAll();
    PrintAt(kMissingMessage, 1, 1, MakeAttr(7, 0));
    throw platform::ProgramExit{1};
  }
  std::optional<std::string> data;
  try {
    data = ReadScreen(kLibraryFile, number, false);
  } catch (const platform::RunTimeError& e) {
    LibraryFailure(e.number());
    return;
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
