/*
 * Plays scripted visits through the menus, the prompts, the game panel and the start of a hand,
 * and checks what the caller sees, what is stored and how the program ends. Keys queues the
 * keystrokes; the onKey hook runs before its key takes effect, so it samples what the previous key
 * left. Row reads the screen as it stands, while the bytes sent on the link also hold text wiped
 * since. League, Game and Session are shared state, so loops over cases set again what the next
 * case depends on.
 */
#include "game/main_flow.h"

#include <gtest/gtest.h>
#include <errno.h>

#include <random>

#include "door/door_session.h"
#include "door/failure_report.h"
#include "door/output.h"
#include "door/run_visit.h"
#include "door/screen_display.h"
#include "door/utilities.h"
#include "door/visit_log.h"
#include "formats/champ_file.h"
#include "formats/online_file.h"
#include "formats/player_file.h"
#include "formats/test_hands_file.h"
#include "game/board_render.h"
#include "game/game_state.h"
#include "game/game_test_support.h"
#include "game/hands_file.h"
#include "league/league.h"
#include "league/league_state.h"
#include "net/net_standings.h"
#include "net/net_table.h"
#include "platform/run_time_error.h"

namespace {

using game_test::GameTest;
using game_test::kSkip;
using game_test::ScriptExhausted;

// Adds the screen library and a champions table to the common fixture, the table both on the fake
// disk and in League. Tests that read the stored record back call StorePlayer first.
class MainFlowTest : public GameTest {
 public:
  void SetUp() override {
    GameTest::SetUp();
    LoadScreenLibrary();
    ChampRec champs;
    champs.LastMonthName = "No Champ";
    champs.AllTimeName = "Nobody";
    for (auto& name : champs.DayChampName) name = "Nobody Yet";
    champs.LastDay = 15;
    fake.files.Put("QUINTARA.CHP", EncodeChamps(champs));
    League.Champs = champs;
  }
  // The caller's record stored as record 1 of the player file.
  void StorePlayer() {
    // The record is written at the start of the file, which is record 1. Later changes to
    // League.Player stay in memory until the code under test saves them, and tests use that gap to
    // prove a save.
    League.PlayerRecNo = 1;
    fake.files.Put("QUINTARA.DAT", EncodePlayer(League.Player));
  }
  PlayerRec StoredPlayer() { return DecodePlayer(fake.files.Get("QUINTARA.DAT").substr(0, kPlayerRecSize)); }
  ChampRec StoredChamps() { return DecodeChamps(fake.files.Get("QUINTARA.CHP")); }
  void WriteMonth() {
    fake.files.Put("QUINTARA.HND", MonthOfHands(30, 11));
  }
  // Runs `body` to the end of the program; true when it ended there.
  template <class F>
  bool EndsTheProgram(F&& body) {
    // The end of the program arrives here as a thrown ProgramExit. A body that simply returns
    // gives false, and this handler does not catch other exceptions such as ScriptExhausted.
    try {
      RunVisit(body);
    } catch (const platform::ProgramExit&) {
      return true;
    }
    return false;
  }
  std::string Row(int row, int col, int len) { return fake.screen.RowText(row, col, len); }
};

// Hands are rounded and held to 1 to 5, so 2.6 gives 3, 9 gives 5, and 0 or x gives 1. Extra days
// may be negative: -1 stays -1, an empty line gives 0 and 1.5 gives 2. A play-ahead day of 0 or 40
// becomes 31, while 1, 20 and 31 stay as written.
TEST_F(MainFlowTest, GameSettingsFromConfigurationLines) {
  struct Case {
    const char* hands;
    const char* extra;
    const char* ahead;
    int handsPerDay;
    int extraDays;
    int aheadDay;
  };
  const Case cases[] = {
      {"0", "2", "0", 1, 2, 31},    {"9", "-1", "40", 5, -1, 31}, {"2.6", "3", "20", 3, 3, 20},
      {"x", "", "1", 1, 0, 1},      {"  4 ", "1.5", "31", 4, 2, 31},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int line = 1; line <= 11; ++line) text += "line " + std::to_string(line) + "\r\n";
    text += std::string(c.hands) + "\r\n" + c.extra + "\r\n" + c.ahead + "\r\n";
    fake.files.Put("QUINTARA.CFG", text);
    ReadGameSettings();
    EXPECT_EQ(League.Settings.HandsPerDay, c.handsPerDay) << c.hands;
    EXPECT_EQ(League.Settings.ExtraDaysPerDay, c.extraDays) << c.extra;
    EXPECT_EQ(League.Settings.PlayAheadDay, c.aheadDay) << c.ahead;
    EXPECT_EQ(League.Settings.PlayAheadDayRead, c.aheadDay) << c.ahead;
  }
}

// The body sets nothing, so the identity has to be in place once SetUp has run. The time positions
// must fit the panel, where row 8 shows the minutes used from column 14 and the minutes left from
// column 29.
TEST_F(MainFlowTest, GameIdentity) {
  EXPECT_EQ(Session.GameTitle, "Quintarra");
  EXPECT_EQ(Session.GameFileName, "QUINTARA");
  EXPECT_EQ(Session.ProgramPrefix, "ZV");
  EXPECT_EQ(Session.VersionText, "1.3\xAB E");
  EXPECT_FALSE(Session.CopyrightText.empty());
  EXPECT_EQ(Session.TimeUsedRow, 8);
  EXPECT_EQ(Session.TimeUsedCol, 14);
  EXPECT_EQ(Session.TimeLeftRow, 8);
  EXPECT_EQ(Session.TimeLeftCol, 29);
  EXPECT_EQ(Session.TimeFieldFg, 14);
  EXPECT_EQ(Session.TimeFieldBg, 0);
}

