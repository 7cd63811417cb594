// Remote visits as a BBS runs them: the caller on a serial line (a
// pseudo-terminal in UART mode), on standard input and output (FOSSIL
// mode), on a DOOR32.SYS telnet socket, and with a UTF-8 terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

std::string DropFileFor(Mode mode, const std::string& name, int minutes = 30) {
  if (mode == Mode::kTelnet) return e2e::Door32Sys(2, Visit::kTelnetFd, name, minutes);
  return e2e::DoorSys(name, minutes);
}
const char* DropFileName(Mode mode) { return mode == Mode::kTelnet ? "DOOR32.SYS" : "DOOR.SYS"; }

struct ModeCase {
  const char* name;
  Mode mode;
};
const ModeCase kModes[] = {{"UART", Mode::kUart}, {"FOSSIL", Mode::kFossil}, {"telnet", Mode::kTelnet}};

TEST(RemoteVisit, QuitFromTheMainMenuInEveryMode) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.name);
    Visit visit(c.mode);
    visit.UseDropFile(DropFileName(c.mode), DropFileFor(c.mode, "Tessa Quill"));
    visit.Start();
    visit.ThroughStartUp();
    ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
    visit.caller->Send("Y");
    ASSERT_EQ(visit.Ended(), 0) << visit.dir.Read("door.stderr") << visit.caller->ScreenText();
    EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Quit Before Playing"});
    EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR")) << visit.dir.Read("QUINTARA.ERR");
    if (c.mode == Mode::kTelnet) {
      EXPECT_EQ(visit.caller->telnet_commands().substr(0, 6), "\xff\xfb\x01\xff\xfb\x03");
    }
  }
}

// A visit from the main menu through one hand to the goodbye: "1" plays,
// a blank plays the selected column, Enter deals, "D" ends the hand, "Q"
// quits for today, "N" skips the standings.
void PlayOneHandAndLeave(Visit& visit) {
  ASSERT_TRUE(visit.Answer("1", "Hands Played"));
  visit.caller->Settle(200);
  visit.caller->Type(" \r \r");
  ASSERT_TRUE(visit.Answer("D", e2e::kHandLostText));
  ASSERT_TRUE(visit.Answer("Q", e2e::kStandingsFirstText));
  visit.caller->Send("N");
}

TEST(RemoteVisit, WholeVisitOnASerialLine) {
  Visit visit(Mode::kUart);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Tessa Quill", 30, "57600"));
  visit.Start();
  visit.ThroughStartUp();
  // The first thing on the line is the RIPscrip query.
  EXPECT_EQ(visit.caller->received().rfind("\x1b[!", 0), 0u);
  PlayOneHandAndLeave(visit);
  ASSERT_EQ(visit.Ended(), 0) << visit.caller->ScreenText();
  EXPECT_TRUE(visit.caller->WaitForScreen("Please Wait...", 1)) << visit.caller->ScreenText();

  std::vector<std::string> log = visit.dir.LogLines();
  ASSERT_EQ(log.size(), 3u) << visit.dir.Read("QUINTARA.LOG");
  EXPECT_EQ(log[0], std::string(58, '='));
  EXPECT_TRUE(::testing::Matches(::testing::MatchesRegex(
      "IN: TESSA QUILL [0-2][0-9]:[0-5][0-9] [01][0-9]-[0-3][0-9]-20[0-9][0-9] 57600 Color"))(log[1]))
      << log[1];
  EXPECT_TRUE(::testing::Matches(::testing::MatchesRegex("OUT: [0-2][0-9]:[0-5][0-9] Normal Exit"))(log[2]))
      << log[2];
  EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR"));
  // The bulletins name the league's player; the record is on file.
  for (const char* bulletin : {"BULLETIN.ANS", "BULLETIN.ASC"}) {
    EXPECT_NE(visit.dir.Read(bulletin).find("TESSA QUILL"), std::string::npos) << bulletin;
  }
  EXPECT_NE(visit.dir.Read("BULLETIN.ANS").find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(visit.dir.Read("BULLETIN.ASC").find('\x1b'), std::string::npos);
  EXPECT_NE(visit.dir.Read("QUINTARA.DAT").find("TESSA QUILL"), std::string::npos);
}

// The caller's screen at each step of a visit, as cells.
// The last entry is every byte the caller received.
std::vector<std::string> ScreensOfAVisit(bool utf8, const e2e::GameDir* league_from) {
  std::vector<std::string> screens;
  Visit visit(Mode::kFossil, utf8);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Tessa Quill", 30));
  if (league_from) {  // the same month's hands, so both deal the same cards
    for (const char* file : {"QUINTARA.HND", "QUINTARA.CHP"}) visit.dir.Write(file, league_from->Read(file));
  }
  visit.Start();
  auto snapshot = [&] {
    std::string cells;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        platform::Cell cell = visit.caller->screen.At(row, col);
        cells.push_back(static_cast<char>(cell.ch));
        cells.push_back(static_cast<char>(cell.attr));
      }
    }
    screens.push_back(cells);
  };
  visit.ThroughStartUp();
  snapshot();
  EXPECT_TRUE(visit.Answer("1", "Hands Played"));
  visit.caller->Settle(300);
  snapshot();
  EXPECT_TRUE(visit.Answer("D", e2e::kHandLostText));
  visit.caller->Settle(200);
  snapshot();
  EXPECT_TRUE(visit.Answer("Q", e2e::kStandingsFirstText));
  visit.caller->Send("N");
  EXPECT_EQ(visit.Ended(), 0);
  visit.caller->Pump(100);
  snapshot();
  screens.push_back(visit.caller->raw());  // the bytes as they came
  return screens;
}

