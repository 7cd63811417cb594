// Every file the door, zv_setup, zv_edit, zv_net and quintara-web write,
// each written by the real program as a caller's visit or a sysop's session
// writes it, in three situations:
//  - links planted at the names the programs' temporary files once had
//    (QUINTARA.CFG.tmp ...), all at once, leading to a file of root's: the
//    run writes exactly its files, and root's file is untouched;
//  - the BBS's user's link planted at one of the files (or at one of the
//    network's directories), leading to root's file, with the programs run
//    as root: root's file and directory are untouched;
//  - root running the programs under umask 077 in the BBS user's game
//    directory: every file written is the BBS user's, who may open it.
// The last two need root and are skipped otherwise.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/player_file.h"
#include "platform/test_pty.h"
#include "tests/caller_harness.h"

namespace {

namespace fs = std::filesystem;

using e2e::Caller;
using e2e::DoorOptions;
using e2e::DoorProcess;
using e2e::GameDir;

// The BBS's user, who owns the game directory.
constexpr uid_t kBbsUser = 65534;
constexpr double kStep = 20;  // seconds a program has for a step

// Root's own directory with root's own file.
struct RootsFiles {
  RootsFiles() {
    char name[] = "/tmp/quintara_roots_XXXXXX";
    dir = mkdtemp(name);
    ::chmod(dir.c_str(), 0755);
    e2e::WriteFile(Passwd(), "root's file\n");
    ::chmod(Passwd().c_str(), 0644);
  }
  ~RootsFiles() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string Passwd() const { return dir + "/passwd"; }
  // Nothing written there, nothing made there.
  bool Untouched() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    return e2e::ReadFile(Passwd()) == "root's file\n" && names == std::vector<std::string>{"passwd"};
  }
  std::string dir;
};

// A name in the game directory, the binkd spool under it included, with
// what identifies the entry's content: a change of either counts as a write.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& dir) {
  Snapshot snapshot;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = it->path().lexically_relative(dir).string();
    if (name == "door.stderr") continue;  // the test's, not the program's
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    snapshot[name] = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino) + " " +
                     std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                     std::to_string(st.st_size);
  }
  return snapshot;
}

std::set<std::string> Written(const Snapshot& before, const Snapshot& after) {
  std::set<std::string> written;
  for (const auto& [name, id] : after) {
    auto was = before.find(name);
    if (was == before.end() || was->second != id) written.insert(name);
  }
  return written;
}

// ---- The programs, run as a caller or a sysop runs them ----

// A visit on standard input and output (FOSSIL) at `when`: with `play`
// the caller opens a hand and hangs up (the record and the bulletins are
// written), otherwise quits at the main menu. False where it did not go so.
bool Visit(const GameDir& dir, const std::string& when, bool play) {
  e2e::SocketPair sockets;
  DoorOptions options;
  options.args = {"FOSSIL"};
  options.stdin_fd = options.stdout_fd = sockets.door;
  options.faketime = "@" + when;
  DoorProcess door;
  door.Start(dir, options);
  sockets.CloseDoorEnd();
  Caller caller(sockets.TakeCaller());
  if (!e2e::ToMainMenu(caller, true, kStep)) return false;
  if (play) {
    caller.Send("1");
    if (!caller.WaitForScreen("Hands Played", kStep)) return false;
    caller.HangUp();
    return door.WaitExit(kStep).has_value();
  }
  caller.Send("7");
  if (!caller.WaitForScreen(e2e::kQuitQuestionText, kStep)) return false;
  caller.Send("Y");
  return door.WaitExit(kStep) == 0;
}

// A companion program on a terminal, driven by `steps` (keys to send, then
// the text to wait for); true when every step showed and it ended with 0.
struct Step {
  std::string keys;
  std::string then;
};

