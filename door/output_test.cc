/*
 * Runs the drawing routines against a fake console, link, keyboard and waiter, and compares both
 * sides: the exact bytes sent to the caller and the cells, colours and cursor left locally. Most
 * tables call SetUp again for each case so that one case does not colour the next. The wipe tests
 * copy the screen during the first wait to see a single step, then check the finished screen. Rows
 * just outside an operation's range serve as guards that must stay unchanged.
 */
#include "door/output.h"

#include <gtest/gtest.h>

#include "door/door_session.h"
#include "door/screen_test_fixture.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace {

const std::string E = "\x1b";

using OutputTest = ScreenTestFixture;

// Covers the caller's colours and the console's separately: with LocalDisplay 2, foreground 12 on
// background 1 still reaches the caller as red on blue, while the console shows 0x70.
TEST_F(OutputTest, ChangeColorSequences) {
  struct Case {
    // curBg is the background in force before the call; -1 for fg or bg asks for no change.
    int colorMode, localDisplay, curBg, fg, bg;
    std::string sent;
    // localAttr holds the background in its high half and the foreground in its low half, so 0x1E
    // is 14 on 1.
    int curFg, curBgAfter, localAttr;
  } cases[] = {
      {1, 1, 1, 14, -1, E + "[1;33m", 14, 1, 0x1E},
      {1, 1, 1, 7, -1, E + "[0;37m" + E + "[44m", 7, 1, 0x17},
      {1, 1, 0, 7, -1, E + "[0;37m", 7, 0, 0x07},
      {1, 1, 0, 15, 4, E + "[1;37m" + E + "[41m", 15, 4, 0x4F},
      {1, 1, 3, -1, 2, E + "[42m", 7, 2, 0x27},
      {1, 1, 3, -1, -1, "", 7, 3, 0x37},
      {1, 1, 0, 20, 9, "", 7, 0, 0x07},
      // A caller in monochrome gets grey shades.
      {2, 1, 0, 12, 1, E + "[1;37m" + E + "[40m", 15, 0, 0x0F},
      {2, 1, 0, 0, 7, E + "[0;30m" + E + "[47m", 0, 7, 0x70},
      {2, 1, 0, 0, 3, E + "[0;37m" + E + "[40m", 7, 0, 0x07},
      {2, 1, 0, 8, 6, E + "[1;30m" + E + "[40m", 8, 0, 0x08},
      // The local monochrome adapter maps its own cells only.
      {1, 2, 0, 12, 1, E + "[1;31m" + E + "[44m", 12, 1, 0x70},
      {1, 2, 0, 12, 0, E + "[1;31m" + E + "[40m", 12, 0, 0x0F},
      {1, 2, 0, 3, -1, E + "[0;36m", 3, 0, 0x07},
      {1, 2, 0, -1, 7, E + "[47m", 7, 7, 0x77},
  };
  for (const Case& c : cases) {
    SetUp();
    Session.ColorMode = static_cast<int16_t>(c.colorMode);
    Session.LocalDisplay = static_cast<int16_t>(c.localDisplay);
    Session.CurBg = static_cast<int16_t>(c.curBg);
    // The console must start in the same background as CurBg, because ColorChangeText takes the
    // half it is not given from the console. The case that changes nothing expects 0x37 for this
    // reason.
    env.screen.SetColor(7, c.curBg);
    int callsBefore = env.link.send_calls();
    ChangeColor(c.fg, c.bg);
    SCOPED_TRACE(testing::Message() << "fg " << c.fg << " bg " << c.bg << " mode " << c.colorMode);
    EXPECT_EQ(env.link.TakeSent(), c.sent);
    // A change that produces no text must not reach the link at all, not even as an empty send.
    EXPECT_EQ(env.link.send_calls() - callsBefore, c.sent.empty() ? 0 : 1);
    EXPECT_EQ(Session.CurFg, c.curFg);
    EXPECT_EQ(Session.CurBg, c.curBgAfter);
    EXPECT_EQ(env.screen.Attr(), c.localAttr);
    // The name is still in place after ChangeColor has returned.
    EXPECT_EQ(Session.CurrentProc, "ChangeColor");
  }
}

