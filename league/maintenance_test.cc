// The day and month roll-over.
#include <functional>

#include "league/league_fixture.h"
#include "league/league_text.h"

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

// A day is told by its number alone; a month by its month and year, so a
// league left alone for exactly a year closes the old month.
TEST_F(Maintenance, DaysByTheirNumbersMonthsByMonthAndYear) {
  struct Case {
    const char* what;
    std::string date;
    int lastDay;
    bool newDay;
    bool newMonth;
  } cases[] = {
      {"the same day", "06-15-2026", 15, false, false},
      {"the next day", "06-16-2026", 15, true, false},
      {"the same day number a month later", "07-15-2026", 15, false, false},
      {"twelve months later", "06-16-2027", 15, true, true},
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
    EXPECT_EQ(OnlineWasReset(), c.newDay) << c.what;
    if (c.newMonth) {
      EXPECT_EQ(after.LastMonthName, Field("ALICE", 30)) << c.what;
      EXPECT_EQ(after.LastMonthDate, c.date) << c.what;
      EXPECT_FALSE(env.files.Has("QUINTARA.DAT")) << c.what;
      EXPECT_TRUE(env.files.Has("QUINTARA.RES")) << c.what;
      continue;
    }
    if (c.newDay) champs.LastDay = static_cast<int16_t>(std::stoi(c.date.substr(3, 2)));
    EXPECT_EQ(EncodeChamps(after), EncodeChamps(champs)) << c.what;
    EXPECT_EQ(env.files.Get("QUINTARA.DAT"), players) << c.what;
    EXPECT_EQ(env.files.Get("QUINTARA.HND"), "hands") << c.what;
    EXPECT_FALSE(env.files.Has("QUINTARA.RES")) << c.what;
  }
}

