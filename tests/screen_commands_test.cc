// One reading of the screen library's commands: the tokens of a screen's
// data, and the door (DisplayScreen, to the console and the caller) and the
// companion programs (ShowScreen) drawing the same cells from them, for
// every command, every way the end of the data can cut one off, and the
// door's macros.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_drawing.h"
#include "door/door_session.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/test_session.h"
#include "formats/screen_commands.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/text_screen.h"

namespace {

const std::string E = "\x1b";

std::string Command(char letter, int argument) { return E + letter + static_cast<char>(argument); }
std::string F(int colour) { return Command('F', colour); }
std::string B(int colour) { return Command('B', colour); }
std::string J(int count) { return Command('J', count); }

// The tokens in short: T'text', M'macro', F14, B1, J3, P5,10.
std::string Describe(const std::vector<ScreenToken>& tokens) {
  std::string out;
  for (const ScreenToken& t : tokens) {
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case ScreenTokenKind::kText:
        out += "T'" + std::string(t.text) + "'";
        break;
      case ScreenTokenKind::kMacro:
        out += "M'" + std::string(t.text) + "'";
        break;
      case ScreenTokenKind::kForeground:
        out += "F" + std::to_string(t.value);
        break;
      case ScreenTokenKind::kBackground:
        out += "B" + std::to_string(t.value);
        break;
      case ScreenTokenKind::kBlanks:
        out += "J" + std::to_string(t.value);
        break;
      case ScreenTokenKind::kPosition:
        out += "P" + std::to_string(t.value) + "," + std::to_string(t.col);
        break;
    }
  }
  return out;
}

// The mark on every cell before a screen is drawn: what keeps it was not
// drawn on.
const platform::Cell kMark{'.', 0x07};

void Mark(platform::TextScreen& screen) {
  for (int r = 1; r <= platform::TextScreen::kRows; ++r)
    for (int c = 1; c <= platform::TextScreen::kCols; ++c) screen.Set(r, c, kMark);
}

// Screen 2 of a library holding `data`, drawn by the door with a caller
// connected; the console's cells, and the caller's bytes in `sent`.
platform::TextScreen DrawnByTheDoor(const std::string& data, std::string& sent) {
  platform::FakeEnv fake;
  fake.clock.Set("06-15-2026", 12 * 3600.0);
  StartTestSession({.remote = true, .minutes = 60, .user = "ALICE"});
  Session.Config.BbsName = "Lantern Cove";
  fake.screen.SetWindow(1, 23);
  Mark(fake.screen);
  fake.files.Put("QUINTARA.SLB", BuildTestLibrary({{2, data}}));
  DisplayScreen(2, false);
  sent = fake.link.TakeSent();
  return fake.screen;
}

// The same screen drawn by the companion programs.
platform::TextScreen DrawnByTheCompanions(const std::string& data) {
  platform::FakeEnv fake;
  Mark(fake.screen);
  fake.files.Put("QUINTARA.SLB", BuildTestLibrary({{2, data}}));
  ShowScreen(2, false);
  return fake.screen;
}

// The first cell where the two screens differ (row `skip` left out), or "".
std::string FirstDifference(const platform::TextScreen& door, const platform::TextScreen& console, int skip = 0) {
  for (int r = 1; r <= platform::TextScreen::kRows; ++r) {
    if (r == skip) continue;
    for (int c = 1; c <= platform::TextScreen::kCols; ++c) {
      platform::Cell a = door.At(r, c), b = console.At(r, c);
      if (a.ch != b.ch || a.attr != b.attr) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "row %d col %d: door '%c'/%02X, companions '%c'/%02X", r, c, a.ch, a.attr,
                      b.ch, b.attr);
        return buf;
      }
    }
  }
  return "";
}

// The cells of row 5 from column 10 as "text|attributes" (attributes in hex).
std::string Row5(const platform::TextScreen& screen, int width) {
  std::string text, attrs;
  for (int c = 10; c < 10 + width; ++c) {
    platform::Cell cell = screen.At(5, c);
    text += static_cast<char>(cell.ch);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%X", cell.attr >> 4);
    attrs += hex;
    std::snprintf(hex, sizeof hex, "%X", cell.attr & 15);
    attrs += hex;
    attrs += ' ';
  }
  return text + "|" + attrs;
}