TEST_F(OutputTest, ForegroundSixteenClearsBothScreensInTheNewBackground) {
  env.screen.WriteDirect(23, 1, "row 23", 7);
  // Row 24 lies below the text window, so the clear has to leave it alone.
  env.screen.WriteDirect(24, 1, "status", 0x70);
  // A foreground other than the default shows that 16 is not stored as a colour.
  Session.CurFg = 14;
  ChangeColor(16, 4);
  // The background comes before the clear; the other way round the caller's screen would be
  // blanked in the old colour.
  EXPECT_EQ(env.link.sent(), E + "[41m" + E + "[2J");
  EXPECT_EQ(env.screen.RowText(23, 1, 6), "      ");
  // The mask picks out the background half, here colour 4.
  EXPECT_EQ(env.screen.At(23, 1).attr & 0xF0, 0x40);
  EXPECT_EQ(env.screen.RowText(24, 1, 6), "status");
  EXPECT_EQ(Session.CurFg, 14);
  EXPECT_EQ(Session.CurBg, 4);
}

TEST_F(OutputTest, DisplayAtSendsOneTextPerCall) {
  struct Case {
    std::string text;
    // mode is the number of an EchoMode, cast in the call below.
    int row, col, fg, bg, mode;
    std::string sent;
    std::string localRow3;  // columns 1 to 12 of row 3 afterwards
  } cases[] = {
      {"ABC", 3, 10, 15, -1, 1, E + "[1;37m" + At(3, 10) + "ABC\r\n", "         ABC"},
      {"ABC", 3, 10, -1, -1, 0, At(3, 10) + "ABC", "         ABC"},
      {"ABC", 3, 10, -1, -1, 2, At(3, 10) + "ABC\r\n", "         ABC"},
      {"ABC", 3, 10, -1, -1, 3, At(3, 10) + "ABC\r\n", "            "},
      {"XY", 0, 0, -1, -1, 0, "XY", "XY          "},
      {"XY", -1, -1, 2, 0, 0, E + "[0;32m" + E + "[40m" + "XY", "XY          "},
      {E + "J4", 3, 2, -1, -1, 0, At(3, 2) + E + "[4C", "#    #######"},
      {E + "J0", 3, 2, -1, -1, 0, At(3, 2), "############"},
      {"\a", 3, 2, -1, -1, 0, At(3, 2), "############"},
  };
  for (const Case& c : cases) {
    SetUp();
    env.screen.WriteDirect(3, 1, "############", 7);
    // The move and bell cases keep the marks, which show exactly which cells were touched: a move
    // of 4 from column 2 blanks columns 2 to 5. The other cases start from an empty row.
    if (c.text.rfind(E + "J", 0) != 0 && c.text != "\a") env.screen.WriteDirect(3, 1, "            ", 7);
    // Cases with row 0 or -1 give no position, so they print from here.
    env.screen.SetCursor(3, 1);
    int callsBefore = env.link.send_calls();
    DisplayAt(c.text, c.row, c.col, c.fg, c.bg, static_cast<EchoMode>(c.mode));
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(env.link.TakeSent(), c.sent);
    // Colour, position, text and line end must leave together in one send.
    EXPECT_EQ(env.link.send_calls() - callsBefore, 1);
    EXPECT_EQ(env.screen.RowText(3, 1, 12), c.localRow3);
    EXPECT_EQ(Session.DisplayText, "");
    // With a caller connected, a lone bell is silent on the console as well.
    EXPECT_EQ(env.screen.Beeps(), 0);
  }
}

TEST_F(OutputTest, DisplayAtLineEndsAndCursor) {
  DisplayAt("ABC", 5, 10, -1, -1, EchoMode::kLineEnd);
  // kLineEnd moves the console to the start of the next row.
  EXPECT_EQ(env.screen.CursorRow(), 6);
  EXPECT_EQ(env.screen.CursorCol(), 1);
  DisplayAt("ABC", 5, 10, -1, -1, EchoMode::kCallerLineEnd);
  EXPECT_EQ(env.screen.CursorRow(), 5);
  // Here the line ends on the caller's side alone, so the console's cursor stays after the text:
  // column 10 plus 3 characters is 13.
  EXPECT_EQ(env.screen.CursorCol(), 13);
  EXPECT_FALSE(env.screen.CursorVisible());
}

