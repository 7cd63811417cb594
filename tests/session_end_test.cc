// The real door, handed its caller every way a BBS does it (a serial line,
// standard input and output as a socket, a terminal or pipes, a telnet
// socket from the drop file or the command line, a local session on a
// terminal or on standard input and output): when that side hangs up, or
// the BBS stops the door with SIGTERM, SIGINT, SIGQUIT or SIGHUP, at the
// start-up prompt, at the main menu or in a hand, the door is gone within a
// second through the lost-carrier end: the visit logged, the hand in play
// saved, the who-is-online slot given up, no process of the door left, and
// the line and the descriptors given back as the door found them.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/online_file.h"
#include "formats/player_file.h"
#include "platform/test_pty.h"
#include "tests/caller_harness.h"

namespace {

using e2e::Mode;
using e2e::Visit;

// The door ends within a second of its own time (the in-process end-of-visit
// table holds that to the second on the fake clock). Here the clock is the
// wall's, on a machine that may be running every other test at once, so the
// bound allows for the scheduler: it still tells a door that ends from one
// that waits for keys, which takes a minute or for ever.
constexpr double kGoneWithin = 3.0;

enum class Stage { kStartUpPrompt, kMainMenu, kHand };

struct Row {
  const char* name;
  Mode mode;
  Stage stage;
  int signal;  // 0: the caller's side hangs up
};

// The processes of the session the door leads (the harness starts it in a
// session of its own).
std::vector<int> ProcessesOfSession(pid_t session) {
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = readdir(proc)) {
    int pid = atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close_paren = line.rfind(')');
    if (close_paren == std::string::npos) continue;
    // After the name: state, ppid, pgrp, session.
    std::istringstream fields(line.substr(close_paren + 1));
    std::string state;
    int ppid = 0, pgrp = 0, sid = 0;
    fields >> state >> ppid >> pgrp >> sid;
    if (sid == session && state != "Z") found.push_back(pid);
  }
  closedir(proc);
  return found;
}

int Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

// Printed by name in test reports.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SessionEnd : public ::testing::TestWithParam<Row> {};

TEST_P(SessionEnd, TheDoorIsGoneWithinASecondThroughTheLostCarrierEnd) {
  const Row& row = GetParam();
  Visit visit(row.mode);
  if (row.mode == Mode::kTelnet) {
    visit.UseDropFile("DOOR32.SYS", e2e::Door32Sys(2, Visit::kTelnetFd, "Ada Wren", 30));
  } else if (row.mode == Mode::kLocalOnStdio) {
    visit.UseDropFile("DOOR32.SYS", e2e::Door32Sys(0, 0, "Ada Wren", 30));
  } else {
    visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
  }
  const bool on_pty = row.mode == Mode::kUart || row.mode == Mode::kFossilPty || row.mode == Mode::kLocalPty;
  termios before{};
  if (on_pty) {
    ASSERT_EQ(tcgetattr(visit.line().slave, &before), 0);
  }

  visit.Start();
  // The BBS's descriptor blocks; the door makes it non-blocking while it
  // runs.
  int flags_before = visit.door_end() >= 0 ? fcntl(visit.door_end(), F_GETFL) & ~O_NONBLOCK : -1;
  switch (row.stage) {
    case Stage::kStartUpPrompt:
      ASSERT_TRUE(visit.caller->WaitForScreen("Any Key", 10)) << visit.caller->ScreenText();
      break;
    case Stage::kMainMenu:
      visit.ThroughStartUp();
      break;
    case Stage::kHand:
      visit.ThroughStartUp();
      ASSERT_TRUE(visit.Answer("1", "Hands Played"));
      visit.caller->Settle(200);
      break;
  }
  if (HasFatalFailure()) return;

  double gone_at = e2e::Now();
  if (row.signal != 0) {
    visit.door.Signal(row.signal);
  } else {
    visit.caller->HangUp();
  }
  std::optional<int> status = visit.Ended(kGoneWithin);
  ASSERT_TRUE(status.has_value()) << "the door is still running";
  EXPECT_LT(e2e::Now() - gone_at, kGoneWithin);
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(ProcessesOfSession(visit.door.pid()), std::vector<int>{});
  EXPECT_EQ(e2e::OutReasons(visit.dir), std::vector<std::string>{"Carrier Dropped"})
      << visit.dir.Read("QUINTARA.LOG");
  EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR")) << visit.dir.Read("QUINTARA.ERR");

  if (row.stage == Stage::kHand) {
    std::string players = visit.dir.Read("QUINTARA.DAT");
    ASSERT_GE(players.size(), kPlayerRecSize);
    PlayerRec player = DecodePlayer(std::string_view(players).substr(0, kPlayerRecSize));
    // The hand in play counts: the caller cannot have its deal again.
    EXPECT_GE(player.HandsPlayed[static_cast<size_t>(Today())], 1) << player.PlayerName;
    std::string online = visit.dir.Read("QUINTARA.OLN");
    ASSERT_GE(online.size(), kOnlineRecSize);
    EXPECT_EQ(DecodeOnline(std::string_view(online).substr(0, kOnlineRecSize)).OnlineStatus, 2);
  }
  // A line still up is given back as it was: its terminal settings, and
  // the descriptor's blocking mode that the BBS goes on using.
  if (row.signal != 0 && on_pty) {
    termios after{};
    ASSERT_EQ(tcgetattr(visit.line().slave, &after), 0);
    EXPECT_TRUE(SameSettings(before, after)) << "the terminal is left as the door set it";
  }
  if (row.signal != 0 && visit.door_end() >= 0) {
    EXPECT_EQ(fcntl(visit.door_end(), F_GETFL), flags_before) << "the descriptor's flags are left as the door set them";
  }
}

