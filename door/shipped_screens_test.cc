// The door's own screens as the door shows them to a caller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "formats/test_screen_library.h"
#include "platform/ansi_interpreter.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace {

const std::string kLib = "QUINTARA.SLB";

TEST(ShippedScreens, CallerSeesWhatTheConsoleShows) {
  // Shown by the door with a caller connected, in the orders the door shows
  // them: the caller's terminal must end up with the console's rows 1 to 23.
  const std::vector<std::vector<int>> sequences = {
      {1}, {1, 3}, {1, 9}, {1, 3, 9}, {1, 22}, {10}, {11}, {13}, {15}, {16}, {17},
      {18, 19}, {18, 20}, {21}, {23},
  };
  for (const auto& sequence : sequences) {
    platform::FakeEnv fake;
    fake.files.Put(kLib, BuiltFile("QUINTARA.SLB"));
    fake.screen.SetWindow(1, 23);
    platform::ResetProgramState();
    Session.GameFileName = "QUINTARA";
    Session.GameTitle = "Quintarra";
    Session.VersionText = "2.1";
    Session.CopyrightText = "Copyright 1996 by the makers of this door";
    Session.Config.BbsName = "Harbour Lights";
    Session.Config.SysopName = "A. Sysop";
    Session.Config.CommentLine = "Play nice!";
    Session.TimeAdjust = 7;
    Session.ColorMode = 1;
    Session.LocalMode = false;
    Session.PortOpen = true;
    std::string label;
    for (size_t i = 0; i < sequence.size(); ++i) {
      DisplayScreen(sequence[i], i == 0);
      label += " " + std::to_string(sequence[i]);
    }
    platform::TextScreen caller;
    platform::AnsiInterpreter terminal(caller);
    terminal.Feed(fake.link.sent());
    for (int r = 1; r <= 23; ++r) {
      EXPECT_EQ(caller.RowText(r), fake.screen.RowText(r)) << "screens" << label << ", row " << r;
    }
    // The macros the door fills.
    if (sequence == std::vector<int>{1}) {
      EXPECT_EQ(fake.screen.RowText(4, 31, 20), "     Quintarra      ");
      EXPECT_EQ(fake.screen.RowText(5, 26, 30), "         Version 2.1          ");
      EXPECT_EQ(fake.screen.RowText(16, 30, 16), "Harbour Lights  ");
      EXPECT_EQ(fake.screen.RowText(17, 30, 10), "A. Sysop  ");
    }
    if (sequence == std::vector<int>{1, 3}) {
      EXPECT_EQ(fake.screen.RowText(17, 6, 50), "before then: your time today is cut to 7 minutes. ");
    }
  }
  platform::ResetProgramState();
}

// The screens of a failed start-up leave the foot of the screen, rows 22
// and 23, to the sentence that names what is wrong.
TEST(ShippedScreens, StartUpFailureScreensLeaveTheSentenceRowsFree) {
  for (int number : {10, 11, 13, 15, 16, 17}) {
    platform::FakeEnv fake;
    fake.files.Put(kLib, BuiltFile("QUINTARA.SLB"));
    fake.screen.SetWindow(1, 23);
    platform::ResetProgramState();
    Session.GameFileName = "QUINTARA";
    Session.GameTitle = "Quintarra";
    DisplayScreen(number, true);
    EXPECT_NE(fake.screen.RowText(3), std::string(80, ' ')) << "screen " << number;
    for (int row = 22; row <= 23; ++row) {
      EXPECT_EQ(fake.screen.RowText(row), std::string(80, ' ')) << "screen " << number << ", row " << row;
    }
    EXPECT_LE(fake.screen.CursorRow(), 22) << "screen " << number;
  }
  platform::ResetProgramState();
}

}  // namespace
