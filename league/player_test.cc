// The caller's record: finding it, opening the day, saving, the champions.
#include "league/league_fixture.h"
#include "league/league_text.h"

namespace league_test {
namespace {

using PlayerOps = LeagueTest;

// Both the stored name and the caller's name go through PlayerKey, so spaces around them, letter
// case and anything past 30 characters make no difference. The 35-character name is therefore
// found although its record holds 30. Month scores of 10, 20 and 30 show which record was loaded:
// record 2 must give 20.
TEST_F(PlayerOps, FindPlayerMatchesTrimmedUpperCasedFirstThirty) {
  std::string longName = std::string(30, 'L') + "ONGER";
  struct Case {
    std::string userName;
    int recNo;
  } cases[] = {
      {"BOB", 2},
      {"bob", 2},
      {"  Bob  ", 2},
      {"ALICE", 1},
      {"CAROL", 0},
      {longName, 3},
  };
  for (const Case& c : cases) {
    env.files.Put("QUINTARA.DAT", PlayerFile({Player("alice ", 10), Player("  BOB", 20), Player(longName, 30)}));
    Session.UserName = c.userName;
    FindPlayer();
    EXPECT_EQ(League.PlayerRecNo, c.recNo) << c.userName;
    if (c.recNo > 0) {
      EXPECT_EQ(League.Player.MonthScore, Points(c.recNo * 10)) << c.userName;
    }
  }
}

TEST_F(PlayerOps, NewPlayerIsPreparedAndNothingWritten) {
  // A torn last record is not a player.
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", 10)}).substr(0, 300));
  Session.UserName = "ALICE";
  League.Settings.HandsPerDay = 4;
  FindPlayer();
  EXPECT_EQ(League.PlayerRecNo, 0);
  EXPECT_EQ(League.Player.PlayerName, "ALICE");
  EXPECT_EQ(League.Player.HandsAllowed[1], 4);
  EXPECT_EQ(League.Player.HandsAllowed[31], 4);
  EXPECT_EQ(League.Player.HandsAllowed[0], 0);
  EXPECT_EQ(League.Player.LastPlayed, std::string(10, ' '));
  EXPECT_EQ(env.files.Get("QUINTARA.DAT").size(), 300u);
  // With PlayerRecNo at 0, SavePlayer returns before StoreCaller, so a caller who never opened a
  // day leaves no record behind.
  SavePlayer();
  EXPECT_EQ(env.files.Get("QUINTARA.DAT").size(), 300u);
}

TEST_F(PlayerOps, FindPlayerCreatesAMissingFileEmpty) {
  // The read-write open makes the file; the new caller's record exists in League.Player alone
  // until a day is opened.
  FindPlayer();
  EXPECT_TRUE(env.files.Has("QUINTARA.DAT"));
  EXPECT_EQ(env.files.Get("QUINTARA.DAT"), "");
}

TEST_F(PlayerOps, OpenPlayerDayAppendsANewPlayerOverATornRecord) {
  std::string file = PlayerFile({Player("BOB", 20)});
  env.files.Put("QUINTARA.DAT", file + std::string(100, 'x'));
  Session.UserName = "ALICE";
  FindPlayer();
  // Opening the day stores the new caller at once. FindOrAppend counts one whole record, so the
  // write goes to record 2 and covers the 100 torn bytes.
  OpenPlayerDay();
  EXPECT_EQ(League.PlayerRecNo, 2);
  EXPECT_TRUE(League.CanPlayToday);
  std::string after = env.files.Get("QUINTARA.DAT");
  // Asserted, because the decode below takes its bytes from the second record.
  ASSERT_EQ(after.size(), 2 * kPlayerRecSize);
  PlayerRec stored = DecodePlayer(after.substr(kPlayerRecSize));
  EXPECT_EQ(stored.DaysPlayed, 1);
  EXPECT_TRUE(stored.DayPlayed[15]);
  EXPECT_EQ(stored.LastPlayed, "06-15-2026");
  // Bob's record must stay the same byte for byte.
  EXPECT_EQ(after.substr(0, kPlayerRecSize), file);
}

TEST_F(PlayerOps, OpenPlayerDayOnAnOpenedDay) {
  struct Case {
    const char* what;
    int handsPlayed;
    std::string lastPlayed;
    bool canPlay;
    int extraDays;
    std::string lastPlayedAfter;
  } cases[] = {
      {"hands left", 1, "06-15-2026", true, 2, "06-15-2026"},
      {"used up today", 3, "06-15-2026", false, 2, "06-15-2026"},
      {"used up, last played earlier", 3, "06-14-2026", false, 0, "06-15-2026"},
      {"counts beyond the day's hands", 12, "06-15-2026", false, 2, "06-15-2026"},
  };
  for (const Case& c : cases) {
    // The score on day 15 marks that day as played, so OpenPlayerDay skips its first branch, and
    // DaysPlayed stays 1 in every case.
    PlayerRec p = Player("ALICE", 50, {{15, 50}});
    // Three hands are allowed: 1 leaves play open, while 3 and 12 both count as used up. ExtraDays
    // is cleared only when the hands are used up and LastPlayed is an earlier date.
    p.HandsPlayed[15] = static_cast<int16_t>(c.handsPlayed);
    p.LastPlayed = c.lastPlayed;
    p.ExtraDays = 2;
    env.files.Put("QUINTARA.DAT", PlayerFile({p}));
    FindPlayer();
    OpenPlayerDay();
    EXPECT_EQ(League.CanPlayToday, c.canPlay) << c.what;
    EXPECT_EQ(League.Player.DaysPlayed, 1) << c.what;
    EXPECT_EQ(League.Player.ExtraDays, c.extraDays) << c.what;
    EXPECT_EQ(League.Player.LastPlayed, c.lastPlayedAfter) << c.what;
    // Nothing is stored until the next save.
    EXPECT_EQ(env.files.Get("QUINTARA.DAT"), PlayerFile({p})) << c.what;
  }
}

TEST_F(PlayerOps, MissedAndAheadDays) {
  // June has 30 days; today is the 15th.
  PlayerRec p = Player("ALICE", 0, {{1, 5}, {2, 5}, {20, 5}});
  // Day 2 counts once, for its unfinished hands; a day never opened counts twice, once as unopened
  // and once for hands left.
  p.HandsPlayed[2] = 1;  // opened, not finished
  env.files.Put("QUINTARA.DAT", PlayerFile({p}));
  FindPlayer();
  // The 15th is marked as played before the days are counted, so it adds nothing. Counted first,
  // it would add 1.
  OpenPlayerDay();
  // Days 3..14 never opened count 2 each, day 2 counts 1, today 0.
  EXPECT_EQ(League.MissedDays, 12 * 2 + 1);
  // Days 16..30 but the 20th.
  EXPECT_EQ(League.AheadDays, 14);
}

TEST_F(PlayerOps, SavePlayerWritesAtItsRecord) {
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("BOB", 20), Player("ALICE", 10)}));
  FindPlayer();
  League.Player.MonthScore = Points(99);
  // StoreCaller checks that record 2 still holds the caller's name before it writes there, so
  // Bob's record keeps its 20.
  SavePlayer();
  std::vector<PlayerRec> players = ReadPlayers();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].MonthScore, Points(20));
  EXPECT_EQ(players[1].MonthScore, Points(99));
}