bool OnTerminal(const GameDir& dir, const char* program, const std::vector<Step>& steps) {
  TestPty terminal(true);
  if (!terminal.made) return false;
  DoorOptions options;
  options.program = program;
  options.env["TERM"] = "xterm";
  options.stdin_fd = options.stdout_fd = terminal.slave;
  DoorProcess process;
  process.Start(dir, options);
  Caller sysop(terminal.TakeMaster(), Caller::Kind::kUtf8);
  for (const Step& step : steps) {
    sysop.Send(step.keys);
    if (!step.then.empty() && !sysop.WaitForScreen(step.then, kStep)) return false;
    sysop.Settle(100);
  }
  return process.WaitExit(kStep) == 0;
}

// A program without a terminal at `when`, its clock fifty times as fast:
// zv_net's wait for binkd's busy flag (ten seconds a packet) passes
// quickly.
bool Run(const GameDir& dir, const char* program, const std::vector<std::string>& args, const std::string& when) {
  DoorOptions options;
  options.program = program;
  options.args = args;
  options.faketime = "@" + when + " x50";
  DoorProcess process;
  process.Start(dir, options);
  return process.WaitExit(30) == 0;
}

bool Net(const GameDir& dir, const std::string& command, const std::string& when) {
  return Run(dir, "zv_net", {command}, when);
}

const std::string kDown = "\x1b[B";
const std::string kAltC = "\x1b" "c";
const std::string kF3 = "\x1bOR";
const std::string kEsc = "\x1b";

std::string MemberSettings(const GameDir& dir) {
  return e2e::CrLfLines({"Network QNET", "Address 21:1/101", "BBS Member Cave", "Role member", "Hub 21:1/100 pw1",
                         "Outbound " + dir.File("binkd/out"), "Inbound " + dir.File("binkd/in"), "Zone 21"});
}
std::string HubSettings(const GameDir& dir) {
  return e2e::CrLfLines({"Network QNET", "Address 21:1/100", "BBS Hub House", "Role hub", "Member 21:1/101 pw1",
                         "Outbound " + dir.File("binkd/out"), "Inbound " + dir.File("binkd/in"), "Zone 21"});
}
void MakeSpool(const GameDir& dir) {
  fs::create_directories(dir.File("binkd/out"));
  fs::create_directories(dir.File("binkd/in"));
}

// The hub's packets of `when`'s month and the next (hands, standings) in
// the member's inbound, as binkd leaves them.
void HubPacketsArrive(const GameDir& member, const std::string& when) {
  GameDir hub;
  MakeSpool(hub);
  hub.Write("QUINTARA.NET", HubSettings(hub));
  ASSERT_TRUE(Net(hub, "send", when));
  for (const auto& entry : fs::recursive_directory_iterator(hub.File("network/out")))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), member.File("binkd/in/" + entry.path().filename().string()));
}

std::string Players() {
  PlayerRec ada, bob;
  ada.PlayerName = "ADA WREN";
  bob.PlayerName = "BOB PLAYER";
  return EncodePlayer(ada) + EncodePlayer(bob);
}

// ---- The table ----

// One program run and every name it writes. A name ending in "/" is a
// directory; `opened` are names it opens to write without leaving a
// change (a lock, a busy flag, a mark removed again).
struct Scenario {
  const char* name;
  std::function<void(GameDir&)> prepare;    // what the directory holds before
  std::function<bool(const GameDir&)> run;  // the run whose writes are checked
  std::vector<std::string> files;           // every name it writes that stays
  std::vector<std::string> opened;
};

const std::string kHubOut = "binkd/out/00010065";     // the member's, in the hub's outbound
const std::string kMemberOut = "binkd/out/00010064";  // the hub's, in the member's outbound
const std::vector<std::string> kHubPackets = {"qh_2026-06_21-1-100-0_21-1-101-0.qnp",
                                              "qh_2026-07_21-1-100-0_21-1-101-0.qnp",
                                              "qt_2026-06_21-1-100-0_21-1-101-0.qnp"};
const std::string kSheet = "qs_2026-06_21-1-101-0_21-1-100-0.qnp";
// The network's packets wait in a directory for each board they go to.
const std::string kToMember = "network/out/21-1-101-0/";
const std::string kToHub = "network/out/21-1-100-0/";

