// The day and month roll-over.
#include "league/league_fixture.h"

namespace league_test {
namespace {

class Maintenance : public LeagueTest {
 protected:
  void PutOnlineWithACaller() {
    std::vector<OnlineRec> slots(255);
    for (OnlineRec& s : slots) s.PlayerName = std::string(30, ' ');
    slots[0].OnlineStatus = 1;
    slots[0].PlayerName = Field("BOB", 30);
    env.files.Put("QUINTARA.OLN", OnlineFile(slots));
  }
  bool OnlineWasReset() {
    std::string bytes = env.files.Get("QUINTARA.OLN");
    OnlineRec empty;
    empty.PlayerName = std::string(30, ' ');
    std::string expected;
    for (int i = 0; i < 255; ++i) expected += EncodeOnline(empty);
    return bytes == expected;
  }
};

TEST_F(Maintenance, FirstRunCreatesTheLeagueFiles) {
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("OLD", 5)}));
  env.files.Put("QUINTARA.HND", "stale");
  PutOnlineWithACaller();
  env.clock.Set("06-15-2026", 12 * 3600.0);
  League.Today = 0;
  DailyMaintenance();
  EXPECT_EQ(League.Today, 15);
  EXPECT_EQ(League.PlayDay, 15);
  EXPECT_FALSE(env.files.Has("QUINTARA.DAT"));
  ChampRec expected = Champs(15, "06-01-2026");
  expected.AllTimeDate = "06-15-2026";
  EXPECT_EQ(env.files.Get("QUINTARA.CHP"), EncodeChamps(expected));
  EXPECT_EQ(EncodeChamps(League.Champs), EncodeChamps(expected));
  EXPECT_NE(env.files.Get("QUINTARA.HND"), "stale");
  EXPECT_GT(env.files.Get("QUINTARA.HND").size(), 0u);
  EXPECT_TRUE(OnlineWasReset());
}

TEST_F(Maintenance, DaysAndMonthsByTheirNumbersAlone) {
  struct Case {
    const char* what;
    std::string date;
    int lastDay;
    bool newDay;
  } cases[] = {
      {"the same day", "06-15-2026", 15, false},
      {"the next day", "06-16-2026", 15, true},
      {"the same day number a month later", "07-15-2026", 15, false},
      {"twelve months later", "06-16-2027", 15, true},
  };
  for (const Case& c : cases) {
    SetUp();
    env.clock.Set(c.date, 12 * 3600.0);
    ChampRec champs = Champs(c.lastDay, "06-01-2026");
    champs.DayChampRecNo[3] = 1;
    champs.DayChampName[3] = "ALICE";
    env.files.Put("QUINTARA.CHP", EncodeChamps(champs));
    std::string players = PlayerFile({Player("ALICE", 10, {{3, 10}})});
    env.files.Put("QUINTARA.DAT", players);
    env.files.Put("QUINTARA.HND", "hands");
    PutOnlineWithACaller();
    DailyMaintenance();
    ChampRec after = ReadChamps();
    if (c.newDay) champs.LastDay = static_cast<int16_t>(std::stoi(c.date.substr(3, 2)));
    EXPECT_EQ(EncodeChamps(after), EncodeChamps(champs)) << c.what;
    EXPECT_EQ(env.files.Get("QUINTARA.DAT"), players) << c.what;
    EXPECT_EQ(env.files.Get("QUINTARA.HND"), "hands") << c.what;
    EXPECT_EQ(OnlineWasReset(), c.newDay) << c.what;
    EXPECT_FALSE(env.files.Has("QUINTARA.RES")) << c.what;
  }
}

TEST_F(Maintenance, AnEmptyHandsFileIsShuffledAgain) {
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(15)));
  env.files.Put("QUINTARA.HND", "");
  DailyMaintenance();
  EXPECT_GT(env.files.Get("QUINTARA.HND").size(), 0u);
}

