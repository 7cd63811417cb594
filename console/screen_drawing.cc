#include "console/screen_drawing.h"

#include <optional>
#include <string>
#include <string_view>

#include "formats/file_names.h"
#include "formats/screen_commands.h"
#include "formats/screen_library.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"

std::function<void(const LibraryProblem& problem)> ScreenLibraryFailure;

namespace {

const platform::StateReset kResetLibraryFailure([] { ScreenLibraryFailure = nullptr; });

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

  int row = 0, col = 0, fg = 0, bg = 0, attr = 0;
  // Text and macros (drawn as written) go to the screen a run at a time:
  // the run between two commands is one piece at one place, and a piece
  // whose place is off the screen is not drawn.
  std::string_view pending;
  auto flush = [&] {
    if (pending.empty()) return;
    PrintAt(std::string(pending), row, col, attr);
    col += static_cast<int>(pending.size());
    pending = {};
  };
  ScreenCommandReader reader(*data);
  ScreenToken token;
  while (reader.Next(token)) {
    if (token.kind == ScreenTokenKind::kText || token.kind == ScreenTokenKind::kMacro) {
      if (!pending.empty() && pending.data() + pending.size() == token.text.data()) {
        pending = std::string_view(pending.data(), pending.size() + token.text.size());
      } else {
        flush();
        pending = token.text;
      }
      continue;
    }
    flush();
    switch (token.kind) {
      case ScreenTokenKind::kForeground:
        fg = token.value;
        attr = MakeAttr(fg, bg);
        break;
      case ScreenTokenKind::kBackground:
        bg = token.value;
        attr = MakeAttr(fg, bg);
        break;
      case ScreenTokenKind::kBlanks:
        PrintAt(std::string(static_cast<size_t>(token.value), ' '), row, col, attr);
        col += token.value;
        break;
      case ScreenTokenKind::kPosition:
        row = token.value;
        col = token.col;
        break;
      default:
        break;
    }
  }
  flush();
}
