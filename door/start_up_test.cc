#include "door/start_up.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/caller_line.h"
#include "door/caller_link.h"
#include "door/door_session.h"
#include "door/drop_file.h"
#include "door/drop_file_record.h"
#include "door/line_editor.h"
#include "door/run_visit.h"
#include "door/sysop_keys.h"
#include "door/time_budget.h"
#include "door/utilities.h"
#include "formats/config_file.h"
#include "formats/node_table.h"
#include "formats/test_drop_file.h"
#include "formats/test_screen_library.h"
#include "formats/text.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/serial_link.h"
#include "platform/stdio_link.h"
#include "platform/telnet_link.h"
#include "platform/test_pty.h"
#include "platform/utf8_link.h"

namespace {

// A screen library whose screen n shows "SCREEN n" at row 1, column 1, so
// a test can tell which screen was shown.
std::string FixtureLibrary() {
  std::map<int, std::string> screens;
  for (int n = 1; n <= 30; ++n) screens[n] = Pos(1, 1) + "SCREEN " + std::to_string(n);
  return BuildTestLibrary(screens);
}

std::vector<std::string> SiteLines() {
  return {"Lantern Cove BBS", "Ada Q. Sysop", "N", "LOG", "Synchronet", "DOOR.SYS", "BULLETIN.ASC",
          "BULLETIN.ANS", "A comment", "", "", "3", "2", "20"};
}

struct StartUpTest : ::testing::Test {
  platform::FakeEnv fake;
  int waits = 0;
  std::deque<char> script;  // keys still to be typed
  std::vector<int> fds;

  void SetUp() override {
    // Tests that run several cases call this again: everything fresh.
    fake.screen = platform::TextScreen();
    fake.keyboard.Clear();
    fake.link = platform::FakeLink();
    fake.env.link = &fake.link;
    fake.files = platform::MemFileSystem();
    fake.system = platform::FakeSystem();
    platform::ResetProgramState();
    DoorSession& s = Session;
    s.GameTitle = "Quintarra";
    s.VersionText = "1.3";
    s.GameFileName = "QUINTARA";
    s.ProgramPrefix = "ZV";
    fake.files.Put("QUINTARA.SLB", FixtureLibrary());
    fake.files.Put("QUINTARA.CFG", CrLfLines(SiteLines()));
    fake.files.Put("DOORINFO.DAT", NewNodeTableBytes());
    fake.clock.Set("06-15-2026", 14 * 3600 + 7 * 60);
    // Keys are typed while the door waits for them (keys typed before a
    // question are not its answer), one per wait. A test that forgot a key
    // would wait for ever.
    script.clear();
    fake.waiter.on_wait = [this](double) {
      if (!script.empty()) {
        fake.keyboard.PushChar(static_cast<uint8_t>(script.front()));
        script.pop_front();
      }
      if (++waits > 100000) throw std::runtime_error("waiting for a key that never comes");
    };
  }
  void TearDown() override {
    if (platform::Link* link = OpenedLink()) link->Close();
    SetCallerStdio(0, 1);
    for (int fd : fds) close(fd);
  }

  void Keys(const std::string& keys) { script.assign(keys.begin(), keys.end()); }

  void Config(size_t line, const std::string& value) {
    std::vector<std::string> lines = SiteLines();
    lines[line - 1] = value;
    fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
  }

  // Runs `step`; the program's exit status, or -1 when it returned.
  int Run(const std::function<void()>& step) {
    try {
      RunVisit(step);
    } catch (const platform::ProgramExit& e) {
      return e.status;
    }
    return -1;
  }