// The menu passes over 9, 7 asks for confirmation, x is no answer to it and Y ends the program.
// Reason 3 tells this way out from LeaveGame, which gives 4.
TEST_F(MainFlowTest, QuitBeforePlayingEndsWithReasonThree) {
  Keys({"9", "7", "x", "Y"});
  EXPECT_TRUE(EndsTheProgram([] { MainMenu(); }));
  EXPECT_EQ(exitReasons, std::vector<int>{3});
  EXPECT_EQ(Row(22, 20, 30), std::string(30, ' '));
}

TEST_F(MainFlowTest, DecliningToQuitRedrawsThePrompt) {
  std::string shownAfterNo;
  // Runs before MainMenu acts on 1, so it sees the prompt as N left it. The prompt's 12 characters
  // and 28 blanks make up the 40 read, so leftovers of the confirmation would show.
  onKey = [&](const std::string& key) {
    if (key == "1") shownAfterNo = Row(22, 20, 40);
  };
  Keys({"7", "N", "1"});
  MainMenu();
  EXPECT_TRUE(exitReasons.empty());
  EXPECT_EQ(shownAfterNo, "Your choice:" + std::string(28, ' '));
  // "1" clears the screen for the game.
  EXPECT_EQ(Row(9, 24, 3), "   ");
}

// A switches between modes 1 and 2 in either letter case, and 3 - start gives the other mode. The
// hook notes the mode before each key acts, so from 1 the list is 1, 2, 1.
TEST_F(MainFlowTest, ColourKeyTwiceRestoresTheMode) {
  for (int start : {1, 2}) {
    Session.ColorMode = static_cast<int16_t>(start);
    std::vector<int> modes;
    onKey = [&](const std::string&) { modes.push_back(Session.ColorMode); };
    Keys({"A", "a", "1"});
    MainMenu();
    EXPECT_EQ(modes, (std::vector<int>{start, 3 - start, start}));
    EXPECT_EQ(Session.ColorMode, start);
  }
}

TEST_F(MainFlowTest, AMenuKeyCutsTheMenuShort) {
  // A key that arrives while the screen is cleared is taken by that
  // print's poll; the next one stops the menu at its first piece.
  fake.link.PushIncoming("11");
  // No keys are scripted, so returning at all shows that the second 1 also served as the menu
  // choice.
  MainMenu();
  // The menu stopped at once: its choices were never drawn.
  EXPECT_EQ(fake.link.sent().find("Quit to the BBS"), std::string::npos);
  EXPECT_FALSE(Session.ScreenAbortable);
}

// The score changes only after StorePlayer, so the file can hold 700 only if StandingsMenu saved
// the record. Key 9 is passed over.
TEST_F(MainFlowTest, StandingsMenuSavesFirstAndReturnsOnOne) {
  StorePlayer();
  League.Player.DayScore[15] = 700 * kScoreUnit;
  Keys({"9", "1"});
  StandingsMenu();
  EXPECT_EQ(StoredPlayer().DayScore[15], 700 * kScoreUnit);
  EXPECT_TRUE(script.empty());
}

// Keys 2 to 5 of both menus show a standings screen; the menu is drawn
// again after it, but not after a score card of no valid day.
TEST_F(MainFlowTest, StandingsKeysOfBothMenus) {
  // In the score card case 1, 5 and Enter ask for day 15, and the blank dismisses the screen.
  // menuDrawn counts the first drawing too, so 2 means one redraw. Day 99 is refused without a
  // pause, so that case has no blank.
  struct Case {
    std::vector<std::string> keys;  // the last one leaves the menu
    const char* shown;
    int menuDrawn;
  };
  const Case cases[] = {
      {{"2", " ", "1"}, "All Time Champion ", 2},
      {{"3", "1", "5", "\r", " ", "1"}, " Score Card ", 2},
      {{"3", "9", "9", "\r", "1"}, " That day is not on this month's card.", 1},
      {{"4", " ", "1"}, "Monthly Champs ", 2},
      {{"5", "1"}, " Not Available...", 2},
  };
  for (bool standingsMenu : {false, true}) {
    for (const Case& c : cases) {
      SetUp();
      fake.link.TakeSent();
      Keys(c.keys);
      std::string label = (standingsMenu ? "standings menu, key " : "main menu, key ") + c.keys[0];
      // Running out of keys becomes a labelled failure here; otherwise the exception would leave
      // the test and skip the remaining cases.
      try {
        if (standingsMenu) StandingsMenu();
        else MainMenu();
      } catch (const ScriptExhausted&) {
        ADD_FAILURE() << label << ": waits for more keys";
      }
      const std::string& sent = fake.link.sent();
      EXPECT_TRUE(script.empty()) << label;
      EXPECT_NE(sent.find(c.shown), std::string::npos) << label;
      int drawn = 0;
      for (size_t at = sent.find("Standings and champions"); at != std::string::npos;
           at = sent.find("Standings and champions", at + 1)) {
        ++drawn;
      }
      EXPECT_EQ(drawn, c.menuDrawn) << label;
    }
  }
}

