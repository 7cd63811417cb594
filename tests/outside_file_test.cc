// Every file the programs read or write that a sysop, a BBS or a stray
// command could have replaced by something that is not a regular file (a
// FIFO, a device): the program never waits for it in open(), refuses it,
// and ends through the failure of its stage instead of hanging for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/test_pty.h"
#include "tests/caller_harness.h"

namespace {

using e2e::Caller;
using e2e::GameDir;
using e2e::Mode;
using e2e::Visit;

// Far more than any of these runs needs; a program that waits in open()
// never ends at all.
constexpr double kPatience = 20;

// What the door does once its caller reaches the main menu.
enum class AtMenu { kNothing, kPlay, kSummary, kQuit, kHangUp };

// How the refusal shows.
enum class Shows {
  kStageScreen,  // the start-up stage's screen on the console
  kReport,       // a failure report of error 75 in QUINTARA.ERR
  kEnd,          // the program just ends (its failure has no screen)
};

struct Case {
  const char* name;
  const char* program;             // quintara, zv_setup or zv_edit
  std::vector<std::string> fifos;  // files made FIFOs (or device links)
  bool league;                     // the league of an earlier visit is there
  AtMenu at_menu;
  Shows shows;
  const char* text;        // words of the stage screen
  const char* keys = "";   // companion: keys typed once `ready` shows
  const char* ready = "";
  bool device = false;     // the files are links to /dev/zero instead of FIFOs
};

const char* const kLeagueFiles[] = {"QUINTARA.DAT", "QUINTARA.CHP", "QUINTARA.RES", "QUINTARA.HND",
                                    "QUINTARA.OLN", "QUINTARA.LOG", "BULLETIN.ANS", "BULLETIN.ASC"};

// A game directory holding the league one visit leaves: the caller opened
// the day's play and hung up at the first hand. Made once.
const GameDir& SeedLeague() {
  static GameDir seed;
  static const bool made = [] {
    Visit visit(Mode::kFossil);
    visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
    visit.Start();
    visit.ThroughStartUp();
    EXPECT_TRUE(visit.Answer("1", "Hands Played"));
    visit.caller->HangUp();
    EXPECT_TRUE(visit.Ended(10).has_value());
    for (const char* file : kLeagueFiles) {
      if (visit.dir.Exists(file)) seed.Write(file, visit.dir.Read(file));
    }
    return true;
  }();
  (void)made;
  return seed;
}

// A FIFO (which blocks an open() for reading until a writer comes), or a
// link to an endless device, in the file's place.
void MakeOddFile(const GameDir& dir, const std::string& name, bool device) {
  std::string path = dir.File(name);
  ::unlink(path.c_str());
  int made = device ? ::symlink("/dev/zero", path.c_str()) : ::mkfifo(path.c_str(), 0644);
  ASSERT_EQ(made, 0) << name;
}

bool StillOdd(const GameDir& dir, const std::string& name, bool device) {
  struct stat st {};
  if (::lstat(dir.File(name).c_str(), &st) != 0) return false;
  return device ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode);
}

const char* const kDropScreen = "the drop file cannot be read";

const Case kCases[] = {
    {"Configuration", "quintara", {"QUINTARA.CFG"}, false, AtMenu::kNothing, Shows::kStageScreen, "QUINTARA.CFG"},
    {"DoorSys", "quintara", {"DOOR.SYS"}, false, AtMenu::kNothing, Shows::kStageScreen, kDropScreen},
    {"DoorSysLinkedToADevice", "quintara", {"DOOR.SYS"}, false, AtMenu::kNothing, Shows::kStageScreen,
     kDropScreen, "", "", true},
    {"DorInfo", "quintara", {"DORINFO1.DEF"}, false, AtMenu::kNothing, Shows::kStageScreen, kDropScreen},
    {"NodeTable", "quintara", {"DOORINFO.DAT"}, false, AtMenu::kNothing, Shows::kReport, ""},
    {"ScreenLibrary", "quintara", {"QUINTARA.SLB"}, false, AtMenu::kNothing, Shows::kEnd, ""},
    {"IntroScreenFile", "quintara", {"QUINTARA.ANS"}, false, AtMenu::kNothing, Shows::kReport, ""},
    {"ChampionsFile", "quintara", {"QUINTARA.CHP"}, true, AtMenu::kNothing, Shows::kReport, ""},
    {"PlayerFile", "quintara", {"QUINTARA.DAT"}, true, AtMenu::kNothing, Shows::kReport, ""},
    {"HandsFile", "quintara", {"QUINTARA.HND"}, true, AtMenu::kNothing, Shows::kReport, ""},
    {"WhoIsOnlineFile", "quintara", {"QUINTARA.OLN"}, true, AtMenu::kPlay, Shows::kReport, ""},
    {"MonthlySummary", "quintara", {"QUINTARA.RES"}, true, AtMenu::kSummary, Shows::kReport, ""},
    {"Log", "quintara", {"QUINTARA.LOG"}, true, AtMenu::kQuit, Shows::kReport, ""},
    {"FailureReport", "quintara", {"QUINTARA.ANS", "QUINTARA.ERR"}, false, AtMenu::kNothing, Shows::kEnd, ""},
    {"Bulletins", "quintara", {"BULLETIN.ANS", "BULLETIN.ASC"}, true, AtMenu::kHangUp, Shows::kReport, ""},
    {"SetupConfiguration", "zv_setup", {"QUINTARA.CFG"}, false, AtMenu::kNothing, Shows::kEnd, ""},
    {"SetupNodeTable", "zv_setup", {"DOORINFO.DAT"}, false, AtMenu::kNothing, Shows::kEnd, "",
     "\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r", "BBS NAME"},
    {"SetupScreenLibrary", "zv_setup", {"QUINTARA.SLB"}, false, AtMenu::kNothing, Shows::kEnd, ""},
    {"EditorPlayerFile", "zv_edit", {"QUINTARA.DAT"}, true, AtMenu::kNothing, Shows::kEnd, ""},
    {"EditorScreenLibrary", "zv_edit", {"QUINTARA.SLB"}, true, AtMenu::kNothing, Shows::kEnd, ""},
};

