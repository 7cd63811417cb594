/*
 * Splits a screen's data into text, macro and command tokens. Next looks at the byte under the
 * cursor `at_`, tries a macro, then text, then a command, and leaves the cursor behind what it
 * consumed; ScreenTokens repeats this until Next returns false. False can mean a normal end or a
 * command cut short, and only CutOff() tells them apart.
 */
#include "formats/screen_commands.h"

namespace {

constexpr char kEsc = 27;
constexpr char kMacroSign = '@';

// The argument bytes a command letter takes; 0: the letter is no command.
size_t ArgumentCount(char letter) {
  switch (letter) {
    case 'F':
    case 'B':
    case 'J':
      return 1;
    case 'P':
      return 2;
    default:
      return 0;
  }
}

// Plain char may be signed: without the cast byte 200 would come out as -56.
int Byte(char c) { return static_cast<uint8_t>(c); }
// Only the character "0" is translated; "7" gives its byte value 55.
int Colour(char c) { return c == '0' ? 0 : Byte(c); }

}  // namespace

size_t ScreenCommandReader::MacroEnd(size_t at) const {
  for (size_t i = at + 1; i < data_.size(); ++i) {
    if (data_[i] == kMacroSign) return i;
    if (data_[i] == kEsc) break;
  }
  return std::string_view::npos;
}

void ScreenCommandReader::Text(size_t start, ScreenToken& token) {
  // The byte at `start` is taken unexamined, so every call moves the cursor on, even for an
  // unclosed "@" or a second ESC.
  size_t end = start + 1;
  while (end < data_.size()) {
    char c = data_[end];
    if (c == kEsc) break;
    // The last "@" before an ESC opens no macro, so only an "@" with
    // another after it can end the text.
    if (c == kMacroSign && MacroEnd(end) != std::string_view::npos) break;
    ++end;
  }
  token.kind = ScreenTokenKind::kText;
  token.text = data_.substr(start, end - start);
  at_ = end;
}

bool ScreenCommandReader::Next(ScreenToken& token) {
  if (at_ >= data_.size()) return false;
  token = ScreenToken();
  const char c = data_[at_];
  if (c == kMacroSign) {
    size_t close = MacroEnd(at_);
    if (close != std::string_view::npos) {
      token.kind = ScreenTokenKind::kMacro;
      token.text = data_.substr(at_, close - at_ + 1);
      at_ = close + 1;
      return true;
    }
  }
  // An "@" that opens no macro also arrives here and begins a text.
  if (c != kEsc) {
    Text(at_, token);
    return true;
  }

  const size_t letterAt = at_ + 1;
  if (letterAt >= data_.size()) {
    cutOff_ = true;
    at_ = data_.size();
    return false;
  }
  const char letter = data_[letterAt];
  const size_t arguments = ArgumentCount(letter);
  if (arguments == 0) {
    // Starting at the letter drops the ESC. After ESC ESC "F" the second ESC is text, and so is
    // the "F", which starts no command.
    Text(letterAt, token);
    return true;
  }
  // With "P" at index 10 the arguments are at 11 and 12, so 12 bytes of data are too few and 13
  // are enough.
  if (letterAt + arguments >= data_.size()) {
    cutOff_ = true;
    at_ = data_.size();
    return false;
  }
  const char first = data_[letterAt + 1];
  switch (letter) {
    case 'F':
      token.kind = ScreenTokenKind::kForeground;
      token.value = Colour(first);
      break;
    case 'B':
      token.kind = ScreenTokenKind::kBackground;
      token.value = Colour(first);
      break;
    case 'J':
      token.kind = ScreenTokenKind::kBlanks;
      token.value = Byte(first);
      break;
    default:  // 'P'
      token.kind = ScreenTokenKind::kPosition;
      token.value = Byte(first);
      token.col = Byte(data_[letterAt + 2]);
      break;
  }
  // Steps over the letter and its arguments: from "P" at 10 to 13.
  at_ = letterAt + 1 + arguments;
  return true;
}

std::vector<ScreenToken> ScreenTokens(std::string_view data, bool* cutOff) {
  std::vector<ScreenToken> tokens;
  ScreenCommandReader reader(data);
  ScreenToken token;
  while (reader.Next(token)) tokens.push_back(token);
  if (cutOff != nullptr) *cutOff = reader.CutOff();
  return tokens;
}