std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) out.push_back(prefix + name);
  return out;
}
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The network's spool as zv_net first makes it.
const std::vector<std::string> kSpool = {"network/",     "network/bad/",  "network/hands/", "network/out/",
                                         "network/queue/", "network/sheets/", "network/lock",   "network/log",
                                         "network/state"};

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"DoorFirstVisit",
       [](GameDir&) {},
       [](const GameDir& dir) { return Visit(dir, "2026-06-30 10:00:00", true); },
       {"BULLETIN.ANS", "BULLETIN.ASC", "QUINTARA.CHP", "QUINTARA.DAT", "QUINTARA.HND", "QUINTARA.LOG",
        "QUINTARA.N1", "QUINTARA.OLN"},
       {"QUINTARA.TMP"}},
      {"DoorMonthCloseOnANetwork",
       [](GameDir& dir) {
         MakeSpool(dir);
         dir.Write("QUINTARA.NET", MemberSettings(dir));
         HubPacketsArrive(dir, "2026-06-29 10:00:00");
         ASSERT_TRUE(Net(dir, "toss", "2026-06-29 10:00:00"));
         ASSERT_TRUE(Visit(dir, "2026-06-30 10:00:00", true));
         dir.RenewDropFile();
       },
       [](const GameDir& dir) { return Visit(dir, "2026-07-01 10:00:00", false); },
       {"QUINTARA.CHP", "QUINTARA.DAT", "QUINTARA.HND", "QUINTARA.LOG", "QUINTARA.N1", "QUINTARA.OLN", "QUINTARA.RES",
        "binkd/out/",
        kMemberOut + ".flo", "network/", "network/log", "network/month", "network/out/", kToHub, kToHub + kSheet,
        "network/state"},
       {"QUINTARA.CLP", "QUINTARA.CLM", kMemberOut + ".bsy", "network/lock"}},
      {"DoorFailureReport",
       [](GameDir& dir) {
         ASSERT_TRUE(Visit(dir, "2026-06-30 10:00:00", false));
         dir.RenewDropFile();
         dir.Write("QUINTARA.CHP", "torn");
       },
       [](const GameDir& dir) { return Visit(dir, "2026-06-30 11:00:00", false); },
       {"QUINTARA.CHP", "QUINTARA.ERR", "QUINTARA.LOG", "QUINTARA.N1"},
       {"QUINTARA.DAT", "QUINTARA.OLN"}},
      {"SetupConfiguration",
       [](GameDir&) {},
       [](const GameDir& dir) {
         return OnTerminal(dir, "zv_setup", {{"", "BBS NAME"}, {kEsc, "LEAVE SETUP"}, {"y", ""}});
       },
       {"QUINTARA.CFG"},
       {}},
      {"SetupNodeTable",
       [](GameDir& dir) { fs::remove(dir.File("DOORINFO.DAT")); },
       [](const GameDir& dir) {
         std::vector<Step> steps = {{"", "BBS NAME"}};
         // Down to field 11, one field at a time.
         for (const char* help : {"SYSOP NAME", "MULTI-NODE DOOR", "KEEP A LOG", "BBS SOFTWARE", "DROP FILE NAME",
                                  "TEXT BULLETIN PATH", "ANSI BULLETIN PATH", "COMMENT LINE", "NODE NUMBER VARIABLE",
                                  "NODE TABLE DIRECTORY"})
           steps.push_back({kDown, help});
         for (const Step& s : std::vector<Step>{{"\r", "There is no DOORINFO.DAT"},
                                                {"y", "Node table DOORINFO.DAT"},
                                                {"\r", "PORT"},
                                                {kAltC + "03E8", "03E8"},
                                                {kEsc, "NODE TABLE "},
                                                {kEsc, "NODE TABLE DIRECTORY"},
                                                {kEsc, "LEAVE SETUP"},
                                                {"y", ""}})
           steps.push_back(s);
         return OnTerminal(dir, "zv_setup", steps);
       },
       {"DOORINFO.DAT", "QUINTARA.CFG"},
       {}},
      {"SetupNetwork",
       [](GameDir& dir) { MakeSpool(dir); },
       [](const GameDir& dir) {
         std::vector<Step> steps = {{"", "BBS NAME"}, {kF3, "NETWORK NAME"}};
         for (const std::string& field : {std::string("QNET"), std::string("21:1/101"), std::string("Member Cave"),
                                          std::string("member"), std::string("21:1/100"), std::string("pw1"),
                                          dir.File("binkd/out"), dir.File("binkd/in")}) {
           steps.push_back({kAltC + field + "\r", ""});
         }
         for (const Step& s : std::vector<Step>{{"", "ZONE OF THE OUTBOUND"},
                                                {kEsc, ""},
                                                {"Y", "Network settings written."},
                                                {"", "BBS NAME"},
                                                {kEsc, "LEAVE SETUP"},
                                                {"n", ""}})
           steps.push_back(s);
         return OnTerminal(dir, "zv_setup", steps);
       },
       {"QUINTARA.NET"},
       {}},
      {"EditorDelete",
       [](GameDir& dir) { dir.Write("QUINTARA.DAT", Players()); },
       [](const GameDir& dir) {
         return OnTerminal(dir, "zv_edit",
                           {{"", "BOB PLAYER"}, {"\x1b[3~", "Delete this player for good?"}, {"y", ""}, {kEsc, ""}});
       },
       {"QUINTARA.DAT", "QUINTARA.OLD"},
       {}},
      {"NetHubSend",
       [](GameDir& dir) {
         MakeSpool(dir);
         dir.Write("QUINTARA.NET", HubSettings(dir));
       },
       [](const GameDir& dir) { return Net(dir, "send", "2026-06-30 10:00:00"); },
       Joined(Joined(kSpool, Prefixed(kToMember, kHubPackets)),
              {"QUINTARA.NST", "binkd/out/", kHubOut + ".flo", kToMember, "network/hands/2026-06.hnd",
               "network/hands/2026-07.hnd"}),
       {kHubOut + ".bsy"}},
      {"NetHubSendWhileBinkdIsBusy",
       [](GameDir& dir) {
         MakeSpool(dir);
         dir.Write("QUINTARA.NET", HubSettings(dir));
         dir.Write(kHubOut + ".bsy", "binkd\n");
       },
       // binkd holds the flag for good: each packet waits out its time.
       [](const GameDir& dir) { return Net(dir, "send", "2026-06-30 10:00:00"); },
       Joined(Joined(kSpool, Prefixed("network/queue/", kHubPackets)),
              {"QUINTARA.NST", "network/hands/2026-06.hnd", "network/hands/2026-07.hnd"}),
       {}},
      {"NetHubTossesASheet",
       [](GameDir& dir) {
         MakeSpool(dir);
         dir.Write("QUINTARA.NET", HubSettings(dir));
         ASSERT_TRUE(Net(dir, "send", "2026-06-29 10:00:00"));
         GameDir member;
         MakeSpool(member);
         member.Write("QUINTARA.NET", MemberSettings(member));
         for (const auto& entry : fs::recursive_directory_iterator(dir.File("network/out")))
           if (entry.is_regular_file())
             fs::copy_file(entry.path(), member.File("binkd/in/" + entry.path().filename().string()));
         ASSERT_TRUE(Net(member, "toss", "2026-06-29 10:00:00"));
         ASSERT_TRUE(Visit(member, "2026-06-30 10:00:00", true));
         member.RenewDropFile();
         ASSERT_TRUE(Visit(member, "2026-07-01 10:00:00", false));
         fs::copy_file(member.File(kToHub + kSheet), dir.File("binkd/in/" + kSheet));
         for (const auto& entry : fs::directory_iterator(dir.File("network/out"))) fs::remove_all(entry.path());
       },
       [](const GameDir& dir) { return Net(dir, "run", "2026-07-01 10:00:00"); },
       {"QUINTARA.NST", "binkd/in/", "binkd/out/", kHubOut + ".flo", "network/", "network/boards", "network/hands/",
        "network/hands/2026-08.hnd", "network/log", "network/out/", kToMember,
        kToMember + "qh_2026-08_21-1-100-0_21-1-101-0.qnp", kToMember + "qt_2026-07_21-1-100-0_21-1-101-0.qnp",
        "network/sheets/", "network/sheets/21-1-101-0.2026-06.qnp", "network/state"},
       {"network/lock", kHubOut + ".bsy"}},
      {"WebPages",
       [](GameDir& dir) {
         MakeSpool(dir);
         dir.Write("QUINTARA.NET", HubSettings(dir));
         ASSERT_TRUE(Net(dir, "send", "2026-06-30 10:00:00"));
         ASSERT_TRUE(Visit(dir, "2026-06-30 10:00:00", true));
       },
       [](const GameDir& dir) { return Run(dir, "quintara-web", {"www"}, "2026-06-30 11:00:00"); },
       {"www/", "www/index.html", "www/network.html"},
       {}},
      {"NetMemberRun",
       [](GameDir& dir) {
         MakeSpool(dir);
         HubPacketsArrive(dir, "2026-06-30 10:00:00");
         dir.Write("binkd/in/qs_junk", "junk");
         dir.Write("QUINTARA.NET", MemberSettings(dir));
       },
       [](const GameDir& dir) { return Net(dir, "run", "2026-06-30 10:00:00"); },
       Joined(kSpool, {"QUINTARA.NST", "binkd/in/", "network/bad/qs_junk", "network/hands/2026-06.hnd",
                       "network/hands/2026-07.hnd"}),
       {}},
  };
  return scenarios;
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }
void PrintTo(const struct PlantedName& row, std::ostream* out);

