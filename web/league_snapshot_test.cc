// The league as the pages read it: ranked as the door's standings, the top
// kept from a file of any size, read while nodes come and go, never
// written.
#include "web/league_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "formats/league_scores.h"
#include "formats/text.h"
#include "web/web_fixture.h"

namespace {

using platform::Share;
using web_test::Player;

TEST(TopOfStandings, KeepsTheFirstRowsOfTheDoorsOrder) {
  // Many players with few distinct scores (ties everywhere) and day
  // champions among them: the top of every size is the head of the whole
  // ranking as the door sorts it.
  std::mt19937 random(7);
  ChampRec champs = Champs(15);
  for (int d = 1; d <= 31; ++d) champs.DayChampRecNo[static_cast<size_t>(d)] = static_cast<int32_t>(random() % 60);
  std::vector<PlayerRec> players;
  for (int i = 0; i < 300; ++i) {
    players.push_back(Player("P" + std::to_string(i + 1), {{1, static_cast<int64_t>(random() % 4) * 5000}}));
  }
  std::vector<RankRow> all;
  for (size_t i = 0; i < players.size(); ++i) {
    const uint32_t recNo = static_cast<uint32_t>(i + 1);
    all.push_back({AddScores(players[i].MonthScore, DayChampBonus(champs, recNo)), recNo});
  }
  std::stable_sort(all.begin(), all.end(), [](const RankRow& a, const RankRow& b) { return a.value > b.value; });

  for (size_t limit : {0u, 1u, 2u, 17u, 299u, 300u, 1000u}) {
    SCOPED_TRACE(limit);
    TopOfStandings top(champs, limit);
    for (size_t i = 0; i < players.size(); ++i) top.Add(static_cast<uint32_t>(i + 1), EncodePlayer(players[i]));
    std::vector<StandingsRow> rows = top.Rows();
    ASSERT_EQ(rows.size(), std::min(limit, players.size()));
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_EQ(rows[k].recNo, all[k].recNo) << "rank " << k + 1;
      EXPECT_EQ(rows[k].total, all[k].value);
      EXPECT_EQ(rows[k].bonus, DayChampBonus(champs, rows[k].recNo));
      EXPECT_EQ(Trim(rows[k].player.PlayerName), "P" + std::to_string(rows[k].recNo));
    }
  }
}

TEST(LeagueSnapshot, ReadsTheMonthRankedWithItsDay) {
  web_test::League league;
  ChampRec champs = Champs(15);
  champs.DayChampRecNo[3] = 2;  // day 3 won by BEA: 5,000 more
  champs.DayChampName[3] = "BEA";
  league.Put({Player("ADA", {{1, 900}, {2, 900}}), Player("BEA", {{3, 10}}), Player("CY", {{15, 400}})}, champs);

  std::string why;
  std::optional<LeagueSnapshot> s = ReadLeagueSnapshot(league.files, league.waiter, Share::kShared, "06-15-2026", 2, why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->players, 3u);
  EXPECT_EQ(s->month, (NetMonth{2026, 6}));
  EXPECT_EQ(s->day, 15);
  EXPECT_FALSE(s->monthOver);
  ASSERT_EQ(s->top.size(), 2u);
  EXPECT_EQ(Trim(s->top[0].player.PlayerName), "BEA");
  EXPECT_EQ(s->top[0].total, 5010 * kScoreUnit);
  EXPECT_EQ(Trim(s->top[1].player.PlayerName), "ADA");
  EXPECT_EQ(s->top[1].total, 1800 * kScoreUnit);
  EXPECT_EQ(league.waiter.waits, 0);
  EXPECT_EQ(league.files.writes(), 0);
}

TEST(LeagueSnapshot, TheDayFollowsTheClockWithinTheMonth) {
  struct Case {
    const char* today;
    int day;
    bool over;
  } cases[] = {
      {"06-01-2026", 1, false},
      {"06-15-2026", 15, false},
      {"06-30-2026", 30, false},
      {"07-01-2026", 30, true},   // no visit has closed June yet
      {"01-02-2027", 30, true},
      {"05-31-2026", 1, false},   // a clock set back before the month
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    web_test::League league;
    league.Put({Player("ADA", {{1, 5}})});
    std::string why;
    std::optional<LeagueSnapshot> s = ReadLeagueSnapshot(league.files, league.waiter, Share::kNone, c.today, 10, why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->day, c.day);
    EXPECT_EQ(s->monthOver, c.over);
  }
}

