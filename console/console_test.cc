#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <tuple>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace {

using platform::Cell;

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { platform::ResetProgramState(); }
  ~ConsoleTest() override { platform::ResetProgramState(); }

  // Fills the screen with a pattern: each row's letters in its own colour.
  void Pattern() {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        fake.screen.Set(row, col, {static_cast<uint8_t>('A' + (row - 1)), static_cast<uint8_t>(row)});
      }
    }
  }

  platform::FakeEnv fake;
};

// ---- EditField ----

struct EditCase {
  const char* name;
  std::string text;  // the field on entry; its length is the width
  std::vector<int> keys;
  bool upperCase = false;
  bool digitsOnly = false;
  std::string expectText;
  int expectCode;
  int expectCol;  // cursor column on exit (the field starts at column 10)
};

// Test names and failure messages show the case by its name, not as the bytes
// of the struct, whose pointers change from run to run.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

const int kRow = 3, kCol = 10, kNormal = 0x0F, kEdit = 31;

std::vector<EditCase> EditCases() {
  using namespace key;
  return {
      {"EnterAtOnce", "ABC  ", {kEnter}, false, false, "ABC  ", 13, 10},
      {"OverwriteKeepsCase", "ABC  ", {'x', kEnter}, false, false, "xBC  ", 13, 11},
      {"UpperCaseField", "ABC  ", {'x', 'y', kEnter}, true, false, "XYC  ", 13, 12},
      {"DigitsFillWidthTwo", "  ", {'4', '2'}, false, true, "42", '2', 11},
      {"DigitsFieldIgnoresLetters", "  ", {'a', 'Z', '7', kEnter}, false, true, "7 ", 13, 11},
      {"DigitsFieldTakesNumberSigns", "      ", {'-', '1', '.', 'e', '+', kEnter}, false, true, "-1.e+ ", 13, 15},
      {"BackspaceInFirstColumn", "ABC  ", {kBackspace}, false, false, "ABC  ", 8, 10},
      {"TerminalBackspaceInFirstColumn", "ABC  ", {127}, false, false, "ABC  ", 8, 10},
      {"EndThenBackspace", "ABC  ", {kEnd, kBackspace, kEnter}, false, false, "AB   ", 13, 12},
      {"BackspaceMidFieldPullsRestLeft", "ABCDE", {kRight, kRight, kBackspace, kEnter}, false, false, "ACDE ", 13, 11},
      {"DelUnderCursor", "ABC  ", {kRight, kDel, kEnter}, false, false, "AC   ", 13, 11},
      {"DelAtLastColumn", "ABCDE", {kEnd, kDel, kEnter}, false, false, "ABCD ", 13, 14},
      {"InsertPushesRight", "ABC  ", {kIns, 'X', kEnter}, false, false, "XABC ", 13, 11},
      {"InsertDropsLastCharacter", "ABCDE", {kIns, 'X', 'Y', kEnter}, false, false, "XYABC", 13, 12},
      {"InsertTwiceIsOverwrite", "ABC  ", {kIns, kIns, 'X', kEnter}, false, false, "XBC  ", 13, 11},
      {"InsertIntoLastPositionEnds", "ABCDE", {kEnd, kIns, 'Z'}, false, false, "ABCDZ", 'Z', 14},
      {"LeftInFirstColumn", "ABC  ", {kLeft}, false, false, "ABC  ", -75, 10},
      {"RightInLastColumn", "ABC  ", {kRight, kRight, kRight, kRight, kRight}, false, false, "ABC  ", -77, 14},
      {"LeftAfterRight", "ABC  ", {kRight, kRight, kLeft, 'q', kEnter}, false, false, "AqC  ", 13, 12},
      {"TypingIntoLastPositionEnds", "ABC  ", {kRight, kRight, kRight, kRight, 'Z'}, false, false, "ABC Z", 'Z', 14},
      {"HomeGoesToFirstColumn", "ABC  ", {kRight, kRight, kHome, 'h', kEnter}, false, false, "hBC  ", 13, 11},
      {"EndAfterLastNonBlank", "AB   ", {kEnd, 'c', kEnter}, false, false, "ABc  ", 13, 13},
      {"EndOnBlankField", "     ", {kEnd, kEsc}, false, false, "     ", 27, 10},
      {"EndOnFullFieldStaysInside", "ABCDE", {kEnd, kTab}, false, false, "ABCDE", 9, 14},
      {"AltCBlanksAndHomes", "ABC  ", {kRight, kRight, kAltC, kEnter}, false, false, "     ", 13, 10},
      {"AltRBringsBackEntryText", "ABC  ", {'1', '2', kDel, kAltC, '3', kAltR, kEnter}, false, false, "ABC  ", 13, 10},
      {"EscEnds", "ABC  ", {'Q', kEsc}, false, false, "QBC  ", 27, 11},
      {"UpEnds", "ABC  ", {kUp}, false, false, "ABC  ", -72, 10},
      {"DownEnds", "ABC  ", {kDown}, false, false, "ABC  ", -80, 10},
      {"PgUpEnds", "ABC  ", {kPgUp}, false, false, "ABC  ", -73, 10},
      {"PgDnEnds", "ABC  ", {kPgDn}, false, false, "ABC  ", -81, 10},
      {"FunctionKeyEnds", "ABC  ", {-59}, false, false, "ABC  ", -59, 10},
      {"ControlCharacterEnds", "ABC  ", {1}, false, false, "ABC  ", 1, 10},
      {"Cp437LetterIsText", "ABC  ", {0x81, kEnter}, true, false, "\x81" "BC  ", 13, 11},
  };
}

