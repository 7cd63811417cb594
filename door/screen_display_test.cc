#include "door/screen_display.h"

#include <gtest/gtest.h>

#include <map>

#include "door/door_session.h"
#include "door/screen_test_fixture.h"
#include "formats/test_screen_library.h"
#include "platform/ansi_interpreter.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace {

const std::string E = "\x1b";

using ScreenDisplayTest = ScreenTestFixture;

TEST_F(ScreenDisplayTest, DisplayScreenCommands) {
  struct Case {
    std::string data;
    std::string sent;
    std::string row5;  // columns 1 to 20
  } cases[] = {
      {Pos(5, 10) + "Hello" + E + "F0" + E + "J" + "\x03" + "!",
       At(5, 10) + "Hello" + E + "[0;30m" + E + "[3C" + "!", "         Hello   !  "},
      {Pos(5, 1) + E + "X" + E + "F\x0e" + "A" + E + "B\x01" + "B",
       At(5, 1) + "X" + E + "[1;33m" + "A" + E + "[44m" + "B", "XAB                 "},
      // Commands cut off by the end of the data stop the screen cleanly.
      {Pos(5, 1) + "AB" + E + "P" + "\x05", At(5, 1) + "AB", "AB                  "},
      {Pos(5, 1) + "AB" + E + "F", At(5, 1) + "AB", "AB                  "},
      {Pos(5, 1) + "AB" + E, At(5, 1) + "AB", "AB                  "},
      {Pos(5, 1) + "A@B", At(5, 1) + "A@B", "A@B                 "},
      // An "@" that nothing closes before a command is text; the command is
      // carried out, not sent as it is.
      {Pos(5, 1) + "A@B" + E + "F\x0e" + "C@", At(5, 1) + "A@B" + E + "[1;33m" + "C@", "A@BC@               "},
  };
  for (const Case& c : cases) {
    SetUp();
    PutLibrary({{2, c.data}});
    DisplayScreen(2, false);
    SCOPED_TRACE(c.sent);
    EXPECT_EQ(env.link.TakeSent(), c.sent);
    EXPECT_EQ(env.screen.RowText(5, 1, 20), c.row5);
  }
}

TEST_F(ScreenDisplayTest, DisplayScreenColourSixteenAndClearFirst) {
  PutLibrary({{1, Pos(2, 2) + "x" + E + "F\x10" + "y"}});
  // The byte 16 clears both screens in the current background.
  Session.CurBg = 1;
  DisplayScreen(1, false);
  EXPECT_EQ(env.link.TakeSent(), At(2, 2) + "x" + E + "[44m" + E + "[2J" + "y");
  // Cleared first: on black, both cursors to the top left.
  env.screen.WriteDirect(10, 1, "old", 7);
  DisplayScreen(1, true);
  EXPECT_EQ(env.link.TakeSent().substr(0, 15), E + "[40m" + E + "[2J" + At(1, 1));
  EXPECT_EQ(env.screen.RowText(10, 1, 3), "   ");
}

TEST_F(ScreenDisplayTest, DisplayScreenMacros) {
  Session.Config.SysopName = "Smith";
  Session.Config.BbsName = "The Long Board Name";
  Session.Config.BbsType = "Hub";
  Session.Config.CommentLine = "Play fair";
  Session.CopyrightText = "(c) Us";
  Session.TimeAdjust = 10;
  struct Case {
    std::string macro;
    std::string shown;
  } cases[] = {
      {"@~SYSOP~~~~~@", "   Smith     "},
      {"@SYSOP@", "Smith  "},
      {"@BBS@", "The L"},
      {"@CONFIGBBS@", "The Long Bo"},
      {"@CONFIGSYSOP....@", "Smith            "},
      {"@BBSTYPE~~@", "   Hub     "},
      {"@ADJ@", "10"},
      {"@FN@", "QUIN"},
      {"@~GAMENAME@", "Quintarra  "},
      {"@VERSION~~~~@", "Version 1.0  "},
      {"@COPYRIGHT@", "(c) Us     "},
      {"@COMMENT~~~~~@", "  Play fair   "},
      {"@~BBS@", "The Lo"},  // longer than its field: cut from the start
      {"@NOTHING@", "         "},
  };
  for (const Case& c : cases) {
    env.link.TakeSent();
    PutLibrary({{4, Pos(1, 1) + c.macro + "|"}});
    DisplayScreen(4, false);
    SCOPED_TRACE(c.macro);
    EXPECT_EQ(env.link.TakeSent(), At(1, 1) + c.shown + "|");
    EXPECT_EQ(env.screen.RowText(1, 1, static_cast<int>(c.shown.size()) + 1), c.shown + "|");
  }
}