// Key 8 of both menus: the network standings, offered only when the game
// directory has a network (QUINTARA.NET); without one the key does nothing
// and the menus are as they always were.
TEST_F(MainFlowTest, NetworkStandingsKeyOnlyWithANetwork) {
  const std::string settings =
      "Network QNET\r\nAddress 1:1/2\r\nBBS Second Board\r\nRole member\r\nHub 1:1/1 pw\r\nOutbound out\r\nInbound in\r\n";
  // CAT leads with 2500 points to ANN's 1500. The name CAT starts with a terminal sequence that
  // clears the screen, to test that the display never sends it with its escape byte, though the
  // rest, [2JCAT, is still shown.
  NetStandings table = MergeStandings("QNET", NetMonth{2026, 6}, FtnAddress{1, 1, 1, 0},
                                      {{FtnAddress{1, 1, 2, 0}, {"Second Board", "", {{"ANN", 1500, 3, 4}}}},
                                       {FtnAddress{1, 1, 3, 0}, {"Night Owl BBS", "", {{"\x1b[2JCAT", 2500, 2, 2}}}}});
  table.made = "06-15-2026 10:00:00";
  NetStandings last = MergeStandings("QNET", NetMonth{2026, 5}, table.hub, {{FtnAddress{1, 1, 3, 0}, {"Night Owl BBS", "", {{"EVE", 9100, 20, 40}}}}});
  table.champion = ChampionOf(last);
  // This board's part of a large table: the top and its own players below.
  NetStandings part = table;
  // Cutting rows to one keeps CAT and drops ANN, who returns in own with rank 4321. The totals no
  // longer match the rows held, so the display must take 1,234,567 and 1,001 from the fields, not
  // by counting.
  part.forBoard = FtnAddress{1, 1, 2, 0};
  part.players = 1234567;
  part.boardCount = 1001;
  part.rows.resize(1);
  part.own = {{4321, NetRow{1500, 3, 4, FtnAddress{1, 1, 2, 0}, "ANN"}}};
  // A null standings leaves QUINTARA.NST out. The case without a network does have that file,
  // which shows that QUINTARA.NET decides whether key 8 works; its keys have no blank, as no
  // screen comes up to be dismissed.
  struct Case {
    const char* name;
    bool network;
    const NetStandings* standings;
    std::vector<std::string> keys;
    std::vector<std::string> shown;  // texts the caller is sent
    bool menuLine;
  };
  const Case cases[] = {
      {"no network", false, &table, {"8", "1"}, {}, false},
      {"a network", true, &table, {"8", " ", "1"},
       {"QNET network, June 2026", "Last Months Network Champion ", "EVE", " of ", "9,100",
        "Last Months Local Champion ", "No Champ", "All 2 players on 2 boards", "[2JCAT", "Night Owl BBS", "2,500", "ANN",
        "Second Board", "1,500"},
       true},
      {"a part of the table", true, &part, {"8", " ", "1"},
       {"Top 1 of 1,234,567 players on 1,001 boards, and this board's 1 below", "       1. ", "[2JCAT", "    4321. ", "ANN",
        "Second Board", "1,500"},
       true},
      {"no table yet", true, nullptr, {"8", " ", "1"}, {"The network standings have not arrived here yet."}, true},
  };
  for (bool standingsMenu : {false, true}) {
    for (const Case& c : cases) {
      SetUp();
      for (const char* file : {"QUINTARA.NET", "QUINTARA.NST"}) {
        if (fake.files.Has(file)) fake.files.Remove(file);
      }
      if (c.network) {
        fake.files.Put("QUINTARA.NET", settings);
        fake.files.AddDirectory("out");
        fake.files.AddDirectory("in");
      }
      if (c.standings) fake.files.Put("QUINTARA.NST", EncodeStandings(*c.standings));
      fake.link.TakeSent();
      Keys(c.keys);
      std::string label = std::string(standingsMenu ? "standings menu, " : "main menu, ") + c.name;
      try {
        if (standingsMenu) StandingsMenu();
        else MainMenu();
      } catch (const ScriptExhausted&) {
        ADD_FAILURE() << label << ": waits for more keys";
      }
      const std::string& sent = fake.link.sent();
      EXPECT_TRUE(script.empty()) << label;
      for (const std::string& text : c.shown) EXPECT_NE(sent.find(text), std::string::npos) << label << ": " << text;
      EXPECT_EQ(sent.find("\x1b[2JCAT"), std::string::npos) << label;
      // This search and the next differ in the case of one letter, so they match different texts.
      // Both texts must appear with a network, even before a table has arrived.
      EXPECT_EQ(sent.find("Network standings") != std::string::npos, c.menuLine) << label;
      EXPECT_EQ(sent.find("Network Standings") != std::string::npos, c.network) << label;
      EXPECT_FALSE(fake.files.Has("network/log")) << label;
    }
  }
}

