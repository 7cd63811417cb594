/*
 * Tests the reading of single screens from small libraries placed in a fake file system, then
 * checks the screens and intro files that the build produced. The first group covers the bounds of
 * index and data, the entry's fields and a refused shared open. The second feeds real files
 * through the same reader and token splitter, or draws them on a text screen in memory, to hold
 * their content to what the door's drawing needs.
 */
#include "formats/screen_library.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "formats/screen_commands.h"
#include "formats/test_screen_library.h"
#include "platform/ansi_interpreter.h"
#include "platform/coding.h"
#include "platform/fake_env.h"
#include "platform/run_time_error.h"

namespace {

const std::string kLib = "QUINTARA.SLB";
const char kEsc = 27;

TEST(ReadScreen, FindsTheEntryAndIsBoundsChecked) {
  // Three entries fill 3 * 28 = 84 bytes and the data follows at once, so "three!" occupies
  // positions 88 to 93, the end of the file.
  const std::string three = Library({"one", "", "three!"});
  struct Case {
    const char* label;
    std::optional<std::string> file;  // nothing: no library file
    int number;
    std::optional<std::string> expected;
  };
  // In the OneEntry cases the index takes 28 bytes, so "abc" starts at position 29 and the file
  // has 31 bytes. Length 3 ends at 29 - 1 + 3 = 31 and fits; length 4 ends at 32 and does not.
  const Case cases[] = {
      {"first screen", three, 1, "one"},
      {"screen 3 through the entry at offset 56", three, 3, "three!"},
      {"zero-length entry is an empty screen", three, 2, ""},
      {"number beyond the index and the file", three, 40, std::nullopt},
      {"number 0", three, 0, std::nullopt},
      {"negative number", three, -2, std::nullopt},
      {"missing file", std::nullopt, 1, std::nullopt},
      {"empty file", "", 1, std::nullopt},
      {"index cut inside the entry", three.substr(0, 27), 1, std::nullopt},
      {"index cut inside entry 3", three.substr(0, 70), 3, std::nullopt},
      {"data truncated", three.substr(0, three.size() - 1), 3, std::nullopt},
      {"entry ends exactly at the end of the file", OneEntry(29, 3, "abc"), 1, "abc"},
      {"entry one byte past the end", OneEntry(29, 4, "abc"), 1, std::nullopt},
      {"position past the end", OneEntry(40, 1, "abc"), 1, std::nullopt},
      {"position 0", OneEntry(0, 3, "abc"), 1, std::nullopt},
      {"huge position and length do not wrap", OneEntry(0xFFFFFFFF, 0xFFFFFFFF, "abc"), 1, std::nullopt},
      {"huge length", OneEntry(29, 0xFFFFFFF0, "abc"), 1, std::nullopt},
      {"position inside the index is allowed", OneEntry(1, 4, "abc"), 1, OneEntry(1, 4, "").substr(0, 4)},
  };
  for (const auto& c : cases) {
    // A fresh environment for each case keeps the library of the case before from standing in for
    // a missing one.
    platform::FakeEnv fake;
    if (c.file) fake.files.Put(kLib, *c.file);
    EXPECT_EQ(ReadScreen(kLib, c.number, false), c.expected) << c.label;
    // Checked for the refused cases too, because ReadScreen returns early from several places with
    // the file already open.
    EXPECT_EQ(fake.files.OpenCount(kLib), 0) << c.label << ": file left open";
  }
}

TEST(ReadScreen, EntryNameAndPosition) {
  platform::FakeEnv fake;
  fake.files.Put(kLib, Library({"ab", "cde"}));
  std::optional<ScreenEntry> e = ReadScreenEntry(kLib, 2, false);
  ASSERT_TRUE(e);
  // Positions count from 1: the two entries take 1 to 56 and "ab" takes 57 and 58, so "cde" starts
  // at 59.
  EXPECT_EQ(e->position, 2 * 28 + 3u);
  EXPECT_EQ(e->length, 3u);
  // The name comes back at its full 20 characters, padding included.
  EXPECT_EQ(e->name, "Screen 2            ");
  // The reader measures an entry against the file's size, not the index's: entry 3 would end at
  // byte 84, and this file has 56 + 5 = 61.
  EXPECT_FALSE(ReadScreenEntry(kLib, 3, false)) << "index shorter than the entry";
  EXPECT_FALSE(ReadScreenEntry("OTHER.SLB", 1, false));
}

TEST(ReadScreen, SharedOpenMeetsOtherNodesLocks) {
  platform::FakeEnv fake;
  fake.files.Put(kLib, Library({"x"}));
  // The lock refuses a single open, so the first read throws and the one after the catch succeeds.
  fake.files.HoldLock(kLib, 1);
  try {
    ReadScreen(kLib, 1, true);
    ADD_FAILURE() << "a refused shared open must raise the sharing error";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number(), platform::kSharingRefused);
  }
  EXPECT_EQ(ReadScreen(kLib, 1, true), "x") << "the lock is gone after one refusal";
}