// Without a caller the bell is not dropped, so the console beeps once.
TEST_F(OutputTest, LocalModeSendsNothingAndRingsTheBell) {
  Local();
  DisplayAt("\a", -1, -1, 14, 1);
  DisplayAt("Hi", 2, 2, -1, -1, EchoMode::kLineEnd);
  ClearLine(2, 1, 2);
  EXPECT_EQ(env.link.send_calls(), 0);
  EXPECT_EQ(env.screen.Beeps(), 1);
}

// Output only draws and sends: a key waiting on either side is still there
// after every drawing call, also while a menu screen may be cut short (the
// screen's own pieces poll it, door/screen_display.h).
TEST_F(OutputTest, DrawingReadsNoKeys) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, which lets them be stored as plain function pointers.
    void (*draw)();
  } cases[] = {
      {"DisplayAt", [] { DisplayAt("x", 2, 2, 14, 0); }},
      {"DisplayHere", [] { DisplayHere("y", -1, -1); }},
      {"the clear", [] { DisplayAt("", 1, 1, 16, 0); }},
      {"ClearLine", [] { ClearLine(3, 1, 4); }},
      {"ChangeColor", [] { ChangeColor(12, 1); }},
  };
  for (bool local : {false, true}) {
    for (const Case& c : cases) {
      SetUp();
      Session.ScreenAbortable = true;
      // The key pushed below is one of these, so a drawing call that polled for an abort would
      // consume it.
      Session.AbortKeys = "1234567A";
      if (local) Local();
      SCOPED_TRACE(std::string(c.what) + (local ? " (local)" : " (remote)"));
      // A marker value: any key read into LastKey would replace it.
      Session.LastKey = "before";
      env.link.PushIncoming("1");
      env.keyboard.PushChar('2');
      c.draw();
      EXPECT_EQ(Session.LastKey, "before");
      EXPECT_TRUE(env.link.DataWaiting());
      EXPECT_EQ(env.keyboard.Poll().value().ch, '2');
    }
  }
}

TEST_F(OutputTest, DisplayAtLeavesCurrentProc) {
  Session.CurrentProc = "FindPlayer";
  // The colours given here make DisplayAt change them through ColorChangeText. Going through
  // ChangeColor instead would overwrite the name.
  DisplayAt("x", 1, 1, 14, 2);
  DisplayHere("y", 3, -1);
  EXPECT_EQ(Session.CurrentProc, "FindPlayer");
}

TEST_F(OutputTest, ClearLineBlanksToTheRightEdge) {
  // Row 5 is filled as well, as a guard below the two rows being cleared.
  for (int r = 3; r <= 5; ++r) env.screen.WriteDirect(r, 1, std::string(80, 'x'), 7);
  env.screen.SetColor(7, 1);
  ClearLine(3, 70, 4);
  EXPECT_EQ(env.link.sent(), At(3, 70) + E + "[K" + At(4, 70) + E + "[K");
  EXPECT_EQ(env.link.send_calls(), 1);
  // Reading starts one column before the cleared part: the mark in column 69 survives, followed by
  // 11 blanks up to column 80.
  EXPECT_EQ(env.screen.RowText(3, 69, 12), "x           ");
  EXPECT_EQ(env.screen.RowText(4, 69, 12), "x           ");
  // The blanks take the colour in force, 7 on 1, right up to the last column.
  EXPECT_EQ(env.screen.At(4, 80).attr, 0x17);
  EXPECT_EQ(env.screen.RowText(5, 69, 12), std::string(12, 'x'));
  EXPECT_EQ(env.screen.WindowTop(), 1);
  EXPECT_EQ(env.screen.RowText(1), std::string(80, ' '));  // nothing scrolled
  EXPECT_EQ(Session.CurrentProc, "ClearLine");
}

TEST_F(OutputTest, AttributeSplitsTheCell) {
  // 0x9E is 158: the remainder by 16 gives foreground 14 and the quotient gives background 9,
  // above the 0 to 7 that ColorChangeText accepts.
  env.screen.Set(2, 3, {'Q', 0x9E});
  CellInfo cell = Attribute(2, 3);
  EXPECT_EQ(cell.ch, 'Q');
  EXPECT_EQ(cell.attr, 0x9E);
  EXPECT_EQ(cell.fg, 14);
  EXPECT_EQ(cell.bg, 9);
  EXPECT_EQ(Session.CurrentProc, "Attribute");
}