// Three hands are allowed, so one or two played leaves some and three leaves none. C returns to
// the same hand and is refused after a win. P starts a new hand and is refused when none is left.
// Q gives kLeave while hands are left and the make-up offer after that. A refused key is read and
// the prompt waits on.
TEST_F(MainFlowTest, PromptsBetweenHands) {
  struct Case {
    const char* what;
    int played;
    bool won;
    std::vector<std::string> keys;
    FlowStep next;
  };
  const Case cases[] = {
      {"won, hands left: C is refused", 1, true, {"C", "x", "Q"}, FlowStep::kLeave},
      {"lost, hands left: C continues", 1, false, {"C"}, FlowStep::kPlay},
      {"won, hands left: P plays on", 2, true, {"P"}, FlowStep::kStartHand},
      {"won, none left: C is refused", 3, true, {"C", "Q"}, FlowStep::kMakeUpOffer},
      {"lost, none left: C continues", 3, false, {"P", "C"}, FlowStep::kPlay},
      {"lost, none left: Q", 3, false, {"Q"}, FlowStep::kMakeUpOffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    League.Player.HandsPlayed[15] = static_cast<int16_t>(c.played);
    League.Player.HandsAllowed[15] = 3;
    Game.HandWon = c.won;
    Keys(c.keys);
    EXPECT_EQ(BetweenHands(), c.next);
    EXPECT_TRUE(script.empty());
    // EndHand pays out whenever this is set, so the win must be cleared before play goes on.
    EXPECT_FALSE(Game.HandWon);
  }
}

// Five allowed less two played gives the 3 in the box. The hook reads the box before C acts;
// afterwards [Space] in row 16 shows that the key list is back.
TEST_F(MainFlowTest, HandsLeftAreShownAndContinuingRestoresTheBoardKeys) {
  League.Player.HandsPlayed[15] = 2;
  League.Player.HandsAllowed[15] = 5;
  std::string box;
  onKey = [&](const std::string&) { box = Row(17, 4, 31); };
  Keys({"C"});
  EXPECT_EQ(BetweenHands(), FlowStep::kPlay);
  EXPECT_EQ(box.substr(0, 29), " Still 3  hand(s) to play tod");
  EXPECT_EQ(Row(16, 4, 7), "[Space]");
}

// The new score is only in memory until Q, so both files prove that BetweenHands writes before it
// returns kLeave. The fixture's champion of the day has a name but no score set.
TEST_F(MainFlowTest, QuitAfterAHandSavesAndRecordsTheDayChampion) {
  StorePlayer();
  League.Player.DayScore[15] = 4200 * kScoreUnit;
  League.Player.MonthScore = 4200 * kScoreUnit;
  League.Player.HandsPlayed[15] = 1;
  Keys({"Q"});
  EXPECT_EQ(BetweenHands(), FlowStep::kLeave);
  EXPECT_EQ(StoredPlayer().DayScore[15], 4200 * kScoreUnit);
  EXPECT_EQ(Trim(StoredChamps().DayChampName[15]), "ALICE TESTER");
}

TEST_F(MainFlowTest, NewHandFromThePromptClearsTheBoard) {
  League.Player.HandsPlayed[15] = 1;
  for (int r = 6; r <= 22; ++r) fake.screen.WriteDirect(r, 38, std::string(43, 'x'), 7);
  Keys({"P"});
  EXPECT_EQ(BetweenHands(), FlowStep::kStartHand);
  for (int r = 6; r <= 22; ++r) EXPECT_EQ(Row(r, 38, 43), std::string(43, ' ')) << r;
  EXPECT_EQ(Row(18, 11, 18), std::string(18, ' '));
  // The message is already wiped from the screen, so only the bytes sent can prove that it was
  // shown.
  EXPECT_NE(fake.link.sent().find("Preparing Board"), std::string::npos);
}

// With MakeUpMode 1 the calendar comes without the question, so Y, 3 and Enter are enough. Taking
// day 3 lowers the missed days from 2 to 1 and raises the days played from 1 to 2, and the record
// is saved before the step is returned.
TEST_F(MainFlowTest, MakeUpDayChosenAtStart) {
  StorePlayer();
  League.Settings.ExtraDaysPerDay = 1;
  League.Settings.PlayAheadDay = 20;
  League.Settings.PlayAheadDayRead = 20;
  League.MissedDays = 2;
  League.Player.DaysPlayed = 1;
  League.Player.DayPlayed[15] = true;
  League.Player.HandsPlayed[15] = 3;
  Game.MakeUpMode = 1;
  Keys({"Y", "3", "\r"});
  EXPECT_EQ(MakeUpOffer(), FlowStep::kRefreshPanel);
  PlayerRec& player = League.Player;
  EXPECT_EQ(League.PlayDay, 3);
  EXPECT_TRUE(player.DayPlayed[3]);
  EXPECT_EQ(player.ExtraDays, 1);
  EXPECT_EQ(Game.CallExtraDays, 1);
  EXPECT_EQ(League.MissedDays, 1);
  EXPECT_EQ(player.DaysPlayed, 2);
  EXPECT_EQ(Game.MakeUpMode, 0);
  EXPECT_EQ(League.Settings.PlayAheadDay, 20);
  EXPECT_TRUE(StoredPlayer().DayPlayed[3]);
  // No make-up question at start: the calendar came straight away.
  EXPECT_EQ(fake.link.sent().find("Play the hands of another day"), std::string::npos);
  EXPECT_EQ(Row(10, 21, 13), std::string(13, ' '));
  EXPECT_EQ(Row(13, 11, 23), std::string(23, ' '));
}

// Each case meets one reason to leave. callExtra counts the days taken in this call and
// storedExtra those in the record, which matter only when lastPlayed is today: a stored 1 refuses
// at once with 06-15, but with 06-14 the question is still asked. With nothing missed, the 15th is
// too early for a play-ahead day of 20. An empty key list means that no question may appear.
TEST_F(MainFlowTest, MakeUpOfferLeavesWhenNoDayMayBeTaken) {
  struct Case {
    const char* what;
    int missed;
    int today;
    int extraPerDay;
    int callExtra;
    int storedExtra;
    const char* lastPlayed;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"no extra days allowed", 3, 15, 0, 0, 0, "06-15-2026", {}},
      {"this call took them", 3, 15, 1, 1, 1, "06-15-2026", {}},
      {"an earlier call today took them", 3, 15, 1, 0, 1, "06-15-2026", {}},
      {"nothing missed, before the play-ahead day", 0, 15, 2, 0, 0, "06-15-2026", {}},
      {"declines the question", 3, 15, 1, 0, 1, "06-14-2026", {"x", "N"}},
      {"chooses no day", 3, 15, 1, 0, 0, "06-15-2026", {"Y", "N"}},
      {"enters day 0", 3, 15, 1, 0, 0, "06-15-2026", {"Y", "Y", "0", "\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This reset has to come before CallExtraDays is set below, or it would wipe the case's value.
    Game = GameState();
    League.Settings.ExtraDaysPerDay = c.extraPerDay;
    League.Settings.PlayAheadDay = 20;
    League.Settings.PlayAheadDayRead = 20;
    League.Today = c.today;
    League.PlayDay = c.today;
    League.MissedDays = c.missed;
    League.Player.ExtraDays = static_cast<int16_t>(c.storedExtra);
    League.Player.LastPlayed = c.lastPlayed;
    Game.CallExtraDays = c.callExtra;
    Keys(c.keys);
    EXPECT_EQ(MakeUpOffer(), FlowStep::kLeave);
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(League.PlayDay, c.today);
  }
}

// The 15th is past the play-ahead day of 10, so a later day can be taken although none was missed.
// The first Y accepts the offer, the second answers the calendar, and day 20 raises the days
// played from 15 to 16.
TEST_F(MainFlowTest, PlayingAheadFromThePlayAheadDay) {
  League.Settings.ExtraDaysPerDay = 1;
  League.Settings.PlayAheadDay = 10;
  League.Settings.PlayAheadDayRead = 10;
  League.MissedDays = 0;
  League.Player.DaysPlayed = 15;
  for (int d = 1; d <= 15; ++d) {
    League.Player.DayPlayed[static_cast<size_t>(d)] = true;
    League.Player.HandsPlayed[static_cast<size_t>(d)] = 3;
  }
  Keys({"Y", "Y", "20", "\r"});
  EXPECT_EQ(MakeUpOffer(), FlowStep::kRefreshPanel);
  EXPECT_EQ(League.PlayDay, 20);
  EXPECT_EQ(League.Player.DaysPlayed, 16);
}

TEST_F(MainFlowTest, AMakeUpDayCountsForTodaysDate) {
  // The record last opened a day on the 10th, with two extra days then.
  League.Player.LastPlayed = "06-10-2026";
  // Two is over the limit of 1 but belongs to the 10th, so it must not block the 15th. Taking day
  // 3 sets the date to today and starts the count again at 1.
  League.Player.ExtraDays = 2;
  League.Settings.ExtraDaysPerDay = 1;
  League.MissedDays = 4;
  Game.MakeUpMode = 1;
  Keys({"Y", "3", "\r"});
  EXPECT_EQ(MakeUpOffer(), FlowStep::kRefreshPanel);
  EXPECT_EQ(League.Player.LastPlayed, "06-15-2026");
  EXPECT_EQ(League.Player.ExtraDays, 1);
  // A later call of the same date may take no more.
  Game = GameState();
  // Game is new, so its count for this call no longer refuses. The record has to: its date is
  // today's and its one extra day meets the limit of 1, although days are still missed.
  League.PlayDay = 15;
  EXPECT_EQ(MakeUpOffer(), FlowStep::kLeave);
}

// N ends the program at once and Y takes one more key first, but both give reason 4. The x is
// passed over.
TEST_F(MainFlowTest, LeavingEndsWithReasonFour) {
  const std::vector<std::vector<std::string>> scripts = {{"x", "N"}, {"Y", "1"}};
  for (const auto& keys : scripts) {
    exitReasons.clear();
    Session.PortOpen = true;  // closed by the end of the last run
    Keys(keys);
    EXPECT_TRUE(EndsTheProgram([] { LeaveGame(); }));
    EXPECT_EQ(exitReasons, std::vector<int>{4});
    EXPECT_TRUE(script.empty());
    EXPECT_FALSE(Session.ShowTimeFields);
  }
}

// A hand is counted when it starts, so the first D already sees 1. C goes back to the same hand
// and counts nothing, which keeps the figure at 1 for four keys; P opens hand 2, seen from the
// fifth key on.
TEST_F(MainFlowTest, AVisitOfTwoHands) {
  WriteMonth();
  StorePlayer();
  std::vector<int> handsAtKeys;
  onKey = [&](const std::string&) { handsAtKeys.push_back(League.Player.HandsPlayed[15]); };
  // First hand: end it, continue it, end it again, then a new hand; quit.
  Keys({"D", "C", "D", "P", "D", "Q", "N"});
  EXPECT_TRUE(EndsTheProgram([] { RunGame(FlowStep::kGamePanel); }));
  EXPECT_EQ(exitReasons, std::vector<int>{4});
  EXPECT_EQ(handsAtKeys, (std::vector<int>{1, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(StoredPlayer().HandsPlayed[15], 2);
  EXPECT_EQ(brokenInvariant, "");
  // The panel showed the caller and the day.
  EXPECT_NE(fake.link.sent().find("June 15th "), std::string::npos);
}

// The first cards and one round take eight of 52, leaving 44 in the stock. Seeing 44 at R and
// again at D, with the hand count still 1, shows that the redraw neither deals nor counts a hand.
TEST_F(MainFlowTest, RedrawKeepsTheHandInProgress) {
  WriteMonth();
  HandState dealt;
  std::vector<int16_t> stock;
  std::string redrawn;
  onKey = [&](const std::string& key) {
    if (key == "R" || key == "D") stock.push_back(Game.Hand.StockLeft);
    if (key == "R") dealt = Game.Hand;
    if (key == "D") redrawn = Row(7, 39, 8);
  };
  Keys({"\r", "R", "D", "Q", "N"});
  EXPECT_TRUE(EndsTheProgram([] { RunGame(FlowStep::kGamePanel); }));
  EXPECT_EQ(League.Player.HandsPlayed[15], 1);
  EXPECT_EQ(stock, (std::vector<int16_t>{44, 44}));
  EXPECT_EQ(Game.Hand.Board, dealt.Board);
  // The redrawn board shows the second card of column 1 over the first.
  const DeckEntry& second = Game.Hand.Card(Game.Hand.Board[2][1]);
  EXPECT_EQ(redrawn.substr(2, 3), "\xDE" + RankText(second.Rank) + std::string(1, static_cast<char>(second.Suit)));
}

// One hand is allowed, so Q leads to the make-up offer and not straight to the way out. The first
// N turns the offer down and the second answers the question on leaving.
TEST_F(MainFlowTest, LastHandLeadsToTheMakeUpOffer) {
  WriteMonth();
  League.Settings.ExtraDaysPerDay = 1;
  League.MissedDays = 1;
  League.Player.HandsAllowed[15] = 1;
  League.Player.DayPlayed[15] = true;
  std::vector<std::string> boxAtKeys;
  onKey = [&](const std::string&) { boxAtKeys.push_back(Row(16, 4, 29)); };
  Keys({"D", "Q", "N", "N"});
  EXPECT_TRUE(EndsTheProgram([] { RunGame(FlowStep::kGamePanel); }));
  EXPECT_EQ(exitReasons, std::vector<int>{4});
  ASSERT_EQ(boxAtKeys.size(), 4u);
  EXPECT_EQ(boxAtKeys[1], "This hand was not won, and it");
  EXPECT_EQ(boxAtKeys[2], "Today's hands are all played.");
  EXPECT_EQ(boxAtKeys[3].substr(0, 25), "Thanks for playing today!");
}

}  // namespace

namespace {

using game_test::GameTest;

// Unlike MainFlowTest this fixture stores no champions file; the test that needs a champion sets
// League.Champs directly.
class PanelTest : public GameTest {
 public:
  void SetUp() override {
    GameTest::SetUp();
    LoadScreenLibrary();
  }
  std::string Row(int row, int col, int len) { return fake.screen.RowText(row, col, len); }
};

// The values strain their fields. Names are cut to 23 characters, which with the label's 7 fill
// the 30 read from column 4. Missed days of -2 are shown as 0, and scores lose the kScoreUnit
// scale and gain a comma.
TEST_F(PanelTest, EveryValueFollowsItsLabel) {
  Session.UserName = "Alice Tester With A Very Long Name";
  PlayerRec& player = League.Player;
  player.DaysPlayed = 12;
  player.Wins = 3;
  player.FreeHands = 4;
  player.MonthScore = 123456 * kScoreUnit;
  player.DayScore[15] = 7800 * kScoreUnit;
  player.HandsPlayed[15] = 1;
  player.HandsAllowed[15] = 3;
  League.MissedDays = -2;
  League.Champs.DayChampName[15] = "BOB THE CHAMPION OF ALL THE DAYS";
  League.Champs.DayChampScore[15] = 9100 * kScoreUnit;
  Session.EndTime = Session.StartTime + 45 * 60;
  ShowGamePanel();
  EXPECT_EQ(Row(2, 4, 30), "Name : Alice Tester With A Ver");
  EXPECT_EQ(Row(2, 34, 2), "  ");
  EXPECT_EQ(Row(5, 4, 28), "Playing Day : June 15th     ");
  EXPECT_EQ(Row(6, 4, 28), "Days Played : 12 Missed: 0  ");
  EXPECT_EQ(Row(7, 4, 28), "Hands Won     : 3  Free: 4  ");
  EXPECT_EQ(Row(8, 4, 28), "Minutes : 0       Left : 45 ");
  EXPECT_EQ(Row(10, 4, 28), "Month Score    : 123,456    ");
  EXPECT_EQ(Row(11, 4, 28), "Day Score      : 7,800      ");
  EXPECT_EQ(Row(13, 4, 30), "Name : BOB THE CHAMPION OF ALL");
  EXPECT_EQ(Row(14, 4, 28), "Score          : 9,100      ");
  // The label takes 14 characters from column 4, so column 18 is the first of the value: yellow,
  // 14, on black, 0.
  EXPECT_EQ(fake.screen.At(5, 18).attr, 0x0E);
  EXPECT_TRUE(Session.ShowTimeFields);
}

TEST_F(PanelTest, StatusRowValuesFollowTheirLabels) {
  fake.files.Put("QUINTARA.HND", MonthOfHands(30, 3));
  League.Player.HandsPlayed[15] = 1;
  League.Player.HandsAllowed[15] = 10;
  ShowGamePanel();
  StartHand();
  // StartHand adds the new hand to the one played, and its four first cards leave 48 of 52.
  EXPECT_EQ(Row(23, 9, 70), "Hands Played 2  of 10                      Stock 48      Discards  0  ");
  EXPECT_EQ(fake.screen.At(23, 9).attr, 0x4E);
  EXPECT_EQ(fake.screen.At(23, 22).attr, 0x4F);
  EXPECT_EQ(Row(22, 9, 20), "* Play [F]ree Card *");
  EXPECT_EQ(Row(8, 38, 1), ">");
  EXPECT_EQ(Row(16, 4, 7), "[Space]");
  EXPECT_EQ(CheckBoardInvariants(Game.Hand), "");
}

}  // namespace

namespace {

class MakeUpPlayTest : public game_test::GameTest {
 public:
  void SetUp() override {
    GameTest::SetUp();
    LoadScreenLibrary();
  }
};

// Day 3 already has one hand played, so choosing it goes on with hand 2 and leaves DaysPlayed
// alone. The missed count still falls from 10 to 9, which tests that the panel wipes the second
// digit.
TEST_F(MakeUpPlayTest, TheFirstHandOfAMakeUpDayIsItsNextHand) {
  std::string month = MonthOfHands(30, 5);
  fake.files.Put("QUINTARA.HND", month);
  DayHands day3 = DayOf(month, 3);
  League.Settings.ExtraDaysPerDay = 1;
  League.MissedDays = 10;
  League.Player.DayPlayed[3] = true;
  League.Player.HandsPlayed[3] = 1;
  Game.MakeUpMode = 1;
  ShowGamePanel();
  ASSERT_EQ(fake.screen.RowText(6, 29, 3), "10 ");
  Keys({"Y", "3", "\r"});
  ASSERT_EQ(MakeUpOffer(), FlowStep::kRefreshPanel);
  RefreshGamePanel();
  // The count lost a digit; no stale digit is left behind.
  EXPECT_EQ(fake.screen.RowText(6, 29, 3), "9  ");
  EXPECT_EQ(fake.screen.RowText(5, 18, 10), "June 3rd  ");
  StartHand();
  EXPECT_EQ(League.Player.HandsPlayed[3], 2);
  EXPECT_EQ(League.Player.DaysPlayed, 0);  // the day had been opened before
  for (int p = 1; p <= 52; ++p)
    EXPECT_EQ(Game.Hand.Deck[static_cast<size_t>(p)], DecodeCard(day3.Cards[2][static_cast<size_t>(p)], 1)) << p;
}

}  // namespace

namespace {

// A failure after start-up is reported as what it is: the report names the
// procedure whose operation failed (not a helper such as Dollar$ or
// MonthName$ that ran before it), gives the number of what happened (a
// full disk is 61), the visit is logged with the error as its end, and the
// program ends with status 1. One case for every procedure of the game and
// the league that works on a file.
TEST_F(MainFlowTest, AFailureReportNamesTheOperationThatFailed) {
  // arrange prepares the disk and act makes the call that fails. proc can differ from the function
  // called: PrepareHand reports StartHand, and ShowChampions reports DisplayScreen when the screen
  // library cannot be opened. Some procedures appear twice to tell a failed open, 75, from a
  // failed read, 72.
  struct Case {
    const char* proc;
    std::function<void(platform::MemFileSystem&)> arrange;
    std::function<void()> act;
    int number;
    const char* cause;  // what the report's third line names
  };
  // Runs before the failure is armed, because the setup's own write has to succeed.
  auto store = [this] { StorePlayer(); };
  const Case cases[] = {
      {"WriteBulletin",
       [](platform::MemFileSystem&) {
         // The fake disk has no NOWHERE directory, which gives 76 without a failure being armed.
         Session.Config.AnsiBulletinPath = "NOWHERE\\SCORES.ANS";
         Session.Config.AsciiBulletinPath = "NOWHERE\\SCORES.ASC";
       },
       [] { WriteBulletin(League.Player, League.Champs); }, 76, "SCORES.ANS"},
      {"ReadGameSettings",
       [](platform::MemFileSystem& files) { files.Put("QUINTARA.CFG", "only\r\ntwelve\r\n"); },
       [] { ReadGameSettings(); }, 62, "the configuration holds 2 of its 14 lines"},
      {"FindPlayer", [&](platform::MemFileSystem& files) { store(), files.FailOpen("QUINTARA.DAT", 75); },
       [] { FindPlayer(); }, 75, "QUINTARA.DAT"},
      {"OpenPlayerDay", [](platform::MemFileSystem& files) { files.FailWriteAfter(1, 61); },
       [] { OpenPlayerDay(); }, 61, "QUINTARA.DAT"},
      {"SavePlayer", [&](platform::MemFileSystem& files) { store(), files.FailWriteAfter(1, 61); },
       [] { SavePlayer(); }, 61, "QUINTARA.DAT"},
      {"UpdateChamps", [](platform::MemFileSystem& files) { files.FailOpen("QUINTARA.CHP", 75); },
       [] { UpdateChamps(); }, 75, "QUINTARA.CHP"},
      // A bad sector under a league file is the disk's failure, not the
      // caller's line.
      {"UpdateChamps", [](platform::MemFileSystem& files) { files.FailRead("QUINTARA.CHP", EIO); },
       [] { UpdateChamps(); }, 72, "QUINTARA.CHP: read: Input/output error"},
      {"FindPlayer", [&](platform::MemFileSystem& files) { store(), files.FailRead("QUINTARA.DAT", EIO); },
       [] { FindPlayer(); }, 72, "QUINTARA.DAT: read: Input/output error"},
      {"DailyMaintenance", [](platform::MemFileSystem& files) { files.FailOpen("QUINTARA.CHP", 75); },
       [] { DailyMaintenance(); }, 75, "QUINTARA.CHP"},
      {"ShuffleMonth", [](platform::MemFileSystem& files) { files.FailWriteAfter(1, 61); }, [] { ShuffleMonth(); },
       61, "QUINTARA.HND"},
      {"StartHand",
       [this](platform::MemFileSystem& files) {
         WriteMonth();
         files.FailOpen("QUINTARA.HND", 75);
       },
       [] { PrepareHand(); }, 75, "QUINTARA.HND"},
      {"OnLineCreate", [](platform::MemFileSystem& files) { files.FailOpen("QUINTARA.OLN", 75); },
       [] { OnLineLogIn(League.Player, League.Online); }, 75, "QUINTARA.OLN"},
      {"OnLineLogIn",
       [](platform::MemFileSystem& files) {
         // The file exists here, so the failure falls in OnLineLogIn; without it, as in the case
         // before, OnLineCreate fails.
         files.Put("QUINTARA.OLN", std::string(kOnlineSlots * kOnlineRecSize, ' '));
         files.FailOpen("QUINTARA.OLN", 75);
       },
       [] { OnLineLogIn(League.Player, League.Online); }, 75, "QUINTARA.OLN"},
      {"OnLineLogOut",
       [](platform::MemFileSystem& files) {
         OnLineLogIn(League.Player, League.Online);
         files.FailWriteAfter(1, 61);
       },
       [] { OnLineLogOut(League.Player, League.Online); }, 61, "QUINTARA.OLN"},
      {"ShowChampions", [&](platform::MemFileSystem& files) { store(), files.FailOpen("QUINTARA.DAT", 75); },
       [] { ShowChampions(); }, 75, "QUINTARA.DAT"},
      {"DisplayScreen", [](platform::MemFileSystem& files) { files.FailOpen("QUINTARA.SLB", 75); },
       [] { ShowChampions(); }, 75, "QUINTARA.SLB"},
      {"DisplayAnsAsc",
       [](platform::MemFileSystem& files) {
         files.Put("QUINTARA.ANS", "intro\x1a");
         files.FailOpen("QUINTARA.ANS", 75);
       },
       [] { DisplayAnsAsc(); }, 75, "QUINTARA.ANS"},
      {"UserLogOff", [](platform::MemFileSystem& files) { files.FailWriteAfter(1, 61); },
       [] { UserLogOff(ExitReason::kNormalExit); }, 61, "QUINTARA.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proc);
    // A new file system also drops the failure armed by the last case. It must come before SetUp,
    // which writes files to it.
    fake.files = platform::MemFileSystem();
    SetUp();
    Session.Config.LogMode = "LOG";
    Session.LogInLine = "IN: ALICE TESTER 12:00 06-15-2026 38400 Color";
    Session.NodeNumber = "1";
    std::string config;
    // Eleven lines, then 3, 2 and 20, make the 14 that ReadGameSettings expects. Its own case
    // replaces this file, so arrange runs later.
    for (const char* line : {"Site", "Sysop", "N", "LOG", "Synchronet", "DOOR.SYS", "", "", "", "", "", "3", "2", "20"})
      config += std::string(line) + "\r\n";
    fake.files.Put("QUINTARA.CFG", config);
    c.arrange(fake.files);
    int status = -1;
    try {
      c.act();
    } catch (const platform::ProgramExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 1);
    std::string report = fake.files.Get("QUINTARA.ERR");
    const std::string head = "Quintarra ERROR " + std::to_string(c.number) + " on 06-15-2026 at 12:00:00\r\n" +
                             "Last Precedure Was: " + c.proc + "\r\n";
    EXPECT_EQ(report.substr(0, head.size()), head) << report;
    // A third line says what failed: the file, or what was wrong with it.
    const std::string cause = report.size() > head.size() ? report.substr(head.size()) : "";
    EXPECT_NE(cause.find(c.cause), std::string::npos) << report;
    // The first line break must be the last two characters, so the cause is exactly one line. An
    // empty cause fails too, as npos is not size - 2.
    EXPECT_EQ(cause.find("\r\n"), cause.size() - 2) << report;
    // The caller is told what failed, in the words of its number.
    const std::string sent = fake.link.sent();
    EXPECT_NE(sent.find(ErrorMessage(c.number)), std::string::npos);
    EXPECT_EQ(sent.find("Comm Port I/O Error"), std::string::npos);
    // The visit's three lines, the failure as the reason it ended.
    EXPECT_EQ(fake.files.Get("QUINTARA.LOG"), std::string(58, '=') + "\r\n" + Session.LogInLine +
                                                  "\r\nOUT: 12:00 Ended By Error " + std::to_string(c.number) +
                                                  " (See QUINTARA.ERR)\r\n");
  }
}

}  // namespace
