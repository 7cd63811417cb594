// The key tokenizer alone: what each kind of sequence and control string a
// terminal sends comes to, where it ends, and what the pause makes of the
// part that came before it.
#include "platform/key_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

const std::string E = "\x1b";
constexpr int kLongest = static_cast<int>(KeySequenceReader::kMaxStringLength);

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string ShowByte(uint8_t b) {
  if (b > ' ' && b < 0x7F) return std::string(1, static_cast<char>(b));
  static const char kHex[] = "0123456789abcdef";
  return std::string("<") + kHex[b >> 4] + kHex[b & 15] + ">";
}

std::string StringName(char introducer) {
  switch (introducer) {
    case ']': return "OSC";
    case 'P': return "DCS";
    case '_': return "APC";
    case '^': return "PM";
    case 'X': return "SOS";
    default: return "?";
  }
}

// Reads the tokens as the programs' readers do (a byte after ESC that
// starts nothing is fed again) and writes down what they are.
class Reading {
 public:
  explicit Reading(OneByteTerminator st) : reader_(st) {}
  void Feed(const std::string& bytes) {
    for (unsigned char b : bytes) Show(reader_.Feed(b));
  }
  void Pause() { Show(reader_.Timeout()); }
  const std::string& shown() const { return shown_; }
  bool Pending() const { return reader_.Pending(); }

 private:
  void Add(const std::string& what) { shown_ += (shown_.empty() ? "" : " ") + what; }
  void Show(const KeyToken& token) {
    const KeySequence& s = token.sequence;
    switch (token.kind) {
      case KeyToken::Kind::kNone:
        return;
      case KeyToken::Kind::kByte:
        Add(ShowByte(token.byte));
        return;
      case KeyToken::Kind::kEsc:
        Add("ESC");
        return;
      case KeyToken::Kind::kEscThen:
        Add("ESC");
        Show(reader_.Feed(token.byte));
        return;
      case KeyToken::Kind::kSequence:
        Add(std::string(s.introducer == '[' ? "CSI(" : "SS3(") + s.params + s.final + ")");
        return;
      case KeyToken::Kind::kCut:
        Add("cut(" + s.params + ")");
        return;
      case KeyToken::Kind::kControl:
        if (s.introducer != 0) {
          Add(StringName(s.introducer));
        } else if (s.final == '\\' && s.params.empty()) {
          Add("ST");
        } else {
          Add("ESC(" + s.params + s.final + ")");
        }
        return;
    }
  }

  KeySequenceReader reader_;
  std::string shown_;
};

struct ReaderCase {
  const char* name;
  // What arrives; the pause passes between two pieces.
  std::vector<std::string> pieces;
  std::string shown;
  OneByteTerminator st = OneByteTerminator::kNone;
};