// Printed by name in test reports.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class OutsideFiles : public ::testing::TestWithParam<Case> {};

TEST_P(OutsideFiles, NoProgramWaitsForAFileThatIsNotARegularFile) {
  const Case& c = GetParam();
  const bool door = std::string(c.program) == "quintara";
  Visit visit(Mode::kFossil);
  if (c.fifos[0] == "DORINFO1.DEF") {
    visit.UseDropFile("DORINFO1.DEF", e2e::DorInfo("Ada", "Wren", 30));
  } else {
    visit.UseDropFile("DOOR.SYS", e2e::DoorSys("Ada Wren", 30));
  }
  if (c.league) {
    for (const char* file : kLeagueFiles) {
      if (SeedLeague().Exists(file)) visit.dir.Write(file, SeedLeague().Read(file));
    }
  }
  for (const std::string& file : c.fifos) MakeOddFile(visit.dir, file, c.device);

  // The console is a terminal the test reads: the start-up screens are
  // shown there, and the companion programs run on it.
  TestPty console(true);
  ASSERT_TRUE(console.made);
  visit.options.env["QUINTARA_CONSOLE"] = console.path;
  visit.options.program = c.program;
  Caller sysop(console.TakeMaster(), Caller::Kind::kUtf8);
  if (door) {
    visit.Start();
    visit.caller->SetCompanion(&sysop);
  } else {
    visit.door.Start(visit.dir, visit.options);
  }

  bool acted = false;
  double until = e2e::Now() + kPatience;
  while (visit.door.Running() && e2e::Now() < until) {
    if (!door) {
      sysop.Pump(100);
      if (!acted && *c.keys && sysop.ScreenText().find(c.ready) != std::string::npos) {
        sysop.Send(c.keys);
        acted = true;
      }
      continue;
    }
    if (!acted && visit.caller->ScreenText().find(e2e::kMainMenuText) != std::string::npos) {
      acted = true;
      if (c.at_menu == AtMenu::kPlay) visit.caller->Send("1");
      if (c.at_menu == AtMenu::kSummary) visit.caller->Send("5");
      if (c.at_menu == AtMenu::kQuit) visit.caller->Send("7Y");
      if (c.at_menu == AtMenu::kHangUp) visit.caller->HangUp();
      if (c.at_menu != AtMenu::kNothing) continue;
    }
    if (!visit.caller->hung_up() && visit.caller->fd() >= 0) visit.caller->Send(" ");
    visit.caller->Pump(250);
  }
  std::optional<int> status = visit.Ended(0);
  ASSERT_TRUE(status.has_value()) << c.program << " still waits; its console shows\n" << sysop.ScreenText();
  sysop.Pump(100);
  if (!door) {
    EXPECT_NE(*status, 0);
  }
  if (c.at_menu != AtMenu::kNothing) {
    EXPECT_TRUE(acted) << "the main menu never came";
  }
  if (c.shows == Shows::kStageScreen) {
    std::string console_text = sysop.ScreenText();
    EXPECT_NE(console_text.find("could not start"), std::string::npos) << console_text;
    EXPECT_NE(console_text.find(c.text), std::string::npos) << console_text;
  }
  if (c.shows == Shows::kReport) {
    EXPECT_NE(visit.dir.Read("QUINTARA.ERR").find(" ERROR 75 "), std::string::npos)
        << "report: " << visit.dir.Read("QUINTARA.ERR") << "\nconsole:\n" << sysop.ScreenText();
  }
  for (const std::string& file : c.fifos) EXPECT_TRUE(StillOdd(visit.dir, file, c.device)) << file << " was replaced";
}

INSTANTIATE_TEST_SUITE_P(EveryFileOpened, OutsideFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