  std::string Row(int row) {
    std::string text = fake.screen.RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  bool ScreenHas(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (fake.screen.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// ---- ParaInitialize: the command line ----

// Which link the start-up opened: 'L' none (local), 'F' standard input
// and output, 'T' a telnet socket, 'S' a serial line.
char LinkKind() {
  if (!Session.PortOpen) return 'L';
  platform::Link* link = OpenedLink();
  if (auto* utf8 = dynamic_cast<platform::Utf8Link*>(link)) link = &utf8->inner();
  if (dynamic_cast<platform::StdioLink*>(link)) return 'F';
  if (dynamic_cast<platform::TelnetLink*>(link)) return 'T';
  if (dynamic_cast<platform::SerialLink*>(link)) return 'S';
  return '?';
}

// Every word of the command line, wherever the door looks at it (the
// companion programs, local mode, the links, the screen options): a word is
// a whole blank-separated word in any case, or several of the door's words
// run together, never part of a path or of a longer word, and a word the
// door does not know changes nothing. The drop
// file is a remote caller's, so a line that asks for no local mode opens a
// link. '#' stands for the descriptor of a telnet socket.
TEST_F(StartUpTest, CommandLineWordsAreWholeWords) {
  struct Case {
    const char* command;
    const char* exec;   // companion program run, "" none
    int status;         // exit status, -1 when start-up went on
    char link;          // as LinkKind()
    const char* flags;  // P split, A alias, U UTF-8
    const char* user;
  } cases[] = {
      {"LOCAL", "", -1, 'L', "", "ADA Q. SYSOP"},
      {"local", "", -1, 'L', "", "ADA Q. SYSOP"},
      {"LOCAL ALIAS", "", -1, 'L', "A", "SYSOP"},
      {"  Local\tAlias  ", "", -1, 'L', "A", "SYSOP"},
      {"split LOCAL utf8", "", -1, 'L', "PU", "ADA Q. SYSOP"},
      {"? LOCAL", "", -1, 'L', "", "ADA Q. SYSOP"},
      {"FOSSIL", "", -1, 'F', "", "WANDA TESTER"},
      {"FOSSIL LOCAL", "", -1, 'L', "", "ADA Q. SYSOP"},
      {"", "", -1, 'S', "", "WANDA TESTER"},
      // Words inside other words and paths.
      {"LOCALFOSSIL", "", -1, 'L', "", "ADA Q. SYSOP"},
      {"FossilUtf8", "", -1, 'F', "U", "WANDA TESTER"},
      {"LOCALFOSSILS", "", -1, 'S', "", "WANDA TESTER"},
      {"xSPLITx xLOCALx UTF8x ALIASED", "", -1, 'S', "", "WANDA TESTER"},
      {"FOSSIL /home/edith/drop/node1/DOOR.SYS", "", -1, 'F', "", "WANDA TESTER"},
      {"FOSSIL /srv/bbs/local/node1", "", -1, 'F', "", "WANDA TESTER"},
      {"/srv/LOCAL/setup/FOSSIL.d SPLIT", "", -1, 'S', "P", "WANDA TESTER"},
      {"EDITOR SETUPS -LOCAL", "", -1, 'S', "", "WANDA TESTER"},
      {"FOSSIL NODE=3 --utf8 alias", "", -1, 'F', "A", "WANDA TESTER"},
      // The companion programs, on the sysop's console.
      {"SETUP LOCAL", "zv_setup", 1, 'L', "", ""},
      {"setup", "zv_setup", 1, 'L', "", ""},
      {"EDIT", "zv_edit", 1, 'L', "", ""},
      {"EDIT SETUP", "zv_setup", 1, 'L', "", ""},
      {"LOCAL EDIT", "zv_edit", 1, 'L', "", ""},
      {"FOSSIL LOCAL SETUP", "zv_setup", 1, 'L', "", ""},
      {"LOCALSETUP", "zv_setup", 1, 'L', "", ""},
      // The telnet socket of SOCKET=n, whatever else the line says.
      {"SOCKET=#", "", -1, 'T', "", "WANDA TESTER"},
      {"socket=# utf8", "", -1, 'T', "U", "WANDA TESTER"},
      {"FOSSIL SOCKET=# UTF8", "", -1, 'T', "U", "WANDA TESTER"},
      {"XSOCKET=#", "", -1, 'S', "", "WANDA TESTER"},
      {"SOCKET=#x", "", -1, 'S', "", "WANDA TESTER"},
      {"SOCKET = #", "", -1, 'S', "", "WANDA TESTER"},
      {"SOCKET=", "", -1, 'S', "", "WANDA TESTER"},
      {"SOCKET=X5", "", -1, 'S', "", "WANDA TESTER"},
      {"SOCKET5", "", -1, 'S', "", "WANDA TESTER"},
      {"SOCKET=99999999999", "", -1, 'S', "", "WANDA TESTER"},
  };
  TestPty line(true);
  ASSERT_TRUE(line.made);
  for (const Case& c : cases) {
    SetUp();
    fake.files.Put("DOOR.SYS", DoorSysText());
    fake.system.env["QUINTARA_COMDEV"] = line.path;
    int stdio[2], telnet[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, telnet), 0);
    SetCallerStdio(stdio[0], stdio[0]);
    std::string command = c.command;
    if (size_t at = command.find('#'); at != std::string::npos) command.replace(at, 1, std::to_string(telnet[0]));
    fake.system.command_line = command;

    int status = Run(ParaInitialize);
    const DoorSession& s = Session;
    EXPECT_EQ(status, c.status) << command;
    EXPECT_EQ(fake.system.execs, *c.exec ? std::vector<std::string>{c.exec} : std::vector<std::string>{})
        << command;
    char link = LinkKind();
    EXPECT_EQ(link, c.link) << command;
    if (*c.exec) {
      // The failed hand-over is explained on the console.
      EXPECT_TRUE(ScreenHas(std::string("exec of ") + c.exec)) << command;
    } else {
      std::string flags = c.flags;
      EXPECT_EQ(s.SplitWipe, flags.find('P') != std::string::npos) << command;
      EXPECT_EQ(s.AliasChoice, flags.find('A') != std::string::npos) << command;
      EXPECT_EQ(s.Utf8Caller, flags.find('U') != std::string::npos) << command;
      EXPECT_EQ(s.UserName, c.user) << command;
      EXPECT_EQ(s.LocalMode, c.link == 'L') << command;
      EXPECT_EQ(s.ConnectSpeed, c.link == 'L' ? "Local" : "38400") << command;
    }
    EXPECT_EQ(s.CommandLine, Upper(command)) << command;
    if (platform::Link* opened = OpenedLink()) opened->Close();
    SetCallerStdio(0, 1);
    for (int fd : {stdio[0], stdio[1], telnet[1]}) close(fd);
    if (link != 'T') close(telnet[0]);  // a telnet link closes its socket itself
  }
}

// The setup program and the record editor run only on the local console.
// Every way the door can start one (a missing configuration, SETUP, EDIT):
// where standard input and output are the caller's (FOSSIL), or the
// session is a caller's, the door starts no companion program; it ends with
// the stage's screen, sent to the caller where the command line names the
// caller's link ('#' a telnet socket), and the failure report.
TEST_F(StartUpTest, CompanionProgramsRunOnlyOnTheLocalConsole) {
  std::vector<std::string> shortCfg = SiteLines();
  shortCfg.resize(10);
  struct Case {
    const char* command;
    char cfg;           // 'P' present, 'M' missing, 'S' too short to read
    const char* exec;   // companion program run, "" none
    int screen;         // start-up screen shown, 0 none
    int report;         // run-time error of the failure report, 0 none
    char caller;        // who else sees the screen: 'F' standard output, 'T' the socket, '-' nobody
  } cases[] = {
      // No configuration: the setup program only for a sysop playing here.
      {"LOCAL", 'M', "zv_setup", 0, 0, '-'},
      {"FOSSIL LOCAL", 'M', "zv_setup", 0, 0, '-'},
      {"SETUP", 'M', "zv_setup", 0, 0, '-'},
      {"EDIT", 'M', "zv_edit", 0, 0, '-'},
      {"", 'M', "", 13, 53, '-'},
      {"FOSSIL", 'M', "", 13, 53, 'F'},
      {"fossil utf8", 'M', "", 13, 53, 'F'},
      {"FOSSIL /home/edith/drop/node1/DOOR.SYS", 'M', "", 13, 53, 'F'},
      {"SOCKET=#", 'M', "", 13, 53, 'T'},
      {"?", 'M', "", 10, 0, '-'},
      // SETUP and EDIT on a caller's line.
      {"FOSSIL SETUP", 'P', "", 10, 255, 'F'},
      {"FOSSIL EDIT", 'P', "", 10, 255, 'F'},
      {"fossil edit alias", 'M', "", 10, 255, 'F'},
      {"SETUP", 'P', "zv_setup", 0, 0, '-'},
      {"SOCKET=# SETUP", 'P', "zv_setup", 0, 0, '-'},
      // A configuration the door cannot read: SETUP mends it.
      {"SETUP", 'S', "zv_setup", 0, 0, '-'},
      {"EDIT LOCAL", 'S', "zv_edit", 0, 0, '-'},
      {"LOCAL", 'S', "", 13, 62, '-'},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.cfg == 'M') fake.files.Remove("QUINTARA.CFG");
    if (c.cfg == 'S') fake.files.Put("QUINTARA.CFG", CrLfLines(shortCfg));
    std::string before = c.cfg == 'M' ? std::string() : fake.files.Get("QUINTARA.CFG");
    int stdio[2], telnet[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, telnet), 0);
    SetCallerStdio(stdio[0], stdio[0]);
    std::string command = c.command;
    if (size_t at = command.find('#'); at != std::string::npos) command.replace(at, 1, std::to_string(telnet[0]));
    fake.system.command_line = command;

    int status = Run(ParaInitialize);
    EXPECT_EQ(fake.system.execs, *c.exec ? std::vector<std::string>{c.exec} : std::vector<std::string>{})
        << command;
    if (*c.exec) {
      EXPECT_EQ(status, 1) << command;
      EXPECT_TRUE(Session.LocalMode) << command;
      EXPECT_EQ(Session.ErrorStage, ErrorStage::kCommandLine) << command;
    } else {
      // Every screen but the command line's help is a failure.
      EXPECT_EQ(status, c.report == 0 ? 0 : 1) << command;
      EXPECT_EQ(Row(1), "SCREEN " + std::to_string(c.screen)) << command;
    }
    std::string stdioGot = ReadAvailable(stdio[1], 0);
    std::string telnetGot = ReadAvailable(telnet[1], 0);
    std::string shown = "SCREEN " + std::to_string(c.screen);
    EXPECT_EQ(stdioGot.find(shown) != std::string::npos, c.caller == 'F') << command << ": " << stdioGot;
    EXPECT_EQ(telnetGot.find(shown) != std::string::npos, c.caller == 'T') << command << ": " << telnetGot;
    if (c.report != 0) {
      std::string report = fake.files.Get("QUINTARA.ERR");
      EXPECT_EQ(report.substr(0, report.find("\r\n")),
                "Quintarra ERROR" + NumberText(c.report) + " on 06-15-2026 at 14:07:00")
          << command;
      EXPECT_NE(report.find("\r\nLast Precedure Was: ParaInitialize\r\n"), std::string::npos) << command;
    } else {
      EXPECT_FALSE(fake.files.Has("QUINTARA.ERR")) << command;
    }
    // Nothing is written in the sysop's place.
    EXPECT_EQ(fake.files.Has("QUINTARA.CFG"), c.cfg != 'M') << command;
    if (c.cfg != 'M') {
      EXPECT_EQ(fake.files.Get("QUINTARA.CFG"), before) << command;
    }

    bool telnetTaken = LinkKind() == 'T';
    if (platform::Link* opened = OpenedLink()) opened->Close();
    SetCallerStdio(0, 1);
    for (int fd : {stdio[0], stdio[1], telnet[1]}) close(fd);
    if (!telnetTaken && c.caller != 'T') close(telnet[0]);
  }
}

TEST_F(StartUpTest, ConfigurationAsTheDoorReadsIt) {
  std::vector<std::string> lines = SiteLines();
  lines[2] = " y ";
  lines[9] = "pcbnode";
  fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
  fake.system.env["PCBNODE"] = "2";
  fake.system.command_line = "LOCAL";
  EXPECT_EQ(Run(ParaInitialize), -1);
  EXPECT_TRUE(Session.MultiNodeOn);
  EXPECT_EQ(Session.Config.MultiNode, "Y");
  EXPECT_EQ(Session.Config.NodeEnvVar, "PCBNODE");
  EXPECT_EQ(Session.NodeNumber, "2");
  EXPECT_EQ(Session.Config.BbsName, "Lantern Cove BBS");
}

// ---- ParaInitialize: the node number and its record ----

TEST_F(StartUpTest, NodeNumberAndRecord) {
  const std::string blank = std::string(46, ' ');
  const std::string table = NewNodeTableBytes();
  auto record = [&](int n) { return table.substr(static_cast<size_t>(n - 1) * 46, 46); };
  struct Case {
    const char* envVar;  // configuration line 10
    std::optional<std::string> value;
    std::string node;
    std::string entry;
  } cases[] = {
      {"PCBNODE", " 3 ", "3", record(3)},
      {"PCBNODE", "4", "4", record(4)},
      {"PCBNODE", "250", "250", record(250)},
      {"PCBNODE", "007", "007", record(7)},
      {"PCBNODE", "", "1", record(1)},
      {"PCBNODE", std::nullopt, "1", record(1)},
      {"", "3", "1", record(1)},
      {"PCBNODE", "0", "0", blank},
      {"PCBNODE", "-2", "-2", blank},
      {"PCBNODE", "251", "251", blank},
      {"PCBNODE", "99999999999999999999", "99999999999999999999", blank},
      {"PCBNODE", "abc", "abc", blank},
      {"PCBNODE", "3x", "3x", blank},
      {"PCBNODE", "2.5", "2.5", blank},
      {"PCBNODE", "\x1b" "3\a", "3", record(3)},
  };
  for (const Case& c : cases) {
    SetUp();
    Config(10, c.envVar);
    if (c.value) fake.system.env["PCBNODE"] = *c.value;
    fake.system.command_line = "LOCAL";
    ASSERT_EQ(Run(ParaInitialize), -1) << c.envVar << " " << c.value.value_or("(unset)");
    EXPECT_EQ(Session.NodeNumber, c.node) << c.value.value_or("(unset)");
    EXPECT_EQ(EncodeNodeEntry(Session.Node), c.entry) << c.value.value_or("(unset)");
  }
}

TEST_F(StartUpTest, NodeTableWhereverLineElevenPutsIt) {
  std::string table = NewNodeTableBytes();
  struct Case {
    const char* line11;
    const char* path;  // where the table is, or "" for none
    std::string data;
    bool blank;
  } cases[] = {
      {"", "DOORINFO.DAT", table, false},
      {"nodes\\", "Nodes/doorinfo.dat", table, false},
      {"nodes", "nodes/DOORINFO.DAT", table, false},
      {"", "", "", true},                                 // no table at all
      {"", "DOORINFO.DAT", table.substr(0, 2 * 46), true},  // too short for node 3
  };
  for (const Case& c : cases) {
    SetUp();
    fake.files.Remove("DOORINFO.DAT");
    if (*c.path) fake.files.Put(c.path, c.data);
    fake.system.env["PCBNODE"] = "3";
    std::vector<std::string> lines = SiteLines();
    lines[9] = "PCBNODE";
    lines[10] = c.line11;
    fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
    fake.system.command_line = "LOCAL";
    ASSERT_EQ(Run(ParaInitialize), -1) << c.path;
    EXPECT_EQ(Session.Node.PortAddress, c.blank ? "    " : "03E8") << c.path;
    EXPECT_FALSE(fake.files.Has("QUINTARA.ERR")) << c.path;
  }
}

TEST_F(StartUpTest, NodeTableInAMissingDirectoryIsAFailureReport) {
  Config(11, "NOWHERE\\");
  fake.system.command_line = "LOCAL";
  EXPECT_EQ(Run(ParaInitialize), 1);
  std::string report = fake.files.Get("QUINTARA.ERR");
  EXPECT_EQ(report.substr(0, report.find("\r\n")), "Quintarra ERROR 76 on 06-15-2026 at 14:07:00");
  EXPECT_NE(report.find("Last Precedure Was: ParaInitialize"), std::string::npos);
}

// ---- ParaInitialize: the error stages and their screens ----

// Every way start-up can fail: the stage's screen (or, for a screen library
// that cannot show one, its problem in plain words to the console and the
// caller), the failure report with the stage and the cause as its third
// line, the visit in the log once the configuration says to keep one, and
// exit status 1. The command line's help is the one screen that is no
// failure.
TEST_F(StartUpTest, EveryStartUpFailureIsShownReportedLoggedAndEndsWithStatusOne) {
  std::vector<std::string> tenLines = SiteLines(), twelveLines = SiteLines();
  tenLines.resize(10);
  twelveLines.resize(12);
  std::string sixtyOne;
  for (int n = 1; n <= 61; ++n) sixtyOne += "Wanda Tester\r\n";
  const std::string library = FixtureLibrary();
  enum Library { kWhole, kMissing, kHalf, kTenBytes, kDirectory };  // kHalf: the last 5 bytes cut
  struct Case {
    const char* why;
    std::string command;
    std::string cfg;                      // empty: the site's; "DIR": a directory in its place
    std::string dropName;                 // configuration line 6; empty: DOOR.SYS
    std::optional<std::string> dropFile;  // on disk as DOOR.SYS (or dropDisk); "DIR": a directory
    std::string dropDisk;
    Library lib;
    int stage;
    std::string shown;  // row 1 of the console
    int number;         // in the report; 0: no report
    std::string cause;  // the end of the report's third line
    bool logged;
  } cases[] = {
      {"help", "?", "", "", std::nullopt, "", kWhole, 1, "SCREEN 10", 0, "", false},
      {"configuration of 10 lines", "LOCAL", CrLfLines(tenLines), "", std::nullopt, "", kWhole, 2, "SCREEN 13", 62,
       "(Configuration File): QUINTARA.CFG: the configuration holds 10 of its 14 lines", false},
      {"configuration of 12 lines", "LOCAL", CrLfLines(twelveLines), "", std::nullopt, "", kWhole, 2, "SCREEN 13", 62,
       "(Configuration File): QUINTARA.CFG: the configuration holds 12 of its 14 lines", false},
      {"a directory for the configuration", "LOCAL", "DIR", "", std::nullopt, "", kWhole, 2, "SCREEN 13", 75,
       "(Configuration File): QUINTARA.CFG: is a directory", false},
      {"drop file missing", "", "", "", std::nullopt, "", kWhole, 3, "SCREEN 15", 53,
       "(Drop File Missing): DOOR.SYS not found", true},
      {"a directory for the drop file", "", "", "", "DIR", "", kWhole, 3, "SCREEN 15", 75,
       "(Drop File Missing): DOOR.SYS is a directory", true},
      {"drop file of 61 lines", "", "", "", sixtyOne, "", kWhole, 4, "SCREEN 16", 255,
       "(Drop File Unusable): DOOR.SYS: 61 lines, more than a drop file has", true},
      {"empty drop file", "", "", "", std::string(), "", kWhole, 4, "SCREEN 16", 255,
       "(Drop File Unusable): DOOR.SYS: not a DOOR.SYS drop file", true},
      {"drop file of binary bytes", "", "", "", std::string("\x00\x01\xff\x1b\r\n\x80", 7), "", kWhole, 4,
       "SCREEN 16", 255, "(Drop File Unusable): DOOR.SYS: not a DOOR.SYS drop file", true},
      {"drop file too large", "", "", "", std::string(kMaxDropFileBytes + 10, 'x'), "", kWhole, 4, "SCREEN 16", 255,
       "(Drop File Unusable): DOOR.SYS: " + std::to_string(kMaxDropFileBytes + 10) +
           " bytes, more than a drop file has",
       true},
      {"DOOR32.SYS garbage", "", "", "DOOR32.SYS", CrLfLines({"9", "x", "", "", "", "A", "", "", "", "", ""}),
       "DOOR32.SYS", kWhole, 4, "SCREEN 16", 255, "(Drop File Unusable): DOOR32.SYS: not a DOOR32.SYS drop file",
       true},
      {"unknown kind", "", "", "EXITINFO.BBS", DoorSysText(), "EXITINFO.BBS", kWhole, 10, "SCREEN 11", 255,
       "(Unknown Drop File Kind): configuration line 6 names no known drop file: EXITINFO.BBS", true},
      {"small-letter dorinfo", "", "", "dorinfo1.def", DoorSysText(), "dorinfo1.def", kWhole, 10, "SCREEN 11", 255,
       "(Unknown Drop File Kind): configuration line 6 names no known drop file: dorinfo1.def", true},
      {"small-letter dorinfo missing", "", "", "dorinfo1.def", std::nullopt, "", kWhole, 3, "SCREEN 15", 53,
       "(Drop File Missing): dorinfo1.def not found", true},
      {"the port cannot open", "", "", "", DoorSysText(), "", kWhole, 8, "SCREEN 17", 53,
       "(Time Setting And Link): cannot open /nonexistent/quintara-test-port: No such file or directory", true},
      {"screen library missing", "LOCAL", "", "", std::nullopt, "", kMissing, 8,
       "QUINTARA.SLB file does not exist and is needed to run.", 53,
       "(Time Setting And Link): QUINTARA.SLB file does not exist and is needed to run.", true},
      {"screen library cut in its data", "LOCAL", "", "", std::nullopt, "", kHalf, 8,
       "QUINTARA.SLB file is cut short at screen 30 and is needed to run.", 62,
       "(Time Setting And Link): QUINTARA.SLB file is cut short at screen 30 and is needed to run.", true},
      {"screen library cut in its index", "LOCAL", "", "", std::nullopt, "", kTenBytes, 8,
       "QUINTARA.SLB file is cut short at screen 1 and is needed to run.", 62,
       "(Time Setting And Link): QUINTARA.SLB file is cut short at screen 1 and is needed to run.", true},
      {"screen library missing, a caller on standard input and output", "FOSSIL", "", "", DoorSysText(), "", kMissing,
       8, "QUINTARA.SLB file does not exist and is needed to run.", 53,
       "(Time Setting And Link): QUINTARA.SLB file does not exist and is needed to run.", true},
      {"a directory for the screen library", "LOCAL", "", "", std::nullopt, "", kDirectory, 8,
       "QUINTARA.SLB file cannot be read (is a directory) and is needed to run.", 75,
       "(Time Setting And Link): QUINTARA.SLB file cannot be read (is a directory) and is needed to run.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    if (c.cfg == "DIR") {
      fake.files.Remove("QUINTARA.CFG");
      fake.files.AddDirectory("QUINTARA.CFG");
    } else if (!c.cfg.empty()) {
      fake.files.Put("QUINTARA.CFG", c.cfg);
    }
    if (!c.dropName.empty()) Config(6, c.dropName);
    std::string dropPath = c.dropDisk.empty() ? "DOOR.SYS" : c.dropDisk;
    if (c.dropFile && *c.dropFile == "DIR") {
      fake.files.AddDirectory(dropPath);
    } else if (c.dropFile) {
      fake.files.Put(dropPath, *c.dropFile);
    }
    if (c.lib != kWhole) fake.files.Remove("QUINTARA.SLB");
    if (c.lib == kHalf) fake.files.Put("QUINTARA.SLB", library.substr(0, library.size() - 5));
    if (c.lib == kTenBytes) fake.files.Put("QUINTARA.SLB", library.substr(0, 10));
    if (c.lib == kDirectory) fake.files.AddDirectory("QUINTARA.SLB");
    fake.system.command_line = c.command;
    fake.system.env["QUINTARA_COMDEV"] = "/nonexistent/quintara-test-port";
    int stdio[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
    SetCallerStdio(stdio[0], stdio[0]);

    EXPECT_EQ(Run(StartUp), c.number == 0 ? 0 : 1);
    if (c.command == "FOSSIL") {
      // The library cannot show its screen: the caller reads plain lines.
      EXPECT_NE(ReadAvailable(stdio[1], 0)
                    .find(c.shown + "\x1b[1;37m\x1b[40m\x1b[2;1HPlease notify SYSOP of program failure in Quintarra\r\n"),
                std::string::npos);
    }
    if (platform::Link* link = OpenedLink()) link->Close();
    close(stdio[0]);
    close(stdio[1]);
    SetCallerStdio(0, 1);
    EXPECT_EQ(Session.ErrorStage, static_cast<ErrorStage>(c.stage));
    EXPECT_EQ(Row(1), c.shown);
    std::string report = fake.files.Get("QUINTARA.ERR");
    if (c.number == 0) {
      EXPECT_FALSE(fake.files.Has("QUINTARA.ERR"));
    } else {
      EXPECT_EQ(report, "Quintarra ERROR" + NumberText(c.number) +
                            " on 06-15-2026 at 14:07:00\r\nLast Precedure Was: " +
                            (c.lib == kWhole ? "ParaInitialize" : "StartUp") + "\r\nStart-Up Stage " +
                            std::to_string(c.stage) + " " + c.cause + "\r\n");
    }
    std::string log = fake.files.Get("QUINTARA.LOG");
    if (c.logged) {
      EXPECT_EQ(log.substr(0, 60), std::string(58, '=') + "\r\n");
      const std::string out = "\r\nOUT: 14:07 Ended By Error " + std::to_string(c.number) + " (See QUINTARA.ERR)\r\n";
      EXPECT_EQ(log.substr(log.size() - std::min(log.size(), out.size())), out);
    } else {
      EXPECT_FALSE(fake.files.Has("QUINTARA.LOG"));
    }
  }
}

// The door and zv_setup judge the configuration by one table of rules: a
// configuration the setup program would save starts a local game and a
// caller's visit (up to the link, which this fixture cannot open), and one
// the door refuses for a line of it is one the setup program refuses to
// save, naming that line.
TEST_F(StartUpTest, TheDoorStartsWithEveryConfigurationTheSetupProgramSaves) {
  struct Case {
    size_t line;
    std::string value;
  } cases[] = {
      {0, ""},
      {2, ""},
      {2, "   "},
      {2, "\x1b"},
      {2, "x"},
      {6, ""},
      {6, "EXITINFO.BBS"},
      {6, "dorinfo1.def"},
      {6, "DORINFO3.DEF"},
      {6, "door.sys"},
      {6, "CHAIN.TXT"},
      {6, "DOOR32.SYS"},
      {6, "CALLINFO.BBS"},
      {6, "SFDOORS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " \"" + c.value + "\"");
    std::vector<std::string> lines = SiteLines();
    if (c.line > 0) lines[c.line - 1] = c.value;
    const ConfigFault fault = FirstConfigFault(SetupConfigFromText(CrLfLines(lines)));

    // A local game.
    SetUp();
    fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
    fake.system.command_line = "LOCAL";
    const bool localStarts = Run(ParaInitialize) == -1;
    // A caller's visit, the drop file there under the name of line 6.
    SetUp();
    fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
    fake.files.Put(Trim(lines[5]).empty() ? "DOOR.SYS" : Trim(lines[5]), DoorSysText());
    fake.system.env["QUINTARA_COMDEV"] = "/nonexistent/quintara-test-port";
    fake.system.command_line = "";
    Run(ParaInitialize);
    if (platform::Link* link = OpenedLink()) link->Close();
    const int stage = static_cast<int>(Session.ErrorStage);
    // Stage 8 is the link; 4 a drop file of another kind than this one.
    const bool visitStarts = stage == 0 || stage == 4 || stage == 8;

    if (fault.line == 0) {
      EXPECT_TRUE(localStarts);
      EXPECT_TRUE(visitStarts) << "stage " << stage;
    }
    if (!localStarts) { EXPECT_EQ(fault.line, 2); }
    if (!visitStarts) { EXPECT_EQ(fault.line, 6) << "stage " << stage; }
    EXPECT_EQ(fault.line != 0, c.line != 0 && (!localStarts || !visitStarts));
  }
}

// The bytes of a failed start-up on the caller's screen: cleared, then the
// fixture's screen n (its text at row 1), or plain lines from row 1, then
// the sentence's rows at the foot.
std::string FailureBytes(int screen, const std::vector<std::string>& lines, const std::vector<std::string>& sentence) {
  const std::string white = "\x1b[1;37m\x1b[40m";
  auto at = [](int row) { return "\x1b[" + std::to_string(row) + ";1H"; };
  std::string bytes = "\x1b[40m\x1b[2J\x1b[1;1H";
  if (screen != 0) bytes += "\x1b[1;1HSCREEN " + std::to_string(screen);
  int row = 1;
  for (const std::string& line : lines) bytes += white + at(row++) + line;
  row = 24 - static_cast<int>(sentence.size());
  for (const std::string& text : sentence) bytes += white + at(row++) + text;
  // The caller's cursor ends at the start of a line.
  return bytes + "\r\n";
}

// Every way a start-up fails, for every way a host hands over its caller:
// on standard input and output (FOSSIL), on a telnet socket (SOCKET=n), or
// none the door knows of before a drop file tells it (no word: a serial
// line) or at all (LOCAL). Where the session names the caller's link, the
// caller gets exactly the console's picture: the cleared screen, the
// failure's screen and the sentence naming what is wrong; the door waits
// for what it sent to be read, then gives the caller ten seconds, and ends
// with status 1. Where no caller's link is known it ends at once, the
// picture on the console only. '#' is the telnet socket's descriptor.
TEST_F(StartUpTest, EveryStartUpFailureReachesTheCallerOnTheLinkTheCommandLineNames) {
  std::vector<std::string> tenLines = SiteLines();
  tenLines.resize(10);
  enum Setup { kNoConfig, kShortConfig, kNoDropFile, kEmptyDropFile, kUnknownKind, kNoNodeTable, kNoLibrary,
               kNoSysopName, kNoSerialDevice };
  struct Case {
    const char* why;
    Setup setup;
    const char* command;  // the link's words are added by the column
    int screen;           // 0: `lines` instead
    std::vector<std::string> lines;
    std::vector<std::string> sentence;
    const char* links;  // the columns this failure can happen in: F, T, - (none named), L (LOCAL)
  } cases[] = {
      {"no configuration", kNoConfig, "", 13, {},
       {"Quintarra could not start: QUINTARA.CFG not found; a caller's session cannot",
        "start without it."},
       "FT-"},
      {"a configuration of 10 lines", kShortConfig, "", 13, {},
       {"Quintarra could not start: QUINTARA.CFG: the configuration holds 10 of its 14", "lines."}, "FT-L"},
      {"a NODE= word that names no node", kNoDropFile, "NODE=0", 10, {},
       {"Quintarra could not start: NODE=0 names no node: NODE=n takes a node number", "from 1 to 250."},
       "FT-"},
      {"SETUP on a caller's line", kNoDropFile, "SETUP", 10, {},
       {"Quintarra could not start: SETUP on a caller's line: the companion programs run",
        "on the local console only."},
       "F"},
      {"no drop file", kNoDropFile, "", 15, {}, {"Quintarra could not start: DOOR.SYS not found."}, "FT-"},
      {"an empty drop file", kEmptyDropFile, "", 16, {},
       {"Quintarra could not start: DOOR.SYS: not a DOOR.SYS drop file."}, "FT-"},
      {"a drop file of no known kind", kUnknownKind, "", 11, {},
       {"Quintarra could not start: configuration line 6 names no known drop file:", "EXITINFO.BBS."}, "FT-"},
      {"the node table in a missing directory", kNoNodeTable, "", 0,
       {"Path Not Found", "Please notify SYSOP of program failure in Quintarra"},
       {"Quintarra could not start: NOWHERE/DOORINFO.DAT: path not found."}, "FT-L"},
      {"no screen library", kNoLibrary, "", 0,
       {"QUINTARA.SLB file does not exist and is needed to run.",
        "Please notify SYSOP of program failure in Quintarra"},
       {}, "FTL"},
      {"no sysop's name for a local session", kNoSysopName, "", 13, {},
       {"Quintarra could not start: configuration line 2 (the sysop's name) in",
        "QUINTARA.CFG is empty: a local session needs it as the player's name."},
       "L"},
      {"no serial device", kNoSerialDevice, "", 17, {},
       {"Quintarra could not start: cannot open /nonexistent/quintara-test-port: No such",
        "file or directory."},
       "-"},
  };
  for (const Case& c : cases) {
    for (char link : std::string(c.links)) {
      SCOPED_TRACE(std::string(c.why) + ", link " + link);
      SetUp();
      switch (c.setup) {
        case kNoConfig: fake.files.Remove("QUINTARA.CFG"); break;
        case kShortConfig: fake.files.Put("QUINTARA.CFG", CrLfLines(tenLines)); break;
        case kNoDropFile: break;
        case kEmptyDropFile: fake.files.Put("DOOR.SYS", ""); break;
        case kUnknownKind:
          Config(6, "EXITINFO.BBS");
          fake.files.Put("EXITINFO.BBS", DoorSysText());
          break;
        case kNoNodeTable: Config(11, "NOWHERE\\"); break;
        case kNoLibrary:
          fake.files.Remove("QUINTARA.SLB");
          fake.files.Put("DOOR.SYS", DoorSysText());
          break;
        case kNoSysopName: Config(2, ""); break;
        case kNoSerialDevice: fake.files.Put("DOOR.SYS", DoorSysText()); break;
      }
      fake.system.env["QUINTARA_COMDEV"] = "/nonexistent/quintara-test-port";
      int stdio[2], telnet[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, telnet), 0);
      SetCallerStdio(stdio[0], stdio[0]);
      std::string command = c.command;
      if (link == 'F') command += " FOSSIL";
      if (link == 'T') command += " SOCKET=" + std::to_string(telnet[0]);
      if (link == 'L') command += " LOCAL";
      fake.system.command_line = command;
      // The caller reads whatever arrives while the door waits.
      std::string stdioGot, telnetGot;
      fake.waiter.on_wait = [&](double) {
        stdioGot += ReadAvailable(stdio[1], 0);
        telnetGot += ReadAvailable(telnet[1], 0);
      };
      const double start = fake.clock.SecondsSinceMidnight();

      EXPECT_EQ(Run(StartUp), 1);
      stdioGot += ReadAvailable(stdio[1], 0);
      telnetGot += ReadAvailable(telnet[1], 0);
      const double waited = fake.clock.SecondsSinceMidnight() - start;
      bool telnetTaken = dynamic_cast<platform::TelnetLink*>(OpenedLink()) != nullptr;

      const std::string picture = FailureBytes(c.screen, c.lines, c.sentence);
      EXPECT_EQ(stdioGot, link == 'F' ? picture : "");
      EXPECT_EQ(telnetGot, link == 'T' ? "\xff\xfb\x01\xff\xfb\x03" + picture : "");
      if (link == 'F' || link == 'T') {
        // Read at the first wait, then the ten seconds.
        EXPECT_NEAR(waited, 0.05 + 10, 1e-6);
      } else {
        EXPECT_EQ(waited, 0);
      }
      // The console shows the same picture.
      EXPECT_EQ(Row(1), c.screen != 0 ? "SCREEN " + std::to_string(c.screen) : c.lines[0]);
      for (size_t i = 0; i < c.sentence.size(); ++i) {
        EXPECT_EQ(Row(24 - static_cast<int>(c.sentence.size()) + static_cast<int>(i)), c.sentence[i]);
      }
      EXPECT_EQ(Row(24 - static_cast<int>(c.sentence.size()) - 1), "");
      EXPECT_NE(fake.files.Get("QUINTARA.ERR").find("\r\nStart-Up Stage "), std::string::npos);
      EXPECT_FALSE(Session.PortOpen);

      SetCallerStdio(0, 1);
      for (int fd : {stdio[0], stdio[1], telnet[1]}) close(fd);
      if (!telnetTaken) close(telnet[0]);
    }
  }
}

// How the pause of a failed start-up ends, a caller on standard input and
// output and no drop file: ten seconds once the caller has read the screen;
// five more first while the caller reads nothing (what was sent is given
// that long to leave); sooner for a key of the caller's or the sysop's; at
// once for a caller who hangs up, whose hang-up runs no exit sequence (no
// visit has begun), the failure being reported and logged once.
TEST_F(StartUpTest, AFailedStartUpWaitsForItsCallerToRead) {
  struct Case {
    const char* why;
    bool reads;       // the caller reads what arrives
    char act;         // at 3 seconds: 'K' the caller types, 'S' the sysop types, 'H' the caller hangs up, '-' nothing
    double from, to;  // the seconds waited, at least and less than
  } cases[] = {
      {"a caller who reads", true, '-', 10.05, 10.06},
      {"a caller who reads nothing", false, '-', 15, 15.06},
      {"a caller's key", true, 'K', 3, 4.1},
      {"the sysop's key", true, 'S', 3, 3.1},
      {"a caller who hangs up", true, 'H', 3, 4.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    bool exitSequence = false;
    Hooks.ExitSequence = [&exitSequence] {
      exitSequence = true;
      CloseCommPort();
    };
    int stdio[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
    SetCallerStdio(stdio[0], stdio[0]);
    fake.system.command_line = "FOSSIL";
    const double start = fake.clock.SecondsSinceMidnight();
    bool acted = false;
    std::string got;
    fake.waiter.on_wait = [&](double) {
      if (c.reads && stdio[1] >= 0) got += ReadAvailable(stdio[1], 0);
      if (acted || fake.clock.SecondsSinceMidnight() - start < 3) return;
      acted = true;
      if (c.act == 'K') {
        ASSERT_EQ(write(stdio[1], "x", 1), 1);
      }
      if (c.act == 'S') fake.keyboard.PushChar('x');
      if (c.act == 'H') {
        close(stdio[1]);
        stdio[1] = -1;
      }
    };

    EXPECT_EQ(Run(StartUp), 1);
    const double waited = fake.clock.SecondsSinceMidnight() - start;
    EXPECT_GE(waited, c.from);
    EXPECT_LT(waited, c.to);
    if (c.reads) {
      EXPECT_NE(got.find("SCREEN 15"), std::string::npos);
    }
    EXPECT_FALSE(exitSequence);
    std::string report = fake.files.Get("QUINTARA.ERR");
    EXPECT_EQ(report.substr(report.find("\r\nStart-Up")),
              "\r\nStart-Up Stage 3 (Drop File Missing): DOOR.SYS not found\r\n");
    std::string text = fake.files.Get("QUINTARA.LOG");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    SetCallerStdio(0, 1);
    close(stdio[0]);
    if (stdio[1] >= 0) close(stdio[1]);
  }
}

// Visits on node 1, one after another, as hosts hand them over: a visit
// never takes its caller from the drop file an earlier visit on the node
// read (the same lines and time), nor from one older than the end of the
// node's last visit; it ends then with the missing drop file's screen and
// a sentence naming the file. A drop file the host has written anew is
// taken, whatever its lines; a local game reads none; another node judges
// by its own record; a record that cannot be written lets the visit go on
// and tells the sysop.
TEST_F(StartUpTest, AVisitTakesNoCallerFromADropFileItsHostDidNotWriteForIt) {
  const std::string wanda = DoorSysText();
  const std::string bob = DoorSysText({.name = "Bob Player"});
  auto recordTime = [&] { return fake.files.ModifiedTime("QUINTARA.N1").value_or(-1); };
  const std::string readBefore =
      "DOOR.SYS is an earlier visit's (node 1): the host writes this visit's drop file elsewhere";
  const std::string older =
      "DOOR.SYS is older than the last visit on node 1: the host writes this visit's drop file elsewhere";
  struct Step {
    const char* why;
    std::function<void()> host;  // what the host leaves before the visit
    const char* command;
    const char* user;   // the caller taken; "" refused
    std::string cause;  // of a refusal
  } steps[] = {
      {"the node's first visit", [&] { fake.files.Put("DOOR.SYS", wanda); }, "", "WANDA TESTER", ""},
      {"the same file again", [] {}, "", "", readBefore},
      {"and again, the refusal changes nothing", [] {}, "", "", readBefore},
      {"the host writes the same lines anew", [&] { fake.files.Put("DOOR.SYS", wanda); }, "", "WANDA TESTER", ""},
      {"another caller's file from before that visit's end",
       [&] {
         fake.files.Put("DOOR.SYS", bob);
         fake.files.SetModifiedTime("DOOR.SYS", recordTime() - 1);
       },
       "", "", older},
      {"a local game reads no drop file", [] {}, "LOCAL", "ADA Q. SYSOP", ""},
      {"node 2 judges by its own record", [] {}, "NODE=2", "BOB PLAYER", ""},
      {"a local session's drop file, new", [&] { fake.files.Put("DOOR.SYS", DoorSysText({.port = "COM0:"})); },
       "FOSSIL", "WANDA TESTER", ""},
      {"a local session's drop file, again", [] {}, "FOSSIL", "", readBefore},
      {"a record that cannot be written",
       [&] {
         fake.files.Put("DOOR.SYS", bob);
         fake.files.FailWriteAfter(1, platform::kDiskFull);
       },
       "", "BOB PLAYER", ""},
  };
  TestPty line(true);
  ASSERT_TRUE(line.made);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    // A new run of the door on the files as they are.
    platform::ResetProgramState();
    fake.screen = platform::TextScreen();
    fake.env.link = &fake.link;
    Session.GameTitle = "Quintarra";
    Session.GameFileName = "QUINTARA";
    Session.ProgramPrefix = "ZV";
    if (fake.files.Has("QUINTARA.ERR")) fake.files.Remove("QUINTARA.ERR");
    step.host();
    fake.system.env["QUINTARA_COMDEV"] = line.path;
    fake.system.command_line = step.command;
    const std::string recordBefore = fake.files.Get("QUINTARA.N1");

    int status = Run(ParaInitialize);
    if (*step.user) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(Session.UserName, step.user);
      // The visit ends.
      Run(CloseCommPort);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(Session.UserName, "");
      EXPECT_FALSE(Session.PortOpen);
      EXPECT_EQ(Row(1), "SCREEN 15");
      EXPECT_EQ(fake.files.Get("QUINTARA.ERR").substr(fake.files.Get("QUINTARA.ERR").find("\r\nStart-Up")),
                "\r\nStart-Up Stage 3 (Drop File Missing): " + step.cause + "\r\n");
      EXPECT_EQ(fake.files.Get("QUINTARA.N1"), recordBefore);
    }
    if (std::string(step.why) == "a record that cannot be written") {
      EXPECT_NE(fake.files.Get("QUINTARA.ERR").find("NOTE"), std::string::npos);
      EXPECT_NE(fake.files.Get("QUINTARA.ERR").find("QUINTARA.N1, the record of the drop file node 1 took, could "
                                                    "not be written"),
                std::string::npos)
          << fake.files.Get("QUINTARA.ERR");
      fake.files.FailWriteAfter(0);
    }
    if (platform::Link* opened = OpenedLink()) opened->Close();
  }
  // What the record holds: the file last taken on node 1, with its time.
  std::optional<DropFileStamp> record = DecodeDropRecord(fake.files.Get("QUINTARA.N1"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->path, "DOOR.SYS");
  EXPECT_TRUE(fake.files.Has("QUINTARA.N2"));
}

// DROP=path on the command line names the node's drop file, or the
// directory the host writes it to, ahead of the node table's directory;
// the kind is still line 6's. Paths are found in any case. A DROP= that
// names no file where there is none is the missing drop file, named.
TEST_F(StartUpTest, DropWordNamesTheDropFileAheadOfTheNodeTable) {
  struct Case {
    const char* command;
    const char* path;  // the drop file read, or the one missing
    const char* user;  // "" when the start-up ends
    int stage;
  } cases[] = {
      {"", "nodes/node1/DOOR.SYS", "NODE TABLE CALLER", 0},
      {"DROP=temp/", "temp/DOOR.SYS", "TEMP CALLER", 0},
      {"DROP=temp", "temp/DOOR.SYS", "TEMP CALLER", 0},
      {"drop=Temp\\", "temp/DOOR.SYS", "TEMP CALLER", 0},
      {"DROP=temp/door.sys", "temp/DOOR.SYS", "TEMP CALLER", 0},
      {"DROP=other/caller7.txt", "other/caller7.txt", "OTHER CALLER", 0},
      {"DROP=missing/", "missing/DOOR.SYS", "", 3},
      {"DROP=temp/NOPE.SYS", "temp/NOPE.SYS", "", 3},
      {"DROP=", "", "", 1},
      {"DROP=temp DROP=other/caller7.txt", "", "", 1},
  };
  TestPty line(true);
  ASSERT_TRUE(line.made);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SetUp();
    std::string table = NewNodeTableBytes();
    NodeEntry node = DefaultNodeEntry(1);
    node.DropFileDir = "nodes\\node1\\";
    table.replace(0, kNodeEntrySize, EncodeNodeEntry(node));
    fake.files.Put("DOORINFO.DAT", table);
    fake.files.Put("nodes/node1/DOOR.SYS", DoorSysText({.name = "Node Table Caller"}));
    fake.files.Put("temp/DOOR.SYS", DoorSysText({.name = "Temp Caller"}));
    fake.files.Put("other/caller7.txt", DoorSysText({.name = "Other Caller"}));
    fake.files.AddDirectory("missing");
    fake.system.env["QUINTARA_COMDEV"] = line.path;
    fake.system.command_line = c.command;

    int status = Run(ParaInitialize);
    EXPECT_EQ(status, *c.user ? -1 : 1);
    EXPECT_EQ(Session.UserName, c.user);
    if (*c.path) {
      EXPECT_EQ(Session.DropFilePath, c.path);
    }
    if (!*c.user) {
      EXPECT_EQ(Session.ErrorStage, static_cast<ErrorStage>(c.stage));
      std::string report = fake.files.Get("QUINTARA.ERR");
      std::string cause = c.stage == 3 ? std::string(c.path) + " not found" : "names no drop file: DROP=path takes";
      EXPECT_NE(report.find(cause), std::string::npos) << report;
    }
    if (platform::Link* opened = OpenedLink()) opened->Close();
  }
}

TEST_F(StartUpTest, DropFileFoundWhateverTheCaseOnDisk) {
  // Line 6 in small letters is still a DOOR.SYS; the file on disk is found
  // in any case, in the node's drop-file directory.
  Config(6, "door.sys");
  std::string table = NewNodeTableBytes();
  NodeEntry node = DefaultNodeEntry(1);
  node.DropFileDir = "  nodes\\Node1\\";
  table.replace(0, 46, EncodeNodeEntry(node));
  fake.files.Put("DOORINFO.DAT", table);
  fake.files.Put("NODES/node1/Door.Sys",
                 DoorSysText({.name = "  wanda\x1b[2J tester ", .minutes = 150, .port = "COM0:"}));
  fake.system.command_line = "";
  EXPECT_EQ(Run(ParaInitialize), -1);
  EXPECT_EQ(Session.DropFilePath, "NODES/node1/Door.Sys");
  EXPECT_EQ(Session.UserName, "WANDA [2J TESTER");
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_EQ(Session.ConnectSpeed, "Local");
  EXPECT_EQ(Session.ColorMode, 1);
  EXPECT_EQ(Session.SecondsLeft, 99 * 60 - 5);
  EXPECT_FALSE(Session.PortOpen);
}

// `count` lines, empty but for the ones given (numbered from 1), as a file.
std::string LinesText(size_t count, const std::map<size_t, std::string>& set) {
  std::vector<std::string> lines(count);
  for (const auto& [n, text] : set) lines[n - 1] = text;
  return CrLfLines(lines);
}

// Every kind of drop file and its mark of a local session. Where the
// command line hands a caller over on standard input and output (FOSSIL)
// and the drop file reports a local session, whoever sits at standard
// input and output is the session: the door plays as in local mode with
// the drop file's name and minutes, opens no link and makes them the
// console. The same drop files reporting a caller open the caller's link.
TEST_F(StartUpTest, LocalSessionOfEveryDropFileKindOnStandardIoTakesTheConsole) {
  struct Case {
    const char* kind;  // configuration line 6
    std::string file;
    const char* command;
    int consoleCalls;  // standard input and output made the console
    char link;         // as LinkKind()
    const char* user;
    int minutes;
  } cases[] = {
      {"DOOR.SYS", DoorSysText({.port = "COM0:"}), "FOSSIL", 1, 'L', "WANDA TESTER", 45},
      {"DOOR.SYS", DoorSysText({.port = "COM0"}), "FOSSIL UTF8", 1, 'L', "WANDA TESTER", 45},
      {"DOOR.SYS", DoorSysText({.port = "COM1:"}), "FOSSIL", 0, 'F', "WANDA TESTER", 45},
      {"DORINFO1.DEF", LinesText(13, {{4, "COM0"}, {5, "0 BAUD,N,8,1"}, {7, "john"}, {8, "smith"}, {12, "40"}}),
       "FOSSIL", 1, 'L', "JOHN SMITH", 40},
      {"DORINFO1.DEF", LinesText(13, {{4, "COM1"}, {5, "38400 BAUD,N,8,1"}, {7, "john"}, {8, "smith"}, {12, "40"}}),
       "FOSSIL", 0, 'F', "JOHN SMITH", 40},
      {"CHAIN.TXT", LinesText(21, {{3, "Wanda Tester"}, {16, "3600"}, {20, "KB"}}), "FOSSIL", 1, 'L',
       "WANDA TESTER", 60},
      {"CHAIN.TXT", LinesText(21, {{3, "Wanda Tester"}, {16, "3600"}, {20, "14400"}}), "FOSSIL", 0, 'F',
       "WANDA TESTER", 60},
      {"DOOR32.SYS", LinesText(11, {{1, "0"}, {2, "0"}, {6, "Wanda Tester"}, {9, "50"}, {10, "1"}, {11, "1"}}),
       "FOSSIL", 1, 'L', "WANDA TESTER", 50},
      {"DOOR32.SYS", LinesText(11, {{1, "1"}, {2, "0"}, {6, "Wanda Tester"}, {9, "50"}, {10, "1"}, {11, "1"}}),
       "FOSSIL", 0, 'F', "WANDA TESTER", 50},
      {"CALLINFO.BBS", LinesText(32, {{1, "Wanda Tester"}, {2, "5"}, {5, "30"}, {28, "LOCAL"}}), "FOSSIL", 1, 'L',
       "WANDA TESTER", 30},
      {"CALLINFO.BBS", LinesText(32, {{1, "Wanda Tester"}, {2, "3"}, {5, "30"}, {28, "REMOTE"}}), "FOSSIL", 0,
       'F', "WANDA TESTER", 30},
      {"SFDOORS.DAT", LinesText(20, {{2, "Wanda Tester"}, {5, "0"}, {7, "25"}}), "FOSSIL", 1, 'L', "WANDA TESTER",
       25},
      {"SFDOORS.DAT", LinesText(20, {{2, "Wanda Tester"}, {5, "19200"}, {7, "25"}}), "FOSSIL", 0, 'F',
       "WANDA TESTER", 25},
      // Standard input and output were never the caller's: the console
      // stays where it is.
      {"DOOR.SYS", DoorSysText({.port = "COM0:"}), "", 0, 'L', "WANDA TESTER", 45},
      {"DOOR32.SYS", LinesText(11, {{1, "0"}, {2, "0"}, {6, "Wanda Tester"}, {9, "50"}, {10, "1"}, {11, "1"}}),
       "", 0, 'L', "WANDA TESTER", 50},
      {"DOOR.SYS", DoorSysText({.port = "COM0:"}), "FOSSIL LOCAL", 0, 'L', "ADA Q. SYSOP", 99},
  };
  for (const Case& c : cases) {
    SetUp();
    int calls = 0;
    Hooks.ConsoleOnStandardIo = [&calls] { ++calls; };
    Config(6, c.kind);
    fake.files.Put(c.kind, c.file);
    int stdio[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
    SetCallerStdio(stdio[0], stdio[0]);
    fake.system.command_line = c.command;
    std::string why = std::string(c.kind) + " " + c.command + " " + (c.link == 'L' ? "local" : "remote");

    EXPECT_EQ(Run(ParaInitialize), -1) << why;
    EXPECT_EQ(calls, c.consoleCalls) << why;
    EXPECT_EQ(LinkKind(), c.link) << why;
    EXPECT_EQ(Session.LocalMode, c.link == 'L') << why;
    EXPECT_EQ(Session.UserName, c.user) << why;
    EXPECT_EQ(Session.SecondsLeft, c.minutes * 60 - 5) << why;
    if (c.link == 'L') {
      EXPECT_EQ(Session.ConnectSpeed, "Local") << why;
      // The caller's link stays shut: nothing reached standard output.
      EXPECT_EQ(ReadAvailable(stdio[1], 0), "") << why;
    }
    if (platform::Link* opened = OpenedLink()) opened->Close();
    SetCallerStdio(0, 1);
    close(stdio[0]);
    close(stdio[1]);
  }
}

TEST_F(StartUpTest, RemoteCallerOnTheFossilLink) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  fds = {pair[0], pair[1]};
  SetCallerStdio(pair[0], pair[0]);
  fake.files.Put("DOOR.SYS", DoorSysText({.graphics = "NG", .alias = "Wanderer"}));
  fake.system.command_line = "FOSSIL ALIAS";
  EXPECT_EQ(Run(ParaInitialize), -1);
  EXPECT_TRUE(Session.PortOpen);
  EXPECT_FALSE(Session.LocalMode);
  EXPECT_NE(Session.FossilMode, 0);
  EXPECT_EQ(Session.UserName, "WANDERER");
  EXPECT_EQ(Session.ConnectSpeed, "38400");
  EXPECT_EQ(Session.ColorMode, 0);
  EXPECT_EQ(Session.SecondsLeft, 45 * 60 - 5);
  EXPECT_EQ(Session.Door32CommType, -1);
}

TEST_F(StartUpTest, Door32NamesTheNodeWhenTheConfigurationDoesNot) {
  Config(6, "DOOR32.SYS");
  fake.files.Put("DOOR32.SYS", CrLfLines({"0", "0", "115200", "Lantern", "1", "Wanda Tester", "Wanderer", "30",
                                        "50", "1", "4"}));
  fake.system.command_line = "";
  EXPECT_EQ(Run(ParaInitialize), -1);
  EXPECT_EQ(Session.NodeNumber, "4");
  EXPECT_EQ(Session.Node.PortAddress, "02E8");
  EXPECT_EQ(Session.Door32CommType, 0);
  EXPECT_EQ(Session.Door32Handle, 0);
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_EQ(Session.UserName, "WANDA TESTER");
  EXPECT_EQ(Session.SecondsLeft, 50 * 60 - 5);

  // With a node variable configured, the variable names the node.
  SetUp();
  std::vector<std::string> lines = SiteLines();
  lines[5] = "DOOR32.SYS";
  lines[9] = "NODE";
  fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
  fake.system.env["NODE"] = "2";
  fake.files.Put("DOOR32.SYS", CrLfLines({"0", "0", "115200", "Lantern", "1", "Wanda Tester", "Wanderer", "30",
                                        "50", "1", "4"}));
  EXPECT_EQ(Run(ParaInitialize), -1);
  EXPECT_EQ(Session.NodeNumber, "2");
  EXPECT_EQ(Session.Node.PortAddress, "02F8");
}

// A node table whose nodes 1 to 4 and 250 each have a drop-file directory
// of their own, NODEn/, holding a drop file for "CALLER n" of `kind` that
// reports a local session (so that no link is needed); a DOOR32.SYS names
// node 4 on its line 11.
void PutNodesWithTheirDropFiles(platform::MemFileSystem& files, const std::string& kind) {
  std::string table = NewNodeTableBytes();
  for (int n : {1, 2, 3, 4, 250}) {
    NodeEntry node = DefaultNodeEntry(n);
    node.DropFileDir = "NODE" + std::to_string(n) + "\\";
    table.replace(static_cast<size_t>(n - 1) * 46, 46, EncodeNodeEntry(node));
    std::string name = "Caller " + std::to_string(n);
    std::string file = kind == "DOOR32.SYS"
                           ? CrLfLines({"0", "0", "115200", "Lantern", "1", name, name, "30", "50", "1", "4"})
                           : DoorSysText({.name = name, .port = "COM0:"});
    files.Put("NODE" + std::to_string(n) + "/" + kind, file);
  }
  files.Put("DOORINFO.DAT", table);
}

// Where the node number comes from: NODE=n on the command line wins over
// the variable of configuration line 10 (and over the node of a
// DOOR32.SYS), the variable over the drop file, and without any of them
// the door takes node 1, saying so in QUINTARA.ERR when several nodes
// share the directory. Each node then reads its own record and drop file.
// A NODE= word that names no node stops the start-up with the list of
// words (screen 10, sent to the caller too on a FOSSIL line) and the failure
// report naming the word, before any drop file is read.
TEST_F(StartUpTest, NodeNumberFromTheCommandLineTheVariableOrNodeOne) {
  struct Case {
    const char* command;
    const char* multiNode;  // configuration line 3
    const char* envVar;     // configuration line 10
    std::optional<std::string> value;  // of PCBNODE
    const char* kind;       // configuration line 6
    int status;             // -1 start-up went on, 1 it ended (screen 10) with a failure report
    const char* node;       // NodeNumber ("" when refused)
    const char* note;       // the start of the note in QUINTARA.ERR, or of the refusal's cause; "" none
  } cases[] = {
      {"NODE=2", "Y", "PCBNODE", std::nullopt, "DOOR.SYS", -1, "2", ""},
      {"NODE=2", "Y", "PCBNODE", "3", "DOOR.SYS", -1, "2", ""},
      {"node=002", "Y", "PCBNODE", "3", "DOOR.SYS", -1, "2", ""},
      {"NODE=250", "Y", "", std::nullopt, "DOOR.SYS", -1, "250", ""},
      {"NODE=3 NODE=3", "N", "", std::nullopt, "DOOR.SYS", -1, "3", ""},
      {"NODE=3 LOCAL", "Y", "", std::nullopt, "DOOR.SYS", -1, "3", ""},
      {"", "Y", "PCBNODE", "3", "DOOR.SYS", -1, "3", ""},
      // NODE= beats the node a DOOR32.SYS names; without NODE= and line 10
      // the drop file's node is taken.
      {"NODE=2", "Y", "", std::nullopt, "DOOR32.SYS", -1, "2", ""},
      {"NODE=2", "Y", "PCBNODE", "3", "DOOR32.SYS", -1, "2", ""},
      // Words that are no NODE= word change nothing.
      {"NODE 2", "Y", "PCBNODE", "3", "DOOR.SYS", -1, "3", ""},
      {"XNODE=2 NODES=2", "Y", "PCBNODE", "3", "DOOR.SYS", -1, "3", ""},
      // No node number: node 1, and a note where several nodes run.
      {"", "Y", "PCBNODE", std::nullopt, "DOOR.SYS", -1, "1", "no node number"},
      {"", "Y", "PCBNODE", " ", "DOOR.SYS", -1, "1", "no node number"},
      {"", "Y", "", std::nullopt, "DOOR.SYS", -1, "1", "no node number"},
      {"FOSSIL", "Y", "", std::nullopt, "DOOR.SYS", -1, "1", "no node number"},
      {"", "N", "PCBNODE", std::nullopt, "DOOR.SYS", -1, "1", ""},
      {"LOCAL", "Y", "", std::nullopt, "DOOR.SYS", -1, "1", ""},
      // A NODE= word that names no node.
      {"NODE=0", "Y", "PCBNODE", "3", "DOOR.SYS", 1, "", "NODE=0 names no node"},
      {"NODE=251", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=251 names no node"},
      {"NODE=x", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=X names no node"},
      {"NODE={node}", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE={NODE} names no node"},
      {"NODE=", "N", "", std::nullopt, "DOOR.SYS", 1, "", "NODE= names no node"},
      {"NODE=-1", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=-1 names no node"},
      {"NODE=+2", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=+2 names no node"},
      {"NODE=2.0", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=2.0 names no node"},
      {"NODE=99999999999999999999", "Y", "", std::nullopt, "DOOR.SYS", 1, "",
       "NODE=99999999999999999999 names no node"},
      {"NODE=2 NODE=3", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=3 names no node"},
      {"NODE=0 LOCAL", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=0 names no node"},
      {"FOSSIL NODE=0", "Y", "", std::nullopt, "DOOR.SYS", 1, "", "NODE=0 names no node"},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string why = std::string(c.command) + " line 3 " + c.multiNode + " line 10 " + c.envVar + " = " +
                      c.value.value_or("(unset)") + " " + c.kind;
    std::vector<std::string> lines = SiteLines();
    lines[2] = c.multiNode;
    lines[5] = c.kind;
    lines[9] = c.envVar;
    fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
    PutNodesWithTheirDropFiles(fake.files, c.kind);
    if (c.value) fake.system.env["PCBNODE"] = *c.value;
    fake.system.command_line = c.command;
    int stdio[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stdio), 0);
    SetCallerStdio(stdio[0], stdio[0]);

    EXPECT_EQ(Run(ParaInitialize), c.status) << why;
    std::string report = fake.files.Has("QUINTARA.ERR") ? fake.files.Get("QUINTARA.ERR") : "";
    if (c.status == 1) {
      // Refused: the failure report gives the word as the start-up's cause.
      EXPECT_EQ(Session.ErrorStage, ErrorStage::kCommandLine) << why;
      EXPECT_EQ(Row(1), "SCREEN 10") << why;
      EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 3) << why << "\n" << report;
      EXPECT_EQ(report.rfind("Quintarra ERROR 255 on 06-15-2026 at 14:07:00\r\nLast Precedure Was: ParaInitialize\r\n"
                             "Start-Up Stage 1 (Command Line): " +
                                 std::string(c.note),
                             0),
                0u)
          << why << "\n" << report;
      EXPECT_TRUE(Session.DropFilePath.empty()) << why;
      bool onTheLine = std::string(c.command).find("FOSSIL") != std::string::npos;
      EXPECT_EQ(ReadAvailable(stdio[1], 0).find("SCREEN 10") != std::string::npos, onTheLine) << why;
    } else {
      if (*c.note) {
        EXPECT_EQ(report.rfind(std::string("Quintarra NOTE on 06-15-2026 at 14:07:00: ") + c.note, 0), 0u)
            << why << "\n" << report;
      }
      if (!*c.note) EXPECT_EQ(report, "") << why;
      else EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << why << "\n" << report;
      std::string node = c.node;
      std::string dir = "NODE" + node + "\\";
      EXPECT_EQ(Session.NodeNumber, node) << why;
      EXPECT_EQ(Session.Node.DropFileDir, dir + std::string(40 - dir.size(), ' ')) << why;
      if (std::string(c.command).find("LOCAL") == std::string::npos) {
        EXPECT_EQ(Session.DropFilePath, "NODE" + node + "/" + c.kind) << why;
        EXPECT_EQ(Session.UserName, "CALLER " + node) << why;
      }
    }
    if (platform::Link* opened = OpenedLink()) opened->Close();
    SetCallerStdio(0, 1);
    close(stdio[0]);
    close(stdio[1]);
  }
}

// Which DORINFO file a node reads: the configured name of line 6 in the
// node's directory, or the node's own name there (DORINFOn.DEF; DORINFOA.DEF
// to DORINFOZ.DEF or the number written out for nodes 10 to 35; the number
// from 36 on), its own first in multi-node operation, where the configured
// name may be another node's in a directory they share. Never another
// node's own name, never another directory, never for other kinds.
TEST_F(StartUpTest, DorInfoFileUnderTheNodesOwnName) {
  struct Case {
    const char* multiNode;  // configuration line 3
    const char* command;
    const char* line6;
    std::vector<std::string> files;  // drop files on disk
    const char* read;                // the one read; "" none (stage 3)
  } cases[] = {
      {"N", "", "DORINFO1.DEF", {"NODE1/DORINFO1.DEF"}, "NODE1/DORINFO1.DEF"},
      {"Y", "NODE=2", "DORINFO1.DEF", {"NODE2/DORINFO2.DEF"}, "NODE2/DORINFO2.DEF"},
      {"N", "NODE=2", "DORINFO1.DEF", {"NODE2/DORINFO2.DEF"}, "NODE2/DORINFO2.DEF"},
      {"N", "NODE=2", "DORINFO1.DEF", {"NODE2/DORINFO1.DEF", "NODE2/DORINFO2.DEF"}, "NODE2/DORINFO1.DEF"},
      {"Y", "NODE=2", "DORINFO1.DEF", {"NODE2/DORINFO1.DEF", "NODE2/DORINFO2.DEF"}, "NODE2/DORINFO2.DEF"},
      {"Y", "NODE=2", "DORINFO1.DEF", {"NODE2/DORINFO1.DEF"}, "NODE2/DORINFO1.DEF"},
      {"Y", "NODE=2", "DORINFO.DEF", {"NODE2/DORINFO2.DEF"}, "NODE2/DORINFO2.DEF"},
      {"Y", "NODE=9", "DORINFO1.DEF", {"NODE9/dorinfo9.def"}, "NODE9/dorinfo9.def"},
      {"Y", "NODE=10", "DORINFO1.DEF", {"NODE10/DORINFOA.DEF"}, "NODE10/DORINFOA.DEF"},
      {"Y", "NODE=10", "DORINFO1.DEF", {"NODE10/DORINFO10.DEF"}, "NODE10/DORINFO10.DEF"},
      {"Y", "NODE=10", "DORINFO1.DEF", {"NODE10/DORINFO10.DEF", "NODE10/DorInfoA.Def"}, "NODE10/DorInfoA.Def"},
      {"Y", "NODE=35", "DORINFO1.DEF", {"NODE35/DORINFOZ.DEF"}, "NODE35/DORINFOZ.DEF"},
      {"Y", "NODE=36", "DORINFO1.DEF", {"NODE36/DORINFO36.DEF"}, "NODE36/DORINFO36.DEF"},
      {"Y", "NODE=250", "DORINFO1.DEF", {"NODE250/DORINFO250.DEF"}, "NODE250/DORINFO250.DEF"},
      // The nodes' files in one directory (node 3's record is blank: the
      // game directory).
      {"Y", "NODE=3", "DORINFO1.DEF", {"DORINFO1.DEF", "DORINFO3.DEF"}, "DORINFO3.DEF"},
      {"Y", "", "DORINFO1.DEF", {"DORINFO1.DEF", "DORINFO3.DEF"}, ""},
      // Nothing of another node, nothing elsewhere, no other kind.
      {"Y", "NODE=2", "DORINFO1.DEF", {"NODE2/DORINFO3.DEF", "NODE2/DORINFOB.DEF"}, ""},
      {"Y", "NODE=2", "DORINFO1.DEF", {"NODE1/DORINFO2.DEF", "DORINFO2.DEF"}, ""},
      {"Y", "NODE=11", "DORINFO1.DEF", {"NODE11/DORINFOA.DEF", "NODE11/DORINFO1.1.DEF"}, ""},
      {"Y", "NODE=36", "DORINFO1.DEF", {"NODE36/DORINFO[.DEF"}, ""},
      {"Y", "NODE=2", "DOOR.SYS", {"NODE2/DORINFO2.DEF", "NODE2/DOOR2.SYS"}, ""},
      {"Y", "NODE=2", "dorinfo1.def", {"NODE2/DORINFO2.DEF"}, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string why = std::string(c.multiNode) + " " + c.command + " " + c.line6 + " " + c.files.front();
    std::vector<std::string> lines = SiteLines();
    lines[2] = c.multiNode;
    lines[5] = c.line6;
    fake.files.Put("QUINTARA.CFG", CrLfLines(lines));
    std::string table = NewNodeTableBytes();
    for (int n : {1, 2, 9, 10, 11, 35, 36, 250}) {
      NodeEntry node = DefaultNodeEntry(n);
      node.DropFileDir = "NODE" + std::to_string(n) + "\\";
      table.replace(static_cast<size_t>(n - 1) * 46, 46, EncodeNodeEntry(node));
    }
    fake.files.Put("DOORINFO.DAT", table);
    for (const std::string& path : c.files) {
      // A local session's DORINFO file naming the caller after its path.
      fake.files.Put(path, LinesText(13, {{4, "COM0"}, {5, "0 BAUD,N,8,1"}, {7, "from"}, {8, path}, {12, "40"}}));
    }
    fake.system.command_line = c.command;

    if (*c.read) {
      ASSERT_EQ(Run(ParaInitialize), -1) << why;
      EXPECT_EQ(Session.DropFilePath, c.read) << why;
      EXPECT_EQ(Session.UserName, "FROM " + Upper(c.read)) << why;
    } else {
      EXPECT_EQ(Run(ParaInitialize), 1) << why;  // a start-up failure
      EXPECT_EQ(Session.ErrorStage, ErrorStage::kDropFileMissing) << why;
      EXPECT_EQ(Row(1), "SCREEN 15") << why;
    }
  }
}

// ---- SetTimes ----

TEST_F(StartUpTest, SetTimesAroundMidnight) {
  struct Case {
    const char* why;
    bool multiNode;
    double clock;
    int minutes;
    int32_t secondsLeft, timeAdjust, endTime, startTime;
  } cases[] = {
      {"multi-node 23:50 with 60 minutes", true, 85800, 60, 595, 10, 86395, 85800},
      {"single node 23:50 with 60 minutes", false, 85800, 60, 3595, 0, 85800 + 3595, 85800},
      {"multi-node with time to spare", true, 12 * 3600, 60, 3595, 0, 12 * 3600 + 3595, 12 * 3600},
      {"150 minutes are 99", false, 1000, 150, 5935, 0, 1000 + 5935, 1000},
      {"multi-node 23:59:58", true, 86398, 10, -3, 0, 86395, 86398},
      {"multi-node, fraction of a second", true, 85800.4, 60, 595, 10, 86395, 85800},
      {"multi-node, time ends exactly at the limit", true, 85800, 10, 595, 0, 86395, 85800},
      {"no minutes", false, 5000, 0, -5, 0, 4995, 5000},
      {"negative minutes", false, 5000, -20, -5, 0, 4995, 5000},
  };
  for (const Case& c : cases) {
    platform::ResetProgramState();
    Session.MultiNodeOn = c.multiNode;
    fake.clock.SetSeconds(c.clock);
    SetTimes(c.minutes);
    EXPECT_EQ(Session.SecondsLeft, c.secondsLeft) << c.why;
    EXPECT_EQ(Session.TimeAdjust, c.timeAdjust) << c.why;
    EXPECT_EQ(Session.EndTime, c.endTime) << c.why;
    EXPECT_EQ(Session.StartTime, c.startTime) << c.why;
    EXPECT_EQ(Session.ErrorStage, ErrorStage::kTimeAndLink) << c.why;
    EXPECT_EQ(Session.CurrentProc, "SetTimes") << c.why;
  }
}

// ---- The status rows ----

// An 80-column row with texts placed at their columns.
std::string Placed(const std::vector<std::pair<int, std::string>>& texts) {
  std::string row(80, ' ');
  for (const auto& [col, text] : texts) row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

TEST_F(StartUpTest, StatusRows) {
  struct Case {
    std::string user;
    std::string speed;
    int fossil;
    std::string node;
    int32_t seconds;
    std::string baud;   // row 24 from column 2
    std::string field;  // row 25 from column 2
    int minutes;
  } cases[] = {
      {"WANDA", "Local", 0, "1", 5935, "Baud: Local / Node 1", "User: [WANDA *************]", 98},
      {"NINETEEN CHARACTERS", "38400", -1, "12", 595, "Baud: 38400 F / Node 12", "User: [NINETEEN CHARACTERS ]", 9},
      {"EIGHTEEN CHARACTER", "Local", 0, "1", 60, "Baud: Local / Node 1", "User: [EIGHTEEN CHARACTER ]", 1},
      {"TWENTY-FIVE CHARACTERS OK", "2400", 0, "", -5, "Baud: 2400", "User: [TWENTY-FIVE CHARACT]", -1},
      {"", "Local", 0, "1", -61, "Baud: Local / Node 1", "User: [ ******************]", -2},
  };
  for (const Case& c : cases) {
    platform::ResetProgramState();
    Session.GameTitle = "Quintarra";
    Session.VersionText = "1.3";
    Session.UserName = c.user;
    Session.ConnectSpeed = c.speed;
    Session.FossilMode = static_cast<int16_t>(c.fossil);
    Session.NodeNumber = c.node;
    Session.SecondsLeft = c.seconds;
    fake.screen.SetWindow(1, 25);
    fake.screen.SetColor(7, 0);
    fake.screen.Print("old text");
    SysopLines();
    // "Quintarra 1.3" is 13 characters: centred from column (79 - 13) / 2.
    EXPECT_EQ(fake.screen.RowText(24), Placed({{2, c.baud}, {33, "Quintarra 1.3"}, {72, "Time:"}})) << c.user;
    EXPECT_EQ(fake.screen.RowText(25), Placed({{2, c.field},
                                               {31, "[F1]=TimeUp"},
                                               {45, "[F2]=TimeDn"},
                                               {59, "[F7]=Chat"},
                                               {71, "[F10]=BBS"}}))
        << c.user;
    EXPECT_EQ(Session.MinutesLeft, c.minutes) << c.user;
    for (int row = 24; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(fake.screen.At(row, col).attr, 0x70) << row << "," << col;
    }
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(fake.screen.WindowTop(), 1);
    EXPECT_EQ(fake.screen.WindowBottom(), 23);
    EXPECT_EQ(fake.screen.CursorRow(), 1);
    EXPECT_EQ(fake.screen.CursorCol(), 1);
    EXPECT_TRUE(fake.screen.CursorVisible());
  }
}

TEST_F(StartUpTest, StatusRowsNeverScrollForLongTexts) {
  Session.GameTitle = std::string(120, 'T');
  Session.ConnectSpeed = std::string(200, '9');
  Session.UserName = "WANDA";
  Session.NodeNumber = "1";
  SysopLines();
  // The title starts at column 1 and runs to column 80; row 25 is intact.
  EXPECT_EQ(fake.screen.RowText(24).substr(0, 71), std::string(71, 'T'));
  EXPECT_EQ(fake.screen.RowText(24, 72, 5), "Time:");
  EXPECT_EQ(Row(25), " User: [WANDA *************]  [F1]=TimeUp   [F2]=TimeDn   [F7]=Chat   [F10]=BBS");
  EXPECT_EQ(Row(23), "");
}

TEST_F(StartUpTest, KeyboardIndicator) {
  Session.LocalMode = true;
  fake.screen.SetWindow(1, 23);
  fake.screen.SetCursor(5, 9);
  Session.CurFg = 14;
  Session.CurBg = 1;
  ToggleKeyBoard();
  EXPECT_TRUE(Session.KeyboardFlag);
  EXPECT_EQ(fake.screen.RowText(24, 64, 6), "KeyBrd");
  for (int col = 64; col < 70; ++col) EXPECT_EQ(fake.screen.At(24, col).attr, 0x70);
  EXPECT_EQ(fake.screen.CursorRow(), 5);
  EXPECT_EQ(fake.screen.CursorCol(), 9);
  EXPECT_EQ(fake.screen.Attr(), 0x1E);
  EXPECT_EQ(Session.CurFg, 14);
  EXPECT_EQ(Session.CurBg, 1);
  ToggleKeyBoard();
  EXPECT_FALSE(Session.KeyboardFlag);
  EXPECT_EQ(fake.screen.RowText(24, 64, 6), "      ");
  EXPECT_EQ(fake.screen.At(24, 64).attr, 0x70);
  EXPECT_EQ(fake.link.sent(), "");  // nothing goes to a caller in local mode
}

TEST_F(StartUpTest, KeyboardIndicatorSetsTheCallersCursorAgain) {
  Session.LocalMode = false;
  Session.PortOpen = true;
  Session.ColorMode = 1;
  fake.screen.SetWindow(1, 23);
  fake.screen.SetCursor(7, 3);
  Session.CurFg = 12;
  Session.CurBg = 0;
  ToggleKeyBoard();
  EXPECT_EQ(fake.link.sent(), "\x1b[1;31m\x1b[40m\x1b[7;3H");
}

// ---- The RIPscrip probe ----

TEST_F(StartUpTest, RipScripAnswers) {
  struct Case {
    std::string answer;
    std::string version;
    std::string local;  // the console's line, empty when nothing is shown
    bool reset;         // the RIPscrip reset command was sent
  } cases[] = {
      {"RIPSCRIP015400", "v01.54.00", "RIPTerm v01.54.00 Detected...", true},
      {"ripscrip015400", "v01.54.00", "RIPTerm v01.54.00 Detected...", true},
      {"RIPSCRIP1", "", "RIPTerm  Detected...", true},
      {"RIPSCRIP0154001", "", "RIPTerm  Detected...", true},
      {"junkRIPSCRIP020100", "v02.01.00", "RIPTerm v02.01.00 Detected...", true},
      {std::string("RIPSCRIP\x1b[2J\a1", 14), "v [.2J. 1", "RIPTerm v [.2J. 1 Detected...", true},
      {"", "", "", false},
      {"\x1b[?1;2c", "", "", false},
      {std::string(10000, 'x'), "", "", false},
  };
  for (const Case& c : cases) {
    platform::ResetProgramState();
    fake.link.TakeSent();
    fake.link.Purge();
    Session.LocalMode = false;
    Session.PortOpen = true;
    Session.ColorMode = 1;
    fake.screen.SetWindow(1, 25);
    fake.screen.Clear();
    fake.link.PushIncoming(c.answer);
    double before = fake.clock.SecondsSinceMidnight();
    DetectRipTerminal();
    EXPECT_EQ(Session.RipVersion, c.version) << c.answer;
    std::string sent = fake.link.TakeSent();
    std::string expected = "\x1b[!";
    if (c.reset) expected += "!|w0000270N02|1K|#|#|#\r";
    EXPECT_EQ(sent, expected) << c.answer;
    EXPECT_EQ(Row(1), c.local) << c.answer;
    if (c.reset) {
      EXPECT_EQ(Row(2), "!|w0000270N02|1K|#|#|#") << c.answer;
    }
    // One second to answer, one more after a RIPscrip answer.
    EXPECT_NEAR(fake.clock.SecondsSinceMidnight() - before, c.reset ? 2.0 : 1.0, 0.01) << c.answer;
    // Nothing the caller sent is left for the first key.
    EXPECT_TRUE(fake.link.IncomingEmpty()) << c.answer;
    EXPECT_EQ(SerialPort(), "") << c.answer;
  }
}

// ---- StartUp ----

TEST_F(StartUpTest, LocalStartOnAColourConsole) {
  fake.system.command_line = "LOCAL";
  Keys(" ");
  EXPECT_EQ(Run(StartUp), -1);
  const DoorSession& s = Session;
  EXPECT_EQ(s.ColorMode, 1);
  EXPECT_EQ(s.LocalDisplay, 1);
  EXPECT_FALSE(s.DesqviewPresent);
  EXPECT_EQ(s.SessionStage, 1);
  EXPECT_EQ(s.ErrorStage, ErrorStage::kNone);
  EXPECT_EQ(s.SecondsLeft, 5935);
  EXPECT_EQ(s.LocalErase, "\x1d \x1d");
  EXPECT_EQ(s.RemoteErase, "\b \b");
  EXPECT_EQ(fake.link.sent(), "");  // no RIPscrip query without a caller
  EXPECT_EQ(fake.screen.RowText(24, 1, 13), " Baud: Local ");
  EXPECT_EQ(fake.screen.RowText(24, 64, 6), "KeyBrd");
  EXPECT_TRUE(s.KeyboardFlag);
  EXPECT_EQ(s.LogInLine, "IN: ADA Q. SYSOP 14:07 06-15-2026 Local Color");
  EXPECT_EQ(Row(1), "SCREEN 1");
  // The press-any-key prompt, in its colours, and the key it waited for.
  EXPECT_EQ(fake.screen.RowText(23, 26, 29), "* Press Any Key to continue *");
  const int colours[29] = {14, 14, 15, 15, 15, 15, 15, 15, 14, 14, 14, 14, 14, 14, 14, 14,
                           15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 14, 14};
  for (int i = 0; i < 29; ++i) EXPECT_EQ(fake.screen.At(23, 26 + i).attr, colours[i]) << i;
  EXPECT_TRUE(script.empty() && fake.keyboard.Empty());
  EXPECT_FALSE(ScreenHas("SCREEN 9"));
  EXPECT_FALSE(ScreenHas("SCREEN 3"));
}

TEST_F(StartUpTest, ColourQuestionOnAMonochromeConsole) {
  struct Case {
    const char* keys;
    int status;
    int colour;
  } cases[] = {{"XM", -1, 2}, {"c", -1, 1}, {"1 zC", -1, 1}, {"A", 0, 2}};
  for (const Case& c : cases) {
    SetUp();
    fake.system.command_line = "LOCAL";
    fake.system.env["NO_COLOR"] = "1";
    Keys(c.keys);
    EXPECT_EQ(Run(StartUp), c.status) << c.keys;
    EXPECT_EQ(Session.LocalDisplay, 2) << c.keys;
    EXPECT_EQ(Session.ColorMode, c.colour) << c.keys;
    EXPECT_EQ(Row(1), "SCREEN 9") << c.keys;  // shown over the opening screen
    EXPECT_TRUE(script.empty() && fake.keyboard.Empty()) << c.keys;
    EXPECT_EQ(Session.LogInLine, "IN: ADA Q. SYSOP 14:07 06-15-2026 Local Mono") << c.keys;
    if (c.status == 0) {
      EXPECT_EQ(Session.ExitReason, ExitReason::kNoAnsi);
      std::string log = fake.files.Get("QUINTARA.LOG");
      EXPECT_NE(log.find("OUT: 14:07 None ANSI - Aborted Game\r\n"), std::string::npos) << log;
    } else {
      EXPECT_EQ(Session.ErrorStage, ErrorStage::kNone);
      EXPECT_FALSE(ScreenHas("Press Any Key"));
    }
  }
  // An empty NO_COLOR is no request.
  SetUp();
  fake.system.command_line = "LOCAL";
  fake.system.env["NO_COLOR"] = "";
  Keys(" ");
  EXPECT_EQ(Run(StartUp), -1);
  EXPECT_EQ(Session.LocalDisplay, 1);
}

TEST_F(StartUpTest, TimeAdjustmentQuestionBeforeMidnight) {
  struct Case {
    const char* keys;
    int status;
  } cases[] = {{"Y", -1}, {"qy", -1}, {"N", 0}};
  for (const Case& c : cases) {
    SetUp();
    Config(3, "Y");
    fake.clock.SetSeconds(85800);
    fake.system.command_line = "LOCAL";
    Keys(c.keys);
    EXPECT_EQ(Run(StartUp), c.status) << c.keys;
    EXPECT_EQ(Session.TimeAdjust, 10) << c.keys;
    EXPECT_EQ(Session.SecondsLeft, 595) << c.keys;
    EXPECT_EQ(Row(1), "SCREEN 3") << c.keys;
    EXPECT_TRUE(script.empty() && fake.keyboard.Empty()) << c.keys;
    if (c.status == 0) {
      EXPECT_EQ(Session.ExitReason, ExitReason::kRefusedTimeAdjustment);
      EXPECT_NE(fake.files.Get("QUINTARA.LOG").find("Selected No, To Time Adjustment"), std::string::npos);
    } else {
      // No press-any-key prompt after the question.
      EXPECT_FALSE(ScreenHas("Press Any Key")) << c.keys;
      EXPECT_EQ(Session.ErrorStage, ErrorStage::kNone);
    }
  }
}

TEST_F(StartUpTest, ExitSequenceHookEndsARefusal) {
  int runs = 0;
  Hooks.ExitSequence = [&runs] {
    ++runs;
    throw platform::ProgramExit{0};
  };
  Config(3, "Y");
  fake.clock.SetSeconds(85800);
  fake.system.command_line = "LOCAL";
  Keys("N");
  EXPECT_EQ(Run(StartUp), 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Session.ExitReason, ExitReason::kRefusedTimeAdjustment);
  EXPECT_FALSE(fake.files.Has("QUINTARA.LOG"));  // the hook's job, not the default's
}

}  // namespace
