// The console's ANSI driver: interprets escape sequences written to the
// local console (the intro files) and, in tests, what a caller's terminal
// receives.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace platform {

class AnsiInterpreter {
 public:
  // Starts from the screen's current attribute, as a console driver that
  // continues where the last output left off.
  explicit AnsiInterpreter(TextScreen& screen);

  // Feeds bytes; a sequence cut off at the end of one call continues with
  // the next. Handles cursor position (H, f), movement (A B C D), save and
  // restore (s u), erase display (J) and line (K), SGR colours with bold,
  // blink and reverse (m), and ignores other sequences. Text goes through
  // TextScreen::Print (window scrolling, CR, LF, BS, BEL) in the attribute
  // the sequences set; a tab moves to the next multiple-of-8 column. Erasing
  // the display (ESC [ 2 J) clears the text window and homes the cursor to
  // its top-left corner: the rows below the window are the sysop's.
  void Feed(std::string_view bytes);

 private:
  void Execute(char final);
  void Select();  // SGR
  void EraseDisplay(int mode);
  void EraseLine(int mode);
  void Blank(int row, int fromCol, int toCol);
  void ApplyAttr();
  int Param(size_t index, int fallback) const;

  TextScreen& screen_;
  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string params_;
  bool params_overflow_ = false;
  bool private_ = false;  // a "?" or "=" after the "[": a mode we do not keep
  // PC colours: fg 0..7 (bold adds 8), bg 0..7.
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, reverse_ = false;
  int saved_row_ = 1, saved_col_ = 1;
};

}  // namespace platform
