// Several nodes on one directory, in one process: roll-overs that stop at
// any write and are completed by the next start, the caller's record found
// again when it moved, and a visit whose month is closed under it.
#include <map>

#include "formats/hands_record.h"
#include "league/league_fixture.h"
#include "league/league_text.h"

namespace league_test {
namespace {

class RollOverSafety : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    Session.MultiNodeOn = true;
  }

  // Every file but the screen library removed: a fresh game directory.
  void Wipe() {
    for (const std::string& name : env.files.FileNames()) {
      if (name != "QUINTARA.SLB") env.files.Remove(name);
    }
  }

  // A new start of the door on this node: a fresh session and league.
  void Restart(const std::string& date, double seconds) {
    LeagueTest::SetUp();
    Session.MultiNodeOn = true;
    env.clock.Set(date, seconds);
  }

  // June is over: BOB, ALICE and CAROL played; ALICE (record 2) won the
  // 3rd and the 11th, BOB the 5th.
  void JuneIsOver() {
    env.clock.Set("07-01-2026", 9 * 3600.0);
    ChampRec champs = Champs(30, "06-01-2026");
    champs.AllTimeName = "ERIN";
    champs.AllTimeScore = 15099;
    for (int day : {3, 11}) {
      champs.DayChampRecNo[day] = 2;
      champs.DayChampName[day] = "ALICE";
      champs.DayChampScore[day] = Points(60);
    }
    champs.DayChampRecNo[5] = 1;
    champs.DayChampName[5] = "BOB";
    champs.DayChampScore[5] = Points(9000);
    env.files.Put("QUINTARA.CHP", EncodeChamps(champs));
    env.files.Put("QUINTARA.DAT", PlayerFile({Player("BOB", 9000, {{5, 9000}}), Player("ALICE", 120, {{3, 60}, {11, 60}}),
                                              Player("CAROL", 0, {{2, 0}})}));
    env.files.Put("QUINTARA.RES", SummaryFile({SummaryRec{Field("MAY", 30), Points(5), 0, "", 1, 0, 0}}));
    env.files.Put("QUINTARA.HND", "june");
    PutOnlineWithACaller();
  }

  void PutOnlineWithACaller() {
    std::vector<OnlineRec> slots(255);
    for (OnlineRec& s : slots) s.PlayerName = std::string(30, ' ');
    slots[1].OnlineStatus = 1;
    slots[1].PlayerName = Field("BOB", 30);
    env.files.Put("QUINTARA.OLN", OnlineFile(slots));
  }

  bool OnlineIsEmpty() {
    OnlineRec empty;
    empty.PlayerName = std::string(30, ' ');
    std::string expected;
    for (int i = 0; i < 255; ++i) expected += EncodeOnline(empty);
    return env.files.Get("QUINTARA.OLN") == expected;
  }

  // A month of hands for `days` days, every hand a whole pack.
  bool HandsAreWhole(int days) {
    std::string bytes = env.files.Get("QUINTARA.HND");
    if (bytes.size() != kHandsRecordSize * static_cast<size_t>(days)) return false;
    for (int d = 0; d < days; ++d) {
      DayHands day = DecodeDayHands(std::string_view(bytes).substr(kHandsRecordSize * d, kHandsRecordSize));
      for (int h = 1; h <= kHandsPerDay; ++h) {
        if (!IsCompleteHand(day, h)) return false;
      }
    }
    return true;
  }

  // Every league file holds whole records of its format.
  void ExpectWholeFiles(const std::string& when) {
    struct Format {
      const char* name;
      size_t record;
    } formats[] = {{"QUINTARA.CHP", kChampRecSize}, {"QUINTARA.DAT", kPlayerRecSize}, {"QUINTARA.CLP", kPlayerRecSize},
                   {"QUINTARA.RES", kSummaryRecSize}, {"QUINTARA.OLN", kOnlineRecSize * 255}};
    for (const Format& f : formats) {
      if (!env.files.Has(f.name)) continue;
      EXPECT_EQ(env.files.Get(f.name).size() % f.record, 0u) << f.name << " " << when;
    }
    // The champions file is empty only while the first run is not done.
    if (env.files.Has("QUINTARA.CHP")) {
      size_t size = env.files.Get("QUINTARA.CHP").size();
      EXPECT_TRUE(size == kChampRecSize || size == 0) << size << " " << when;
    }
    for (const std::string& name : env.files.FileNames()) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << " left " << when;
    }
  }

  // The league files a roll-over leaves, but the hands (shuffled afresh)
  // and the failure report.
  std::map<std::string, std::string> LeagueFiles() {
    std::map<std::string, std::string> out;
    for (const std::string& name : env.files.FileNames()) {
      if (name != "QUINTARA.SLB" && name != "QUINTARA.HND" && name != "QUINTARA.ERR") out[name] = env.files.Get(name);
    }
    return out;
  }
};