// ---- The door's own screens in the library the build produced ----

TEST(ShippedScreens, BoxesOverOtherTextUseRealBlanks) {
  // ESC J only moves the caller's cursor: a box drawn over other text
  // would keep that text on the caller's screen. These are the screens the
  // door draws without clearing the screen first, and the standings title,
  // whose blank follows the rule drawn on the same row (and the network
  // standings' title, for the same reason).
  platform::FakeEnv fake;
  fake.files.Put(kLib, BuiltFile("QUINTARA.SLB"));
  for (int number : {3,  9,  10, 11, 13, 15, 16, 17, 19, 20, 22, 26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 42,
                     43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 55, 60, 87, 88, 89, 90, 91, 92, 93, 94, 95,
                     96, 97, 98, 99, 100}) {
    std::optional<std::string> data = ReadScreen(kLib, number, false);
    // Stops the test here, as the loop below dereferences `data`.
    ASSERT_TRUE(data) << number;
    // The tokens are views into `data`, which must therefore stay alive throughout the loop.
    for (const ScreenToken& token : ScreenTokens(*data)) {
      EXPECT_NE(token.kind, ScreenTokenKind::kBlanks) << "screen " << number;
    }
  }
}

TEST(ShippedIntro, AnsiArtFitsTheWindowAndPlainTextMatches) {
  std::string ans = BuiltFile("QUINTARA.ANS");
  std::string asc = BuiltFile("QUINTARA.ASC");
  // The size checks must stop the test on failure: back() and size() - 1 below need files that are
  // not empty.
  ASSERT_GT(ans.size(), 100u);
  ASSERT_GT(asc.size(), 100u);
  EXPECT_EQ(ans.back(), '\x1A');
  EXPECT_EQ(asc.back(), '\x1A');
  EXPECT_EQ(asc.find(kEsc), std::string::npos) << "the plain file has no escape sequences";

  // Shown as the door shows it: cleared window of rows 1 to 23, the last
  // byte dropped; nothing may scroll off the top.
  platform::TextScreen screen;
  screen.SetWindow(1, 23);
  platform::AnsiInterpreter console(screen);
  console.Feed(std::string_view(ans).substr(0, ans.size() - 1));
  // One scrolled line would move the bar up to row 1, so finding it on row 2 shows that the art
  // fits the window.
  EXPECT_EQ(screen.At(2, 1).ch, 0xDC) << "the top bar stays on row 2";
  EXPECT_NE(screen.RowText(5).find('\xDB'), std::string::npos) << "the title letters start on row 5";
  // Row 24 lies below the window and must stay blank.
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));

  platform::TextScreen plain;
  plain.SetWindow(1, 23);
  plain.Print(std::string_view(asc).substr(0, asc.size() - 1));
  // Both versions must show the same characters in all 23 rows of the window, so an edit to one
  // file needs the same edit in the other.
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(plain.RowText(r), screen.RowText(r)) << "row " << r;
}

}  // namespace
