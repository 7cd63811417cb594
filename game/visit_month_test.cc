// A visit plays in the month it started in: a single-node visit opened on
// June 30th at 23:50 that runs on past midnight into July 1st still shows,
// offers, plays and stores June, and only June's 30 days.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/start_up.h"
#include "door/utilities.h"
#include "formats/champ_file.h"
#include "formats/player_file.h"
#include "formats/test_hands_file.h"
#include "formats/test_league_files.h"
#include "game/game_state.h"
#include "game/game_test_support.h"
#include "game/hands_file.h"
#include "game/main_flow.h"
#include "league/league.h"
#include "platform/run_time_error.h"

namespace {

using game_test::GameTest;
using game_test::ScriptExhausted;

class VisitMonthTest;

struct Case {
  const char* name;
  std::vector<std::string> keys;  // the caller's, one each time the door waits
  std::function<void(VisitMonthTest&)> act;
  std::function<void(VisitMonthTest&)> check;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class VisitMonthTest : public GameTest, public ::testing::WithParamInterface<Case> {
 public:
  void SetUp() override {
    GameTest::SetUp();
    LoadScreenLibrary();
    // The visit opens on June 30th at 23:50, single node, with an hour.
    fake.clock.Set("06-30-2026", 23 * 3600 + 50 * 60);
    Session.MultiNodeOn = false;
    SetTimes(60);
    Session.SessionStage = 2;
    Session.UserName = "ALICE TESTER";
    Session.NodeNumber = "1";
    Session.Config.AnsiBulletinPath = "BULLETIN.ANS";
    Session.Config.AsciiBulletinPath = "BULLETIN.ASC";
    League.Today = 30;
    League.PlayDay = 30;
    League.OnlineDay = 30;
    League.Settings.HandsPerDay = 3;
    League.Settings.ExtraDaysPerDay = 2;
    League.Settings.PlayAheadDay = 20;
    League.Settings.PlayAheadDayRead = 20;
    // The caller has finished every day of June but the 12th.
    PlayerRec& p = League.Player;
    for (int d = 1; d <= 30; ++d) {
      if (d == 12) continue;
      p.DayPlayed[static_cast<size_t>(d)] = true;
      p.HandsPlayed[static_cast<size_t>(d)] = 3;
      ++p.DaysPlayed;
    }
    p.DayScore[30] = 1234 * kScoreUnit;
    p.MonthScore = 50000 * kScoreUnit;
    p.LastPlayed = "06-30-2026";
    StorePlayer();
    ChampRec champs = Champs(30);
    fake.files.Put("QUINTARA.CHP", EncodeChamps(champs));
    League.Champs = champs;
    fake.files.Put("QUINTARA.HND", MonthOfHands(30, 7));
    // ... and is still on at ten past midnight.
    fake.clock.Advance(20 * 60);
  }

  void StorePlayer() {
    League.PlayerRecNo = 1;
    fake.files.Put("QUINTARA.DAT", EncodePlayer(League.Player));
  }
  PlayerRec StoredPlayer() { return DecodePlayer(fake.files.Get("QUINTARA.DAT").substr(0, kPlayerRecSize)); }
  ChampRec StoredChamps() { return DecodeChamps(fake.files.Get("QUINTARA.CHP")); }
  std::string Row(int row, int col, int len) { return fake.screen.RowText(row, col, len); }
  bool ScreenHas(const std::string& text) {
    for (int row = 1; row <= 23; ++row) {
      if (fake.screen.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  int madeUpDay = -1;
  bool shown = false;
  FlowStep step = FlowStep::kGamePanel;
};

TEST_P(VisitMonthTest, EveryDateReadIsTheVisitsOwn) {
  const Case& c = GetParam();
  Keys(c.keys);
  try {
    c.act(*this);
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the door waited for a key the caller never gave";
  }
  EXPECT_TRUE(script.empty()) << "keys left over";
  c.check(*this);
  // Whatever the step, nothing of the month's 31st is stored.
  PlayerRec stored = StoredPlayer();
  EXPECT_FALSE(stored.DayPlayed[31]);
  EXPECT_EQ(stored.HandsPlayed[31], 0);
  EXPECT_EQ(fake.files.Get("QUINTARA.HND").size(), 30 * kHandsRecordSize);
}

const Case kCases[] = {
    {"PanelPlayingDay", {}, [](VisitMonthTest&) { RefreshGamePanel(); },
     [](VisitMonthTest& t) { EXPECT_EQ(t.Row(5, 18, 10), "June 30th "); }},
    {"MakeUpCalendar",
     {"Y", "3", "1", "\r", "\r"},
     [](VisitMonthTest& t) { t.madeUpDay = ShowMakeUpDays(true, 2, 30, League.Player); },
     [](VisitMonthTest& t) {
       EXPECT_EQ(t.madeUpDay, 0);  // 31 is refused, then nothing chosen
       EXPECT_EQ(t.Row(7, 53, 13), "Month Of June");
       // June 2026 begins on a Monday; its 30th ends the calendar.
       EXPECT_EQ(t.Row(11, 46, 27), "     1x  2x  3x  4x  5x  6x");
       EXPECT_EQ(t.Row(15, 46, 15), "28x 29x 30x    ");
     }},
    {"MakeUpDayLimit",
     {},
     [](VisitMonthTest& t) {
       League.Player.DayPlayed[12] = true;
       League.Player.HandsPlayed[12] = 3;
       League.Player.DaysPlayed = 30;
       League.MissedDays = 0;
       t.step = MakeUpOffer();
     },
     [](VisitMonthTest& t) {
       // Every day of June is played: nothing is offered.
       EXPECT_EQ(t.step, FlowStep::kLeave);
       EXPECT_FALSE(t.ScreenHas("Play the hands of another day"));
     }},
    {"MakeUpDayTaken",
     {"Y", "Y", "1", "2", "\r"},
     [](VisitMonthTest& t) {
       League.MissedDays = 2;
       League.Player.LastPlayed = "06-29-2026";
       League.Player.ExtraDays = 1;
       t.step = MakeUpOffer();
     },
     [](VisitMonthTest& t) {
       EXPECT_EQ(t.step, FlowStep::kRefreshPanel);
       EXPECT_EQ(League.PlayDay, 12);
       PlayerRec stored = t.StoredPlayer();
       EXPECT_EQ(stored.LastPlayed, "06-30-2026");  // the make-up counts for the visit's date
       EXPECT_EQ(stored.ExtraDays, 1);
       EXPECT_TRUE(stored.DayPlayed[12]);
     }},
    {"OpeningTheDay",
     {},
     [](VisitMonthTest& t) {
       League.Player.DayPlayed[30] = false;
       League.Player.HandsPlayed[30] = 0;
       League.Player.LastPlayed = "06-29-2026";
       t.StorePlayer();
       OpenPlayerDay();
     },
     [](VisitMonthTest& t) {
       EXPECT_TRUE(League.CanPlayToday);
       EXPECT_EQ(League.AheadDays, 0);  // no day after June 30th
       EXPECT_EQ(League.MissedDays, 2);
       EXPECT_EQ(t.StoredPlayer().LastPlayed, "06-30-2026");
     }},
    {"ScoreCardRefusesThe31st",
     {"3", "1", "\r"},
     [](VisitMonthTest& t) { t.shown = ShowScoreCard(); },
     [](VisitMonthTest& t) {
       EXPECT_FALSE(t.shown);
       EXPECT_TRUE(t.ScreenHas("not on this month's card"));
     }},
    {"ScoreCardOfToday",
     {"\r", " "},
     [](VisitMonthTest& t) { t.shown = ShowScoreCard(); },
     [](VisitMonthTest& t) {
       EXPECT_TRUE(t.shown);
       EXPECT_TRUE(t.ScreenHas("June 30th Score Card"));
     }},
    {"MonthlyChamps",
     {" "},
     [](VisitMonthTest&) { ShowMonthlyChamps(); },
     [](VisitMonthTest& t) {
       EXPECT_TRUE(t.ScreenHas("Monthly Champs For June"));
       EXPECT_EQ(t.Row(20, 7, 13), "Not Available");  // the 31st
     }},
    {"MonthlySummary",
     {},
     [](VisitMonthTest&) { ShowMonthlySummary(); },
     [](VisitMonthTest& t) { EXPECT_TRUE(t.ScreenHas("Monthly Summary For May Not Available...")); }},
    {"HandsFile",
     {" "},  // ends the pause after "Finished..."
     [](VisitMonthTest& t) {
       t.fake.files.Remove("QUINTARA.HND");
       ShuffleMonth();
     },
     [](VisitMonthTest& t) { EXPECT_TRUE(t.ScreenHas("Shuffling Hands For June")); }},
    {"RollOver",
     {},
     [](VisitMonthTest& t) {
       ChampRec champs = t.StoredChamps();
       champs.LastDay = 29;
       t.fake.files.Put("QUINTARA.CHP", EncodeChamps(champs));
       DailyMaintenance();
     },
     [](VisitMonthTest& t) {
       // June 30th's first visit: a new day, not the close of June.
       EXPECT_EQ(League.Today, 30);
       EXPECT_EQ(League.PlayDay, 30);
       EXPECT_EQ(League.RollOver, RollOverKind::kNewDay);
       EXPECT_EQ(t.StoredChamps().LastDay, 30);
       EXPECT_EQ(t.StoredChamps().LastMonthDate, "06-01-2026");
       EXPECT_TRUE(t.fake.files.Has("QUINTARA.DAT"));
       EXPECT_FALSE(t.fake.files.Has("QUINTARA.RES"));
     }},
    {"Champions",
     {},
     [](VisitMonthTest&) { UpdateChamps(); },
     [](VisitMonthTest& t) {
       ChampRec champs = t.StoredChamps();
       EXPECT_EQ(Trim(champs.DayChampName[30]), "ALICE TESTER");
       EXPECT_EQ(champs.DayChampScore[31], 0);
       EXPECT_EQ(champs.AllTimeDate, "06-30-2026");
     }},
    {"WhoIsOnline",
     {},
     [](VisitMonthTest&) {
       League.OnlineDay = 0;
       OnLineLogIn(League.Player, League.Online);
     },
     [](VisitMonthTest&) { EXPECT_EQ(League.OnlineDay, 30); }},
    {"Bulletin",
     {},
     [](VisitMonthTest&) {
       League.OnlineDay = 0;
       WriteBulletin(League.Player, League.Champs);
     },
     [](VisitMonthTest& t) {
       // Today's score column is June 30th's.
       std::string plain = t.fake.files.Get("BULLETIN.ASC");
       size_t line = plain.find("ALICE TESTER");
       ASSERT_NE(line, std::string::npos);
       std::string row = plain.substr(line, plain.find("\r\n", line) - line);
       EXPECT_EQ(row.substr(row.size() - 6), " 1,234") << row;
     }},
};

INSTANTIATE_TEST_SUITE_P(June30thPastMidnight, VisitMonthTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
