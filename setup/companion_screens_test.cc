// The shipped screens of the two companion programs, drawn from the built
// library: each stays inside the place its program gives it, boxes cover
// the rectangles saved for them, and the forms leave their fields free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_drawing.h"
#include "console/test_library.h"
#include "formats/config_file.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace {

using platform::Cell;

const Cell kSentinel{0xFE, 0x5A};

struct Rect {
  int top, left, bottom, right;
  bool Contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
};

class CompanionScreensTest : public ::testing::Test {
 protected:
  CompanionScreensTest() {
    platform::ResetProgramState();
    library = BuiltLibrary();
    fake.files.Put("QUINTARA.SLB", library);
  }

  // Draws screen n over a screen full of sentinel cells.
  void DrawOverSentinel(int n) {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) fake.screen.Set(row, col, kSentinel);
    }
    ShowScreen(n, false);
  }

  bool Changed(int row, int col) const { return fake.screen.At(row, col) != kSentinel; }

  // Every cell the screen drew lies inside `area`; with `covers`, it drew
  // every cell of the area too.
  void ExpectInside(int n, Rect area, bool covers) {
    SCOPED_TRACE("screen " + std::to_string(n));
    DrawOverSentinel(n);
    int drawn = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (!Changed(row, col)) {
          if (covers && area.Contains(row, col)) ADD_FAILURE() << "not covered: " << row << "," << col;
          continue;
        }
        ++drawn;
        if (!area.Contains(row, col)) ADD_FAILURE() << "drawn outside: " << row << "," << col;
      }
    }
    EXPECT_GT(drawn, 0) << "the screen draws nothing";
  }

  // After a cleared screen: the cells are still the blanks of the clear.
  void ExpectFree(int row, int col, int width, const std::string& what) {
    for (int c = col; c < col + width; ++c) {
      EXPECT_EQ(fake.screen.At(row, c), (Cell{' ', 7})) << what << " at " << row << "," << c;
    }
  }

  bool HasLabel(int row, int fromCol, int toCol) const {
    for (int c = fromCol; c <= toCol; ++c) {
      if (fake.screen.At(row, c).ch != ' ') return true;
    }
    return false;
  }

  platform::FakeEnv fake;
  std::string library;
};

TEST_F(CompanionScreensTest, LibraryHasBeenBuilt) { ASSERT_FALSE(library.empty()); }

TEST_F(CompanionScreensTest, SetupFormLeavesItsFieldsFreeAndLabelsThem) {
  ShowScreen(61, true);
  const int rows[kConfigLineCount] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16};
  for (int i = 0; i < kConfigLineCount; ++i) {
    SCOPED_TRACE("field " + std::to_string(i + 1));
    ExpectFree(rows[i], 28, kConfigFieldWidths[i], "field");
    EXPECT_TRUE(HasLabel(rows[i], 1, 26)) << "no label left of the field";
    EXPECT_EQ(fake.screen.At(rows[i], 27).ch, ' ');
  }
  for (int row = 18; row <= 22; ++row) ExpectFree(row, 4, 74, "help area");
}

TEST_F(CompanionScreensTest, SetupHelpAndPromptsStayInTheHelpArea) {
  const Rect help{18, 4, 22, 77};
  for (int n = 62; n <= 75; ++n) ExpectInside(n, help, false);
  for (int n : {79, 80, 81, 82, 85, 86}) ExpectInside(n, help, false);
}

TEST_F(CompanionScreensTest, SetupBoxesCoverTheirSavedRectangles) {
  ExpectInside(76, {13, 28, 17, 65}, true);
  ExpectInside(84, {13, 28, 17, 65}, true);
  ExpectInside(77, {7, 41, 11, 77}, true);
}

TEST_F(CompanionScreensTest, NodeTableFrameCoversTheFormAndLeavesTheListBlank) {
  ExpectInside(78, {3, 8, 19, 73}, false);
  DrawOverSentinel(78);
  // The frame hides the form from row 3 to 16; the list rows are blanks,
  // ready for the node lines of columns 10 to 71.
  for (int row = 3; row <= 16; ++row) {
    for (int col = 8; col <= 73; ++col) EXPECT_TRUE(Changed(row, col)) << row << "," << col;
  }
  for (int row = 6; row <= 15; ++row) {
    for (int col = 9; col <= 72; ++col) EXPECT_EQ(fake.screen.At(row, col).ch, ' ') << row << "," << col;
  }
  // The column bars of the header stand where the node lines have theirs.
  for (int col : {16, 23, 29}) EXPECT_EQ(fake.screen.At(4, col).ch, 0xB3) << col;
}

TEST_F(CompanionScreensTest, ClosingScreenDrawsSomething) {
  ShowScreen(83, true);
  bool any = false;
  for (int row = 1; row <= 25; ++row) any = any || HasLabel(row, 1, 80);
  EXPECT_TRUE(any);
}

TEST_F(CompanionScreensTest, EditorListLeavesTheNamesFree) {
  ShowScreen(57, true);
  for (int row = 8; row <= 17; ++row) ExpectFree(row, 25, 32, "list row");
}

TEST_F(CompanionScreensTest, EditorFormLeavesValuesHeaderSavingRowAndHelpFree) {
  ShowScreen(58, true);
  const struct {
    int row, width;
  } fields[] = {{5, 30}, {6, 15}, {7, 5}, {8, 10}, {9, 2}, {10, 2}, {11, 2}, {12, 3}, {13, 3}, {14, 2}, {15, 10}};
  for (const auto& f : fields) {
    ExpectFree(f.row, 34, f.width, "value");
    EXPECT_TRUE(HasLabel(f.row, 1, 32)) << "no label on row " << f.row;
    EXPECT_EQ(fake.screen.At(f.row, 33).ch, ' ');
  }
  ExpectFree(7, 49, 7, "day header");
  ExpectFree(17, 8, 64, "saving row");
  for (int row = 19; row <= 21; ++row) ExpectFree(row, 8, 65, "help");
}

TEST_F(CompanionScreensTest, EditorPromptsKeepOffTheListAndCoverTheHelp) {
  ExpectInside(56, {19, 1, 23, 80}, false);
  ExpectInside(59, {19, 8, 21, 72}, true);
}

}  // namespace