// Only a champions file that is not there makes a first run (which removes
// the player file); an empty one is damaged: a new record takes its place
// and the month's players stay. An empty one beside the first run's mark is
// a first run that stopped before its record was written.
TEST_F(Maintenance, OnlyAMissingChampionsFileMakesAFirstRun) {
  struct Case {
    const char* what;
    bool champsThere;
    std::string champs;
    bool markThere;
    bool firstRun;
  } cases[] = {
      {"missing", false, "", false, true},
      {"empty", true, "", false, false},
      {"one byte", true, "x", false, false},
      {"empty, a first run stopped", true, "", true, true},
      {"whole, a first run stopped after its record", true, EncodeChamps(Champs(15)), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (const char* name : {"QUINTARA.CHP", "QUINTARA.TMP", "QUINTARA.ERR"}) {
      if (env.files.Has(name)) env.files.Remove(name);
    }
    const std::string players = PlayerFile({Player("ALICE", 10, {{3, 10}})});
    env.files.Put("QUINTARA.DAT", players);
    env.files.Put("QUINTARA.HND", "hands");
    if (c.champsThere) env.files.Put("QUINTARA.CHP", c.champs);
    if (c.markThere) env.files.Put("QUINTARA.TMP", "Temp File For Multi-Node Maintenance.\r\n");
    DailyMaintenance();
    EXPECT_EQ(League.RollOver == RollOverKind::kFirstRun, c.firstRun);
    EXPECT_EQ(env.files.Has("QUINTARA.DAT"), !c.firstRun);
    if (!c.firstRun) {
      EXPECT_EQ(env.files.Get("QUINTARA.DAT"), players);
    }
    EXPECT_EQ(env.files.Get("QUINTARA.CHP").size(), kChampRecSize);
    EXPECT_EQ(ReadChamps().LastDay, 15);
    EXPECT_FALSE(env.files.Has("QUINTARA.TMP"));
    // A damaged record is replaced, and the sysop is told what was kept.
    bool repaired = c.champsThere && c.champs.size() < kChampRecSize && !c.firstRun;
    EXPECT_EQ(env.files.Get("QUINTARA.ERR").find("players, hands and summary are kept") != std::string::npos, repaired);
  }
}

// The month closes only when the champions record names a real month before
// the current one. Any other month (not a real date, or later than today)
// is taken for this month's: its date becomes the first of this month, and
// the players, the day champions and the champions stay.
TEST_F(Maintenance, TheMonthClosesOnlyAfterARealEarlierMonth) {
  struct Case {
    const char* stored;
    bool closes;
    bool repaired;
  } cases[] = {
      {"05-01-2026", true, false},  {"12-03-2025", true, false},  {"06-01-2025", true, false},
      {"06-01-2026", false, false}, {"06-16-2026", false, false}, {"07-01-2026", false, true},
      {"06-01-2027", false, true},  {"13-01-2026", false, true},  {"00-01-2026", false, true},
      {"02-30-2026", false, true},  {"06-00-2026", false, true},  {"ZZ-ZZ-ZZZZ", false, true},
      {"06/01/2026", false, true},  {"", false, true},            {"6-1-2026", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetUp();
    if (env.files.Has("QUINTARA.ERR")) env.files.Remove("QUINTARA.ERR");
    if (env.files.Has("QUINTARA.RES")) env.files.Remove("QUINTARA.RES");
    env.clock.Set("06-16-2026", 9 * 3600.0);
    ChampRec champs = Champs(15, c.stored);
    champs.LastMonthName = "MAY'S BEST";
    champs.LastMonthScore = 77;
    champs.AllTimeName = "ERIN";
    champs.AllTimeScore = 99;
    champs.DayChampRecNo[3] = 1;
    champs.DayChampName[3] = "ALICE";
    champs.DayChampScore[3] = Points(10);
    env.files.Put("QUINTARA.CHP", EncodeChamps(champs));
    const std::string players = PlayerFile({Player("ALICE", 10, {{3, 10}}), Player("BOB", 5, {{4, 5}})});
    env.files.Put("QUINTARA.DAT", players);
    env.files.Put("QUINTARA.HND", "hands");
    DailyMaintenance();
    ChampRec after = ReadChamps();
    EXPECT_EQ(League.RollOver, c.closes ? RollOverKind::kNewMonth : RollOverKind::kNewDay);
    EXPECT_EQ(after.LastDay, 16);
    if (c.closes) {
      EXPECT_FALSE(env.files.Has("QUINTARA.DAT"));
      EXPECT_EQ(after.LastMonthName, Field("ALICE", 30));
      continue;
    }
    EXPECT_EQ(env.files.Get("QUINTARA.DAT"), players);
    EXPECT_FALSE(env.files.Has("QUINTARA.RES"));
    champs.LastDay = 16;
    if (c.repaired) champs.LastMonthDate = "06-01-2026";
    EXPECT_EQ(EncodeChamps(after), EncodeChamps(champs));
    EXPECT_EQ(EncodeChamps(League.Champs), EncodeChamps(champs));
    EXPECT_EQ(env.files.Get("QUINTARA.ERR").find("not a real month before this one") != std::string::npos, c.repaired);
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

// The screen that asks the caller to wait reaches the caller before the
// work it stands for has written a file, not at the wait after it.
TEST_F(Maintenance, TheWaitingScreenGoesOutBeforeTheWork) {
  struct Case {
    const char* name;
    std::function<void(platform::MemFileSystem&, platform::FakeClock&)> setup;
  };
  const Case cases[] = {
      {"the month's close",
       [](platform::MemFileSystem& files, platform::FakeClock& clock) {
         clock.Set("07-01-2026", 9 * 3600.0);
         files.Put("QUINTARA.CHP", EncodeChamps(Champs(30, "06-01-2026")));
         files.Put("QUINTARA.DAT", PlayerFile({Player("BOB", 150, {{1, 150}})}));
         files.Put("QUINTARA.HND", "june");
       }},
      {"the month's hands shuffled again",
       [](platform::MemFileSystem& files, platform::FakeClock&) {
         files.Put("QUINTARA.CHP", EncodeChamps(Champs(15)));
         files.Put("QUINTARA.HND", "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.setup(env.files, env.clock);
    WriteCountingLink link(env.files);
    env.env.link = &link;
    Session.LocalMode = false;
    Session.PortOpen = true;
    const int before = env.files.writes();
    DailyMaintenance();
    env.env.link = &env.link;
    ASSERT_FALSE(link.flushes.empty());
    EXPECT_NE(link.flushes[0].first.find("Updating the league"), std::string::npos);
    EXPECT_EQ(link.flushes[0].second, before);
    EXPECT_GT(env.files.writes(), before);
  }
}

// Root's local visit closes the month under umask 077 in the BBS user's
// game directory: the summary made and the player file made again are the
// BBS user's, like the league's other files, and the next caller, on a
// node run as the BBS user, plays on.
TEST_F(Maintenance, ARootCloseLeavesTheLeagueToTheBbsUser) {
  constexpr uint32_t kBbs = 65534;
  env.files.SetAttributesOf(".", 0755, kBbs, kBbs);
  env.files.SetAttributesOf("QUINTARA.SLB", 0644, 0, 0);  // installed by root
  env.clock.Set("07-01-2026", 9 * 3600.0);
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(30, "06-01-2026")));
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("BOB", 15000, {{1, 15000}})}));
  env.files.Put("QUINTARA.HND", "june");
  PutOnlineWithACaller();
  for (const char* name : {"QUINTARA.CHP", "QUINTARA.DAT", "QUINTARA.HND", "QUINTARA.OLN"}) {
    env.files.SetAttributesOf(name, 0660, kBbs, kBbs);
  }
  env.files.SetUser(0, 0, 077);
  Session.UserName = "ALICE";
  ASSERT_FALSE(Ends([] {
    DailyMaintenance();
    FindPlayer();
    OpenPlayerDay();
  }));
  for (const char* name : {"QUINTARA.RES", "QUINTARA.DAT", "QUINTARA.HND", "QUINTARA.CHP", "QUINTARA.OLN"}) {
    std::optional<platform::FileAttributes> a = env.files.AttributesOf(name);
    ASSERT_TRUE(a) << name;
    EXPECT_EQ(a->owner, kBbs) << name;
    EXPECT_EQ(a->group, kBbs) << name;
    EXPECT_EQ(a->mode, 0660u) << name;
  }
  env.files.SetUser(kBbs, kBbs, 022);
  Session.UserName = "BOB";
  ASSERT_FALSE(Ends([] {
    FindPlayer();
    OpenPlayerDay();
  }));
  EXPECT_EQ(ReadPlayers().size(), 2u);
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