bool IsDirectoryName(const std::string& name) { return !name.empty() && name.back() == '/'; }
std::string Bare(const std::string& name) { return IsDirectoryName(name) ? name.substr(0, name.size() - 1) : name; }

// Gives everything in the game directory (and it) to the BBS's user, as a
// sysop who set the door up for that user leaves it.
void GiveToTheBbsUser(const GameDir& dir) {
  ASSERT_EQ(::lchown(dir.path.c_str(), kBbsUser, kBbsUser), 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir.path))
    ASSERT_EQ(::lchown(entry.path().c_str(), kBbsUser, kBbsUser), 0) << entry.path();
}

void PlantLink(const GameDir& dir, const std::string& name, const std::string& target) {
  ASSERT_EQ(::symlink(target.c_str(), dir.File(name).c_str()), 0) << name;
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(dir.File(name).c_str(), kBbsUser, kBbsUser), 0);
  }
}

class WrittenFiles : public ::testing::TestWithParam<Scenario> {};

// The run writes exactly its files, and the links at the old names of
// their temporaries are neither followed nor replaced.
TEST_P(WrittenFiles, LinksAtTheOldTemporaryNamesAreNeverWritten) {
  const Scenario& scenario = GetParam();
  GameDir dir;
  RootsFiles roots;
  scenario.prepare(dir);
  if (HasFatalFailure()) return;
  std::vector<std::string> planted;
  for (const std::string& name : Joined(scenario.files, scenario.opened)) {
    if (IsDirectoryName(name)) {
      fs::create_directories(dir.File(name));
      continue;
    }
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    PlantLink(dir, name + ".tmp", roots.Passwd());
    planted.push_back(name + ".tmp");
  }
  if (::geteuid() == 0) GiveToTheBbsUser(dir);
  Snapshot before = Take(dir.path);
  ASSERT_TRUE(scenario.run(dir)) << dir.Read("door.stderr");
  std::set<std::string> written = Written(before, Take(dir.path));
  std::set<std::string> listed;
  for (const std::string& name : scenario.files) listed.insert(Bare(name));
  for (const std::string& name : scenario.files) {
    if (!IsDirectoryName(name)) {
      EXPECT_TRUE(written.count(name)) << name << " was not written";
    }
  }
  for (const std::string& name : written) {
    // A directory made beforehand may or may not change.
    EXPECT_TRUE(listed.count(name)) << name << " is written but not in the table";
  }
  for (const std::string& link : planted) {
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(dir.File(link), error), roots.Passwd()) << link;
  }
  EXPECT_TRUE(roots.Untouched());
}

