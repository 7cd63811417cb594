/*
 * Drives AnsiInterpreter with literal byte strings and checks the cells, attributes and cursor of
 * a real TextScreen afterwards. Table-driven cases build a new screen and interpreter for each
 * entry, so no colour or parser state leaks between them. The later tests cover sequences cut
 * between Feed calls, malformed input, and the window that keeps the status rows out of erasing
 * and scrolling.
 */
#include "platform/ansi_interpreter.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The attribute is read from a printed cell. For "1;31;46", red is PC 4, bold adds 8 and cyan is
// 3, which gives 0x3C.
TEST(AnsiInterpreterTest, SgrColoursMapToPcAttributes) {
  struct Case {
    const char* sequence;
    uint8_t attr;
  } cases[] = {
      {"\x1b[0;30m", 0x00}, {"\x1b[0;31m", 0x04}, {"\x1b[0;32m", 0x02}, {"\x1b[0;33m", 0x06},
      {"\x1b[0;34m", 0x01}, {"\x1b[0;35m", 0x05}, {"\x1b[0;36m", 0x03}, {"\x1b[0;37m", 0x07},
      {"\x1b[1;30m", 0x08}, {"\x1b[1;33m", 0x0E}, {"\x1b[1;37m", 0x0F}, {"\x1b[44m", 0x17},
      {"\x1b[1;31;46m", 0x3C}, {"\x1b[5;32m", 0x82}, {"\x1b[m", 0x07}, {"\x1b[1m\x1b[22m", 0x07},
      {"\x1b[41m\x1b[0m", 0x07}, {"\x1b[7m", 0x70}, {"\x1b[1;34;47m\x1b[39;49m", 0x0F},
      {"\x1b[93m", 0x0E}, {"\x1b[5m\x1b[25m", 0x07},
  };
  for (const Case& c : cases) {
    TextScreen s;
    AnsiInterpreter ansi(s);
    ansi.Feed(c.sequence);
    // A separate call, so the colours must also outlast the Feed that set them.
    ansi.Feed("X");
    // The + 1 skips the ESC byte, which keeps the failure message printable.
    EXPECT_EQ(s.At(1, 1), (Cell{'X', c.attr})) << c.sequence + 1;
  }
}

// Overshooting moves must stop at the screen's edges. In the tab case, AB leaves the cursor at
// column 5, the tab takes it to 9 and C ends at 10.
TEST(AnsiInterpreterTest, CursorPositionMovementAndSaveRestore) {
  struct Case {
    const char* bytes;
    int row, col;
  } cases[] = {
      {"\x1b[5;10H", 5, 10}, {"\x1b[5;10f", 5, 10}, {"\x1b[H", 1, 1},       {"\x1b[7H", 7, 1},
      {"\x1b[;9H", 1, 9},    {"\x1b[99;99H", 25, 80}, {"\x1b[0;0H", 1, 1}, {"\x1b[10;10H\x1b[3A", 7, 10},
      {"\x1b[10;10H\x1b[B", 11, 10}, {"\x1b[10;10H\x1b[5C", 10, 15}, {"\x1b[10;10H\x1b[2D", 10, 8},
      {"\x1b[10;10H\x1b[0D", 10, 9}, {"\x1b[2;2H\x1b[40A\x1b[40D", 1, 1}, {"\x1b[20;70H\x1b[99B\x1b[99C", 25, 80},
      {"\x1b[4;5H\x1b[s\x1b[20;20H\x1b[u", 4, 5}, {"\x1b[3;3HAB\tC", 3, 10},
  };
  for (const Case& c : cases) {
    TextScreen s;
    AnsiInterpreter ansi(s);
    ansi.Feed(c.bytes);
    EXPECT_EQ(s.CursorRow(), c.row) << c.bytes + 1;
    EXPECT_EQ(s.CursorCol(), c.col) << c.bytes + 1;
  }
}