const Row kRows[] = {
    {"SerialLineHangsUpAtTheMenu", Mode::kUart, Stage::kMainMenu, 0},
    {"SerialLineHangsUpInAHand", Mode::kUart, Stage::kHand, 0},
    {"StdioSocketHangsUpAtTheMenu", Mode::kFossil, Stage::kMainMenu, 0},
    {"StdioSocketHangsUpInAHand", Mode::kFossil, Stage::kHand, 0},
    {"StdioTerminalHangsUpAtTheMenu", Mode::kFossilPty, Stage::kMainMenu, 0},
    {"StdioTerminalHangsUpInAHand", Mode::kFossilPty, Stage::kHand, 0},
    {"StdioPipesHangUpAtTheStartUpPrompt", Mode::kFossilPipes, Stage::kStartUpPrompt, 0},
    {"StdioPipesHangUpAtTheMenu", Mode::kFossilPipes, Stage::kMainMenu, 0},
    {"StdioPipesHangUpInAHand", Mode::kFossilPipes, Stage::kHand, 0},
    {"TelnetSocketHangsUpAtTheStartUpPrompt", Mode::kTelnet, Stage::kStartUpPrompt, 0},
    {"TelnetSocketHangsUpAtTheMenu", Mode::kTelnet, Stage::kMainMenu, 0},
    {"TelnetSocketHangsUpInAHand", Mode::kTelnet, Stage::kHand, 0},
    {"SocketWordHangsUpAtTheMenu", Mode::kSocketWord, Stage::kMainMenu, 0},
    {"SocketWordHangsUpInAHand", Mode::kSocketWord, Stage::kHand, 0},
    {"LocalTerminalHangsUpAtTheStartUpPrompt", Mode::kLocalPty, Stage::kStartUpPrompt, 0},
    {"LocalTerminalHangsUpAtTheMenu", Mode::kLocalPty, Stage::kMainMenu, 0},
    {"LocalTerminalHangsUpInAHand", Mode::kLocalPty, Stage::kHand, 0},
    {"LocalStdioHangsUpAtTheMenu", Mode::kLocalOnStdio, Stage::kMainMenu, 0},
    {"LocalStdioHangsUpInAHand", Mode::kLocalOnStdio, Stage::kHand, 0},
    {"SigtermOnASerialLineInAHand", Mode::kUart, Stage::kHand, SIGTERM},
    {"SighupOnASerialLineInAHand", Mode::kUart, Stage::kHand, SIGHUP},
    {"SigintOnAStdioTerminalInAHand", Mode::kFossilPty, Stage::kHand, SIGINT},
    {"SighupOnAStdioSocketInAHand", Mode::kFossil, Stage::kHand, SIGHUP},
    {"SigtermOnAStdioSocketAtTheStartUpPrompt", Mode::kFossil, Stage::kStartUpPrompt, SIGTERM},
    {"SigtermOnStdioPipesInAHand", Mode::kFossilPipes, Stage::kHand, SIGTERM},
    {"SigquitOnATelnetSocketInAHand", Mode::kTelnet, Stage::kHand, SIGQUIT},
    {"SigintOnASocketWordInAHand", Mode::kSocketWord, Stage::kHand, SIGINT},
    {"SigtermOnALocalTerminalInAHand", Mode::kLocalPty, Stage::kHand, SIGTERM},
    {"SigintOnALocalTerminalAtTheStartUpPrompt", Mode::kLocalPty, Stage::kStartUpPrompt, SIGINT},
    {"SigquitOnALocalStdioInAHand", Mode::kLocalOnStdio, Stage::kHand, SIGQUIT},
};