class EditFieldTable : public ConsoleTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldTable, KeysGiveTextCodeAndCursor) {
  const EditCase& c = GetParam();
  for (int k : c.keys) {
    if (k < 0) {
      fake.keyboard.PushScan(static_cast<uint8_t>(-k));
    } else {
      fake.keyboard.PushChar(static_cast<uint8_t>(k));
    }
  }
  std::string text = c.text;
  int code = EditField(text, kRow, kCol, kNormal, kEdit, c.upperCase, c.digitsOnly);
  EXPECT_EQ(text, c.expectText);
  EXPECT_EQ(code, c.expectCode);
  EXPECT_EQ(fake.screen.CursorRow(), kRow);
  EXPECT_EQ(fake.screen.CursorCol(), c.expectCol);
  EXPECT_TRUE(fake.keyboard.Empty()) << "keys left over";
  // On leaving, the field shows the result in the normal attribute.
  for (size_t i = 0; i < text.size(); ++i) {
    Cell cell = fake.screen.At(kRow, kCol + static_cast<int>(i));
    EXPECT_EQ(cell.ch, static_cast<uint8_t>(text[i])) << "column " << kCol + i;
    EXPECT_EQ(cell.attr, kNormal) << "column " << kCol + i;
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, EditFieldTable, ::testing::ValuesIn(EditCases()),
                         [](const auto& tp) { return std::string(tp.param.name); });

// ---- Keys past a field's end ----

// The programs edit a field again while it is left by anything but a key
// that moves on (here Enter); the typing goes on across those edits.
int EditAsTheFormsDo(std::string& text, int row, int col, bool digitsOnly) {
  for (;;) {
    int code = EditField(text, row, col, kNormal, kEdit, false, digitsOnly);
    if (code == key::kEnter) return code;
  }
}

// Letters a, b, c ... as keys.
std::vector<int> Letters(int n, char first = 'a') {
  std::vector<int> keys;
  for (int i = 0; i < n; ++i) keys.push_back(first + i % 26);
  return keys;
}
std::string LetterText(int n, char first = 'a') {
  std::string text;
  for (int k : Letters(n, first)) text += static_cast<char>(k);
  return text;
}

struct PastEndCase {
  const char* name;
  // The keys before the closing Enter, the text on entry, the text after
  // the edits and the cursor's offset from the field's first column when
  // Enter comes, all for a field of width w.
  std::function<std::vector<int>(int w)> keys;
  std::function<std::string(int w)> entry;
  std::function<std::string(int w)> expect;
  std::function<int(int w)> cursor;
  bool digitsOnly = false;
};

void PrintTo(const PastEndCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<PastEndCase> PastEndCases() {
  using namespace key;
  auto blank = [](int w) { return std::string(static_cast<size_t>(w), ' '); };
  auto full = [](int w) { return LetterText(w); };
  auto pastEnd = [](int w) { return w; };
  return {
      {"OneKeyPastTheEnd", [](int w) { return Letters(w + 1); }, blank, full, pastEnd},
      {"FiveKeysPastTheEnd", [](int w) { return Letters(w + 5); }, blank, full, pastEnd},
      {"RightAtTheEndThenKeys", [](int) { return Join({kEnd, kRight, kRight}, Letters(3, 'x')); }, full,
       [](int w) { return LetterText(w - 1) + "x"; }, pastEnd},
      {"OverwritingFromTheStart", [](int w) { return Letters(w + 2, 'A'); }, full,
       [](int w) { return LetterText(w, 'A'); }, pastEnd},
      {"BackspaceThenAKey", [](int w) { return Join(Letters(w + 1), {kBackspace, 'Z'}); }, blank,
       [](int w) { return LetterText(w - 1) + "Z"; }, pastEnd},
      {"LeftThenAKey", [](int w) { return Join(Letters(w), {kLeft, 'Z', 'Y'}); }, blank,
       [](int w) { return LetterText(w - 1) + "Z"; }, pastEnd},
      {"HomeThenAKey", [](int w) { return Join(Letters(w + 1), {kHome, 'Z'}); }, blank,
       [](int w) { return "Z" + LetterText(w).substr(1); }, [](int) { return 1; }},
      {"DelPastTheEnd", [](int w) { return Join(Letters(w), {kDel, kDel}); }, blank, full, pastEnd},
      {"RightPastTheEndLeavesTheEdit", [](int w) { return Join(Letters(w), {kRight, 'Z'}); }, blank, full, pastEnd},
      {"AltRBringsBackTheTextBeforeTheTyping", [](int w) { return Join(Letters(w + 1), {kAltR}); }, full,
       full, [](int) { return 0; }},
      {"AltCPastTheEndStartsAgain", [](int w) { return Join(Letters(w + 1), {kAltC, 'Q'}); }, blank,
       [](int w) { return w == 1 ? std::string("Q") : "Q" + std::string(static_cast<size_t>(w - 1), ' '); },
       [](int) { return 1; }},
      {"InsertModeKeepsWhatItHolds", [](int w) { return Join({kIns}, Letters(w + 3)); }, blank, full, pastEnd},
      {"DigitsPastTheEnd", [](int w) { std::vector<int> k(static_cast<size_t>(w + 4), '9'); return k; }, blank,
       [](int w) { return std::string(static_cast<size_t>(w), '9'); }, pastEnd, true},
  };
}

class PastEndTable : public ConsoleTest, public ::testing::WithParamInterface<std::tuple<PastEndCase, int, int>> {};

TEST_P(PastEndTable, KeysPastTheEndChangeNoCharacter) {
  const auto& [c, width, col] = GetParam();
  const int row = 7;
  // What stands around the field must stay as it was.
  for (int x = 1; x <= 80; ++x) fake.screen.Set(row, x, {'.', 0x1E});
  for (int k : c.keys(width)) {
    if (k < 0) {
      fake.keyboard.PushScan(static_cast<uint8_t>(-k));
    } else {
      fake.keyboard.PushChar(static_cast<uint8_t>(k));
    }
  }
  fake.keyboard.PushChar(key::kEnter);
  std::string text = c.entry(width);
  EXPECT_EQ(EditAsTheFormsDo(text, row, col, c.digitsOnly), key::kEnter);
  const std::string expect = c.expect(width);
  EXPECT_EQ(text, expect);
  for (int x = 1; x <= 80; ++x) {
    const bool inside = x >= col && x < col + width;
    const platform::Cell want = inside ? platform::Cell{static_cast<uint8_t>(expect[static_cast<size_t>(x - col)]),
                                                        static_cast<uint8_t>(kNormal)}
                                       : platform::Cell{'.', 0x1E};
    EXPECT_EQ(fake.screen.At(row, x), want) << "column " << x;
  }
  EXPECT_EQ(fake.screen.CursorCol(), std::min(col + c.cursor(width), 80));
  EXPECT_TRUE(fake.keyboard.Empty());
}

// The widths of the companion programs' fields, and one at the screen's
// right edge.
INSTANTIATE_TEST_SUITE_P(Widths, PastEndTable,
                         ::testing::Combine(::testing::ValuesIn(PastEndCases()),
                                            ::testing::Values(1, 2, 3, 4, 5, 10, 12, 15, 20, 23, 30, 40, 50),
                                            ::testing::Values(28)),
                         [](const auto& tp) {
                           return std::string(std::get<0>(tp.param).name) + "_Width" +
                                  std::to_string(std::get<1>(tp.param));
                         });
INSTANTIATE_TEST_SUITE_P(RightEdge, PastEndTable,
                         ::testing::Combine(::testing::ValuesIn(PastEndCases()), ::testing::Values(40),
                                            ::testing::Values(41)),
                         [](const auto& tp) { return std::string(std::get<0>(tp.param).name); });

TEST_F(ConsoleTest, AFilledFieldEditedElsewhereOrAfterAKeyStartsInItsFirstColumn) {
  std::string text = "  ";
  fake.keyboard.PushText("ab");
  EXPECT_EQ(EditField(text, 3, 10, kNormal, kEdit, false, false), 'b');
  // Another field (another place, or another width) starts as usual.
  std::string other = "   ";
  fake.keyboard.PushText("x\r");
  EXPECT_EQ(EditField(other, 3, 10, kNormal, kEdit, false, false), key::kEnter);
  EXPECT_EQ(other, "x  ");
  fake.keyboard.PushText("cd");
  EXPECT_EQ(EditField(text, 3, 10, kNormal, kEdit, false, false), 'd');
  // A key read between the edits (a prompt, a toggle) ends the typing.
  fake.keyboard.PushText("k");
  EXPECT_EQ(ReadKey(), 'k');
  fake.keyboard.PushText("e\r");
  EXPECT_EQ(EditField(text, 3, 10, kNormal, kEdit, false, false), key::kEnter);
  EXPECT_EQ(text, "ed");
}

TEST_F(ConsoleTest, AltRBringsBackTheTextItIsGiven) {
  const std::string before = "12";
  std::string text = "-5   ";
  fake.keyboard.PushText("9");
  fake.keyboard.PushScan(static_cast<uint8_t>(-key::kAltR));
  fake.keyboard.PushText("\r");
  EXPECT_EQ(EditField(text, kRow, kCol, kNormal, kEdit, false, false, &before), key::kEnter);
  EXPECT_EQ(text, "12   ") << "padded to the field";
}

TEST_F(ConsoleTest, EditFieldDrawsInEditAttributeAndShowsModeByCursorShape) {
  std::vector<int> shapes;
  std::vector<uint8_t> attrs;
  fake.waiter.on_wait = [&](double) {
    shapes.push_back(fake.screen.CursorShape());
    attrs.push_back(fake.screen.At(kRow, kCol).attr);
    if (shapes.size() == 1) fake.keyboard.PushScan(platform::scan::kIns);
    if (shapes.size() == 2) fake.keyboard.PushChar(13);
  };
  fake.screen.SetCursorShape(0);
  fake.screen.ShowCursor(false);
  std::string text = "AB";
  EXPECT_EQ(EditField(text, kRow, kCol, 7, kEdit, false, false), 13);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], 0) << "overwrite mode shows the underline";
  EXPECT_EQ(shapes[1], 1) << "insert mode shows the half block";
  EXPECT_EQ(attrs[0], kEdit);
  // Shape and visibility from before the edit are put back.
  EXPECT_EQ(fake.screen.CursorShape(), 0);
  EXPECT_FALSE(fake.screen.CursorVisible());
  EXPECT_EQ(fake.screen.At(kRow, kCol).attr, 7);
  fake.waiter.on_wait = nullptr;
}