// The steps build on one champions file, so their order matters. A tie clears the record number
// and puts a text in place of the name but keeps the score of 100, which is what Carol's 150 must
// then beat. The last two steps both come to 2147483647 once limited to the file's range; as
// equals, the second does not take the record from Bob.
TEST_F(PlayerOps, UpdateChampsDayAndAllTime) {
  struct Step {
    int recNo;
    int64_t dayPoints, monthPoints;
    int champRecNo;
    std::string champName;
    int64_t champPoints;
    std::string allTimeName;
    int32_t allTimePoints;
  } steps[] = {
      {1, 100, 100, 1, "ALICE", 100, "ALICE", 100},
      // An equal day score ties the day; an equal month keeps the record.
      {2, 100, 100, 0, "Player's Tied", 100, "ALICE", 100},
      // A higher score takes the day back.
      {3, 150, 150, 3, "CAROL", 150, "CAROL", 150},
      // A lower one changes nothing.
      {1, 120, 149, 3, "CAROL", 150, "CAROL", 150},
      // A month beyond what the file holds is stored as its largest value.
      {2, 1, 3000000000LL, 3, "CAROL", 150, "BOB", 2147483647},
      {1, 1, 4000000000LL, 3, "CAROL", 150, "BOB", 2147483647},
  };
  // Indexed by record number, so entry 0 is a filler.
  const char* names[] = {"", "ALICE", "BOB", "CAROL"};
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs()));
  for (const Step& s : steps) {
    League.PlayerRecNo = s.recNo;
    League.Player = Player(names[s.recNo], s.monthPoints, {{15, s.dayPoints}});
    UpdateChamps();
    ChampRec c = ReadChamps();
    EXPECT_EQ(c.DayChampRecNo[15], s.champRecNo) << s.recNo << " " << s.dayPoints;
    EXPECT_EQ(c.DayChampName[15], Field(s.champName, 30));
    EXPECT_EQ(c.DayChampScore[15], Points(s.champPoints));
    EXPECT_EQ(c.AllTimeName, Field(s.allTimeName, 30));
    EXPECT_EQ(c.AllTimeScore, s.allTimePoints);
    // Day 14 must keep its starting name, since the update touches the played day alone.
    EXPECT_EQ(c.DayChampName[14], Field("Nobody Yet", 30));
    // The copy in League is refreshed even when nothing was written, as in the fourth step.
    EXPECT_EQ(League.Champs.DayChampScore[15], c.DayChampScore[15]);
  }
  EXPECT_EQ(ReadChamps().AllTimeDate, "06-15-2026");
}

TEST_F(PlayerOps, SharedOperationsRetryARefusalAndResetTheCount) {
  Session.MultiNodeOn = true;
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs()));
  // The held lock makes the exclusive open wait and retry, and the fixture's clock shows at least
  // 3 seconds passing. Afterwards the retry count must be back at 0, so one operation's refusals
  // are not carried into the next, and no handle may stay open to block other nodes.
  env.files.HoldLock("QUINTARA.CHP", 3);
  League.PlayerRecNo = 1;
  League.Player = Player("ALICE", 10, {{15, 10}});
  double before = env.clock.SecondsSinceMidnight();
  UpdateChamps();
  EXPECT_EQ(ReadChamps().DayChampRecNo[15], 1);
  EXPECT_EQ(Session.ShareRetries, 0);
  EXPECT_GE(env.clock.SecondsSinceMidnight() - before, 3.0);
  EXPECT_EQ(env.files.OpenCount("QUINTARA.CHP"), 0);
}

}  // namespace
}  // namespace league_test
