// Texts from outside the program (the league's files, the drop file, the
// configuration, the node table, the environment), damaged or edited by
// hand, reach no screen and no bulletin with their control codes: every
// place such a text enters the program blanks them.
#include <functional>
#include <map>

#include "console/key_script.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/start_up.h"
#include "editor/record_editor.h"
#include "formats/config_file.h"
#include "formats/node_table.h"
#include "formats/test_drop_file.h"
#include "formats/test_screen_library.h"
#include "league/league_fixture.h"
#include "league/league_text.h"
#include "setup/setup_program.h"

namespace league_test {
namespace {

// A stored text with a cursor command, a bell and a delete in it, and what
// it reads as: every control code a blank.
const std::string kStored = "EV\x1b[3G\x07\x7fIL";
// Both strings are ten characters long: ESC becomes one blank, the bell and the delete two more,
// and "[3G" stays because it is printable once its ESC is gone. A reader that dropped the codes
// instead of blanking them would fail the search for this text.
const std::string kShown = "EV [3G  IL";

std::string ConfigText(const std::map<int, std::string>& lines) {
  std::string text;
  for (int n = 1; n <= kConfigLineCount; ++n) {
    auto it = lines.find(n);
    const char* byDefault = n == 2 ? "Sysop" : n == 4 ? "NOLOG" : n == 6 ? "DOOR.SYS" : n == 12 ? "3" : "";
    std::string value = it != lines.end() ? it->second : byDefault;
    text += value + "\r\n";
  }
  return text;
}

std::string AllRows(const platform::TextScreen& screen) {
  std::string rows;
  // The newline after each row keeps a search from matching text that ends one row and begins the
  // next.
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) rows += screen.RowText(row, 1, 80) + "\n";
  return rows;
}

// Holds the league files and the two companion helpers for the table of cases below. SetUp has to
// stay repeatable, because the test body calls it again before each case.
class OutsideText : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    // A caller on the line: what the door sends is checked too.
    Session.LocalMode = false;
    Session.PortOpen = true;
    env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(15, "06-01-2026")));
    env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", 10, {{15, 10}})}));
    env.files.Put("QUINTARA.HND", std::string(30 * 1166, '\0'));
    Session.Config.AnsiBulletinPath = "BULLETIN.ANS";
    Session.Config.AsciiBulletinPath = "BULLETIN.ASC";
  }

  // The player file with a player of the stored name first.
  void StoredPlayer() {
    // The record is built with a plain name and then patched as bytes, as damage to the file would
    // leave it. X has 500 points against ALICE's 10, so the damaged player also leads the league.
    PlayerRec p = Player("X", 500, {{15, 500}});
    std::string bytes = PlayerFile({p, Player("ALICE", 10, {{15, 10}})});
    bytes.replace(0, kStored.size(), kStored);
    // The field offset serves as a file offset only because the damaged record is the first one.
    // Each replacement swaps ten bytes for ten, so the fields after it and ALICE's record stay
    // where they were.
    bytes.replace(player_field::kLastPlayed, kStored.size(), kStored);
    env.files.Put("QUINTARA.DAT", bytes);
  }

  // The sysop's keys for a companion program, and the screens it showed.
  std::string RunCompanion(const std::function<int()>& program, const std::function<void(KeyScript&)>& keys) {
    KeyScript script(env);
    // The whole key script is laid down before the program starts. If it runs out,
    // KeyScript::Ended is caught and reported as a failure, and the screens gathered so far are
    // still returned.
    keys(script);
    try {
      program();
    } catch (const KeyScript::Ended&) {
      ADD_FAILURE() << "the program still waits for a key";
    }
    std::string shown;
    for (const platform::TextScreen& screen : script.screens) shown += AllRows(screen);
    return shown;
  }
};