// The door is stopped at each write of the month's close in turn (1, 2,
// 3, ... until the close completes); the next start leaves the league as
// one close without a stop does.
TEST_F(RollOverSafety, MonthCloseStoppedAtEveryWrite) {
  JuneIsOver();
  int before = env.files.writes();
  DailyMaintenance();
  const int closeWrites = env.files.writes() - before;
  const std::map<std::string, std::string> reference = LeagueFiles();
  ASSERT_EQ(League.RollOver, RollOverKind::kNewMonth);
  // ALICE: 120 + 2 x 5,000; BOB: 9,000 + 5,000 is the winner.
  ChampRec closed = ReadChamps();
  ASSERT_EQ(closed.LastMonthName, Field("BOB", 30));
  ASSERT_EQ(closed.LastMonthScore, 14000);
  ASSERT_EQ(reference.count("QUINTARA.DAT"), 0u);
  ASSERT_GT(closeWrites, 5);

  for (int n = 1; n <= closeWrites; ++n) {
    SCOPED_TRACE("stopped at write " + std::to_string(n));
    Restart("07-01-2026", 9 * 3600.0);
    Wipe();
    JuneIsOver();
    env.files.FailWriteAfter(n);
    ASSERT_TRUE(Ends([] { DailyMaintenance(); }));
    env.files.FailWriteAfter(0);
    EXPECT_TRUE(env.files.Has("QUINTARA.ERR"));
    ExpectWholeFiles("after the stop");
    // Once the champions record shows the month closed, its summary and
    // champion are there too.
    if (ReadChamps().LastMonthDate == "07-01-2026") {
      EXPECT_EQ(env.files.Get("QUINTARA.RES"), reference.at("QUINTARA.RES"));
      EXPECT_EQ(env.files.Get("QUINTARA.CHP"), reference.at("QUINTARA.CHP"));
    }

    Restart("07-01-2026", 9 * 3600.0 + 60);
    DailyMaintenance();
    ExpectWholeFiles("after the next start");
    EXPECT_EQ(LeagueFiles(), reference);
    EXPECT_TRUE(HandsAreWhole(31));
    EXPECT_TRUE(OnlineIsEmpty());
    // The new month starts without June's players.
    Session.UserName = "ALICE";
    FindPlayer();
    EXPECT_EQ(League.PlayerRecNo, 0);
    // And a later start has nothing left to do.
    Restart("07-01-2026", 10 * 3600.0);
    std::string hands = env.files.Get("QUINTARA.HND");
    DailyMaintenance();
    EXPECT_EQ(League.RollOver, RollOverKind::kNone);
    EXPECT_EQ(env.files.Get("QUINTARA.HND"), hands);
  }
}

TEST_F(RollOverSafety, FirstRunStoppedAtEveryWrite) {
  auto setUp = [&] {
    env.files.Put("QUINTARA.DAT", PlayerFile({Player("OLD", 5)}));
    PutOnlineWithACaller();
  };
  setUp();
  int before = env.files.writes();
  DailyMaintenance();
  const int writes = env.files.writes() - before;
  ASSERT_EQ(League.RollOver, RollOverKind::kFirstRun);
  const std::string champs = env.files.Get("QUINTARA.CHP");

  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("stopped at write " + std::to_string(n));
    Restart("06-15-2026", 12 * 3600.0);
    Wipe();
    setUp();
    env.files.FailWriteAfter(n);
    ASSERT_TRUE(Ends([] { DailyMaintenance(); }));
    env.files.FailWriteAfter(0);
    ExpectWholeFiles("after the stop");
    Restart("06-15-2026", 12 * 3600.0 + 60);
    DailyMaintenance();
    EXPECT_EQ(env.files.Get("QUINTARA.CHP"), champs);
    EXPECT_FALSE(env.files.Has("QUINTARA.DAT"));
    EXPECT_TRUE(HandsAreWhole(30));
    EXPECT_TRUE(OnlineIsEmpty());
  }
}

