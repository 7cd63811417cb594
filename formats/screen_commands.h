// The commands of a screen's data in the screen library QUINTARA.SLB
// (formats/screen_library.h reads the data): text, the colour, blanks and
// position commands that ESC starts, and the door's macros, read in this
// one place for every program that draws a screen. The door draws the
// tokens to the console and the caller (DisplayScreen, door/output.h), the
// companion programs to the console (ShowScreen, console/screen_drawing.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

enum class ScreenTokenKind : uint8_t {
  kText,        // characters to draw: `text`
  kMacro,       // "@", a name and filler, "@": `text` is all of it, both
                // signs included. The door fills it in; the companion
                // programs draw it as written.
  kForeground,  // ESC "F" c: the foreground becomes `value`
  kBackground,  // ESC "B" c: the background becomes `value`
  kBlanks,      // ESC "J" n: `value` blanks in the current colours
  kPosition,    // ESC "P" r c: to row `value`, column `col`
};

struct ScreenToken {
  ScreenTokenKind kind = ScreenTokenKind::kText;
  std::string_view text;  // kText and kMacro: a part of the screen's data
  int value = 0;          // the colour, the count of blanks, or the row
  int col = 0;            // kPosition: the column
};

// Reads a screen's data token by token, without copying it; the data must
// outlive the reader and its tokens.
//
// ESC starts a command: its letter and one argument byte (F, B, J) or two
// (P, row then column). A colour argument is 0 for the character "0" and
// its byte value otherwise; a count, a row and a column are byte values.
// ESC followed by any other byte is no command: the ESC is dropped and the
// byte is text, the first of a text token, whatever it is. A command that
// the end of the data cuts off (ESC last, or a letter without all its
// arguments) ends the screen: it and nothing after it gives a token, and
// CutOff() says so.
//
// Text runs from a byte that is not ESC to the next ESC or macro. A macro
// is an "@", characters and the next "@" before any ESC; an "@" that no
// "@" closes before the next ESC or the end of the data is a character of
// the text, so a lone "@" never swallows a command or an argument byte.
class ScreenCommandReader {
 public:
  explicit ScreenCommandReader(std::string_view data) : data_(data) {}
  // The next token; false at the end of the data.
  bool Next(ScreenToken& token);
  // The data ended inside a command.
  bool CutOff() const { return cutOff_; }

 private:
  // The "@" closing the macro that may open at `at`, or npos.
  size_t MacroEnd(size_t at) const;
  // A text token from `start`; the byte there is text whatever it is, the
  // run goes on from start + 1.
  void Text(size_t start, ScreenToken& token);

  std::string_view data_;
  size_t at_ = 0;
  bool cutOff_ = false;
};

// All tokens of a screen's data; `cutOff` (when given) says whether the
// data ended inside a command.
std::vector<ScreenToken> ScreenTokens(std::string_view data, bool* cutOff = nullptr);
