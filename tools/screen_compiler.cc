#include "tools/screen_compiler.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "formats/screen_library.h"
#include "platform/coding.h"
#include "platform/text_screen.h"

namespace slbc {
namespace {

constexpr char kEsc = 27;
constexpr size_t kNameWidth = 20;
constexpr size_t kMaxScreenBytes = 32767;
constexpr int kIntroMaxLines = 23;
constexpr int kIntroMaxWidth = 79;

class Failure {
 public:
  Failure(const std::string& fileName, int line) : fileName_(fileName), line_(line) {}
  [[noreturn]] void operator()(const std::string& what) const {
    throw CompileError(fileName_ + ":" + std::to_string(line_) + ": " + what);
  }

 private:
  const std::string& fileName_;
  int line_;
};

// Decodes the UTF-8 character at text[pos], advancing pos past it.
char32_t NextCodePoint(std::string_view text, size_t& pos, const Failure& fail) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    fail("invalid UTF-8");
  }
  for (int i = 1; i <= extra; ++i) {
    if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) fail("invalid UTF-8");
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  static constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    fail("invalid UTF-8");
  }
  pos += 1 + extra;
  return cp;
}

std::string Describe(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// The CP437 byte of a text character. Control characters and the glyph
// whose code is ESC are refused: ESC would read as a command.
char ToCp437(char32_t cp, const Failure& fail) {
  if (cp == '\t') fail("a tab character; write blanks or {J n}");
  if (cp < 0x20 || cp == 0x7F) fail("control character " + Describe(cp) + "; write {X hh} for a raw byte");
  int code = platform::UnicodeToCp437(cp);
  if (code < 0) fail("character " + Describe(cp) + " has no code page 437 form");
  if (code == kEsc) fail("character " + Describe(cp) + " is the ESC byte in code page 437; write {X 1B} if meant");
  return static_cast<char>(code);
}

// The source split into lines (without their CR LF or LF), after an optional
// byte-order mark. A final line break does not start another line.
std::vector<std::string_view> SplitLines(std::string_view source) {
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!source.empty()) {
    size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    source.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

int Number(std::string_view word, int low, int high, const std::string& what, const Failure& fail) {
  int value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) fail(what + " \"" + std::string(word) + "\" is not a number");
  if (value < low || value > high) {
    fail(what + " " + std::to_string(value) + " is out of range " + std::to_string(low) + "-" + std::to_string(high));
  }
  return value;
}

char HexByte(std::string_view word, const Failure& fail) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  if (word.size() != 2 || ec != std::errc() || end != word.data() + word.size()) {
    fail("{X hh} needs two hex digits, got \"" + std::string(word) + "\"");
  }
  return static_cast<char>(value);
}

// One markup item "{...}" found at line[pos] (the "{"): its inner text, with
// pos moved past the closing "}".
std::string_view TakeMarkup(std::string_view line, size_t& pos, const Failure& fail) {
  size_t close = line.find('}', pos + 1);
  if (close == std::string_view::npos) fail("markup \"" + std::string(line.substr(pos)) + "\" is not closed on its line");
  std::string_view inner = line.substr(pos + 1, close - pos - 1);
  pos = close + 1;
  return inner;
}

// {R n c}: n copies of the CP437 form of c.
std::string Repeat(std::string_view inner, const Failure& fail) {
  // inner is "R", a blank, the count, a blank, one character.
  size_t countStart = inner.find_first_not_of(' ', 1);
  size_t countEnd = countStart == std::string_view::npos ? countStart : inner.find(' ', countStart);
  if (countStart == std::string_view::npos || countEnd == std::string_view::npos || countEnd + 1 >= inner.size()) {
    fail("{R n c} needs a count and one character");
  }
  int count = Number(inner.substr(countStart, countEnd - countStart), 1, 255, "repeat count", fail);
  std::string_view glyph = inner.substr(countEnd + 1);
  size_t at = 0;
  char32_t cp = NextCodePoint(glyph, at, fail);
  if (at != glyph.size()) fail("{R n c} repeats exactly one character");
  return std::string(count, ToCp437(cp, fail));
}

bool IsCommentOnly(std::string_view line) {
  return line.size() >= 3 && line.substr(0, 2) == "{#" && line.find('}') == line.size() - 1;
}

// Where the drawing stands while a screen compiles: row and column checks.
struct DrawState {
  bool positioned = false;
  int col = 1;
  void Draw(int count, const Failure& fail) {
    if (!positioned) fail("text before the first {P r c}: every screen starts with a position");
    if (col + count - 1 > platform::TextScreen::kCols) fail("text runs past column 80");
    col += count;
  }
};

