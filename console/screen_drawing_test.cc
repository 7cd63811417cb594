#include "console/screen_drawing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

#include "formats/screen_library.h"
#include "formats/test_screen_library.h"
#include "platform/coding.h"
#include "platform/fake_env.h"
#include "platform/mem_file_system.h"
#include "platform/run_time_error.h"

namespace {

const std::string kLib = "QUINTARA.SLB";
const char kEsc = 27;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(MakeAttr, ForegroundBackgroundAndBlink) {
  const struct {
    int fg, bg, attr;
  } cases[] = {
      {17, 1, 0x91}, {7, 0, 0x07}, {0, 0, 0x00}, {15, 7, 0x7F}, {31, 7, 0xFF},
      {16, 0, 0x80}, {14, 1, 0x1E}, {12, 9, 0x1C},  // background taken modulo 8
  };
  for (const auto& c : cases) EXPECT_EQ(MakeAttr(c.fg, c.bg), c.attr) << c.fg << " on " << c.bg;
}

TEST(PrintAt, WritesCellsWithoutMovingTheCursor) {
  platform::FakeEnv fake;
  fake.screen.SetCursor(20, 5);
  PrintAt("abc", 3, 79, 0x1E);
  EXPECT_EQ(fake.screen.At(3, 79), (platform::Cell{'a', 0x1E}));
  EXPECT_EQ(fake.screen.At(3, 80), (platform::Cell{'b', 0x1E}));
  EXPECT_EQ(fake.screen.At(4, 1), (platform::Cell{'c', 0x1E})) << "continues on the next row";
  EXPECT_EQ(fake.screen.CursorRow(), 20);
  EXPECT_EQ(fake.screen.CursorCol(), 5);
  // A column past 80 is that many cells further on.
  PrintAt("d", 5, 83, 0x07);
  EXPECT_EQ(fake.screen.At(6, 3), (platform::Cell{'d', 0x07}));
  // 255 keeps the attributes on the screen.
  PrintAt("XY", 3, 79, 255);
  EXPECT_EQ(fake.screen.At(3, 79), (platform::Cell{'X', 0x1E}));
  // Never past row 25, never scrolling.
  PrintAt("pq", 25, 80, 0x70);
  EXPECT_EQ(fake.screen.At(25, 80), (platform::Cell{'p', 0x70}));
  EXPECT_EQ(fake.screen.At(1, 1), (platform::Cell{' ', 7}));
}

// The row's cells from col for n columns, as "char/attr" pairs.
std::string Cells(const platform::TextScreen& screen, int row, int col, int n) {
  std::string out;
  for (int c = col; c < col + n; ++c) {
    platform::Cell cell = screen.At(row, c);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c/%02X ", cell.ch, cell.attr);
    out += buf;
  }
  return out;
}

TEST(ShowScreen, DrawsTheCommandsOfTheFormat) {
  struct Case {
    const char* label;
    std::string data;
    int row, col, n;
    std::string cells;
  };
  const std::string P = std::string(1, kEsc) + "P";
  const std::string F = std::string(1, kEsc) + "F";
  const std::string B = std::string(1, kEsc) + "B";
  const std::string J = std::string(1, kEsc) + "J";
  const Case cases[] = {
      {"Hello in attribute 0, then three blanks", P + Bytes({5, 10}) + "Hello" + F + "0" + J + Bytes({3}), 5, 9, 10,
       "./07 H/00 e/00 l/00 l/00 o/00  /00  /00  /00 ./07 "},
      {"ESC and a letter that is no command draws the letter", P + Bytes({2, 1}) + "a" + std::string(1, kEsc) + "Xb",
       2, 1, 4, "a/00 X/00 b/00 ./07 "},
      {"colour 17 on 1 is attribute 91", P + Bytes({1, 1}) + F + Bytes({17}) + B + Bytes({1}) + "Q", 1, 1, 2,
       "Q/91 ./07 "},
      {"background 0 written as the digit", P + Bytes({1, 1}) + F + Bytes({14}) + B + "0" + "z", 1, 1, 1, "z/0E "},
      {"the column advances past text and blanks", P + Bytes({4, 1}) + "ab" + J + Bytes({2}) + "c", 4, 1, 6,
       "a/00 b/00  /00  /00 c/00 ./07 "},
      {"a second position moves on", P + Bytes({1, 1}) + "x" + P + Bytes({1, 4}) + "y", 1, 1, 5,
       "x/00 ./07 ./07 y/00 ./07 "},
      {"text past column 80 continues on the next row", P + Bytes({7, 79}) + "abc" + J + Bytes({1}) + "d", 8, 1, 3,
       "c/00  /00 d/00 "},
      {"text before any position is not drawn", "lost" + P + Bytes({1, 1}) + "k", 1, 1, 2, "k/00 ./07 "},
      {"ESC at the very end stops cleanly", P + Bytes({1, 1}) + "ok" + std::string(1, kEsc), 1, 1, 3,
       "o/00 k/00 ./07 "},
      {"colour command cut off", P + Bytes({1, 1}) + "ok" + F, 1, 1, 3, "o/00 k/00 ./07 "},
      {"position cut off after its row", P + Bytes({1, 1}) + "ok" + P + Bytes({9}), 1, 1, 3, "o/00 k/00 ./07 "},
      {"blanks cut off", P + Bytes({1, 1}) + "ok" + J, 1, 1, 3, "o/00 k/00 ./07 "},
  };
  for (const auto& c : cases) {
    platform::FakeEnv fake;
    // Dots in grey show which cells the screen did not touch.
    for (int r = 1; r <= 25; ++r) PrintAt(std::string(80, '.'), r, 1, 7);
    fake.files.Put(kLib, Library({"unused", c.data}));
    ShowScreen(2, false);
    EXPECT_EQ(Cells(fake.screen, c.row, c.col, c.n), c.cells) << c.label;
  }
}

TEST(ShowScreen, ClearFirstBlanksInGreyAndTheLibraryIsReadAfresh) {
  platform::FakeEnv fake;
  fake.screen.SetColor(14, 1);
  fake.screen.ClearAll();
  fake.files.Put(kLib, Library({std::string(1, kEsc) + "P" + Bytes({2, 2}) + "v1"}));
  ShowScreen(1, true);
  EXPECT_EQ(fake.screen.At(25, 80), (platform::Cell{' ', 7}));
  EXPECT_EQ(fake.screen.At(1, 1), (platform::Cell{' ', 7}));
  EXPECT_EQ(fake.screen.RowText(2, 2, 2), "v1");
  EXPECT_EQ(fake.files.OpenCount(kLib), 0);
  // Nothing is cached: a changed file shows at once.
  fake.files.Put(kLib, Library({std::string(1, kEsc) + "P" + Bytes({2, 2}) + "v2"}));
  ShowScreen(1, false);
  EXPECT_EQ(fake.screen.RowText(2, 2, 2), "v2");
  // Without clearFirst the rest of the screen stays.
  fake.screen.Set(10, 10, platform::Cell{'#', 0x4F});
  ShowScreen(1, false);
  EXPECT_EQ(fake.screen.At(10, 10), (platform::Cell{'#', 0x4F}));
  // A number without an entry draws nothing and does not end the program.
  ShowScreen(7, false);
  EXPECT_EQ(fake.screen.At(10, 10), (platform::Cell{'#', 0x4F}));
}

TEST(ShowScreen, MissingLibraryShowsTheMessageAndEnds) {
  platform::FakeEnv fake;
  fake.screen.SetColor(15, 4);
  PrintAt("old text", 12, 1, 0x4F);
  try {
    ShowScreen(1, false);
    ADD_FAILURE() << "the program must end";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  const std::string message = "QUINTARA.SLB file does not exist and is needed to run.";
  EXPECT_EQ(fake.screen.RowText(1, 1, static_cast<int>(message.size()) + 1), message + " ");
  EXPECT_EQ(fake.screen.At(1, 1).attr, 7);
  EXPECT_EQ(fake.screen.At(1, 54).attr, 7);
  EXPECT_EQ(fake.screen.At(12, 1), (platform::Cell{' ', 7})) << "the screen is cleared first";
}

// A file system whose opens of the library are refused.
class RefusingFiles : public platform::MemFileSystem {
 public:
  std::unique_ptr<platform::File> Open(const std::string& path, platform::Access access,
                                       platform::Share share) override {
    if (path == kLib) throw platform::RunTimeError(platform::kAccessDenied, path + ": access denied");
    return MemFileSystem::Open(path, access, share);
  }
};

// A library that cannot be used, whatever the reason, is named as what it
// is: by the check the door makes at start-up, by the companion programs'
// screen routine (its message, status 1) and to a program's own error exit.
TEST(ScreenLibraryProblems, EachIsToldAsWhatItIs) {
  const std::string three = Library({"one", "", "three!"});
  struct Case {
    const char* label;
    std::optional<std::string> file;  // nothing: no library file
    bool directory;                   // a directory in its place
    bool refused;                     // the open is refused
    int number;                       // 0: usable
    std::string text;
  } cases[] = {
      {"whole", three, false, false, 0, ""},
      {"missing", std::nullopt, false, false, 53, "QUINTARA.SLB file does not exist and is needed to run."},
      {"a directory", std::nullopt, true, false, 75,
       "QUINTARA.SLB file cannot be read (is a directory) and is needed to run."},
      {"refused", three, false, true, 75, "QUINTARA.SLB file cannot be read (access denied) and is needed to run."},
      {"empty", std::string(), false, false, 62, "QUINTARA.SLB file is cut short at screen 1 and is needed to run."},
      {"cut inside the first entry", three.substr(0, 20), false, false, 62,
       "QUINTARA.SLB file is cut short at screen 1 and is needed to run."},
      {"cut inside the index", three.substr(0, 60), false, false, 62,
       "QUINTARA.SLB file is cut short at screen 1 and is needed to run."},
      {"cut inside the last screen", three.substr(0, three.size() - 1), false, false, 62,
       "QUINTARA.SLB file is cut short at screen 3 and is needed to run."},
      {"an entry past the end", OneEntry(29, 10, "short"), false, false, 62,
       "QUINTARA.SLB file is cut short at screen 1 and is needed to run."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::FakeEnv fake;
    RefusingFiles refusing;
    platform::MemFileSystem& files = c.refused ? refusing : fake.files;
    fake.env.files = &files;
    if (c.file) files.Put(kLib, *c.file);
    if (c.directory) files.AddDirectory(kLib);

    std::optional<LibraryProblem> problem = CheckScreenLibrary(kLib, false);
    EXPECT_EQ(problem ? problem->number : 0, c.number);
    EXPECT_EQ(problem ? problem->text : "", c.text);

    PrintAt("old text", 12, 1, 0x4F);
    int status = -1;
    try {
      ShowScreen(1, false);
    } catch (const platform::ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, c.number == 0 ? -1 : 1);
    if (c.number != 0) {
      EXPECT_EQ(fake.screen.RowText(1, 1, static_cast<int>(c.text.size())), c.text);
      EXPECT_EQ(fake.screen.At(12, 1), (platform::Cell{' ', 7})) << "the screen is cleared first";
    } else {
      EXPECT_EQ(fake.screen.RowText(12, 1, 8), "old text");
    }

    std::vector<std::pair<int, std::string>> told;
    ScreenLibraryFailure = [&](const LibraryProblem& p) { told.emplace_back(p.number, p.text); };
    ShowScreen(1, false);
    ScreenLibraryFailure = nullptr;
    if (c.number != 0) {
      EXPECT_EQ(told, (std::vector<std::pair<int, std::string>>{{c.number, c.text}}));
    } else {
      EXPECT_TRUE(told.empty());
    }
  }
}

TEST(ShowScreen, AProgramsOwnErrorExitTakesOver) {
  std::vector<int> calls;
  ScreenLibraryFailure = [&](const LibraryProblem& problem) { calls.push_back(problem.number); };
  {
    platform::FakeEnv fake;
    ShowScreen(1, false);  // missing: no message, the hook decides
    EXPECT_EQ(fake.screen.RowText(1), std::string(80, ' '));
  }
  {
    platform::FakeEnv fake;
    RefusingFiles files;
    files.Put(kLib, Library({"x"}));
    fake.env.files = &files;
    ShowScreen(1, false);
  }
  ScreenLibraryFailure = nullptr;
  EXPECT_EQ(calls, (std::vector<int>{53, 75}));
}


// ---- The door's own screens in the library the build produced ----

using CellSet = std::set<std::pair<int, int>>;

// The cells screen `number` draws on, found by drawing it over a screen
// filled with a mark.
CellSet CellsDrawn(int number, platform::TextScreen* copy = nullptr) {
  platform::FakeEnv fake;
  fake.files.Put(kLib, BuiltFile("QUINTARA.SLB"));
  const platform::Cell mark{'#', 0x4F};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) fake.screen.Set(r, c, mark);
  ShowScreen(number, false);
  CellSet cells;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (!(fake.screen.At(r, c) == mark)) cells.insert({r, c});
  if (copy) *copy = fake.screen;
  return cells;
}

CellSet Rect(int top, int left, int bottom, int right) {
  CellSet cells;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) cells.insert({r, c});
  return cells;
}

bool Within(const CellSet& cells, const CellSet& area) {
  for (const auto& cell : cells)
    if (!area.count(cell)) return false;
  return true;
}

TEST(ShippedScreens, StayInTheRowsTheirCallersLeaveThem) {
  const struct {
    int number;
    CellSet area;
  } cases[] = {
      {1, Rect(1, 1, 22, 80)},                   // row 23: the press-any-key prompt
      {3, Rect(14, 2, 21, 79)},                  // the lower panel of the opening screen
      {9, Rect(14, 2, 21, 79)},
      {19, Rect(23, 1, 23, 79)},                 // the prompt row, blanked between pages
      {20, Rect(23, 26, 23, 79)},                // blanked from column 26 afterwards
      {21, Rect(1, 1, 23, 80)},
      {22, Rect(6, 17, 16, 64)},                 // the rectangle the chat saves and restores
      {23, Rect(1, 1, 23, 80)},
  };
  for (const auto& c : cases) {
    CellSet drawn = CellsDrawn(c.number);
    EXPECT_FALSE(drawn.empty()) << "screen " << c.number;
    EXPECT_TRUE(Within(drawn, c.area)) << "screen " << c.number << " draws outside its area";
  }
  // The help frame leaves the page rows 4 to 21 and the prompt row alone.
  CellSet frame = CellsDrawn(18);
  CellSet bands = Rect(1, 1, 3, 80);
  for (const auto& cell : Rect(22, 1, 22, 80)) bands.insert(cell);
  EXPECT_TRUE(Within(frame, bands));
}

TEST(ShippedScreens, QuestionBoxesReplaceEachOther) {
  // Screen 9 may follow screen 3 over the opening screen: it must cover all of it.
  EXPECT_EQ(CellsDrawn(3), CellsDrawn(9));
  EXPECT_EQ(CellsDrawn(3), Rect(14, 2, 21, 79));
}

TEST(ShippedScreens, ChatWindowLeavesBothTypingAreasBlank) {
  platform::TextScreen screen;
  CellSet drawn = CellsDrawn(22, &screen);
  EXPECT_EQ(drawn, Rect(6, 17, 16, 64)) << "the whole saved rectangle is drawn over";
  // Each side writes from column 19 (a carriage return blanks it) to 62.
  for (const auto& [top, bottom] : {std::pair{7, 10}, std::pair{12, 15}}) {
    for (const auto& [r, c] : Rect(top, 19, bottom, 62)) {
      platform::Cell cell = screen.At(r, c);
      EXPECT_EQ(cell.ch, ' ') << r << "," << c;
      EXPECT_EQ(cell.attr & 0x70, 0) << "black background at " << r << "," << c;
    }
  }
}

TEST(ShippedScreens, NoneWritesTheLastCellOfTheWindow) {
  // Text at row 23, column 80 would scroll the door's text window.
  for (int number : {1, 3, 9, 10, 11, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
    CellSet drawn = CellsDrawn(number);
    EXPECT_FALSE(drawn.count({23, 80})) << "screen " << number;
    EXPECT_TRUE(Within(drawn, Rect(1, 1, 23, 80))) << "screen " << number << " draws on the sysop's rows";
  }
}

}  // namespace