TEST_F(RollOverSafety, NewDayStoppedAtEveryWrite) {
  const std::string players = PlayerFile({Player("ALICE", 10, {{3, 10}})});
  auto setUp = [&] {
    env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(14)));
    env.files.Put("QUINTARA.DAT", players);
    env.files.Put("QUINTARA.HND", "hands");
    PutOnlineWithACaller();
  };
  setUp();
  int before = env.files.writes();
  DailyMaintenance();
  const int writes = env.files.writes() - before;
  ASSERT_EQ(League.RollOver, RollOverKind::kNewDay);
  ASSERT_EQ(writes, 2);  // the emptied who-is-online file, the champions record

  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("stopped at write " + std::to_string(n));
    Restart("06-15-2026", 12 * 3600.0);
    Wipe();
    setUp();
    env.files.FailWriteAfter(n);
    ASSERT_TRUE(Ends([] { DailyMaintenance(); }));
    env.files.FailWriteAfter(0);
    Restart("06-15-2026", 12 * 3600.0 + 60);
    DailyMaintenance();
    EXPECT_EQ(League.RollOver, RollOverKind::kNewDay);
    EXPECT_EQ(ReadChamps().LastDay, 15);
    EXPECT_EQ(env.files.Get("QUINTARA.DAT"), players);
    EXPECT_EQ(env.files.Get("QUINTARA.HND"), "hands");
    EXPECT_TRUE(OnlineIsEmpty());
  }
}

// What a start finds of a close that stopped, and what it does with it.
TEST_F(RollOverSafety, ClosingMarkAndClosingPlayers) {
  const std::string june = PlayerFile({Player("BOB", 900, {{5, 900}}), Player("ALICE", 120, {{3, 120}})});
  const std::string july = PlayerFile({Player("DAVE", 40, {{1, 40}})});
  struct Case {
    const char* what;
    std::string date;  // today
    int lastDay;
    std::string champsMonth, mark, closing, players;
    // After the start:
    std::string summaryFirst;  // the first summary name, "" for no summary file
    std::string playersAfter;
  } cases[] = {
      // Stopped after the rename: the close goes on with the closing players.
      {"continued", "07-01-2026", 30, "06-01-2026", "06-01-2026", june, "", "BOB", ""},
      // Records a save wrote since then join them, replacing namesakes.
      {"joined by later saves", "07-01-2026", 30, "06-01-2026", "06-01-2026", june,
       PlayerFile({Player("ALICE", 20000, {{3, 20000}}), Player("ERIN", 10, {{4, 10}})}), "BOB", ""},
      // A mark of an earlier month: that close was done; July's players are
      // closed, not June's.
      {"an old mark", "08-01-2026", 31, "07-01-2026", "06-01-2026", june, july, "DAVE", ""},
      // A mark of a done close, found on a plain new day: cleared.
      {"an old mark on a new day", "07-02-2026", 1, "07-01-2026", "06-01-2026", june, july, "", july},
      // The clock was set back under a stopped close: the players return.
      {"no close due any more", "06-30-2026", 30, "06-01-2026", "06-01-2026", june, "", "", june},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart(c.date, 9 * 3600.0);
    Wipe();
    env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(c.lastDay, c.champsMonth)));
    env.files.Put("QUINTARA.CLM", c.mark + "\r\n");
    env.files.Put("QUINTARA.CLP", c.closing);
    if (!c.players.empty()) env.files.Put("QUINTARA.DAT", c.players);
    env.files.Put("QUINTARA.HND", "hands");
    DailyMaintenance();
    EXPECT_FALSE(env.files.Has("QUINTARA.CLM"));
    EXPECT_FALSE(env.files.Has("QUINTARA.CLP"));
    EXPECT_EQ(env.files.Get("QUINTARA.DAT"), c.playersAfter);
    if (c.summaryFirst.empty()) {
      EXPECT_FALSE(env.files.Has("QUINTARA.RES"));
    } else {
      std::string summary = env.files.Get("QUINTARA.RES");
      ASSERT_GE(summary.size(), kSummaryRecSize);
      EXPECT_EQ(DecodeSummary(summary.substr(0, kSummaryRecSize)).PlayerName, Field(c.summaryFirst, 30));
    }
  }
  // The later saves: ALICE's 20,000 replaced her 120, ERIN joined.
  Restart("07-01-2026", 9 * 3600.0);
  Wipe();
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(30, "06-01-2026")));
  env.files.Put("QUINTARA.CLM", "06-01-2026\r\n");
  env.files.Put("QUINTARA.CLP", june);
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", 20000, {{3, 20000}}), Player("ERIN", 10, {{4, 10}})}));
  DailyMaintenance();
  EXPECT_EQ(env.files.Get("QUINTARA.RES"),
            SummaryFile({SummaryRec{Field("BOB", 30), Points(900), 0, "", 1, 0, 0},
                         SummaryRec{Field("ALICE", 30), Points(20000), 0, "", 1, 0, 0},
                         SummaryRec{Field("ERIN", 30), Points(10), 0, "", 1, 0, 0}}));
  EXPECT_EQ(ReadChamps().LastMonthName, Field("ALICE", 30));
}