void CompileScreenMarkup(std::string_view inner, std::string& out, DrawState& state, const Failure& fail) {
  if (!inner.empty() && inner[0] == '#') return;
  if (!inner.empty() && inner[0] == 'R' && (inner.size() == 1 || inner[1] == ' ')) {
    std::string run = Repeat(inner, fail);
    state.Draw(static_cast<int>(run.size()), fail);
    out += run;
    return;
  }
  std::vector<std::string_view> words = Words(inner);
  if (words.empty()) fail("empty markup {}");
  std::string_view cmd = words[0];
  auto expect = [&](size_t n, const char* form) {
    if (words.size() != n + 1) fail(std::string("expected ") + form);
  };
  auto colourByte = [](int n) { return n == 0 ? '0' : static_cast<char>(n); };
  if (cmd == "P") {
    expect(2, "{P row col}");
    int row = Number(words[1], 1, platform::TextScreen::kRows, "row", fail);
    int col = Number(words[2], 1, platform::TextScreen::kCols, "column", fail);
    out += {kEsc, 'P', static_cast<char>(row), static_cast<char>(col)};
    state.positioned = true;
    state.col = col;
  } else if (cmd == "F") {
    expect(1, "{F colour}");
    int n = Number(words[1], 0, 31, "foreground", fail);
    out += {kEsc, 'F', colourByte(n)};
  } else if (cmd == "B") {
    expect(1, "{B colour}");
    int n = Number(words[1], 0, 7, "background", fail);
    out += {kEsc, 'B', colourByte(n)};
  } else if (cmd == "J") {
    expect(1, "{J count}");
    int n = Number(words[1], 1, 255, "blank count", fail);
    state.Draw(n, fail);
    out += {kEsc, 'J', static_cast<char>(n)};
  } else if (cmd == "X") {
    expect(1, "{X hh}");
    char byte = HexByte(words[1], fail);
    if (byte != kEsc) state.Draw(1, fail);
    out += byte;
  } else {
    fail("unknown markup {" + std::string(inner) + "}");
  }
}

}  // namespace