TEST_F(ConsoleTest, EditFieldStartsInInsertModeWhenCursorHasInsertShape) {
  fake.screen.SetCursorShape(1);
  fake.keyboard.PushText("X\r");
  std::string text = "AB ";
  EXPECT_EQ(EditField(text, kRow, kCol, 7, kEdit, false, false), 13);
  EXPECT_EQ(text, "XAB");
  EXPECT_EQ(fake.screen.CursorShape(), 1);
}

// ---- WaitKey and ReadKey ----

TEST_F(ConsoleTest, WaitKeyIgnoresKeysTypedBeforeIt) {
  fake.keyboard.PushChar('a');
  fake.keyboard.PushScan(platform::scan::kUp);
  KeyScript script(fake);
  script.Char('b');
  EXPECT_EQ(WaitKey(), 'b');
}

TEST_F(ConsoleTest, ReadKeyTakesKeysTypedAhead) {
  fake.keyboard.PushChar('a');
  EXPECT_EQ(ReadKey(), 'a');
}

TEST_F(ConsoleTest, WaitKeyCodes) {
  struct {
    platform::PcKey key;
    int code;
  } cases[] = {
      {{'y', 0}, 'y'},   {{13, 0}, 13},     {{27, 0}, 27},     {{0, 71}, -71}, {{0, 72}, -72},
      {{0, 73}, -73},    {{0, 75}, -75},    {{0, 77}, -77},    {{0, 79}, -79}, {{0, 80}, -80},
      {{0, 81}, -81},    {{0, 82}, -82},    {{0, 83}, -83},    {{0xE1, 0}, 0xE1},
  };
  for (const auto& c : cases) {
    KeyScript script(fake);
    script.Key(c.key.ch ? c.key.ch : -c.key.scan);
    EXPECT_EQ(WaitKey(), c.code);
  }
}