void FillRows(platform::TextScreen& screen, int from, int to) {
  for (int r = from; r <= to; ++r) {
    std::string row;
    // The letter depends on row plus column, so a shift by one row or one column changes what a
    // cell shows. Row 1, column 1 gives 2, the letter C.
    for (int c = 1; c <= 80; ++c) row += static_cast<char>('A' + (r + c) % 26);
    screen.WriteDirect(r, 1, row, 0x1F);
  }
}

TEST_F(OutputTest, ScrollTenMovesNeighboursOppositeWays) {
  FillRows(env.screen, 1, 24);
  platform::TextScreen original = env.screen;
  platform::TextScreen afterFirst;
  env.waiter.on_wait = [&](double) {
    // The first wait comes after one complete step, so this copy shows both bands moved by a
    // single row.
    if (env.waiter.waits == 1) afterFirst = env.screen;
  };
  ScrollTen();
  EXPECT_EQ(env.waiter.waits, 12);
  // Top band: columns 1-16 moved down, 17-32 up.
  EXPECT_EQ(afterFirst.At(2, 1), original.At(1, 1));
  // The row a strip leaves behind is blank in attribute 7, unlike the 0x1F of the filled rows.
  EXPECT_EQ(afterFirst.At(1, 1), (platform::Cell{' ', 7}));
  EXPECT_EQ(afterFirst.At(1, 17), original.At(2, 17));
  EXPECT_EQ(afterFirst.At(12, 17), (platform::Cell{' ', 7}));
  // Bottom band starts the other way: columns 1-16 up, 17-32 down.
  EXPECT_EQ(afterFirst.At(13, 1), original.At(14, 1));
  EXPECT_EQ(afterFirst.At(14, 17), original.At(13, 17));
  // Column 80 belongs to the fifth strip, which moves the same way as the first.
  EXPECT_EQ(afterFirst.At(13, 80), original.At(14, 80));
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(env.screen.RowText(r), std::string(80, ' ')) << r;
  EXPECT_EQ(env.screen.RowText(24), original.RowText(24));
}

TEST_F(OutputTest, ScrollBoxSplitsRowsThreeToSixteen) {
  // Rows 2 and 17 are filled too, so movement outside rows 3 to 16 would show.
  FillRows(env.screen, 1, 20);
  platform::TextScreen original = env.screen;
  platform::TextScreen afterFirst;
  env.waiter.on_wait = [&](double) {
    if (env.waiter.waits == 1) afterFirst = env.screen;
  };
  ScrollBox();
  EXPECT_EQ(env.waiter.waits, 40);
  // The left half has moved one column left, so column 1 holds what column 2 held.
  EXPECT_EQ(afterFirst.At(3, 1), original.At(3, 2));
  // Columns 40 and 41 are the first to empty, as the halves part in the middle.
  EXPECT_EQ(afterFirst.At(3, 40), (platform::Cell{' ', 7}));
  EXPECT_EQ(afterFirst.At(3, 41), (platform::Cell{' ', 7}));
  EXPECT_EQ(afterFirst.At(3, 80), original.At(3, 79));
  for (int r = 3; r <= 16; ++r) EXPECT_EQ(env.screen.RowText(r), std::string(80, ' ')) << r;
  EXPECT_EQ(env.screen.RowText(2), original.RowText(2));
  EXPECT_EQ(env.screen.RowText(17), original.RowText(17));
}

// A wipe's steps keep their pace when keys wait: the caller's typed-ahead
// keys or the sysop's do not make it jump to its end.
TEST_F(OutputTest, WipesTakeTheirTimeWhateverKeysWait) {
  struct Case {
    const char* what;
    void (*wipe)();
    // The number of steps times the pause: 0.09 seconds for ScrollTen and 0.3 for ScrollBox.
    double seconds;
  } cases[] = {{"ScrollTen", ScrollTen, 12 * 0.0075}, {"ScrollBox", ScrollBox, 40 * 0.0075}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.link.PushIncoming("x");
    env.keyboard.PushChar('k');
    // Time is read from the fake clock, so the result does not depend on the machine's speed.
    platform::Stopwatch wipe(env.clock);
    c.wipe();
    // The tolerance allows for rounding when many small pauses are added up.
    EXPECT_NEAR(wipe.Elapsed(), c.seconds, 1e-6);
    // This loop does not call SetUp, so the waiting keys are removed before the next wipe.
    env.link.Purge();
    env.keyboard.Clear();
  }
}

}  // namespace