int ScreenNumberOf(std::string_view fileName) {
  if (fileName.size() != 7 || fileName.substr(3) != ".scr") return 0;
  int number = 0;
  for (char c : fileName.substr(0, 3)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

CompiledScreen CompileScreen(const std::string& fileName, std::string_view source) {
  std::vector<std::string_view> lines = SplitLines(source);
  CompiledScreen screen;
  {
    Failure fail(fileName, 1);
    constexpr std::string_view kNameTag = "name:";
    if (lines.empty() || lines[0].substr(0, kNameTag.size()) != kNameTag) {
      fail("the first line must be \"name: <index name>\"");
    }
    std::string_view name = lines[0].substr(kNameTag.size());
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    size_t pos = 0;
    while (pos < name.size()) screen.name += ToCp437(NextCodePoint(name, pos, fail), fail);
    if (screen.name.empty()) fail("the index name is empty");
    if (screen.name.size() > kNameWidth) fail("the index name is longer than 20 characters");
  }

  DrawState state;
  for (size_t lineNo = 1; lineNo < lines.size(); ++lineNo) {
    Failure fail(fileName, static_cast<int>(lineNo + 1));
    std::string_view line = lines[lineNo];
    size_t pos = 0;
    while (pos < line.size()) {
      if (line[pos] == '{') {
        if (pos + 1 < line.size() && line[pos + 1] == '{') {
          state.Draw(1, fail);
          screen.data += '{';
          pos += 2;
          continue;
        }
        CompileScreenMarkup(TakeMarkup(line, pos, fail), screen.data, state, fail);
        continue;
      }
      char byte = ToCp437(NextCodePoint(line, pos, fail), fail);
      state.Draw(1, fail);
      screen.data += byte;
    }
  }
  Failure atEnd(fileName, static_cast<int>(lines.size()));
  if (screen.data.empty()) atEnd("the screen has no data");
  if (screen.data.size() > kMaxScreenBytes) {
    atEnd("the screen is " + std::to_string(screen.data.size()) + " bytes; screens must stay below 32768");
  }
  return screen;
}

std::string BuildLibrary(const std::map<int, CompiledScreen>& screens) {
  if (screens.empty()) return {};
  int highest = screens.rbegin()->first;
  std::string index(static_cast<size_t>(highest) * kScreenEntrySize, ' ');
  std::string data;
  for (int number = 1; number <= highest; ++number) {
    size_t off = static_cast<size_t>(number - 1) * kScreenEntrySize;
    auto it = screens.find(number);
    // An unused number points at where its data would be, with no bytes.
    platform::PutUint32(index, off, static_cast<uint32_t>(index.size() + data.size() + 1));
    if (it == screens.end()) {
      platform::PutUint32(index, off + 4, 0);
      continue;
    }
    platform::PutUint32(index, off + 4, static_cast<uint32_t>(it->second.data.size()));
    platform::PutText(index, off + 8, kNameWidth, it->second.name);
    data += it->second.data;
  }
  return index + data;
}

namespace {

std::string SourceName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d.scr", number);
  return name;
}

bool IsWordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string ScreenIdentifier(std::string_view indexName) {
  std::string words;
  bool wordStart = true;
  for (char c : indexName) {
    if (!IsWordChar(c)) {
      wordStart = true;
      continue;
    }
    if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    words += c;
    wordStart = false;
  }
  return words.empty() ? words : "k" + words;
}

std::string ScreenNamesHeader(const std::map<int, CompiledScreen>& screens) {
  std::map<std::string, int> named;
  std::string body;
  for (const auto& [number, screen] : screens) {
    const std::string name = ScreenIdentifier(screen.name);
    if (name.empty()) {
      throw CompileError(SourceName(number) + ":1: the index name has no letter or digit to name the screen by");
    }
    auto [it, added] = named.emplace(name, number);
    if (!added) {
      throw CompileError(SourceName(number) + ":1: the index name gives the name " + name + " of " +
                         SourceName(it->second) + " too");
    }
    body += "inline constexpr int " + name + " = " + std::to_string(number) + ";\n";
  }
  return "// Made by slbc from the screen sources (screens/NNN.scr): the number of\n"
         "// each screen under a name made of its index name.\n"
         "#pragma once\n\nnamespace screens {\n\n" +
         body + "\n}  // namespace screens\n";
}

IntroFiles CompileIntro(const std::string& fileName, std::string_view source) {
  std::vector<std::string_view> lines = SplitLines(source);
  IntroFiles files;
  int outputLines = 0;
  for (size_t lineNo = 0; lineNo < lines.size(); ++lineNo) {
    Failure fail(fileName, static_cast<int>(lineNo + 1));
    std::string_view line = lines[lineNo];
    if (IsCommentOnly(line)) continue;
    if (++outputLines > kIntroMaxLines) fail("more than 23 lines of art");
    if (outputLines > 1) {
      files.ans += "\r\n";
      files.asc += "\r\n";
    }
    int width = 0;
    auto both = [&](const std::string& text) {
      files.ans += text;
      files.asc += text;
      width += static_cast<int>(text.size());
    };
    size_t pos = 0;
    while (pos < line.size()) {
      if (line[pos] != '{') {
        both(std::string(1, ToCp437(NextCodePoint(line, pos, fail), fail)));
        continue;
      }
      if (pos + 1 < line.size() && line[pos + 1] == '{') {
        both("{");
        pos += 2;
        continue;
      }
      std::string_view inner = TakeMarkup(line, pos, fail);
      if (!inner.empty() && inner[0] == '#') continue;
      if (!inner.empty() && inner[0] == 'R' && (inner.size() == 1 || inner[1] == ' ')) {
        both(Repeat(inner, fail));
        continue;
      }
      std::vector<std::string_view> words = Words(inner);
      if (words.empty()) fail("empty markup {}");
      if (words[0] == "SGR") {
        if (words.size() != 2 || words[1].find_first_not_of("0123456789;") != std::string_view::npos) {
          fail("expected {SGR n;n;...} with numbers separated by \";\"");
        }
        files.ans += std::string{kEsc, '['} + std::string(words[1]) + "m";
      } else if (words[0] == "CLS" && words.size() == 1) {
        files.ans += std::string{kEsc, '[', '2', 'J'};
      } else if (words[0] == "X" && words.size() == 2) {
        char byte = HexByte(words[1], fail);
        files.ans += byte;
        files.asc += byte;
        if (byte != kEsc) ++width;
      } else {
        fail("unknown markup {" + std::string(inner) + "}");
      }
    }
    if (width > kIntroMaxWidth) fail("the line is " + std::to_string(width) + " characters wide; at most 79 fit");
  }
  if (outputLines == 0) throw CompileError(fileName + ":1: the intro art is empty");
  files.ans += '\x1A';
  files.asc += '\x1A';
  return files;
}

}  // namespace slbc