TEST(AnsiInterpreterTest, TextLandsWhereSequencesPutIt) {
  TextScreen s;
  AnsiInterpreter ansi(s);
  // The reset directly after "Hi" must not recolour it, so pending text has to be printed before a
  // sequence takes effect.
  ansi.Feed("\x1b[2;3H\x1b[1;33;44mHi\x1b[0m!\r\n\x1b[31mred");
  EXPECT_EQ(s.At(2, 3), (Cell{'H', 0x1E}));
  EXPECT_EQ(s.At(2, 4), (Cell{'i', 0x1E}));
  EXPECT_EQ(s.At(2, 5), (Cell{'!', 0x07}));
  EXPECT_EQ(s.At(3, 1), (Cell{'r', 0x04}));
  EXPECT_EQ(s.RowText(3, 1, 3), "red");
}

TEST(AnsiInterpreterTest, EraseDisplayAndLine) {
  // All 25 rows are filled before the window is narrowed to 1..23, which leaves rows 24 and 25 as
  // witnesses that erasing stays inside.
  auto filled = [] {
    auto s = std::make_unique<TextScreen>();
    for (int r = 1; r <= 25; ++r) s->WriteDirect(r, 1, std::string(80, '#'), 7);
    s->SetWindow(1, 23);
    return s;
  };
  {
    auto s = filled();
    AnsiInterpreter ansi(*s);
    // The background is set first because erased cells take the current colours: 7 on blue is
    // 0x17.
    ansi.Feed("\x1b[44m\x1b[10;10H\x1b[2J");
    EXPECT_EQ(s->RowText(1), std::string(80, ' '));
    EXPECT_EQ(s->RowText(23), std::string(80, ' '));
    EXPECT_EQ(s->At(12, 40).attr, 0x17);
    EXPECT_EQ(s->RowText(24), std::string(80, '#'));  // the status rows stay
    EXPECT_EQ(s->CursorRow(), 1);
    EXPECT_EQ(s->CursorCol(), 1);
  }
  {
    auto s = filled();
    AnsiInterpreter ansi(*s);
    ansi.Feed("\x1b[10;10H\x1b[J");
    EXPECT_EQ(s->RowText(9), std::string(80, '#'));
    // The cursor's own cell is erased too: columns 10 to 80 are 71 blanks.
    EXPECT_EQ(s->RowText(10), std::string(9, '#') + std::string(71, ' '));
    EXPECT_EQ(s->RowText(23), std::string(80, ' '));
    EXPECT_EQ(s->RowText(24), std::string(80, '#'));
  }
  {
    auto s = filled();
    AnsiInterpreter ansi(*s);
    ansi.Feed("\x1b[10;10H\x1b[1J");
    EXPECT_EQ(s->RowText(9), std::string(80, ' '));
    // Erasing up to the cursor also includes its cell, hence 10 blanks and not 9.
    EXPECT_EQ(s->RowText(10), std::string(10, ' ') + std::string(70, '#'));
    EXPECT_EQ(s->RowText(11), std::string(80, '#'));
  }
  struct LineCase {
    const char* bytes;
    std::string row5;
  } lines[] = {
      {"\x1b[5;75H\x1b[K", std::string(74, '#') + std::string(6, ' ')},
      {"\x1b[5;75H\x1b[0K", std::string(74, '#') + std::string(6, ' ')},
      {"\x1b[5;3H\x1b[1K", std::string(3, ' ') + std::string(77, '#')},
      {"\x1b[5;3H\x1b[2K", std::string(80, ' ')},
  };
  for (const LineCase& c : lines) {
    auto s = filled();
    AnsiInterpreter ansi(*s);
    ansi.Feed(c.bytes);
    EXPECT_EQ(s->RowText(5), c.row5) << c.bytes + 1;
    // The row above must stay untouched, since these sequences erase a single line.
    EXPECT_EQ(s->RowText(4), std::string(80, '#')) << c.bytes + 1;
    EXPECT_EQ(s->CursorRow(), 5);
  }
}

