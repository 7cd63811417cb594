// Draws the in-memory text screen on the sysop's terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace platform {

// Keeps a terminal showing a TextScreen: each Flush() sends only the cells
// that changed since the last one, with cursor moves and SGR colours (PC
// colours mapped to ANSI, bright foregrounds as 90..97, blink as 5), CP437
// glyphs as UTF-8, then places the cursor and shows or hides it (and its
// shape) as the screen says, and rings the terminal's bell (BEL) once for
// each bell printed on the screen since the last one. The screen is drawn
// at rows 1..25, columns 1..80 of the terminal. A Flush() with nothing
// changed costs one compare.
// Once the terminal refuses output (hung up) the renderer stops writing.
class TerminalRenderer {
 public:
  // Bells printed before the renderer existed are not rung.
  TerminalRenderer(const TextScreen& screen, int fd) : screen_(screen), fd_(fd), rung_(screen.Beeps()) {}

  void Flush();
  // Forgets what the terminal shows, so the next Flush() redraws it all
  // (after something else wrote to the terminal).
  void Invalidate() { drawn_valid_ = false; }
  // The bytes of the next Flush() without sending them, for tests and
  // benchmarks; the renderer then counts them as drawn.
  std::string Update();
  bool Broken() const { return broken_; }

 private:
  static std::string Sgr(uint8_t attr);
  void Write(const std::string& bytes);

  const TextScreen& screen_;
  int fd_;
  bool broken_ = false;
  int stalls_ = 0;  // flushes in a row that found the terminal full
  bool drawn_valid_ = false;
  uint64_t drawn_version_ = 0;
  std::array<Cell, TextScreen::kRows * TextScreen::kCols> drawn_{};
  int drawn_row_ = 0, drawn_col_ = 0;  // terminal cursor, 0 when unknown
  int drawn_attr_ = -1;                // terminal SGR state, -1 when unknown
  int drawn_visible_ = -1;             // cursor shown (1) / hidden (0)
  int drawn_shape_ = -1;
  int rung_;  // the screen's bells already rung
};

}  // namespace platform