const ReaderCase kCases[] = {
    // Keys and the sequences there were before.
    {"Up", {E + "[Ax"}, "CSI(A) x"},
    {"F1 in application mode", {E + "OPx"}, "SS3(P) x"},
    {"Ctrl-Up", {E + "[1;5Ax"}, "CSI(1;5A) x"},
    {"ESC before a letter", {E + "x"}, "ESC x"},
    {"lone ESC", {E, "x"}, "ESC x"},
    {"sequence cut short", {E + "[1", "x"}, "cut(1) x"},
    // Control strings, each to its terminator.
    {"OSC colour reply ended by BEL", {E + "]11;rgb:0000/0000/0000\x07x"}, "OSC x"},
    {"OSC colour reply ended by ST", {E + "]11;rgb:ffff/ffff/ffff" + E + "\\x"}, "OSC x"},
    {"DCS version reply", {E + "P>|xterm(380)" + E + "\\x"}, "DCS x"},
    {"DCS setting reply ended by BEL", {E + "P1$r0;1m\x07x"}, "DCS x"},
    {"APC reply", {E + "_Gi=31;OK" + E + "\\x"}, "APC x"},
    {"PM", {E + "^note\x07x"}, "PM x"},
    {"SOS keeps BEL as its text", {E + "Xa\x07" "b" + E + "\\x"}, "SOS x"},
    {"string with control characters in its text", {E + "]0;a\tb\r\n\x7f" "c\x07x"}, "OSC x"},
    {"string with UTF-8 text", {E + "]lcaf\xc3\xa9 \xe2\x95\x94" + E + "\\x"}, "OSC x"},
    {"300-byte title", {E + "]2;" + Repeat("title ", 50) + "\x07x"}, "OSC x"},
    {"string of the greatest length", {E + "P" + Repeat("0", kLongest) + E + "\\x"}, "DCS x"},
    {"string past the greatest length", {E + "]" + Repeat("0", kLongest) + "yz\x07x"}, "y z <07> x"},
    {"strings back to back", {E + "]10;rgb:1/2/3\x07" + E + "]11;rgb:4/5/6" + E + "\\" + E + "[Ax"},
     "OSC OSC CSI(A) x"},
    // How a string ends short of its terminator.
    {"string cut off by an arrow", {E + "]11;rgb" + E + "[Ax"}, "CSI(A) x"},
    {"string cut off by ESC and a letter", {E + "]11;rgb" + E + "x"}, "ESC x"},
    {"string cancelled by CAN", {E + "]0;t\x18x"}, "<18> x"},
    {"string cancelled by SUB", {E + "Pq#0\x1ax"}, "<1a> x"},
    {"string the pause cuts off", {E + "]11;rgb:00", "x"}, "x"},
    {"string the pause cuts off after its ESC", {E + "]11;rgb:00" + E, "x"}, "x"},
    {"ESC and an introducer alone", {E + "]", "x"}, "ESC ] x"},
    {"ESC and P alone", {E + "P", "x"}, "ESC P x"},
    {"string terminator alone", {E + "\\x"}, "ST x"},
    // The one-byte terminator, where the stream has one.
    {"one-byte ST on a line of bytes", {E + "]0;t\x9cx"}, "OSC x", OneByteTerminator::kByte},
    {"one-byte ST where 0x9C is text", {E + "]0;t\x9c" "x", "y"}, "y", OneByteTerminator::kNone},
    {"ST in UTF-8", {E + "]0;t\xc2\x9cx"}, "OSC x", OneByteTerminator::kUtf8},
    {"0x9C inside a UTF-8 character", {E + "]0;\xc3\x9c\x07x"}, "OSC x", OneByteTerminator::kUtf8},
    {"0x9C alone in UTF-8", {E + "]0;\x9c" "x", "y"}, "y", OneByteTerminator::kUtf8},
    {"0x9C outside a string", {"\x9cx"}, "<9c> x", OneByteTerminator::kByte},
    // Escape sequences with intermediates.
    {"character set", {E + "(Bx"}, "ESC((B) x"},
    {"screen alignment", {E + "#8x"}, "ESC(#8) x"},
    {"7-bit controls", {E + " Fx"}, "ESC( F) x"},
    {"two intermediates", {E + "$(Bx"}, "ESC($(B) x"},
    {"intermediate and a pause", {E + "(", "x"}, "ESC ( x"},
    {"two intermediates and a pause", {E + "$(", "x"}, "x"},
    {"intermediate broken off by Enter", {E + "(\rx"}, "<0d> x"},
    {"over-long escape sequence", {E + Repeat(" ", 20) + "Fx"}, "x"},
};

TEST(KeySequenceReader, EachKindOfSequenceAndString) {
  for (const ReaderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Reading reading(c.st);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (i > 0) reading.Pause();
      reading.Feed(c.pieces[i]);
    }
    EXPECT_FALSE(reading.Pending()) << "the last byte left the reader inside something";
    EXPECT_EQ(reading.shown(), c.shown);
  }
}

// The reader is the same whether the stream gives it its bytes together or
// pauses between them: only a pause at which nothing arrives is a Timeout().
TEST(KeySequenceReader, PendingUntilTheEnd) {
  const std::string bytes = E + "]11;rgb:0000/0000/0000" + E + "\\";
  KeySequenceReader reader;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    reader.Feed(static_cast<uint8_t>(bytes[i]));
    EXPECT_TRUE(reader.Pending()) << i;
  }
  EXPECT_EQ(reader.Feed('\\').kind, KeyToken::Kind::kControl);
  EXPECT_FALSE(reader.Pending());
}

}  // namespace
}  // namespace platform