// Root runs the programs under umask 077 in the BBS user's game directory:
// every file and directory they write is the BBS user's, who may open it.
TEST_P(WrittenFiles, RootUnderUmask077LeavesEveryFileToTheBbsUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const Scenario& scenario = GetParam();
  GameDir dir;
  scenario.prepare(dir);
  if (HasFatalFailure()) return;
  GiveToTheBbsUser(dir);
  Snapshot before = Take(dir.path);
  mode_t mask = ::umask(077);
  bool ran = scenario.run(dir);
  ::umask(mask);
  ASSERT_TRUE(ran) << dir.Read("door.stderr");
  std::set<std::string> written = Written(before, Take(dir.path));
  EXPECT_FALSE(written.empty());
  for (const std::string& name : written) {
    struct stat st {};
    ASSERT_EQ(::lstat(dir.File(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_uid, kBbsUser) << name;
    EXPECT_EQ(st.st_gid, kBbsUser) << name;
    const mode_t needed = S_ISDIR(st.st_mode) ? 0700 : 0600;
    EXPECT_EQ(st.st_mode & needed, needed) << name << std::oct << " mode " << (st.st_mode & 07777);
  }
  // And the BBS's user opens each file to read and write it.
  pid_t pid = fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kBbsUser) != 0 || ::setuid(kBbsUser) != 0) _exit(100);
    int refused = 0;
    for (const std::string& name : written) {
      int fd = ::open(dir.File(name).c_str(), O_RDONLY);
      bool directory = fd >= 0 && fs::is_directory(dir.File(name));
      if (fd >= 0) ::close(fd);
      if (!directory) fd = ::open(dir.File(name).c_str(), O_RDWR);
      if (fd < 0) ++refused;
      if (fd >= 0 && !directory) ::close(fd);
    }
    _exit(refused);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "files the BBS user cannot open: " << status;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, WrittenFiles, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& row) { return std::string(row.param.name); });

