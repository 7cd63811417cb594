// slbview: draws one screen of a screen library the way the companion
// programs do and prints the 25 rows as UTF-8, for checking a layout.
//
//   slbview <QUINTARA.SLB> <number> [--colour]
//
// Macros are shown as written (their width is what the door fills). With
// --colour the cells' colours are shown with terminal colour sequences.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console/screen_drawing.h"
#include "formats/file_names.h"
#include "formats/screen_library.h"
#include "platform/env.h"
#include "platform/mem_file_system.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: slbview <library file> <screen number> [--colour]\n";
    return 2;
  }
  bool colour = argc > 3 && std::string(argv[3]) == "--colour";
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "slbview: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream buf;
  buf << in.rdbuf();

  platform::TextScreen screen;
  platform::MemFileSystem files;
  // Under the name the companion programs read it by.
  files.Put(ScreenLibraryFileName(kGameFileName), buf.str());
  platform::Env env;
  env.screen = &screen;
  env.files = &files;
  platform::SetEnv(&env);
  try {
    ShowScreen(std::atoi(argv[2]), true);
  } catch (const platform::ProgramExit&) {
    std::cerr << "slbview: the library cannot be used\n";
    return 1;
  }

  // PC colour numbers to the terminal's colour order.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    std::string line;
    int lastAttr = -1;
    for (int col = 1; col <= platform::TextScreen::kCols; ++col) {
      platform::Cell cell = screen.At(row, col);
      if (colour && cell.attr != lastAttr) {
        int fg = cell.attr & 7, bright = (cell.attr >> 3) & 1, bg = (cell.attr >> 4) & 7;
        line += "\x1B[0;" + std::string(bright ? "1;" : "") + std::to_string(30 + kAnsi[fg]) + ";" +
                std::to_string(40 + kAnsi[bg]) + "m";
        lastAttr = cell.attr;
      }
      line += platform::Cp437ToUtf8(std::string(1, static_cast<char>(cell.ch)));
    }
    if (colour) line += "\x1B[0m";
    std::cout << (row < 10 ? " " : "") << row << "|" << line << "|\n";
  }
  return 0;
}
