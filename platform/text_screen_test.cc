/*
 * Checks TextScreen through its public interface, from attributes and control bytes to scrolling,
 * shifts and the version counter. Tests start from a fresh screen and often lay down known text
 * with WriteDirect, because it neither moves the cursor nor scrolls. They then run an operation
 * and compare rows or single cells.
 */
#include "platform/text_screen.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Strips trailing spaces so that a row can be compared with its text alone; a blank row gives an
// empty string. Leading spaces stay, so a misplaced column still shows.
std::string Trimmed(const TextScreen& s, int row) {
  std::string text = s.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(TextScreenTest, StartsBlankGreyOnBlackWithCursorHome) {
  TextScreen s;
  EXPECT_EQ(s.At(1, 1), (Cell{' ', 7}));
  EXPECT_EQ(s.At(25, 80), (Cell{' ', 7}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorCol(), 1);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.WindowTop(), 1);
  EXPECT_EQ(s.WindowBottom(), 25);
}

TEST(TextScreenTest, OutOfRangeCellsReadBlankAndIgnoreWrites) {
  TextScreen s;
  uint64_t before = s.Version();
  // Row and column each step just past both ends. Unchecked, (1, 81) would land on (2, 1) in the
  // flat array, so the version check after the loop matters as much as the blank read.
  for (auto [r, c] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}, {-3, -3}}) {
    s.Set(r, c, Cell{'X', 0x1F});
    EXPECT_EQ(s.At(r, c), (Cell{' ', 7})) << r << "," << c;
  }
  EXPECT_EQ(s.Version(), before);
  s.Set(25, 80, Cell{'X', 0x1F});
  EXPECT_EQ(s.At(25, 80), (Cell{'X', 0x1F}));
  EXPECT_GT(s.Version(), before);
}

TEST(TextScreenTest, SetColorFollowsTheAttributeRule) {
  // The last case shows the background mask: 14 on 9 drops bit 3 of the 9 and gives 0x1E, the same
  // as 14 on 1.
  struct Case {
    int fg, bg;
    uint8_t attr;
  } cases[] = {{7, 0, 0x07}, {15, 1, 0x1F}, {17, 1, 0x91}, {0, 7, 0x70}, {31, 7, 0xFF}, {14, 9, 0x1E}};
  for (const Case& c : cases) {
    TextScreen s;
    s.SetColor(c.fg, c.bg);
    EXPECT_EQ(s.Attr(), c.attr) << c.fg << " on " << c.bg;
  }
}

TEST(TextScreenTest, PrintDrawsInCurrentAttributeAndHandlesControls) {
  TextScreen s;
  s.SetColor(14, 1);
  s.SetCursor(3, 5);
  // AB lands in columns 5 and 6, CR returns to column 1 for C, and LF drops to row 4 with the
  // cursor in column 2, where D goes.
  s.Print("AB\rC\nD");
  EXPECT_EQ(s.RowText(3, 1, 7), "C   AB ");
  EXPECT_EQ(s.At(3, 1), (Cell{'C', 0x1E}));
  EXPECT_EQ(s.At(3, 6), (Cell{'B', 0x1E}));
  // LF moves down a row and keeps the column.
  EXPECT_EQ(s.At(4, 2), (Cell{'D', 0x1E}));
  EXPECT_EQ(s.CursorRow(), 4);
  EXPECT_EQ(s.CursorCol(), 3);

  s.Print("\a\a");
  EXPECT_EQ(s.Beeps(), 2);
  // The cursor waits at (4, 3) after D, so a bell drawn as a glyph would have shown up in this
  // cell.
  EXPECT_EQ(s.At(4, 3).ch, ' ');
  s.Print("\bX");  // backspace over D
  EXPECT_EQ(s.At(4, 2).ch, 'X');
  s.Print(std::string_view("\x1d\x1dY", 3));  // 29 moves left too
  EXPECT_EQ(s.At(4, 1).ch, 'Y');
  s.SetCursor(4, 1);
  s.Print("\b\bZ");  // never past column 1
  EXPECT_EQ(s.At(4, 1).ch, 'Z');
  // Other control bytes are glyphs.
  s.SetCursor(6, 1);
  // The explicit length keeps the final NUL, which a plain C string would lose.
  s.Print(std::string_view("\x01\x1b\x00", 3));
  EXPECT_EQ(s.RowText(6, 1, 3), std::string("\x01\x1b\x00", 3));
}