TEST(RemoteVisit, Utf8CallerSeesTheSameScreensAsACp437Caller) {
  // The first visit makes the month's hands; the second deals the same.
  e2e::GameDir league;
  {
    Visit first(Mode::kFossil);
    first.UseDropFile("DOOR.SYS", e2e::DoorSys("Ivo Brandt", 30));
    first.Start();
    first.ThroughStartUp();
    ASSERT_TRUE(first.Answer("7", e2e::kQuitQuestionText));
    first.caller->Send("Y");
    ASSERT_EQ(first.Ended(), 0);
    for (const char* file : {"QUINTARA.HND", "QUINTARA.CHP"}) league.Write(file, first.dir.Read(file));
  }
  std::vector<std::string> cp437 = ScreensOfAVisit(false, &league);
  std::vector<std::string> utf8 = ScreensOfAVisit(true, &league);
  ASSERT_EQ(cp437.size(), 5u);
  ASSERT_EQ(utf8.size(), cp437.size());
  for (size_t i = 0; i + 1 < cp437.size(); ++i) EXPECT_TRUE(cp437[i] == utf8[i]) << "screen " << i;
  // The menu's frame went out as CP437 bytes to one caller and as UTF-8 to
  // the other.
  EXPECT_NE(cp437.back().find("\xc9\xcd\xcd"), std::string::npos);
  EXPECT_EQ(utf8.back().find("\xc9\xcd\xcd"), std::string::npos);
  EXPECT_NE(utf8.back().find("\u2554\u2550\u2550"), std::string::npos);
  // The cards' suits too: UTF-8 glyphs, not control bytes a UTF-8
  // terminal would not show.
  int suits = 0;
  for (const char* suit : {"\u2665", "\u2666", "\u2663", "\u2660"}) {
    suits += utf8.back().find(suit) != std::string::npos;
    EXPECT_EQ(cp437.back().find(suit), std::string::npos);
  }
  EXPECT_GT(suits, 0);
  EXPECT_EQ(utf8.back().find_first_of("\x03\x04\x05\x06"), std::string::npos);
}

TEST(RemoteVisit, FossilModeWithoutACallerOnStandardInputIsRefused) {
  Visit visit(Mode::kFossil);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Tessa Quill", 30));
  visit.options.args = {"FOSSIL"};
  visit.options.faketime = "+0 x10";  // the 5-second pause passes quickly
  visit.door.Start(visit.dir, visit.options);  // standard input and output: /dev/null
  ASSERT_EQ(visit.Ended(10), 1);  // a failure report
  std::string report = visit.dir.Read("QUINTARA.ERR");
  EXPECT_EQ(report.rfind("Quintarra ERROR 255 on ", 0), 0u) << report;
  EXPECT_NE(report.find("\r\nLast Precedure Was: "), std::string::npos) << report;
}

}  // namespace