TEST_F(ScreenDisplayTest, DisplayScreenStopsForAnAbortKey) {
  PutLibrary({{7, Pos(1, 1) + "one" + Pos(2, 1) + "two" + Pos(3, 1) + "three"}});
  Session.ScreenAbortable = true;
  Session.AbortKeys = "1234567A";

  env.link.PushIncoming("3");
  DisplayScreen(7, false);
  EXPECT_EQ(env.link.TakeSent(), At(1, 1));
  EXPECT_EQ(Session.LastKey, "3");

  env.link.PushIncoming("9");  // not an abort key: the screen goes on
  DisplayScreen(7, false);
  EXPECT_EQ(env.link.TakeSent(), At(1, 1) + "one" + At(2, 1) + "two" + At(3, 1) + "three");
  EXPECT_EQ(Session.LastKey, "");

  Local();
  env.screen.Clear();
  env.keyboard.PushText("xa");  // local keys in local mode; case does not matter
  DisplayScreen(7, false);
  EXPECT_EQ(env.screen.RowText(1, 1, 3), "one");
  EXPECT_EQ(env.screen.RowText(2, 1, 3), "   ");
  EXPECT_EQ(Session.LastKey, "a");
}

TEST_F(ScreenDisplayTest, DisplayScreenFileChoiceAndSharing) {
  // Missing library or screen: nothing shown, nothing thrown.
  DisplayScreen(3, false);
  PutLibrary({{1, Pos(1, 1) + "slb"}});
  DisplayScreen(9, false);
  EXPECT_EQ(env.link.sent(), "");

  env.files.Put("QUINTARA.XYZ", BuildTestLibrary({{1, Pos(1, 1) + "xyz"}}));
  DisplayScreen(1, false, "XYZ");
  DisplayScreen(1, false, "   ");
  EXPECT_EQ(env.link.TakeSent(), At(1, 1) + "xyz" + At(1, 1) + "slb");

  // Another node holds the library: retried once a second.
  Session.MultiNodeOn = true;
  env.files.HoldLock("QUINTARA.SLB", 2);
  double before = env.clock.SecondsSinceMidnight();
  DisplayScreen(1, false);
  EXPECT_EQ(env.link.TakeSent(), At(1, 1) + "slb");
  EXPECT_DOUBLE_EQ(env.clock.SecondsSinceMidnight() - before, 2.0);
  EXPECT_EQ(Session.ShareRetries, 0);
}

class IntroTest : public ScreenDisplayTest {
 protected:
  std::string clearText = E + "[40m" + E + "[2J" + At(1, 1);
};

TEST_F(IntroTest, SentInTwentyThreePiecesAndTheRest) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  env.files.Put("QUINTARA.ANS", text + "\x1a");
  double before = env.clock.SecondsSinceMidnight();
  DisplayAnsAsc();
  EXPECT_EQ(env.link.sent(), clearText + text);
  EXPECT_EQ(env.link.send_calls(), 1 + 23 + 1);  // the clear, 23 pieces of 4, one of 8
  // The 5-second pause, then the twelve steps of the wipe.
  EXPECT_NEAR(env.clock.SecondsSinceMidnight() - before, 5.0 + 12 * 0.0075, 1e-9);
  // The wipe at the end leaves the play area blank.
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(env.screen.RowText(r), std::string(80, ' ')) << r;
  EXPECT_EQ(Session.CurrentProc, "ScrollTen");
}

TEST_F(IntroTest, TheLetterSStopsAtOnce) {
  std::string text(46, 'z');
  env.files.Put("QUINTARA.ANS", text + "\x1a");
  env.link.PushIncoming("S");
  double before = env.clock.SecondsSinceMidnight();
  DisplayAnsAsc();
  EXPECT_EQ(env.link.sent(), clearText + "zz");
  EXPECT_DOUBLE_EQ(env.clock.SecondsSinceMidnight(), before);

  // The sysop's keyboard stops it too while a caller watches.
  SetUp();
  env.files.Put("QUINTARA.ANS", text + "\x1a");
  env.keyboard.PushChar('S');
  DisplayAnsAsc();
  EXPECT_EQ(env.link.sent(), clearText + "zz");

  // Locally the console's ANSI driver draws the file; a local "s" stops too.
  SetUp();
  Local();
  env.files.Put("QUINTARA.ANS", E + "[2J" + E + "[1;31mHi\x1a");
  env.keyboard.PushChar('s');
  DisplayAnsAsc();
  EXPECT_EQ(env.screen.RowText(1, 1, 2), "Hi");
  EXPECT_EQ(env.screen.At(1, 1).attr, 0x0C);
}