TEST_F(ConsoleTest, WaitKeySleepsInTheWaiter) {
  int waits = 0;
  fake.waiter.on_wait = [&](double seconds) {
    EXPECT_GT(seconds, 0);
    if (++waits == 3) fake.keyboard.PushChar('k');
  };
  EXPECT_EQ(WaitKey(), 'k');
  EXPECT_EQ(waits, 3);
  fake.waiter.on_wait = nullptr;
}

// ---- PauseTicks ----

TEST_F(ConsoleTest, PauseTicksWaitsItsLengthOnTheClock) {
  fake.clock.Set("06-15-2026", 1000.0);
  PauseTicks(54);
  EXPECT_NEAR(fake.clock.SecondsSinceMidnight(), 1000.0 + 54 / 18.2, 1e-9);
}

TEST_F(ConsoleTest, PauseTicksAcrossMidnight) {
  fake.clock.Set("06-15-2026", 86399.0);
  PauseTicks(182);  // ten seconds
  EXPECT_NEAR(fake.clock.SecondsSinceMidnight(), 9.0, 1e-6);
  EXPECT_EQ(fake.clock.Date(), "06-16-2026");
}

// A pause lasts its ticks while the local clock jumps an hour either way
// (daylight saving) in the middle of it.
TEST_F(ConsoleTest, PauseTicksAcrossAClockChange) {
  for (double jump : {3600.0, -3600.0}) {
    SCOPED_TRACE(jump);
    fake.clock.Set("03-28-2027", 3599.0);
    fake.clock.JumpLocalAfter(1, jump);
    platform::Stopwatch pause(fake.clock);
    PauseTicks(54);
    EXPECT_NEAR(pause.Elapsed(), 54 / 18.2, 1e-9);
    EXPECT_NEAR(fake.clock.SecondsSinceMidnight(), 3599.0 + jump + 54 / 18.2, 1e-6);
  }
}