TEST(TextScreenTest, WrapIsDeferredUntilTheNextGlyph) {
  TextScreen s;
  s.SetCursor(2, 79);
  // The b fills column 80 and leaves the wrap pending, so the cursor reports column 80 and not the
  // start of row 3.
  s.Print("ab");
  EXPECT_EQ(s.CursorRow(), 2);
  EXPECT_EQ(s.CursorCol(), 80);
  s.Print("c");
  EXPECT_EQ(s.At(2, 80).ch, 'b');
  EXPECT_EQ(s.At(3, 1).ch, 'c');
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorCol(), 2);

  // A full row then CR LF lands on the next row, not one further.
  s.SetCursor(5, 1);
  s.Print(std::string(80, '='));
  // CR cancels the wrap owed by the eightieth '=', so the LF alone accounts for the move from row
  // 5 to row 6.
  s.Print("\r\nnext");
  EXPECT_EQ(Trimmed(s, 6), "next");
}

TEST(TextScreenTest, LineFeedAtWindowBottomScrollsOnlyTheWindow) {
  TextScreen s;
  s.SetWindow(1, 23);
  s.WriteDirect(24, 1, "status 24", 0x70);
  s.WriteDirect(25, 1, "status 25", 0x70);
  for (int r = 1; r <= 23; ++r) s.WriteDirect(r, 1, "row" + std::to_string(r), 7);
  s.SetColor(2, 0);
  // Starting in column 10 lets the test see that a scrolling line feed keeps the column.
  s.SetCursor(23, 10);
  s.Print("\n");
  EXPECT_EQ(Trimmed(s, 1), "row2");
  EXPECT_EQ(Trimmed(s, 22), "row23");
  EXPECT_EQ(Trimmed(s, 23), "");
  EXPECT_EQ(s.At(23, 1).attr, 0x02);  // opened in the current attribute
  EXPECT_EQ(Trimmed(s, 24), "status 24");
  EXPECT_EQ(Trimmed(s, 25), "status 25");
  EXPECT_EQ(s.CursorRow(), 23);
  EXPECT_EQ(s.CursorCol(), 10);

  // Filling the last row does not scroll; the next glyph does.
  s.SetCursor(23, 1);
  // Eighty glyphs end at (23, 80) with the wrap pending, so nothing has moved yet. The y then
  // triggers the wrap, which scrolls the x row up to row 22 and puts y at (23, 1).
  s.Print(std::string(80, 'x'));
  EXPECT_EQ(Trimmed(s, 22), "row23");
  s.Print("y");
  EXPECT_EQ(s.RowText(22), std::string(80, 'x'));
  EXPECT_EQ(Trimmed(s, 23), "y");
}

TEST(TextScreenTest, CursorBelowTheWindowStopsAtRow25) {
  TextScreen s;
  s.SetWindow(1, 23);
  s.WriteDirect(1, 1, "top", 7);
  s.SetCursor(24, 1);
  // The first LF goes from row 24 to 25, where b is drawn. The second finds the cursor on the last
  // row and leaves it there, so c replaces b.
  s.Print("a\r\nb\r\nc");
  EXPECT_EQ(Trimmed(s, 24), "a");
  EXPECT_EQ(Trimmed(s, 25), "c");  // b was overwritten: no scroll below the window
  EXPECT_EQ(Trimmed(s, 1), "top");
}

