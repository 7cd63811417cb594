#include "console/screen_drawing.h"

#include <optional>

#include "formats/file_names.h"
#include "formats/screen_library.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"

std::function<void(const LibraryProblem& problem)> ScreenLibraryFailure;

namespace {

const platform::StateReset kResetLibraryFailure([] { ScreenLibraryFailure = nullptr; });

constexpr char kEsc = 27;
// The companion programs always read the library of this game.
const std::string kLibraryFile = ScreenLibraryFileName(kGameFileName);

}  // namespace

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
      problem = UnreadableLibrary(kLibraryFile, e);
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