// One name a program writes, with the BBS user's link planted there.
struct PlantedName {
  size_t scenario;
  std::string name;
};

std::vector<PlantedName> EveryWrittenName() {
  std::vector<PlantedName> rows;
  for (size_t i = 0; i < Scenarios().size(); ++i) {
    for (const std::string& name : Joined(Scenarios()[i].files, Scenarios()[i].opened)) rows.push_back({i, name});
  }
  return rows;
}

void PrintTo(const PlantedName& row, std::ostream* out) { *out << Scenarios()[row.scenario].name << " " << row.name; }

class PlantedLink : public ::testing::TestWithParam<PlantedName> {};

// The BBS's user replaced one name a program run as root writes (a file, or
// a directory of the network's) by a link to root's file or directory:
// nothing of root's is written, made or removed.
TEST_P(PlantedLink, AtAnyWrittenNameLeavesRootsFilesAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  const Scenario& scenario = Scenarios()[GetParam().scenario];
  const std::string name = Bare(GetParam().name);
  GameDir dir;
  RootsFiles roots;
  scenario.prepare(dir);
  if (HasFatalFailure()) return;
  fs::create_directories(fs::path(dir.File(name)).parent_path());
  std::error_code ignored;
  fs::remove_all(dir.File(name), ignored);
  PlantLink(dir, name, IsDirectoryName(GetParam().name) ? roots.dir : roots.Passwd());
  GiveToTheBbsUser(dir);
  scenario.run(dir);  // refused somewhere, or done without the link
  EXPECT_TRUE(roots.Untouched());
}

std::string RowName(const ::testing::TestParamInfo<PlantedName>& row) {
  std::string name = std::string(Scenarios()[row.param.scenario].name) + "_" + Bare(row.param.name);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, PlantedLink, ::testing::ValuesIn(EveryWrittenName()), RowName);

}  // namespace