INSTANTIATE_TEST_SUITE_P(EveryModeAndStage, SessionEnd, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// A local session with no terminal at all (standard input and output not
// one, no QUINTARA_CONSOLE): nobody can answer it, and a local session has
// no idle limit, so it ends at once through the same end instead of
// waiting at its first question for ever.
TEST(SessionEndWithoutConsole, ALocalSessionWithNoTerminalEndsAtOnce) {
  e2e::GameDir dir;
  e2e::DoorOptions options;
  options.args = {"LOCAL"};
  e2e::DoorProcess door;
  door.Start(dir, options);
  std::optional<int> status = door.WaitExit(5);
  ASSERT_TRUE(status.has_value()) << "the door waits for a key nobody can give";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(ProcessesOfSession(door.pid()), std::vector<int>{});
  EXPECT_EQ(e2e::OutReasons(dir), std::vector<std::string>{"Carrier Dropped"}) << dir.Read("QUINTARA.LOG");
}

// The companion programs on the sysop's console: when that terminal goes
// (the device QUINTARA_CONSOLE names closes, or the terminal on standard
// input and output hangs up) while the program waits for a key, it ends
// within a second, saving nothing, instead of waiting for keys that never
// come.
struct CompanionRow {
  const char* name;
  const char* program;
  bool console_device;  // QUINTARA_CONSOLE, else standard input and output
  const char* waiting;  // on the screen while it waits for a key
};

void PrintTo(const CompanionRow& row, std::ostream* out) { *out << row.name; }

class CompanionEnd : public ::testing::TestWithParam<CompanionRow> {};

TEST_P(CompanionEnd, AConsoleThatGoesEndsTheProgramWithinASecond) {
  const CompanionRow& row = GetParam();
  e2e::GameDir dir;
  PlayerRec player;
  player.PlayerName = "ADA WREN";
  dir.Write("QUINTARA.DAT", EncodePlayer(player));
  std::string config = dir.Read("QUINTARA.CFG");
  TestPty console(true);
  ASSERT_TRUE(console.made);
  e2e::DoorOptions options;
  options.program = row.program;
  if (row.console_device) {
    options.env["QUINTARA_CONSOLE"] = console.path;
  } else {
    options.stdin_fd = options.stdout_fd = console.slave;
  }
  e2e::DoorProcess program;
  program.Start(dir, options);
  e2e::Caller sysop(console.TakeMaster(), e2e::Caller::Kind::kUtf8);
  ASSERT_TRUE(sysop.WaitForScreen(row.waiting, 10)) << sysop.ScreenText() << dir.Read("door.stderr");
  sysop.Settle(200);

  double gone_at = e2e::Now();
  sysop.HangUp();
  std::optional<int> status = program.WaitExit(kGoneWithin);
  ASSERT_TRUE(status.has_value()) << row.program << " still waits for a key";
  EXPECT_LT(e2e::Now() - gone_at, kGoneWithin);
  EXPECT_NE(*status, 0);
  EXPECT_EQ(ProcessesOfSession(program.pid()), std::vector<int>{});
  EXPECT_EQ(dir.Read("QUINTARA.CFG"), config);
  EXPECT_EQ(dir.Read("QUINTARA.DAT"), EncodePlayer(player));
}

const CompanionRow kCompanionRows[] = {
    {"SetupOnAConsoleDevice", "zv_setup", true, "BBS NAME"},
    {"SetupOnAStdioTerminal", "zv_setup", false, "BBS NAME"},
    {"EditorOnAConsoleDevice", "zv_edit", true, "ADA WREN"},
    {"EditorOnAStdioTerminal", "zv_edit", false, "ADA WREN"},
};

INSTANTIATE_TEST_SUITE_P(OnTheSysopsConsole, CompanionEnd, ::testing::ValuesIn(kCompanionRows),
                         [](const ::testing::TestParamInfo<CompanionRow>& row) { return std::string(row.param.name); });

}  // namespace