TEST(AnsiInterpreterTest, SequencesSplitAcrossFeedsAreJoined) {
  const std::string whole = "\x1b[12;34H\x1b[1;32;41mGo\x1b[0m";
  TextScreen reference;
  AnsiInterpreter(reference).Feed(whole);
  // Both pieces are non-empty at every cut, and the cuts fall after an ESC, inside the numbers and
  // within the text.
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    TextScreen s;
    AnsiInterpreter ansi(s);
    ansi.Feed(whole.substr(0, cut));
    ansi.Feed(whole.substr(cut));
    EXPECT_EQ(s.At(12, 34), reference.At(12, 34)) << cut;
    EXPECT_EQ(s.At(12, 35), reference.At(12, 35)) << cut;
    // Bold green is 2 + 8 and red background is 4, so 0x4A. This fixed value catches an error that
    // the reference screen would share.
    EXPECT_EQ(s.At(12, 34), (Cell{'G', 0x4A})) << cut;
    EXPECT_EQ(s.CursorCol(), 36) << cut;
  }
  // Byte by byte.
  TextScreen s;
  AnsiInterpreter ansi(s);
  // The view points at the loop variable, so it is valid only during this call.
  for (char c : whole) ansi.Feed(std::string_view(&c, 1));
  EXPECT_EQ(s.At(12, 35), (Cell{'o', 0x4A}));
}

TEST(AnsiInterpreterTest, GarbageAndCutSequencesNeverCrashOrDraw) {
  struct Case {
    std::string bytes;
    std::string row1;  // first 6 cells of row 1
  } cases[] = {
      {"\x1b[?25lA", "A     "},                 // private mode: ignored
      {"\x1b[=7hB", "B     "},
      {"\x1b" "cC", "C     "},                  // two-byte sequence dropped
      {"\x1b\x1b[1;1HD", "D     "},
      {"\x1b[12\rE", "E     "},                 // a control ends the sequence, is executed
      {"\x1b[1;\x1b[1;3HF", "  F   "},          // an ESC restarts
      {"\x1b[" + std::string(500, '9') + "mG", "G     "},
      {"\x1b[99999999999;99999999999HH", "      "},  // clamped to 25;80
      {"\x1b[3;xI", "I     "},                  // unknown final
      {"\x1b[2!pJ", "J     "},                  // intermediate byte, unknown final
      {"\x1b[", "      "},                       // cut at the end
  };
  for (const Case& c : cases) {
    TextScreen s;
    AnsiInterpreter ansi(s);
    ansi.Feed(c.bytes);
    EXPECT_EQ(s.RowText(1, 1, 6), c.row1) << c.bytes.substr(1, 20);
  }
  TextScreen s;
  AnsiInterpreter ansi(s);
  ansi.Feed("\x1b[99999999999;99999999999HH");
  // The table only shows that row 1 stays empty; this shows where the second H went.
  EXPECT_EQ(s.At(25, 80).ch, 'H');
  std::string noise;
  // The step 7919 is odd, so every 256 consecutive bytes contain each byte value once, in a
  // scrambled but repeatable order.
  for (int i = 0; i < 5000; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 256));
  ansi.Feed(noise);
  // The noise may end inside a sequence. ESC starts a new one from any state, so the position and
  // the reset still take effect.
  ansi.Feed("\x1b[1;1H\x1b[0mok");
  EXPECT_EQ(s.RowText(1, 1, 2), "ok");
}

TEST(AnsiInterpreterTest, StartsFromTheScreensAttributeAndScrollsItsWindow) {
  TextScreen s;
  s.SetWindow(1, 23);
  // Must come before the interpreter is built, because the constructor reads the attribute once.
  // Yellow on blue is 0x1E.
  s.SetColor(14, 1);
  s.WriteDirect(24, 1, "status", 0x70);
  AnsiInterpreter ansi(s);
  // The line feed on row 23, the window's bottom, scrolls "last" up to row 22 and leaves row 24
  // alone.
  ansi.Feed("\x1b[23;1Hlast\r\nnew");
  EXPECT_EQ(s.RowText(22, 1, 4), "last");
  EXPECT_EQ(s.At(23, 1), (Cell{'n', 0x1E}));
  EXPECT_EQ(s.RowText(24, 1, 6), "status");
}

}  // namespace
}  // namespace platform