TEST_F(ConsoleTest, KeysTypedDuringPauseAreKeptWithoutSpinning) {
  fake.clock.Set("06-15-2026", 1000.0);
  fake.waiter.on_wait = [&](double) {
    if (fake.waiter.waits == 1) fake.keyboard.PushText("ab");
  };
  PauseTicks(54);
  fake.waiter.on_wait = nullptr;
  EXPECT_NEAR(fake.clock.SecondsSinceMidnight(), 1000.0 + 54 / 18.2, 1e-9);
  EXPECT_LE(fake.waiter.waits, 3) << "the pause must sleep, not spin on waiting keys";
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(ConsoleTest, WaitKeyDropsKeysHeldDuringPause) {
  fake.waiter.on_wait = [&](double) {
    if (fake.waiter.waits == 1) fake.keyboard.PushChar('x');
  };
  PauseTicks(18);
  KeyScript script(fake);
  script.Char('y');
  EXPECT_EQ(WaitKey(), 'y');
}

// ---- Rectangles ----

TEST_F(ConsoleTest, ScrollingTheHelpAreaByItsHeightBlanksItInItsColours) {
  Pattern();
  ScrollRectDown(18, 4, 22, 77, 5);
  for (int row = 18; row <= 22; ++row) {
    EXPECT_EQ(fake.screen.RowText(row, 4, 74), std::string(74, ' ')) << row;
    for (int col = 4; col <= 77; ++col) ASSERT_EQ(fake.screen.At(row, col).attr, row) << row << "," << col;
    // Outside the rectangle nothing changed.
    EXPECT_EQ(fake.screen.At(row, 3).ch, 'A' + row - 1);
    EXPECT_EQ(fake.screen.At(row, 78).ch, 'A' + row - 1);
  }
  EXPECT_EQ(fake.screen.At(17, 10).ch, 'A' + 16);
  EXPECT_EQ(fake.screen.At(23, 10).ch, 'A' + 22);
}

TEST_F(ConsoleTest, ScrollDownAndUpByOneRow) {
  Pattern();
  ScrollRectDown(8, 26, 17, 56, 1);
  EXPECT_EQ(fake.screen.At(8, 26), (Cell{' ', 8}));  // opened row keeps its attribute
  EXPECT_EQ(fake.screen.At(9, 26), (Cell{'H', 8}));  // row 8 moved down
  EXPECT_EQ(fake.screen.At(17, 56), (Cell{'P', 16}));
  EXPECT_EQ(fake.screen.At(18, 56).ch, 'R');
  EXPECT_EQ(fake.screen.At(9, 25).ch, 'I');  // outside, untouched

  Pattern();
  ScrollRectUp(6, 10, 15, 71, 1);
  EXPECT_EQ(fake.screen.At(6, 10), (Cell{'G', 7}));
  EXPECT_EQ(fake.screen.At(14, 71), (Cell{'O', 15}));
  EXPECT_EQ(fake.screen.At(15, 71), (Cell{' ', 15}));
  EXPECT_EQ(fake.screen.At(5, 10).ch, 'E');
}

TEST_F(ConsoleTest, SaveThenRestoreBringsBackTheCells) {
  Pattern();
  RectBuffer buffer;
  SaveRect(13, 28, 17, 65, buffer);
  EXPECT_EQ(buffer.size(), 5u * 38u);
  ClearRect(13, 28, 17, 65, 0x4F);
  EXPECT_EQ(fake.screen.At(15, 40), (Cell{' ', 0x4F}));
  RestoreRect(13, 28, 17, 65, buffer);
  for (int row = 13; row <= 17; ++row) {
    for (int col = 28; col <= 65; ++col) {
      ASSERT_EQ(fake.screen.At(row, col), (Cell{static_cast<uint8_t>('A' + row - 1), static_cast<uint8_t>(row)}));
    }
  }
}

TEST_F(ConsoleTest, ClearRectWithAttribute255KeepsColours) {
  Pattern();
  ClearRect(19, 8, 21, 72, 255);
  EXPECT_EQ(fake.screen.At(19, 8), (Cell{' ', 19}));
  EXPECT_EQ(fake.screen.At(21, 72), (Cell{' ', 21}));
  EXPECT_EQ(fake.screen.At(21, 73).ch, 'U');
  ClearRect(19, 8, 21, 72, 7);
  EXPECT_EQ(fake.screen.At(20, 30), (Cell{' ', 7}));
}

TEST_F(ConsoleTest, RectanglesAreClippedToTheScreen) {
  Pattern();
  ScrollRectUp(24, 70, 30, 90, 1);
  EXPECT_EQ(fake.screen.At(24, 80).ch, 'Y');
  EXPECT_EQ(fake.screen.At(25, 80).ch, ' ');
  RectBuffer buffer;
  SaveRect(25, 79, 26, 81, buffer);
  EXPECT_EQ(buffer.size(), 2u);
}

TEST_F(ConsoleTest, ParkCursorAfterText) {
  struct {
    std::vector<int> textRows;
    int expectRow;
  } cases[] = {{{}, 1}, {{1}, 2}, {{3, 10}, 11}, {{24}, 25}, {{25}, 25}, {{2, 25}, 25}};
  for (const auto& c : cases) {
    fake.screen.SetColor(7, 0);
    fake.screen.ClearAll();
    for (int row : c.textRows) fake.screen.Set(row, 80, {'x', 7});
    fake.screen.SetCursor(5, 5);
    HideCursor();
    fake.screen.SetCursorShape(1);
    ParkCursorAfterText();
    EXPECT_EQ(fake.screen.CursorRow(), c.expectRow);
    EXPECT_EQ(fake.screen.CursorCol(), 1);
    EXPECT_TRUE(fake.screen.CursorVisible());
    EXPECT_EQ(fake.screen.CursorShape(), 0);
  }
}

TEST_F(ConsoleTest, CursorShowAndHide) {
  HideCursor();
  EXPECT_FALSE(fake.screen.CursorVisible());
  ShowCursor();
  EXPECT_TRUE(fake.screen.CursorVisible());
}

}  // namespace
