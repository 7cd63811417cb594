// The programs as a sysop gets them: `cmake --install` into a staging
// directory (DESTDIR), a game directory made with the installed
// quintara-newgame, and a visit played with the installed door.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/caller_harness.h"

namespace {

namespace fs = std::filesystem;

using e2e::ReadFile;
using e2e::WriteFile;

constexpr double kPatience = 15.0;  // seconds for a program to show a step

std::string MakeTempDir(const char* stem) {
  std::string name = std::string("/tmp/") + stem + "_XXXXXX";
  if (mkdtemp(name.data()) == nullptr) return "";
  return name;
}

// A fresh directory under /tmp, removed with everything in it at the end,
// whether the test passes or not.
struct ScratchDir {
  explicit ScratchDir(const char* stem) : path(MakeTempDir(stem)) {}
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string path;
};

// What a directory holds: each file's name (relative to it) and bytes.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = entry.path().lexically_relative(dir).string();
    if (entry.is_symlink()) {
      files[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else {
      files[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : std::string("<dir>");
    }
  }
  return files;
}

// A program run to its end with its output in files; its exit status, or
// 128 + the signal, or -1 when it did not end in time (it is then killed).
struct Finished {
  int status = -1;
  std::string out, err;
};

Finished RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                    const std::map<std::string, std::string>& env = {}, mode_t mask = 022) {
  ScratchDir scratch("quintara_run");
  e2e::ChildOptions program;
  program.argv = argv;
  program.dir = dir;  // no controlling terminal, as under a provisioning script
  program.stdout_path = scratch.path + "/out";
  program.stderr_path = scratch.path + "/err";
  program.unset_env = {"QUINTARA_CONSOLE"};
  program.env = env;
  program.umask = mask;
  Finished run;
  run.status = e2e::RunToEnd(program, 120).value_or(-1);
  run.out = ReadFile(program.stdout_path);
  run.err = ReadFile(program.stderr_path);
  return run;
}

// The project installed from the build tree into a fresh staging directory
// with prefix /usr, as a package build installs it; removed at the end.
class Installed {
 public:
  Installed() : stage_dir("quintara_stage"), stage(stage_dir.path) {
    install = RunProgram({QUINTARA_CMAKE_COMMAND, "--install", QUINTARA_BUILD_DIR, "--prefix", "/usr"}, "/",
                         {{"DESTDIR", stage}});
  }
  std::string Bin(const std::string& name) const { return stage + "/usr/bin/" + name; }
  std::string Data(const std::string& name) const { return stage + "/usr/share/quintara/" + name; }