TEST(LeagueSnapshot, AMonthWithoutPlayersYet) {
  web_test::League league;
  league.files.Put("QUINTARA.CHP", EncodeChamps(Champs(15)));
  std::string why;
  std::optional<LeagueSnapshot> s = ReadLeagueSnapshot(league.files, league.waiter, Share::kShared, "06-15-2026", 10, why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->players, 0u);
  EXPECT_TRUE(s->top.empty());
  EXPECT_FALSE(league.files.Has("QUINTARA.DAT"));  // a reader creates no league file
}

TEST(LeagueSnapshot, ATornLastRecordIsNotAPlayer) {
  web_test::League league;
  league.Put({Player("ADA", {{1, 5}}), Player("BEA", {{1, 9}})});
  league.files.Put("QUINTARA.DAT", league.files.Get("QUINTARA.DAT") + std::string(100, 'X'));
  std::string why;
  std::optional<LeagueSnapshot> s = ReadLeagueSnapshot(league.files, league.waiter, Share::kShared, "06-15-2026", 10, why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->players, 2u);
}

TEST(LeagueSnapshot, NoLeagueOrADamagedOneIsSaidAtOnce) {
  struct Case {
    const char* what;
    std::string champs;  // "" for no file
    const char* why;
  } cases[] = {
      {"no champions file", "", "no league here: no QUINTARA.CHP"},
      {"a torn champions record", std::string(100, '\0'), "QUINTARA.CHP holds no whole champions record"},
      {"a month that does not read", [] {
         ChampRec c = Champs(15);
         c.LastMonthDate = "13-01-2026";
         return EncodeChamps(c);
       }(), "QUINTARA.CHP names no month (\"13-01-2026\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    web_test::League league;
    league.files.Put("QUINTARA.DAT", PlayerFile({Player("ADA", {{1, 5}})}));
    if (!c.champs.empty()) league.files.Put("QUINTARA.CHP", c.champs);
    std::string why;
    EXPECT_FALSE(ReadLeagueSnapshot(league.files, league.waiter, Share::kShared, "06-15-2026", 10, why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(league.waiter.waits, 0);
  }
}

// A file system whose player file changes the league the first `times` it
// is opened: another node's roll-over or day champion while the reader
// reads.
class ChangingFiles : public platform::MemFileSystem {
 public:
  std::unique_ptr<platform::File> Open(const std::string& path, platform::Access access, platform::Share share) override {
    if (path == "QUINTARA.DAT" && times > 0) {
      --times;
      change(*this);
    }
    return MemFileSystem::Open(path, access, share);
  }
  int times = 0;
  std::function<void(MemFileSystem&)> change;
};

TEST(LeagueSnapshot, WaitsWhileTheLeagueIsBusyAndReadsItAfterwards) {
  struct Case {
    const char* what;
    std::function<void(platform::MemFileSystem&, platform::FakeWaiter&)> busy;
    int waits;
  } cases[] = {
      {"a node holds the champions file for its roll-over",
       [](platform::MemFileSystem& f, platform::FakeWaiter&) { f.HoldLock("QUINTARA.CHP", 3); }, 3},
      {"a node holds the player file",
       [](platform::MemFileSystem& f, platform::FakeWaiter&) { f.HoldLock("QUINTARA.DAT", 2); }, 2},
      {"a month's close under way",
       [](platform::MemFileSystem& f, platform::FakeWaiter& w) {
         f.Put("QUINTARA.CLM", "06-01-2026\r\n");
         w.on_wait = [&f, &w](double) {
           if (w.waits == 4) f.Remove("QUINTARA.CLM");
         };
       },
       4},
      {"the league being made by its first visit",
       [](platform::MemFileSystem& f, platform::FakeWaiter& w) {
         f.Put("QUINTARA.TMP", "Temp File For Multi-Node Maintenance.\r\n");
         w.on_wait = [&f](double) { f.Remove("QUINTARA.TMP"); };
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    web_test::League league;
    league.Put({Player("ADA", {{1, 5}})});
    c.busy(league.files, league.waiter);
    std::string why;
    std::optional<LeagueSnapshot> s = ReadLeagueSnapshot(league.files, league.waiter, Share::kShared, "06-15-2026", 10, why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(s->players, 1u);
    EXPECT_EQ(league.waiter.waits, c.waits);
    EXPECT_DOUBLE_EQ(league.waiter.waited, c.waits * 1.0);
  }
}

TEST(LeagueSnapshot, AReadingTheLeagueChangedUnderIsReadAgain) {
  struct Case {
    const char* what;
    std::function<void(platform::MemFileSystem&)> change;
  } cases[] = {
      {"a new day champion", [](platform::MemFileSystem& f) {
         ChampRec c = DecodeChamps(f.Get("QUINTARA.CHP"));
         c.DayChampRecNo[15] = 2;
         c.DayChampName[15] = "BEA";
         f.Put("QUINTARA.CHP", EncodeChamps(c));
       }},
      {"the month closed: a new player file and month", [](platform::MemFileSystem& f) {
         ChampRec c = DecodeChamps(f.Get("QUINTARA.CHP"));
         c.LastMonthDate = "07-01-2026";
         c.LastMonthName = "BEA";
         f.Put("QUINTARA.CHP", EncodeChamps(c));
         f.Put("QUINTARA.DAT", "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangingFiles files;
    platform::FakeClock clock;
    platform::FakeWaiter waiter(clock);
    files.Put("QUINTARA.DAT", PlayerFile({Player("ADA", {{1, 5}}), Player("BEA", {{15, 9}})}));
    files.Put("QUINTARA.CHP", EncodeChamps(Champs(15)));
    files.times = 1;
    files.change = c.change;
    std::string why;
    std::optional<LeagueSnapshot> s = ReadLeagueSnapshot(files, waiter, Share::kShared, "06-15-2026", 10, why);
    ASSERT_TRUE(s) << why;
    EXPECT_EQ(waiter.waits, 1);
    // What was read is the league as it stands after the change.
    EXPECT_EQ(EncodeChamps(s->champs), files.Get("QUINTARA.CHP"));
    EXPECT_EQ(s->players, files.Get("QUINTARA.DAT").size() / kPlayerRecSize);
  }
}

TEST(LeagueSnapshot, GivesUpOnALeagueThatStaysBusy) {
  web_test::League league;
  league.Put({Player("ADA", {{1, 5}})});
  league.files.Put("QUINTARA.CLM", "06-01-2026\r\n");  // a close that stopped half-way
  std::string why;
  EXPECT_FALSE(ReadLeagueSnapshot(league.files, league.waiter, Share::kShared, "06-15-2026", 10, why));
  EXPECT_EQ(league.waiter.waits, 24);
  EXPECT_NE(why.find("QUINTARA.CLM"), std::string::npos) << why;
  EXPECT_NE(why.find("25 tries"), std::string::npos) << why;
}

TEST(LeagueSnapshot, TheSharingRuleDecidesWhetherANodesLockIsWaitedFor) {
  // In multi-node operation the reader opens shared and waits for a node
  // that holds a file; a single node takes no lock, and nor does the
  // reader.
  for (Share share : {Share::kShared, Share::kNone}) {
    SCOPED_TRACE(share == Share::kShared ? "shared" : "none");
    web_test::League league;
    league.Put({Player("ADA", {{1, 5}})});
    league.files.HoldLock("QUINTARA.CHP", 2);
    std::string why;
    ASSERT_TRUE(ReadLeagueSnapshot(league.files, league.waiter, share, "06-15-2026", 10, why)) << why;
    EXPECT_EQ(league.waiter.waits, share == Share::kShared ? 2 : 0);
  }
}

}  // namespace