TEST(ScreenCommands, OneReadingDrawnAlikeByTheDoorAndTheCompanions) {
  // Every case starts at row 5, column 10 in yellow on blue.
  const std::string start = Pos(5, 10) + F(14) + B(1);
  const std::string startTokens = "P5,10 F14 B1 ";
  struct Case {
    const char* label;
    std::string data;
    std::string tokens;
    bool cutOff;
    std::string row5;      // the console's row 5 from column 10 (text|attributes)
    std::string doorRow5 = {};  // the door's, where a macro makes it differ
  } cases[] = {
      {"text", start + "Hello", "T'Hello'", false, "Hello.|1E 1E 1E 1E 1E 07 "},
      {"foreground, the digit 0 for black", start + "a" + F(12) + "b" + F('0') + "c",
       "T'a' F12 T'b' F0 T'c'", false, "abc.|1E 1C 10 07 "},
      {"background, the digit 0 for black", start + "a" + B(2) + "b" + B('0') + "c", "T'a' B2 T'b' B0 T'c'",
       false, "abc.|1E 2E 0E 07 "},
      {"blanks, none for a count of 0", start + "a" + J(3) + "b" + J(0) + "c", "T'a' J3 T'b' J0 T'c'", false,
       "a   bc.|1E 1E 1E 1E 1E 1E 07 "},
      {"a count is its byte: the digit 0 is 48 blanks", start + J('0') + "x", "J48 T'x'", false,
       std::string(10, ' ') + "|" + [] {
         std::string a;
         for (int i = 0; i < 10; ++i) a += "1E ";
         return a;
       }()},
      {"position", start + "a" + Pos(5, 14) + "b" + Pos(6, 1) + "c", "T'a' P5,14 T'b' P6,1 T'c'", false,
       "a...b.|1E 07 07 07 1E 07 "},
      {"ESC and a letter that is no command: the letter is text", start + "a" + E + "Xb" + E + "@c",
       "T'a' T'Xb' T'@c'", false, "aXb@c.|1E 1E 1E 1E 1E 07 "},
      {"a letter that is no command at the very end", start + "ok" + E + "X", "T'ok' T'X'", false,
       "okX.|1E 1E 1E 07 "},
      // The end of the data cuts a command off: what came before is drawn,
      // the command is dropped.
      {"cut off: ESC last", start + "ok" + E, "T'ok'", true, "ok.|1E 1E 07 "},
      {"cut off: foreground without its colour", start + "ok" + E + "F", "T'ok'", true, "ok.|1E 1E 07 "},
      {"cut off: background without its colour", start + "ok" + E + "B", "T'ok'", true, "ok.|1E 1E 07 "},
      {"cut off: blanks without their count", start + "ok" + E + "J", "T'ok'", true, "ok.|1E 1E 07 "},
      {"cut off: position without its row", start + "ok" + E + "P", "T'ok'", true, "ok.|1E 1E 07 "},
      {"cut off: position without its column", start + "ok" + E + "P" + "\x05", "T'ok'", true, "ok.|1E 1E 07 "},
      // Macros: the door fills them in, the companion programs draw them
      // as written.
      {"a macro", start + "<@BBS~~~~~~~~@>", "T'<' M'@BBS~~~~~~~~@' T'>'", false,
       "<@BBS~~~~~~~~@>.|1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 07 ",
       "<Lantern Cove >.|1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 1E 07 "},
      {"two macros side by side", start + "@FN@@BBS@", "M'@FN@' M'@BBS@'", false,
       "@FN@@BBS@.|1E 1E 1E 1E 1E 1E 1E 1E 1E 07 ", "QUINLante.|1E 1E 1E 1E 1E 1E 1E 1E 1E 07 "},
      // An "@" that no "@" closes before the next command is text: the
      // command after it is carried out.
      {"a lone @ before a command", start + "a@b" + F(12) + "c", "T'a@b' F12 T'c'", false,
       "a@bc.|1E 1E 1E 1C 07 "},
      {"an @ closed only after a command", start + "x@y" + F(12) + "z@", "T'x@y' F12 T'z@'", false,
       "x@yz@.|1E 1E 1E 1C 1C 07 "},
      {"an @ before a position whose column is the byte @", start + "q@" + Pos(5, '@') + "w@" + Pos(5, 12) + "e",
       "T'q@' P5,64 T'w@' P5,12 T'e'", false, "q@e.|1E 1E 1E 07 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bool cutOff = false;
    EXPECT_EQ(Describe(ScreenTokens(c.data, &cutOff)), startTokens + c.tokens);
    EXPECT_EQ(cutOff, c.cutOff);

    std::string sent;
    platform::TextScreen door = DrawnByTheDoor(c.data, sent);
    platform::TextScreen console = DrawnByTheCompanions(c.data);
    const int width = static_cast<int>(c.row5.find('|'));
    EXPECT_EQ(Row5(console, width), c.row5);
    if (c.doorRow5.empty()) {
      EXPECT_EQ(FirstDifference(door, console), "");
    } else {
      EXPECT_EQ(Row5(door, width), c.doorRow5);
      EXPECT_EQ(FirstDifference(door, console, 5), "");
    }
    // The caller is sent ANSI sequences only, never a command of the
    // library.
    for (size_t at = sent.find('\x1b'); at != std::string::npos; at = sent.find('\x1b', at + 1)) {
      ASSERT_LT(at + 1, sent.size());
      EXPECT_EQ(sent[at + 1], '[') << "at byte " << at;
    }
  }
}

}  // namespace
