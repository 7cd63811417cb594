// Sessions started from each BBS package's drop file, watched on the
// sysop's console (a pseudo-terminal named by QUINTARA_CONSOLE), and a
// caller whose terminal answers the RIPscrip query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

// The sysop's console on a pseudo-terminal: what the door draws there is
// read back into a screen of its own (the renderer writes UTF-8).
struct Console {
  TestPty pty{true};
  std::unique_ptr<e2e::Caller> view;
  void Attach(Visit& visit) { visit.options.env["QUINTARA_CONSOLE"] = pty.path; }
  void Watch(Visit& visit) {
    view = std::make_unique<e2e::Caller>(pty.TakeMaster(), e2e::Caller::Kind::kUtf8);
    visit.caller->SetCompanion(view.get());
  }
};

TEST(DropFileSession, EachKindGivesTheNameAndSpeedOnTheStatusRowAndInTheLog) {
  struct Case {
    const char* kind;
    const char* file_on_disk;
    std::string content;
    Mode mode;
    std::string name;
    std::string speed;
  };
  const Case cases[] = {
      {"DORINFO1.DEF", "DORINFO1.DEF", e2e::DorInfo("john", "smith", 30, "38400"), Mode::kUart, "JOHN SMITH",
       "38400"},
      {"DOOR.SYS", "door.sys", e2e::DoorSys("Mary-Ann o'Brien", 30, "19200"), Mode::kFossil,
       "MARY-ANN O'BRIEN", "19200"},
      {"CHAIN.TXT", "CHAIN.TXT", e2e::ChainTxt("Zed", "Ola van der Berg", 30, "14400"), Mode::kUart,
       "OLA VAN DER BERG", "14400"},
      {"DOOR32.SYS", "DOOR32.SYS", e2e::Door32Sys(2, Visit::kTelnetFd, "Kit McLeod", 30), Mode::kTelnet,
       "KIT MCLEOD", "38400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Visit visit(c.mode);
    visit.dir.SetConfigLine(6, c.kind);
    std::filesystem::remove(visit.dir.File(c.kind));  // the demo's own drop file
    visit.dir.Write(c.file_on_disk, c.content);
    Console console;
    console.Attach(visit);
    visit.Start();
    console.Watch(visit);
    visit.ThroughStartUp();

    std::string fossil = c.mode == Mode::kFossil ? " F" : "";
    EXPECT_TRUE(console.view->WaitForScreen("Baud: " + c.speed + fossil + " / Node 1")) << console.view->ScreenText();
    std::string field = c.name.size() > 19 ? c.name.substr(0, 19) : c.name + " " + std::string(18 - c.name.size(), '*');
    EXPECT_EQ(console.view->Row(25).substr(0, 1 + 7 + 19 + 1), " User: [" + field + "]") << console.view->Row(25);
    // The console shows the caller's screen too.
    EXPECT_NE(console.view->ScreenText().find(e2e::kMainMenuText), std::string::npos);

    ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
    visit.caller->Send("Y");
    ASSERT_EQ(visit.Ended(), 0);
    std::vector<std::string> log = visit.dir.LogLines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_THAT(log[1], ::testing::StartsWith("IN: " + c.name + " "));
    EXPECT_THAT(log[1], ::testing::EndsWith(" " + c.speed + " Color"));
  }
}

// A sysop's local log-in through a stdio door: FOSSIL on the command line,
// a drop file that reports a local session, and the sysop at the door's
// standard input and output (a socket, or a terminal). The door plays as in
// local mode there: that end receives the console's picture, status rows
// included, and its keys play, even when QUINTARA_CONSOLE names another
// terminal. Nothing is asked of a remote terminal.
TEST(DropFileSession, LocalSessionOnAStdioDoorIsPlayedOnStandardInputAndOutput) {
  auto Replace = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char* kind;
    std::string content;
    bool pty;          // standard input and output a terminal, else a socket
    bool sysopConsole;  // QUINTARA_CONSOLE names a terminal as well
    std::string name;
  };
  const Case cases[] = {
      {"DOOR.SYS", e2e::DoorSys("Orla Fenwick", 30, "0", "GR", "COM0:"), false, false, "ORLA FENWICK"},
      {"DORINFO1.DEF", Replace(e2e::DorInfo("orla", "fenwick", 30), "\r\nCOM1\r\n", "\r\nCOM0\r\n"), false, false,
       "ORLA FENWICK"},
      {"CHAIN.TXT", e2e::ChainTxt("Orla", "Orla Fenwick", 30, "KB"), true, false, "ORLA FENWICK"},
      {"DOOR32.SYS", e2e::Door32Sys(0, 0, "Orla Fenwick", 30), false, true, "ORLA FENWICK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    e2e::GameDir dir;
    dir.SetConfigLine(6, c.kind);
    dir.Write(c.kind, c.content);
    e2e::DoorOptions options;
    options.args = {"FOSSIL"};
    TestPty sysop(true);
    if (c.sysopConsole) options.env["QUINTARA_CONSOLE"] = sysop.path;
    TestPty terminal(true);
    e2e::SocketPair sockets;
    int here = -1;
    if (c.pty) {
      options.stdin_fd = options.stdout_fd = terminal.slave;
      here = terminal.TakeMaster();
    } else {
      options.stdin_fd = options.stdout_fd = sockets.door;
      here = sockets.TakeCaller();
    }
    e2e::DoorProcess door;
    door.Start(dir, options);
    sockets.CloseDoorEnd();
    e2e::Caller at(here, e2e::Caller::Kind::kUtf8);
    e2e::Caller elsewhere(sysop.TakeMaster(), e2e::Caller::Kind::kUtf8);
    at.SetCompanion(&elsewhere);

    ASSERT_TRUE(at.WaitForScreen("Baud: Local F / Node 1", 10)) << at.ScreenText() << dir.Read("door.stderr");
    // Row 25 may still be on its way when row 24 stands.
    at.WaitUntil([&] { return !at.Row(25).empty(); }, 5);
    EXPECT_EQ(at.Row(25).substr(0, 7 + 1 + c.name.size()), " User: [" + c.name) << at.Row(25);
    EXPECT_EQ(at.received().find("\x1b[!"), std::string::npos);  // no RIPscrip query
    ASSERT_TRUE(e2e::ToMainMenu(at, false));
    at.Send("7");
    ASSERT_TRUE(at.WaitForScreen(e2e::kQuitQuestionText)) << at.ScreenText();
    at.Send("Y");
    ASSERT_EQ(door.WaitExit(5), 0) << dir.Read("door.stderr");
    std::vector<std::string> log = dir.LogLines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_THAT(log[1], ::testing::StartsWith("IN: " + c.name + " "));
    EXPECT_THAT(log[1], ::testing::EndsWith(" Local Color"));
    EXPECT_THAT(log[2], ::testing::EndsWith(" Quit Before Playing"));
    EXPECT_FALSE(dir.Exists("QUINTARA.ERR")) << dir.Read("QUINTARA.ERR");
  }
}

TEST(DropFileSession, TerminalThatAnswersTheRipscripQuery) {
  Visit visit(Mode::kFossil);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
  Console console;
  console.Attach(visit);
  visit.Start();
  console.Watch(visit);
  ASSERT_TRUE(visit.caller->WaitForBytes("\x1b[!", 10));
  visit.caller->Send("RIPSCRIP015400");
  // The door resets the RIPscrip terminal, and says so on its console.
  ASSERT_TRUE(visit.caller->WaitForBytes("!|w0000270N02|1K|#|#|#\r", 5)) << visit.caller->received();
  EXPECT_TRUE(console.view->WaitForScreen("RIPTerm v01.54.00 Detected...", 5)) << console.view->ScreenText();
  visit.ThroughStartUp();
  ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
  visit.caller->Send("Y");
  EXPECT_EQ(visit.Ended(), 0);
}

TEST(DropFileSession, SilentTerminalCostsOneSecondAndGetsNoRipscripReset) {
  Visit visit(Mode::kUart);
  visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
  visit.Start();
  ASSERT_TRUE(visit.caller->WaitForBytes("\x1b[!", 10));
  double asked = e2e::Now();
  size_t after_query = visit.caller->received().size();
  ASSERT_TRUE(visit.caller->WaitUntil([&] { return visit.caller->received().size() > after_query; }, 5));
  double waited = e2e::Now() - asked;
  EXPECT_GT(waited, 0.9);
  EXPECT_LT(waited, 2.0);
  visit.ThroughStartUp();
  EXPECT_EQ(visit.caller->received().find("!|w0000270N02"), std::string::npos);
  ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
  visit.caller->Send("Y");
  EXPECT_EQ(visit.Ended(), 0);
}

}  // namespace