TEST(TextScreenTest, SetWindowHomesTheCursorAndClearKeepsTheRest) {
  TextScreen s;
  s.ClearAll();
  for (int r = 1; r <= 25; ++r) s.WriteDirect(r, 1, "line", 7);
  s.SetWindow(3, 5);
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorCol(), 1);
  s.SetColor(7, 4);
  // The cursor is moved out of the window first, so that Clear bringing it home is visible.
  s.SetCursor(10, 10);
  s.Clear();
  EXPECT_EQ(s.CursorRow(), 3);
  EXPECT_EQ(s.CursorCol(), 1);
  EXPECT_EQ(Trimmed(s, 2), "line");
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(Trimmed(s, r), "");
    // 7 on 4 is 7 | 4 << 4 = 0x47, and looking at column 80 shows that the clear covers the full
    // width.
    EXPECT_EQ(s.At(r, 80).attr, 0x47);
  }
  EXPECT_EQ(Trimmed(s, 6), "line");

  s.SetColor(0, 1);
  s.ClearAll();
  for (int r : {1, 4, 25}) {
    EXPECT_EQ(Trimmed(s, r), "");
    EXPECT_EQ(s.At(r, 40).attr, 0x10);
  }
  // ClearAll ignores the window when blanking but still homes to its top row, which remains 3.
  EXPECT_EQ(s.CursorRow(), 3);
}

// Rows 1..5 hold six copies of a letter each: A on row 1 to E on row 5.
TextScreen Labelled() {
  TextScreen s;
  for (int r = 1; r <= 5; ++r) s.WriteDirect(r, 1, std::string(6, static_cast<char>('A' + r - 1)), 7);
  return s;
}

TEST(TextScreenTest, ScrollWindowMovesOnlyTheRectangle) {
  // Rows 2..4, columns 2..4; everything outside stays.
  TextScreen up = Labelled();
  // Columns 2..4 of row 2 take the C's from row 3 while columns 1, 5 and 6 keep their B's, hence
  // BCCCBB.
  up.ScrollWindow(2, 2, 4, 4, 1, 0x1E);
  EXPECT_EQ(up.RowText(1, 1, 6), "AAAAAA");
  EXPECT_EQ(up.RowText(2, 1, 6), "BCCCBB");
  EXPECT_EQ(up.RowText(3, 1, 6), "CDDDCC");
  EXPECT_EQ(up.RowText(4, 1, 6), "D   DD");
  EXPECT_EQ(up.RowText(5, 1, 6), "EEEEEE");
  EXPECT_EQ(up.At(4, 2).attr, 0x1E);
  EXPECT_EQ(up.At(4, 5).attr, 0x07);

  TextScreen down = Labelled();
  down.ScrollWindow(2, 2, 4, 4, -1, 0x1E);
  EXPECT_EQ(down.RowText(2, 1, 6), "B   BB");
  EXPECT_EQ(down.RowText(3, 1, 6), "CBBBCC");
  EXPECT_EQ(down.RowText(4, 1, 6), "DCCCDD");

  // The rectangle is three rows high, so each of these counts ends up as a shift by the full
  // height, where no source row is left inside and every cell is blanked.
  for (int lines : {0, 3, -3, 40}) {
    TextScreen blank = Labelled();
    blank.ScrollWindow(2, 2, 4, 4, lines, 0x30);
    EXPECT_EQ(blank.RowText(2, 1, 6), "B   BB") << lines;
    EXPECT_EQ(blank.RowText(4, 1, 6), "D   DD") << lines;
    EXPECT_EQ(blank.At(3, 3).attr, 0x30) << lines;
  }

  // Rectangles reaching past the screen are clipped, not wrapped.
  TextScreen clipped = Labelled();
  // Clipping leaves the whole screen as the rectangle, so row 5 takes the empty row 6.
  clipped.ScrollWindow(0, 0, 99, 99, 1, 7);
  EXPECT_EQ(clipped.RowText(1, 1, 6), "BBBBBB");
  EXPECT_EQ(clipped.RowText(4, 1, 6), "EEEEEE");
  EXPECT_EQ(clipped.RowText(5, 1, 6), "      ");
}

