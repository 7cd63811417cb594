// How BBS packages hand a node to the door: two nodes in one game
// directory told their numbers on the command line, a stdio door under a
// socket drop file, and sockets that relay bytes raw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/node_table.h"
#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

// One node's door with its caller on standard input and output and the
// sysop's console on a pseudo-terminal.
struct Node {
  explicit Node(const e2e::GameDir& dir, std::vector<std::string> words) {
    e2e::DoorOptions options;
    options.args = std::move(words);
    // At noon: a multi-node visit near midnight is cut short and asks about
    // it first, which this test is not about.
    options.faketime = "@2026-06-15 12:00:00";
    options.env["QUINTARA_CONSOLE"] = console_pty.path;
    options.stdin_fd = options.stdout_fd = sockets.door;
    door.Start(dir, options);
    sockets.CloseDoorEnd();
    caller = std::make_unique<e2e::Caller>(sockets.TakeCaller());
    console = std::make_unique<e2e::Caller>(console_pty.TakeMaster(), e2e::Caller::Kind::kUtf8);
    caller->SetCompanion(console.get());
  }
  // As far as the main menu.
  ::testing::AssertionResult ToTheMenu() { return e2e::ToMainMenu(*caller, false); }
  ::testing::AssertionResult Quit() {
    caller->Send("7");
    if (!caller->WaitForScreen(e2e::kQuitQuestionText)) {
      return ::testing::AssertionFailure() << "no quit question:\n" << caller->ScreenText();
    }
    caller->Send("Y");
    std::optional<int> status = door.WaitExit(10);
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << status.value_or(-1);
    return ::testing::AssertionSuccess();
  }

  TestPty console_pty{true};
  e2e::SocketPair sockets;
  e2e::DoorProcess door;
  std::unique_ptr<e2e::Caller> caller, console;
};

// Two nodes of a multi-node site in one game directory, with no node
// variable configured: NODE=1 and NODE=2 give each door its node, its
// record of the node table, its own drop file and its caller, at the same
// time. A door that is told no node takes node 1 and says so in the
// failure report.
TEST(NodeHandOver, TwoNodesInOneGameDirectoryByTheirNodeWords) {
  e2e::GameDir dir;
  dir.SetConfigLine(3, "Y");
  dir.SetConfigLine(6, "DOOR.SYS");
  dir.SetConfigLine(10, "");
  std::filesystem::remove(dir.File("DOOR.SYS"));
  std::string table = NewNodeTableBytes();
  const char* const names[] = {"Orla Fenwick", "Tessa Quill"};
  for (int n = 1; n <= 2; ++n) {
    NodeEntry entry = DefaultNodeEntry(n);
    entry.DropFileDir = "node" + std::to_string(n) + "\\";
    table.replace(static_cast<size_t>(n - 1) * kNodeEntrySize, kNodeEntrySize, EncodeNodeEntry(entry));
    std::filesystem::create_directory(dir.File("node" + std::to_string(n)));
    dir.Write("node" + std::to_string(n) + "/DOOR.SYS", e2e::DoorSys(names[n - 1], 30));
  }
  dir.Write("DOORINFO.DAT", table);

  Node one(dir, {"FOSSIL", "NODE=1"});
  Node two(dir, {"NODE=2", "FOSSIL"});
  ASSERT_TRUE(one.ToTheMenu());
  ASSERT_TRUE(two.ToTheMenu());
  // Both at their menus at once, each as its own node and caller.
  EXPECT_TRUE(one.console->WaitForScreen("Baud: 38400 F / Node 1")) << one.console->ScreenText();
  EXPECT_TRUE(two.console->WaitForScreen("Baud: 38400 F / Node 2")) << two.console->ScreenText();
  EXPECT_THAT(one.console->Row(25), ::testing::StartsWith(" User: [ORLA FENWICK "));
  EXPECT_THAT(two.console->Row(25), ::testing::StartsWith(" User: [TESSA QUILL "));
  ASSERT_TRUE(two.Quit());
  ASSERT_TRUE(one.Quit());
  std::vector<std::string> log = dir.LogLines();
  ASSERT_EQ(log.size(), 6u) << dir.Read("QUINTARA.LOG");
  EXPECT_THAT(log[1], ::testing::StartsWith("IN: TESSA QUILL "));
  EXPECT_THAT(log[4], ::testing::StartsWith("IN: ORLA FENWICK "));
  EXPECT_FALSE(dir.Exists("QUINTARA.ERR")) << dir.Read("QUINTARA.ERR");

  // The set-up of a host that gives the door no node number: node 1's
  // caller (in the drop file the host has written for this visit), and a
  // note for the sysop.
  dir.RenewDropFile("node1/DOOR.SYS");
  Node unnamed(dir, {"FOSSIL"});
  ASSERT_TRUE(unnamed.ToTheMenu());
  EXPECT_TRUE(unnamed.console->WaitForScreen("Baud: 38400 F / Node 1")) << unnamed.console->ScreenText();
  EXPECT_THAT(unnamed.console->Row(25), ::testing::StartsWith(" User: [ORLA FENWICK "));
  ASSERT_TRUE(unnamed.Quit());
  EXPECT_THAT(dir.Read("QUINTARA.ERR"),
              ::testing::MatchesRegex("Quintarra NOTE on [0-9-]+ at [0-9:]+: no node number \\(NODE=n on the "
                                      "command line, or the variable of configuration line 10\\); this door takes "
                                      "node 1\r\n"));
}

// A BBS with stdio doors that still writes a DOOR32.SYS of comm type 2 and
// handle -1: FOSSIL plays on standard input and output. A BBS whose socket
// relays the caller's bytes raw (RAW, with a DOOR32.SYS or SOCKET=n): no
// telnet reaches the caller. Each visit to the main menu and out.
TEST(NodeHandOver, StdioUnderASocketDropFileAndRawSockets) {
  struct Case {
    const char* why;
    Mode mode;
    int handle;  // DOOR32.SYS line 2
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"FOSSIL, DOOR32.SYS comm type 2, handle -1", Mode::kFossil, -1, {}},
      {"RAW, DOOR32.SYS socket", Mode::kTelnet, Visit::kTelnetFd, {"RAW"}},
      {"RAW SOCKET=n", Mode::kTelnet, -1, {"RAW", "SOCKET=" + std::to_string(Visit::kTelnetFd)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Visit visit(c.mode);
    visit.UseDropFile("DOOR32.SYS", e2e::Door32Sys(2, c.handle, "Kit McLeod", 30));
    visit.Start(c.words);
    visit.ThroughStartUp();
    ASSERT_TRUE(visit.Answer("7", e2e::kQuitQuestionText));
    visit.caller->Send("Y");
    ASSERT_EQ(visit.Ended(), 0) << visit.dir.Read("door.stderr");
    EXPECT_EQ(visit.caller->telnet_commands(), "");
    EXPECT_EQ(visit.caller->raw().find('\xff'), std::string::npos);
    EXPECT_EQ(visit.caller->raw().rfind("\x1b[!", 0), 0u);  // the RIPscrip query comes first
    EXPECT_THAT(visit.dir.LogLines(), ::testing::Contains(::testing::StartsWith("IN: KIT MCLEOD ")));
    EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR")) << visit.dir.Read("QUINTARA.ERR");
  }
}

}  // namespace
