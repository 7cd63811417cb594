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
  explicit AnsiInterpreter(TextScreen& screen) : screen_(screen) {}

  // Feeds bytes; a sequence cut off at the end of one call continues with
  // the next. Handles cursor position (H, f), movement (A B C D), save and
  // restore (s u), erase display (J) and line (K), SGR colours with bold
  // and blink (m), and ignores other sequences.
  void Feed(std::string_view bytes);

 private:
  void Execute(char final);
  TextScreen& screen_;
  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string params_;
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false;
  int saved_row_ = 1, saved_col_ = 1;
};

}  // namespace platform