// Runs every case through the same checks. Its function plants the stored text and drives the
// program, and the loop then gathers the console, the caller's line and the bulletins.
TEST_F(OutsideText, EveryWayInBlanksControlCodes) {
  struct Case {
    const char* name;
    // Sets the stored text in place and shows it; returns what the program
    // showed beyond the console and the caller's line as they are at the
    // end (a companion program's screens).
    std::function<std::string()> run;
  };
  const Case cases[] = {
      {"PlayerNameInTheStandings",
       [this] {
         StoredPlayer();
         Keys("x");
         ShowChampions();
         return std::string();
       }},
      {"PlayerNameOnTheScoreCard",
       [this] {
         StoredPlayer();
         Keys("\rx");
         ShowScoreCard();
         return std::string();
       }},
      {"PlayerNameInTheBulletins",
       [this] {
         StoredPlayer();
         WriteBulletin(League.Player, League.Champs);
         return std::string();
       }},
      {"ChampionsInTheStandings",
       [this] {
         ChampRec c = Champs(15, "06-01-2026");
         c.AllTimeName = kStored;
         c.LastMonthName = kStored;
         env.files.Put("QUINTARA.CHP", EncodeChamps(c));
         DailyMaintenance();
         Keys("x");
         ShowChampions();
         return std::string();
       }},
      {"ChampionsInTheBulletins",
       [this] {
         ChampRec c = Champs(15, "06-01-2026");
         c.AllTimeName = kStored;
         env.files.Put("QUINTARA.CHP", EncodeChamps(c));
         WriteBulletin(League.Player, League.Champs);
         return std::string();
       }},
      {"DayChampionInTheMonthlyChamps",
       [this] {
         ChampRec c = Champs(15, "06-01-2026");
         c.DayChampName[15] = kStored;
         env.files.Put("QUINTARA.CHP", EncodeChamps(c));
         DailyMaintenance();
         Keys("x");
         ShowMonthlyChamps();
         return std::string();
       }},
      {"LastMonthsChampionFromTheMonthsClose",
       [this] {
         // This file belongs to the month before the one SetUp stores and carries no damaged name.
         // The control codes come in through the player file alone, before the maintenance runs.
         env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(31, "05-01-2026")));
         StoredPlayer();
         DailyMaintenance();
         Keys("x");
         ShowChampions();
         return std::string();
       }},
      {"SummaryInTheMonthlySummary",
       [this] {
         SummaryRec s{Field("X", 30), Points(9), 0, "", 1, 0, 0};
         std::string bytes = SummaryFile({s});
         bytes.replace(0, kStored.size(), kStored);
         env.files.Put("QUINTARA.RES", bytes);
         Keys("x");
         ShowMonthlySummary();
         return std::string();
       }},
      {"WhoIsOnline",
       [this] {
         OnLineCreate(League.Player, League.Online);
         // OnLineCreate has to come first, since it makes the file patched here. The stored text
         // covers bytes 46 to 55, and replace would throw on a file shorter than 46 bytes.
         std::string bytes = env.files.Get("QUINTARA.OLN");
         bytes.replace(44 + 2, kStored.size(), kStored);
         env.files.Put("QUINTARA.OLN", bytes);
         Keys("A");
         OnLineDisplay(League.Online);
         return std::string();
       }},
      {"ConfigurationInTheExitSequence",
       [this] {
         env.files.Put("QUINTARA.CFG", ConfigText({{1, kStored}, {5, kStored}}));
         env.system.command_line = "LOCAL";
         ParaInitialize();
         Session.ExitReason = ExitReason::kQuitBeforePlaying;
         EXPECT_TRUE(Ends([] { ExitSequence(); }));
         return std::string();
       }},
      {"ConfigurationInTheScreenMacros",
       [this] {
         env.files.Put("QUINTARA.CFG", ConfigText({{1, kStored}, {2, kStored}, {5, kStored}, {9, kStored}}));
         env.system.command_line = "LOCAL";
         ParaInitialize();
         // A macro is filled in to its own width, both "@" included. Each of these is 13
         // characters wide and so holds all ten of the stored text; one narrower than ten would
         // cut it, and the search for kShown would fail.
         env.files.Put("QUINTARA.SLB",
                       BuildTestLibrary({{1, Pos(2, 1) + "@BBS        @" + Pos(3, 1) + "@SYSOP      @" + Pos(4, 1) +
                                                 "@BBSTYPE    @" + Pos(5, 1) + "@COMMENT    @"}}));
         DisplayScreen(1, false);
         return std::string();
       }},
      {"LocalSysopNameOnTheStatusRow",
       [this] {
         env.files.Put("QUINTARA.CFG", ConfigText({{2, kStored}}));
         env.system.command_line = "LOCAL";
         ParaInitialize();
         SysopLines();
         return std::string();
       }},
      {"DropFileNameOnTheStatusRow",
       [this] {
         env.files.Put("QUINTARA.CFG", ConfigText({}));
         env.files.Put("DOOR.SYS", DoorSysText({.name = kStored, .minutes = 60, .port = "COM0:"}));
         env.system.command_line = "";
         ParaInitialize();
         SysopLines();
         return std::string();
       }},
      {"NodeNumberOnTheStatusRow",
       [this] {
         env.files.Put("QUINTARA.CFG", ConfigText({{10, "NODE"}}));
         env.system.env["NODE"] = kStored;
         env.system.command_line = "LOCAL";
         ParaInitialize();
         SysopLines();
         return std::string();
       }},
      {"RecordEditorListAndForm",
       [this] {
         StoredPlayer();
         return RunCompanion(RunRecordEditor, [](KeyScript& k) { k.Enter().Esc().Text("A").Esc(); });
       }},
      {"SetupFormAndNodeTable",
       [this] {
         env.files.Put("QUINTARA.CFG", ConfigText({{1, kStored}}));
         NodeEntry node = BlankNodeEntry();
         node.DropFileDir = kStored;
         std::string table;
         // The table needs its full number of records; only the first is damaged.
         for (int n = 1; n <= kNodeTableRecords; ++n) table += EncodeNodeEntry(n == 1 ? node : BlankNodeEntry());
         env.files.Put("DOORINFO.DAT", table);
         // To field 11, Enter opens the node table; Esc back, Esc, N: no save.
         return RunCompanion(RunSetupProgram,
                             [](KeyScript& k) { k.Repeat(key::kDown, 10).Enter().Esc().Esc().Text("N"); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The test framework has already run SetUp once, but the cases share one test body. This call
    // restores the league files and session settings that the case before it changed.
    SetUp();
    env.link.TakeSent();
    // A bulletin left by an earlier case contains kShown and would let a later case pass without
    // showing anything.
    for (const char* file : {"BULLETIN.ANS", "BULLETIN.ASC", "QUINTARA.RES", "QUINTARA.OLN"}) {
      if (env.files.Has(file)) env.files.Remove(file);
    }
    std::string shown = c.run();
    shown += AllRows(env.screen);
    std::string sent = env.link.TakeSent();
    std::string bulletins = env.files.Get("BULLETIN.ANS") + env.files.Get("BULLETIN.ASC");
    std::string all = shown + sent + bulletins;
    // Finding the text in one of the three places is enough. Without this check, a case that
    // displayed nothing would pass all the searches below.
    EXPECT_NE(all.find(kShown), std::string::npos) << "the text is shown, its control codes as blanks";
    // The cursor command is searched for whole, not as a lone ESC, because the caller's line and
    // the ANSI bulletin carry escape sequences of the door's own.
    for (const std::string* where : {&shown, &sent, &bulletins}) {
      EXPECT_EQ(where->find("\x1b[3G"), std::string::npos);
      EXPECT_EQ(where->find('\x07'), std::string::npos);
      EXPECT_EQ(where->find('\x7f'), std::string::npos);
    }
    // A bell can sound without leaving a cell for AllRows to find, so the beeps are counted as
    // well.
    EXPECT_EQ(env.screen.Beeps(), 0);
  }
}

}  // namespace
}  // namespace league_test