// Saves write the caller's record wherever it is now, and nothing else.
TEST_F(RollOverSafety, SaveFindsTheCallersRecordAgain) {
  const PlayerRec bob = Player("BOB", 20), carol = Player("CAROL", 30), erin = Player("ERIN", 50);
  struct Case {
    const char* what;
    std::vector<PlayerRec> file;  // as the save finds it
    int recNo;                    // the visit's record number
    int recNoAfter;
  } cases[] = {
      {"in its place", {bob, Player("ALICE", 1), carol}, 2, 2},
      {"moved up by a deletion before it", {Player("ALICE", 1), carol}, 2, 1},
      {"beyond the end after a deletion", {bob, Player("ALICE", 1)}, 3, 2},
      {"deleted: appended again", {bob, carol}, 2, 3},
      {"deleted, the file shorter", {erin}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.files.Put("QUINTARA.DAT", PlayerFile(c.file));
    League.MonthDate = "";
    League.PlayerRecNo = c.recNo;
    League.Player = Player("ALICE", 777, {{15, 777}});
    SavePlayer();
    EXPECT_EQ(League.PlayerRecNo, c.recNoAfter);
    std::vector<PlayerRec> after = ReadPlayers();
    ASSERT_EQ(after.size(), std::max(c.file.size(), static_cast<size_t>(c.recNoAfter)));
    for (size_t i = 0; i < after.size(); ++i) {
      if (static_cast<int>(i) + 1 == c.recNoAfter) {
        EXPECT_EQ(EncodePlayer(after[i]), EncodePlayer(League.Player));
      } else {
        EXPECT_EQ(EncodePlayer(after[i]), EncodePlayer(c.file[i])) << "record " << i + 1;
      }
    }
  }
}

// Two visits that found no record (a new player each, or the same player
// on two nodes) open their day one after the other.
TEST_F(RollOverSafety, NewPlayersOpeningTheirDayAtOnce) {
  struct Case {
    const char* first;
    const char* second;
    size_t records;
  } cases[] = {{"ALICE", "BOB", 2}, {"ALICE", "alice ", 1}};
  for (const Case& c : cases) {
    Wipe();
    Session.UserName = c.first;
    FindPlayer();
    LeagueState first = League;
    Session.UserName = c.second;
    FindPlayer();
    LeagueState second = League;
    League = first;
    Session.UserName = c.first;
    OpenPlayerDay();
    League = second;
    Session.UserName = c.second;
    OpenPlayerDay();
    EXPECT_EQ(ReadPlayers().size(), c.records) << c.second;
    EXPECT_EQ(League.PlayerRecNo, static_cast<int32_t>(c.records)) << c.second;
  }
}

// A visit still running when another node closes its month stores nothing
// more: not into the new month's player file, not as a new month's
// champion.
TEST_F(RollOverSafety, AVisitWhoseMonthIsClosedUnderIt) {
  env.clock.Set("06-30-2026", 23 * 3600.0);
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(29, "06-01-2026")));
  env.files.Put("QUINTARA.HND", "hands");
  DailyMaintenance();
  Session.UserName = "ALICE";
  FindPlayer();
  OpenPlayerDay();
  ASSERT_EQ(League.PlayerRecNo, 1);
  LeagueState june = League;

  // Another node's first visit of July closes June.
  League = LeagueState{};
  env.clock.Set("07-01-2026", 5.0);
  DailyMaintenance();
  ASSERT_EQ(League.RollOver, RollOverKind::kNewMonth);
  ASSERT_FALSE(env.files.Has("QUINTARA.DAT"));
  const std::string champs = env.files.Get("QUINTARA.CHP");

  League = june;
  League.Player.DayScore[30] = Points(500);
  League.Player.MonthScore = Points(500);
  SavePlayer();
  UpdateChamps();
  EXPECT_TRUE(League.MonthClosed);
  EXPECT_EQ(env.files.Get("QUINTARA.DAT"), "");
  EXPECT_EQ(env.files.Get("QUINTARA.CHP"), champs);

  // While a close is still under way (its mark names the visit's month),
  // the same.
  Wipe();
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(30, "06-01-2026")));
  env.files.Put("QUINTARA.CLM", "06-01-2026\r\n");
  League = june;
  SavePlayer();
  EXPECT_TRUE(League.MonthClosed);
  EXPECT_EQ(env.files.Get("QUINTARA.DAT"), "");

  // A single-node visit that runs past the month's end, with no close made
  // meanwhile, goes on storing its month.
  Wipe();
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(30, "06-01-2026")));
  Session.MultiNodeOn = false;
  League = june;
  SavePlayer();
  EXPECT_FALSE(League.MonthClosed);
  EXPECT_EQ(ReadPlayers().size(), 1u);
}