  ScratchDir stage_dir;  // removed at the end
  const std::string& stage;
  Finished install;
};

const char* const kDataFiles[] = {"QUINTARA.SLB", "QUINTARA.ANS", "QUINTARA.ASC", "DOORINFO.DAT"};

#define ASSERT_INSTALLED(installed) \
  ASSERT_EQ((installed).install.status, 0) << (installed).install.out << (installed).install.err

TEST(Install, PutsTheProgramsTheDataAndTheManualPagesUnderThePrefix) {
  Installed installed;
  ASSERT_INSTALLED(installed);
  for (const char* program : {"quintara", "zv_setup", "zv_edit", "zv_net", "quintara-web", "quintara-newgame"}) {
    SCOPED_TRACE(program);
    struct stat st {};
    ASSERT_EQ(stat(installed.Bin(program).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0111) << std::oct << st.st_mode;
  }
  // The data files are the build's: the screen library and intro files as
  // compiled, the node table a new one.
  for (const char* file : {"QUINTARA.SLB", "QUINTARA.ANS", "QUINTARA.ASC"}) {
    EXPECT_EQ(ReadFile(installed.Data(file)), ReadFile(e2e::BinDir() + "/" + file)) << file;
  }
  EXPECT_EQ(ReadFile(installed.Data("DOORINFO.DAT")), ReadFile(e2e::SourceDir() + "/demo/DOORINFO.DAT"));
  // The manual pages, compressed, each the same text as its source.
  const std::pair<const char*, const char*> pages[] = {{"man6", "quintara.6"},
                                                       {"man8", "zv_setup.8"},
                                                       {"man8", "zv_edit.8"},
                                                       {"man8", "zv_net.8"},
                                                       {"man8", "quintara-web.8"},
                                                       {"man8", "quintara-newgame.8"}};
  for (const auto& [section, page] : pages) {
    SCOPED_TRACE(page);
    std::string path = installed.stage + "/usr/share/man/" + section + "/" + page + ".gz";
    Finished unpacked = RunProgram({"/bin/gzip", "-dc", path}, "/");
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(unpacked.out, ReadFile(e2e::SourceDir() + "/man/" + page));
  }
}

// ---- quintara-newgame without a terminal: what it makes, what it keeps ----

struct NewGameCase {
  const char* name;
  // Prepares the scratch directory; returns the word given as DIR.
  std::function<std::string(const std::string& scratch)> prepare;
  std::vector<std::string> extra_args;  // replaces DIR when not empty
  int status;
  bool changes_nothing;  // the scratch directory is left exactly as it was
  // Files expected afterwards in DIR, by name, with the bytes they hold
  // ("" = the installed data file of that name).
  std::map<std::string, std::string> files;
  std::string said;  // a text of the program's output
};

std::string Fresh(const std::string& scratch) { return scratch + "/doors/quintara"; }

std::string WithFiles(const std::string& scratch, const std::map<std::string, std::string>& files) {
  std::string dir = scratch + "/game";
  fs::create_directory(dir);
  for (const auto& [name, bytes] : files) WriteFile(dir + "/" + name, bytes);
  return dir;
}

TEST(Install, NewGameMakesTheDirectoryAndNeverReplacesAFile) {
  Installed installed;
  ASSERT_INSTALLED(installed);
  const std::map<std::string, std::string> all_installed = {
      {"QUINTARA.SLB", ""}, {"QUINTARA.ANS", ""}, {"QUINTARA.ASC", ""}, {"DOORINFO.DAT", ""}};
  const NewGameCase cases[] = {
      {"a new directory: the files, no configuration without a terminal", Fresh, {}, 3, false, all_installed,
       "no terminal"},
      {"an existing game", [](const std::string& s) {
         return WithFiles(s, {{"QUINTARA.CFG", "Old BBS\r\n"}, {"QUINTARA.DAT", "players"}});
       },
       {}, 1, true, {}, "already a game directory"},
      {"an existing game whose configuration is in small letters", [](const std::string& s) {
         return WithFiles(s, {{"quintara.cfg", "Old BBS\r\n"}});
       },
       {}, 1, true, {}, "already a game directory"},
      {"a half-made directory: the sysop's library is kept", [](const std::string& s) {
         return WithFiles(s, {{"quintara.slb", "the sysop's own library"}, {"DOORINFO.DAT", "own table"}});
       },
       {}, 3, false,
       {{"quintara.slb", "the sysop's own library"}, {"DOORINFO.DAT", "own table"}, {"QUINTARA.ANS", ""},
        {"QUINTARA.ASC", ""}},
       "kept quintara.slb"},
      {"a file in the way", [](const std::string& s) {
         WriteFile(s + "/game", "not a directory");
         return s + "/game";
       },
       {}, 1, true, {}, "not a directory"},
      {"no directory given", Fresh, {"--"}, 2, true, {}, "usage"},
      {"an unknown option", Fresh, {"--force"}, 2, true, {}, "unknown option"},
  };
  for (const NewGameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch_dir("quintara_newgame");
    const std::string& scratch = scratch_dir.path;
    std::string dir = c.prepare(scratch);
    std::map<std::string, std::string> before = Contents(scratch);
    std::vector<std::string> argv = {installed.Bin("quintara-newgame")};
    if (c.extra_args.empty()) argv.push_back(dir);
    for (const std::string& arg : c.extra_args) argv.push_back(arg);
    Finished run = RunProgram(argv, scratch, {}, 002);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
    if (c.changes_nothing) {
      EXPECT_EQ(Contents(scratch), before);
    } else {
      std::map<std::string, std::string> expected;
      for (const auto& [name, bytes] : c.files) expected[name] = bytes.empty() ? ReadFile(installed.Data(name)) : bytes;
      expected["quintara"] = "<link to " + installed.Bin("quintara") + ">";  // the door, started from here
      EXPECT_EQ(Contents(dir), expected);  // nothing else, no temporary left behind
      for (const auto& [name, bytes] : c.files) {
        if (!bytes.empty()) continue;
        struct stat st {};
        ASSERT_EQ(stat((dir + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0664u) << name << ": the mode the umask 002 gives";
      }
    }
  }
}

// Root makes the game in a directory the BBS's user owns, under umask 077:
// every file copied in is that user's, which it may read and write.
TEST(Install, NewGameAsRootGivesTheFilesToTheDirectorysUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  Installed installed;
  ASSERT_INSTALLED(installed);
  constexpr uid_t kBbsUser = 65534;
  ScratchDir scratch("quintara_newgame");
  const std::string game = scratch.path + "/game";
  fs::create_directory(game);
  ASSERT_EQ(chown(game.c_str(), kBbsUser, kBbsUser), 0);
  Finished run = RunProgram({installed.Bin("quintara-newgame"), game}, scratch.path, {}, 077);
  EXPECT_EQ(run.status, 3) << run.out << run.err;
  for (const char* name : {"QUINTARA.SLB", "QUINTARA.ANS", "QUINTARA.ASC", "DOORINFO.DAT"}) {
    struct stat st {};
    ASSERT_EQ(stat((game + "/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_uid, kBbsUser) << name;
    EXPECT_EQ(st.st_gid, kBbsUser) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
}

TEST(Install, NewGameFromAnIncompleteInstallationMakesNothing) {
  Installed installed;
  ASSERT_INSTALLED(installed);
  fs::remove(installed.Data("QUINTARA.SLB"));
  ScratchDir scratch("quintara_newgame");
  Finished run = RunProgram({installed.Bin("quintara-newgame"), scratch.path + "/game"}, scratch.path);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("QUINTARA.SLB is missing"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(scratch.path + "/game"));
}

// ---- A game directory made on a terminal, then a visit ----

#define STEP(call) ASSERT_TRUE(call) << "at " #call "\n" << setup.terminal->ScreenText()

TEST(Install, NewGameRunsSetupAndTheInstalledDoorPlaysAVisitThere) {
  Installed installed;
  ASSERT_INSTALLED(installed);
  ScratchDir scratch_dir("quintara_newgame");
  const std::string& scratch = scratch_dir.path;
  std::string game = scratch + "/doors/quintara";

  // The sysop makes the directory and fills in the form: the board, the
  // sysop, a log, Synchronet's DOOR.SYS, three hands a day.
  {
    e2e::OnTerminal setup({installed.Bin("quintara-newgame"), game}, scratch);
    ASSERT_TRUE(setup.terminal);
    STEP(setup.terminal->WaitForScreen("The name of your bulletin board", kPatience));
    setup.terminal->Send("Lantern Cove BBS\r");
    STEP(setup.terminal->WaitForScreen("SYSOP NAME", kPatience));
    setup.terminal->Send("Orla Fenwick\r");
    STEP(setup.terminal->WaitForScreen("MULTI-NODE DOOR", kPatience));
    setup.terminal->Send("\r");
    STEP(setup.terminal->WaitForScreen("KEEP A LOG", kPatience));
    setup.terminal->Send("y\r");
    STEP(setup.terminal->WaitForScreen("BBS SOFTWARE", kPatience));
    setup.terminal->Send("12\r");
    STEP(setup.terminal->WaitForScreen("DROP FILE NAME", kPatience));
    STEP(setup.terminal->WaitForScreen("DOOR.SYS", kPatience));
    // Down to field 12: three hands a day.
    const char* helps[] = {"TEXT BULLETIN PATH", "ANSI BULLETIN PATH", "COMMENT LINE", "NODE NUMBER VARIABLE",
                           "NODE TABLE DIRECTORY", "HANDS PER DAY"};
    for (const char* help : helps) {
      setup.terminal->Send("\x1b[B");
      STEP(setup.terminal->WaitForScreen(help, kPatience));
    }
    setup.terminal->Send("3");
    setup.terminal->Settle(100);
    setup.terminal->Send("\x1b");
    STEP(setup.terminal->WaitForScreen("LEAVE SETUP", kPatience));
    setup.terminal->Send("y");
    ASSERT_EQ(setup.Ended(kPatience), 0) << setup.terminal->ScreenText();
    EXPECT_NE(setup.terminal->ScreenText().find(game + " is ready."), std::string::npos)
        << setup.terminal->ScreenText();
  }
  EXPECT_EQ(ReadFile(game + "/QUINTARA.CFG"),
            e2e::CrLfLines({"Lantern Cove BBS", "Orla Fenwick", "", "LOG", "Synchronet", "DOOR.SYS", "", "", "", "",
                            "", "3", "", ""}));
  for (const char* file : kDataFiles) EXPECT_EQ(ReadFile(game + "/" + file), ReadFile(installed.Data(file))) << file;

  // The BBS writes node 1's drop file into the game directory (the node's
  // record names no other) and starts the installed door for its caller.
  WriteFile(game + "/DOOR.SYS", e2e::DoorSys("Tessa Quill", 30));
  // The host's entry starts the door the game directory links to.
  e2e::SocketPair link;
  ASSERT_GE(link.caller, 0);
  e2e::DoorOptions options;
  options.program = game + "/quintara";
  options.args = {"FOSSIL"};
  options.stdin_fd = options.stdout_fd = link.door;
  e2e::DoorProcess door;
  door.Start(game, options);
  link.CloseDoorEnd();
  e2e::Caller caller(link.TakeCaller());
  ASSERT_TRUE(e2e::ToMainMenu(caller)) << ReadFile(game + "/door.stderr");
  // One hand, then home for today.
  ASSERT_TRUE(e2e::Answer(caller, "1", "Hands Played", kPatience));
  caller.Settle(200);
  caller.Type(" \r \r");
  ASSERT_TRUE(e2e::Answer(caller, "D", e2e::kHandLostText, kPatience));
  ASSERT_TRUE(e2e::Answer(caller, "Q", e2e::kStandingsFirstText, kPatience));
  caller.Send("N");
  ASSERT_EQ(door.WaitExit(kPatience, [&] { caller.Pump(20); }), 0)
      << caller.ScreenText() << ReadFile(game + "/door.stderr");

  std::vector<std::string> log = e2e::CrLfSplit(ReadFile(game + "/QUINTARA.LOG"));
  ASSERT_EQ(log.size(), 3u) << ReadFile(game + "/QUINTARA.LOG");
  EXPECT_EQ(log[1].rfind("IN: TESSA QUILL ", 0), 0u) << log[1];
  EXPECT_NE(log[2].find(" Normal Exit"), std::string::npos) << log[2];
  EXPECT_FALSE(fs::exists(game + "/QUINTARA.ERR")) << ReadFile(game + "/QUINTARA.ERR");
  EXPECT_NE(ReadFile(game + "/QUINTARA.DAT").find("TESSA QUILL"), std::string::npos);

  // Made once, the directory is a game: a second run changes nothing.
  std::map<std::string, std::string> before = Contents(game);
  Finished again = RunProgram({installed.Bin("quintara-newgame"), game}, scratch);
  EXPECT_EQ(again.status, 1) << again.out << again.err;
  EXPECT_EQ(Contents(game), before);
}

}  // namespace