TEST_F(Maintenance, NewMonthClosesTheOldOne) {
  env.clock.Set("07-01-2026", 9 * 3600.0);
  ChampRec champs = Champs(30, "06-01-2026");
  champs.AllTimeName = "ERIN";
  champs.AllTimeScore = 15099;
  // ALICE won the 3rd, 11th and 29th; the 5th was tied.
  for (int day : {3, 11, 29}) {
    champs.DayChampRecNo[day] = 2;
    champs.DayChampName[day] = "ALICE";
    champs.DayChampScore[day] = Points(50);
  }
  champs.DayChampName[5] = "Player's Tied";
  env.files.Put("QUINTARA.CHP", EncodeChamps(champs));
  PlayerRec bob = Player("BOB", 15000, {{1, 15000}});
  bob.Wins = 4;
  bob.FreeHands = 2;
  PlayerRec alice = Player("ALICE", 100, {{3, 50}, {11, 25}, {29, 25}});
  PlayerRec carol = Player("CAROL", 0, {{2, 0}});
  PlayerRec dave = Player("DAVE", 15100, {{5, 15100}});
  env.files.Put("QUINTARA.DAT", PlayerFile({bob, alice, carol, dave}));
  env.files.Put("QUINTARA.HND", "june");
  PutOnlineWithACaller();

  DailyMaintenance();

  SummaryRec sBob{Field("BOB", 30), Points(15000), 0, "", 1, 4, 2};
  SummaryRec sAlice{Field("ALICE", 30), Points(100), Points(15000), "031129", 3, 0, 0};
  SummaryRec sDave{Field("DAVE", 30), Points(15100), 0, "", 1, 0, 0};
  EXPECT_EQ(env.files.Get("QUINTARA.RES"), SummaryFile({sBob, sAlice, sDave}));

  // ALICE (100 + 15,000) and DAVE (15,100) are equal: the earlier record
  // wins, and 15,100 beats the all-time 15,099.
  ChampRec expected = Champs(1, "07-01-2026");
  expected.LastMonthName = Field("ALICE", 30);
  expected.LastMonthScore = 15100;
  expected.AllTimeName = Field("ALICE", 30);
  expected.AllTimeScore = 15100;
  expected.AllTimeDate = "07-01-2026";
  EXPECT_EQ(env.files.Get("QUINTARA.CHP"), EncodeChamps(expected));
  EXPECT_FALSE(env.files.Has("QUINTARA.DAT"));
  EXPECT_NE(env.files.Get("QUINTARA.HND"), "june");
  EXPECT_GT(env.files.Get("QUINTARA.HND").size(), 0u);
  EXPECT_TRUE(OnlineWasReset());
  EXPECT_EQ(env.files.OpenCount("QUINTARA.CHP"), 0);
  EXPECT_EQ(env.files.OpenCount("QUINTARA.DAT"), 0);
}

TEST_F(Maintenance, AllTimeRecordOnlyOnAStrictlyGreaterScore) {
  struct Case {
    int32_t allTime;
    int64_t winner;
    std::string allTimeName;
  } cases[] = {
      {500, 500, "ERIN"},
      {500, 501, "ALICE"},
      {0, 3000000000LL, "ALICE"},
  };
  for (const Case& c : cases) {
    SetUp();
    env.clock.Set("07-02-2026", 9 * 3600.0);
    ChampRec champs = Champs(30, "06-01-2026");
    champs.AllTimeName = "ERIN";
    champs.AllTimeScore = c.allTime;
    env.files.Put("QUINTARA.CHP", EncodeChamps(champs));
    env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", c.winner, {{4, 1}})}));
    DailyMaintenance();
    ChampRec after = ReadChamps();
    EXPECT_EQ(after.AllTimeName, Field(c.allTimeName, 30)) << c.winner;
    EXPECT_EQ(after.LastMonthScore, ChampPoints(Points(c.winner))) << c.winner;
    EXPECT_EQ(after.LastDay, 2);
  }
}

TEST_F(Maintenance, AMonthWithoutPlayers) {
  env.clock.Set("07-01-2026", 9 * 3600.0);
  ChampRec champs = Champs(30, "06-01-2026");
  champs.LastMonthName = "BOB";
  champs.LastMonthScore = 77;
  env.files.Put("QUINTARA.CHP", EncodeChamps(champs));
  DailyMaintenance();
  ChampRec after = ReadChamps();
  EXPECT_EQ(after.LastMonthName, Field("No Champ", 30));
  EXPECT_EQ(after.LastMonthScore, 0);
  EXPECT_EQ(after.AllTimeName, Field("Nobody", 30));
  EXPECT_TRUE(env.files.Has("QUINTARA.RES"));
  EXPECT_EQ(env.files.Get("QUINTARA.RES"), "");
}

TEST_F(Maintenance, ATornChampionsFileIsRebuiltWithoutLosingTheMonth) {
  env.files.Put("QUINTARA.CHP", "torn");
  std::string players = PlayerFile({Player("ALICE", 10, {{3, 10}})});
  env.files.Put("QUINTARA.DAT", players);
  env.files.Put("QUINTARA.HND", "hands");
  DailyMaintenance();
  EXPECT_EQ(ReadChamps().LastDay, 15);
  EXPECT_EQ(ReadChamps().LastMonthDate, "06-01-2026");
  EXPECT_EQ(env.files.Get("QUINTARA.DAT"), players);
  EXPECT_EQ(env.files.Get("QUINTARA.HND"), "hands");
}

}  // namespace
}  // namespace league_test