TEST_F(RollOverSafety, LogInRemakesAWhoIsOnlineFileWithoutAllItsSlots) {
  Session.NodeNumber = "3";
  for (std::string content : {std::string(), std::string(44 * 10, '\0')}) {
    env.files.Put("QUINTARA.OLN", content);
    League.Player = Player("ALICE", 5, {{15, 5}});
    OnLineLogIn(League.Player, League.Online);
    std::string bytes = env.files.Get("QUINTARA.OLN");
    ASSERT_EQ(bytes.size(), 255u * 44);
    EXPECT_EQ(DecodeOnline(bytes.substr(2 * 44, 44)).PlayerName, Field("ALICE", 30));
    EXPECT_EQ(DecodeOnline(bytes.substr(0, 44)).PlayerName, std::string(30, ' '));
    OnLineLogOut(League.Player, League.Online);
  }
}

// A caller who hangs up while the month's close shows its waiting screen:
// the visit ends from inside the close without a failure report, and the
// next start completes the close.
TEST_F(RollOverSafety, HangUpDuringTheMonthsClose) {
  JuneIsOver();
  env.files.Put("BULL.ANS", "old");
  env.files.Put("BULL.ASC", "old");
  Session.Config.AnsiBulletinPath = "BULL.ANS";
  Session.Config.AsciiBulletinPath = "BULL.ASC";
  Hooks.ExitSequence = [] { ExitSequence(); };
  Session.LocalMode = false;
  Session.PortOpen = true;
  env.link.DropCarrier();
  EXPECT_TRUE(Ends([] { DailyMaintenance(); }));
  EXPECT_EQ(Session.ExitReason, ExitReason::kCarrierDropped);
  EXPECT_FALSE(env.files.Has("QUINTARA.ERR")) << env.files.Get("QUINTARA.ERR");
  EXPECT_EQ(env.files.Get("BULL.ANS"), "old");
  EXPECT_EQ(League.RollOverHolds, 0);

  Restart("07-01-2026", 9 * 3600.0 + 30);
  DailyMaintenance();
  EXPECT_EQ(ReadChamps().LastMonthName, Field("BOB", 30));
  EXPECT_FALSE(env.files.Has("QUINTARA.DAT"));
  EXPECT_FALSE(env.files.Has("QUINTARA.CLP"));
}

}  // namespace
}  // namespace league_test