TEST(TextScreenTest, ShiftRowOpensABlankAtTheOtherEnd) {
  TextScreen s;
  s.WriteDirect(3, 1, "abcdefgh", 7);
  // Columns 2..5 hold bcde. The right shift pushes e out for good, so the shift back restores bcd
  // and opens a blank in column 5.
  s.ShiftRow(3, 2, 5, true, 0x20);
  EXPECT_EQ(s.RowText(3, 1, 8), "a bcdfgh");
  EXPECT_EQ(s.At(3, 2).attr, 0x20);
  s.ShiftRow(3, 2, 5, false, 0x30);
  EXPECT_EQ(s.RowText(3, 1, 8), "abcd fgh");
  EXPECT_EQ(s.At(3, 5).attr, 0x30);
  // Forty shifts of a 40-column half blank it.
  TextScreen t;
  t.WriteDirect(4, 1, std::string(80, '#'), 7);
  // The halves move apart, each opening a blank at the middle. After 39 rounds a '#' would still
  // stand in columns 1 and 80; the fortieth pushes both out.
  for (int i = 0; i < 40; ++i) {
    t.ShiftRow(4, 1, 40, false, 7);
    t.ShiftRow(4, 41, 80, true, 7);
  }
  EXPECT_EQ(t.RowText(4), std::string(80, ' '));
}

TEST(TextScreenTest, WriteDirectWrapsNeverScrollsAndKeepsTheCursor) {
  TextScreen s;
  s.SetCursor(10, 10);
  s.WriteDirect(1, 78, "Hello", 0x1F);
  EXPECT_EQ(s.RowText(1, 78, 3), "Hel");
  EXPECT_EQ(s.RowText(2, 1, 2), "lo");
  EXPECT_EQ(s.At(2, 2).attr, 0x1F);
  EXPECT_EQ(s.CursorRow(), 10);
  EXPECT_EQ(s.CursorCol(), 10);

  s.WriteDirect(25, 79, "XYZ", 0x4E);  // the Z would be row 26: dropped
  EXPECT_EQ(s.RowText(25, 79, 2), "XY");
  EXPECT_EQ(s.RowText(1, 1, 1), " ");

  // These two cells still carry 0x1F from the wrapped end of "Hello", which is what the write has
  // to preserve.
  s.WriteDirect(2, 1, "ab", 255);  // 255 keeps the attributes
  EXPECT_EQ(s.At(2, 1), (Cell{'a', 0x1F}));
  EXPECT_EQ(s.At(2, 2), (Cell{'b', 0x1F}));
}

TEST(TextScreenTest, VersionChangesWithEveryVisibleChange) {
  TextScreen s;
  // Runs op and reports whether Version() moved, by however much.
  auto changes = [&](auto op) {
    uint64_t before = s.Version();
    op();
    return s.Version() != before;
  };
  EXPECT_TRUE(changes([&] { s.Print("x"); }));
  EXPECT_TRUE(changes([&] { s.SetCursor(5, 5); }));
  EXPECT_TRUE(changes([&] { s.ShowCursor(false); }));
  EXPECT_TRUE(changes([&] { s.SetCursorShape(1); }));
  EXPECT_TRUE(changes([&] { s.WriteDirect(1, 1, "y", 7); }));
  EXPECT_TRUE(changes([&] { s.ScrollWindow(1, 1, 2, 2, 1, 7); }));
  // The cursor is already hidden, so this call returns early. SetColor changes just the attribute
  // for later drawing, so no cell differs yet.
  EXPECT_FALSE(changes([&] { s.ShowCursor(false); }));
  EXPECT_FALSE(changes([&] { s.SetColor(3, 3); }));
}

}  // namespace
}  // namespace platform
