// The standings, score card, monthly champs and monthly summary screens.
#include "door/utilities.h"
#include "league/league_fixture.h"
#include "league/league_text.h"

namespace league_test {
namespace {

using Standings = LeagueTest;

// Both scores fall as the number rises, so a player's number is also the expected rank: P1 has 999
// points and 99 on day 15, P13 has 987 and 87.
std::vector<PlayerRec> Numbered(int count) {
  std::vector<PlayerRec> players;
  for (int i = 1; i <= count; ++i) players.push_back(Player("P" + std::to_string(i), 1000 - i, {{15, 100 - i}}));
  return players;
}

// The bonus decides the order: BOB's 1,000 points and 5,000 as champion of day 4 make 6,000, which
// beats ALICE's 3,000 although her record comes first in the file.
TEST_F(Standings, ChampionsLinesAndTheRankedColumns) {
  League.Champs = Champs();
  League.Champs.AllTimeName = "ERIN";
  League.Champs.AllTimeScore = 1234567;
  League.Champs.DayChampRecNo[4] = 2;  // BOB's bonus lifts him to the top
  PlayerRec alice = Player("ALICE", 3000, {{15, 25}});
  alice.Wins = 7;
  PlayerRec bob = Player("BOB WITH A VERY LONG NAME", 1000, {{4, 1000}});
  env.files.Put("QUINTARA.DAT", PlayerFile({alice, bob}));
  Keys("x");
  ShowChampions();
  EXPECT_EQ(Trim(Row(3)), "All Time Champion is ERIN with 1,234,567");
  // 40 long: from column 40 - 20.
  EXPECT_EQ(Row(3, 1, 20), std::string(19, ' ') + "A");
  // "Last Months Champion is No Champ with 0": 39 long, 40 - 19.5 to the
  // even 20.
  EXPECT_EQ(Row(5, 19, 2), " L");
  // The low four bits of an attribute are the foreground colour. The text starts in column 20, so
  // column 38 is the "is" and column 41 the first letter of ERIN, each in a colour of its own.
  EXPECT_EQ(env.screen.At(3, 20).attr & 0x0F, 14);
  EXPECT_EQ(env.screen.At(3, 38).attr & 0x0F, 12);
  EXPECT_EQ(env.screen.At(3, 41).attr & 0x0F, 11);
  EXPECT_EQ(Row(10, 1, 79), "   1.BOB WITH A VERY LONG        1,000    5,000      6,000   0      1         0");
  EXPECT_EQ(Row(11, 1, 79), "   2.ALICE                       3,000        0      3,000   7      1        25");
  EXPECT_EQ(env.screen.At(10, 6).attr & 0x0F, 14);
  EXPECT_EQ(env.screen.At(10, 38).attr & 0x0F, 15);
  EXPECT_EQ(env.screen.At(10, 62).attr & 0x0F, 14);
  EXPECT_EQ(Row(23, 25, 29), std::string(29, ' '));
  EXPECT_TRUE(KeysUsed());
  EXPECT_EQ(env.files.OpenCount("QUINTARA.DAT"), 0);
}

// Each list gets one player more than a page holds, so both sides of the page break are seen. The
// last row of a full page is firstRow + perPage - 1, row 21 for both: 10 + 12 - 1 and 5 + 17 - 1.
TEST_F(Standings, PagingOfEachList) {
  struct Case {
    const char* what;
    int players;
    int perPage;
    int firstRow;
    std::function<void()> show;
  } cases[] = {
      {"standings", 13, 12, 10, [] { ShowChampions(); }},
      {"score card", 18, 17, 5, [] { ShowScoreCard(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    League.Champs = Champs();
    env.files.Put("QUINTARA.DAT", PlayerFile(Numbered(c.players)));
    // The score card asks for a day first, and Enter alone takes the day it offers; the standings
    // ask nothing.
    std::string lead = std::string(c.what) == "score card" ? "\r" : "";
    // "A" at the page prompt ends the list at once.
    Keys(lead + "a");
    c.show();
    EXPECT_TRUE(KeysUsed()) << c.what;
    EXPECT_NE(Row(23).find("Any key"), std::string::npos) << c.what;
    EXPECT_NE(Row(c.firstRow + c.perPage - 1).find("P" + std::to_string(c.perPage)), std::string::npos) << c.what;
    EXPECT_EQ(env.files.OpenCount("QUINTARA.DAT"), 0) << c.what;

    // Any other key shows the next page from the first list row.
    Keys(lead + "xz");
    c.show();
    EXPECT_TRUE(KeysUsed()) << c.what;
    std::string next = "P" + std::to_string(c.perPage + 1);
    EXPECT_NE(Row(c.firstRow).find(next), std::string::npos) << c.what << ": " << Row(c.firstRow);
    // This row held P2 on the first page; blank now, it shows that the old page was cleared and
    // not just written over.
    EXPECT_EQ(Trim(Row(c.firstRow + 1)), "") << c.what;
    EXPECT_EQ(Row(23, 26, 28), std::string(28, ' ')) << c.what;
  }
}

TEST_F(Standings, ScoreCardRefusesDaysOutsideTheMonth) {
  env.files.Put("QUINTARA.DAT", PlayerFile(Numbered(2)));
  // Day 0, day 31 in a thirty-day June, and an emptied field: the two backspaces rub out the
  // offered day.
  for (const char* keys : {"0\r", "31\r", "\b\b\r"}) {
    Keys(keys);
    EXPECT_FALSE(ShowScoreCard()) << keys;
    EXPECT_TRUE(KeysUsed()) << keys;
    EXPECT_NE(Row(12).find("That day is not"), std::string::npos) << keys;
  }
}

// Two players tie at 40 on day 3 and keep their file order, EARLY before BOTH; the 2500 of day 9
// has no part in this card. NONE stands between them in the file but is listed last.
TEST_F(Standings, ScoreCardListsPlayersWithoutAScoreLast) {
  PlayerRec early = Player("EARLY", 0, {{3, 40}});
  PlayerRec both = Player("BOTH", 0, {{3, 40}, {9, 2500}});
  PlayerRec none = Player("NONE", 0);
  env.files.Put("QUINTARA.DAT", PlayerFile({early, none, both}));
  Keys("3\rx");
  EXPECT_TRUE(ShowScoreCard());
  EXPECT_TRUE(KeysUsed());
  EXPECT_EQ(Trim(Row(1)), "* June 3rd Score Card *");
  EXPECT_EQ(Row(1, 29, 2), "* ");
  EXPECT_EQ(Row(5, 18, 45), "  1.   EARLY                               40");
  EXPECT_EQ(Row(6, 18, 45), "  2.   BOTH                                40");
  EXPECT_EQ(Row(7, 18, 45), "  3.   NONE                        Not Played");
}

TEST_F(Standings, MonthlyChampsMarksPlayedDaysAndTheMonthsEnd) {
  struct Case {
    std::string date;
    int lastDay;
  } cases[] = {{"02-10-2026", 28}, {"02-10-2028", 29}, {"06-10-2026", 30}};
  for (const Case& c : cases) {
    SetUp();
    env.clock.Set(c.date, 12 * 3600.0);
    League.Champs = Champs();
    League.Champs.DayChampName[2] = "ALICE";
    League.Champs.DayChampScore[2] = Points(123456);
    // The square before ALICE marks a day that the current player has played, here day 2.
    League.Player = Player("ALICE", 0, {{2, 5}});
    Keys("x");
    ShowMonthlyChamps();
    EXPECT_TRUE(KeysUsed());
    EXPECT_EQ(Row(5, 6, 33), "   Nobody Yet                   0") << c.date;
    EXPECT_EQ(Row(5, 46, 33), " \xFE ALICE                  123,456") << c.date;
    EXPECT_EQ(env.screen.At(5, 47).attr & 0x0F, 9);
    for (int day = 28; day <= 31; ++day) {
      // Days run in pairs from row 5, odd on the left and even on the right: day 28 is at row 5 +
      // 27 / 2 = 18, column 46, and day 31 at row 20, column 6.
      int row = 5 + (day - 1) / 2;
      int col = day % 2 == 1 ? 6 : 46;
      std::string cell = Row(row, col, 14);
      if (day > c.lastDay) {
        EXPECT_EQ(cell, " Not Available") << c.date << " " << day;
      } else {
        EXPECT_EQ(cell, "   Nobody Yet ") << c.date << " " << day;
      }
    }
  }
}

TEST_F(Standings, MonthlySummaryBeforeTheFirstMonthChange) {
  double before = env.clock.SecondsSinceMidnight();
  // The test puts no summary file and queues no key, so the screen has to leave by itself after a
  // pause of at least three seconds on the clock.
  ShowMonthlySummary();
  // "Monthly Summary For May Not Available...": 40 long, from column 20.
  EXPECT_EQ(Row(12, 20, 40), "Monthly Summary For May Not Available...");
  EXPECT_EQ(Row(12, 19, 1), " ");
  EXPECT_GE(env.clock.SecondsSinceMidnight() - before, 3.0);
}

TEST_F(Standings, MonthlySummaryRanksTotals) {
  SummaryRec low{Field("LOW", 30), Points(900), 0, std::string(62, ' '), 2, 1, 0};
  // The total ranks, not the points: 100 + 10,000 = 10,100 beats LOW's 900. The text field holds
  // two digits for each champion day, so "0311" counts 2 and LOW's 62 blanks count 0.
  SummaryRec won{Field("WINNER", 30), Points(100), Points(10000), "0311" + std::string(58, ' '), 5, 6, 7};
  env.files.Put("QUINTARA.RES", SummaryFile({low, won}));
  Keys("x");
  ShowMonthlySummary();
  EXPECT_TRUE(KeysUsed());
  EXPECT_EQ(Trim(Row(1)), "* Quintarra Monthly Summary For May *");
  EXPECT_EQ(Row(6, 1, 77), "   1.WINNER                    100    10,000     10,100  2     5      6     7");
  EXPECT_EQ(Row(7, 1, 77), "   2.LOW                       900         0        900  0     2      1     0");
}

}  // namespace
}  // namespace league_test