TEST_F(IntroTest, FileContents) {
  struct Case {
    std::string file;
    std::string sent;
  } cases[] = {
      {"AB" + E + "[2JCD" + E + "[2JEF\x1a", "ABCD" + E + "[2JEF"},
      {"Hello", "Hell"},  // no end-of-file mark: the last character is lost
      {"x", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    env.files.Put("QUINTARA.ANS", c.file);
    DisplayAnsAsc();
    EXPECT_EQ(env.link.sent(), clearText + c.sent);
  }
}

TEST_F(IntroTest, FileByColourMode) {
  env.files.Put("QUINTARA.ANS", "colour\x1a");
  env.files.Put("QUINTARA.ASC", "plain\x1a");
  Session.ColorMode = 2;
  DisplayAnsAsc();
  EXPECT_EQ(env.link.TakeSent(), E + "[40m" + E + "[2J" + At(1, 1) + "plain");
  Session.ColorMode = 0;
  DisplayAnsAsc();
  EXPECT_EQ(env.link.TakeSent(), "");
  Session.ColorMode = 1;
  env.files.Remove("QUINTARA.ANS");
  DisplayAnsAsc();
  EXPECT_EQ(env.link.TakeSent(), "");
}

// A sysop's own intro art, whatever its height, is on the console as the
// caller's terminal (80 x 25) shows it: for the whole pause each console
// row of the text window is the caller's row, and the rows below the window
// stay the sysop's status rows.
TEST_F(IntroTest, TheConsoleShowsTheCallersScreenForArtOfAnyHeight) {
  struct Case {
    const char* art;
    int lines;
    bool lastLineEnded;   // CR LF after the last line too
    std::string tail;     // more of the file after the lines
    int firstLineShown;   // on row 1 of both screens
    bool local;           // no caller: the console still shows a 25-row terminal
  } cases[] = {
      {"22 lines", 22, true, "", 1, false},
      {"23 lines", 23, true, "", 1, false},
      {"24 lines", 24, true, "", 1, false},
      {"25 lines, the last one open", 25, false, "", 1, false},
      {"25 lines", 25, true, "", 2, false},
      {"30 lines", 30, true, "", 7, false},
      {"24 lines and a word put on row 25", 24, false, E + "[25;1H" + E + "[1;33mbottom", 1, false},
      {"a clear half-way and 25 lines", 25, false, E + "[2J" + E + "[1;1H" + E + "[0;32mafter the clear", 0, false},
      {"25 lines, a local session", 25, true, "", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.art);
    SetUp();
    if (c.local) Local();
    // Art starts by clearing the screen, which the door has just done.
    std::string file = E + "[2J";
    for (int line = 1; line <= c.lines; ++line) {
      char text[64];
      std::snprintf(text, sizeof text, "\x1b[%d;3%dmLine %02d", line % 2, 1 + line % 7, line);
      file += text + std::string(static_cast<size_t>(line % 40), '.');
      if (line < c.lines || c.lastLineEnded) file += "\r\n";
    }
    file += c.tail;
    env.files.Put("QUINTARA.ANS", file + "\x1a");
    env.screen.WriteDirect(24, 1, "the sysop's status row 24", 0x1F);
    env.screen.WriteDirect(25, 1, "the sysop's status row 25", 0x1F);
    const platform::TextScreen before = env.screen;

    int checked = 0;
    env.waiter.on_wait = [&](double seconds) {
      if (seconds == 0.0075) return;  // the wipe, on the console alone
      ++checked;
      // What the caller's terminal shows of the bytes it got; locally, of
      // the file the console's driver drew.
      platform::TextScreen caller;
      platform::AnsiInterpreter terminal(caller);
      terminal.Feed(c.local ? E + "[40m" + E + "[2J" + E + "[1;1H" + file : env.link.sent());
      for (int r = 1; r <= 23; ++r) {
        for (int col = 1; col <= 80; ++col) {
          ASSERT_EQ(env.screen.At(r, col), caller.At(r, col))
              << "row " << r << " column " << col << "\n  caller:  |" << caller.RowText(r) << "|\n  console: |"
              << env.screen.RowText(r) << "|";
        }
      }
      for (int r = 24; r <= 25; ++r) EXPECT_EQ(env.screen.RowText(r), before.RowText(r));
      if (c.firstLineShown > 0) {
        char first[16];
        std::snprintf(first, sizeof first, "Line %02d", c.firstLineShown);
        EXPECT_EQ(env.screen.RowText(1, 1, 7), first);
      } else {
        EXPECT_EQ(env.screen.RowText(1, 1, 15), "after the clear");
      }
    };
    DisplayAnsAsc();
    EXPECT_GT(checked, 0);
    if (c.local) {
      EXPECT_EQ(env.link.sent(), "");
    } else {
      EXPECT_EQ(env.link.sent(), clearText + file.substr(4));
    }
  }
}

}  // namespace
