// A league file that is there but damaged (empty, cut short, overwritten
// with other bytes, naming a month that is not a real one) is repaired or
// left as it is; it never makes the door remove or empty another file.
#include <functional>
#include <map>
#include <random>

#include "formats/hands_record.h"
#include "league/league_fixture.h"
#include "league/league_text.h"

namespace league_test {
namespace {

// The league on the morning of 16 June 2026, before its first visit of the
// day: two players, a summary of May, the hands and the who-is-online file.
std::map<std::string, std::string> HealthyLeague() {
  std::map<std::string, std::string> files;
  ChampRec champs = Champs(15, "06-01-2026");
  champs.DayChampRecNo[3] = 2;
  champs.DayChampName[3] = "BOB";
  champs.DayChampScore[3] = Points(20);
  files["QUINTARA.CHP"] = EncodeChamps(champs);
  files["QUINTARA.DAT"] = PlayerFile({Player("ALICE", 10, {{2, 10}}), Player("BOB", 20, {{3, 20}})});
  files["QUINTARA.RES"] = SummaryFile({SummaryRec{Field("ERIN", 30), Points(50), 0, "", 3, 1, 0}});
  std::mt19937 rng(16);
  files["QUINTARA.HND"] = ShuffledMonth(30, rng, [](int) {});
  OnlineRec empty;
  empty.PlayerName = std::string(30, ' ');
  std::string online;
  for (int n = 0; n < 255; ++n) online += EncodeOnline(empty);
  files["QUINTARA.OLN"] = online;
  return files;
}

struct Damage {
  const char* name;
  std::function<std::string(const std::string&)> apply;  // the healthy bytes ("" when not there) -> damaged
};

const Damage kDamages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"one byte", [](const std::string&) { return std::string("\x01", 1); }},
    {"cut short", [](const std::string& b) { return b.empty() ? std::string("05-0") : b.substr(0, b.size() / 2 + 3); }},
    {"a torn tail", [](const std::string& b) { return b + "torn"; }},
    {"other bytes",
     [](const std::string& b) { return std::string(b.empty() ? 1374 : b.size(), static_cast<char>(0xFF)); }},
    {"control codes", [](const std::string& b) { return std::string(b.empty() ? 504 : b.size(), '\x1b'); }},
};

class DamagedFiles : public LeagueTest {
 protected:
  // One visit's league work: the day's roll-over, the caller's record and
  // day, the who-is-online slot, a save, the champions and the bulletins.
  void Visit() {
    Session.UserName = "ALICE";
    DailyMaintenance();
    FindPlayer();
    OpenPlayerDay();
    OnLineLogIn(League.Player, League.Online);
    League.Player.DayScore[League.PlayDay] += Points(5);
    League.Player.MonthScore += Points(5);
    SavePlayer();
    UpdateChamps();
    OnLineLogOut(League.Player, League.Online);
    WriteBulletin(League.Player, League.Champs);
  }
};

TEST_F(DamagedFiles, NeverRemoveOrEmptyAnotherFile) {
  const std::map<std::string, std::string> healthy = HealthyLeague();
  // The league's files, also those that are there only while a roll-over
  // is under way (the closing mark and players, the first run's mark).
  const char* const kFiles[] = {"QUINTARA.CHP", "QUINTARA.DAT", "QUINTARA.RES", "QUINTARA.HND",
                                "QUINTARA.OLN", "QUINTARA.CLM", "QUINTARA.CLP", "QUINTARA.TMP"};
  for (const char* damaged : kFiles) {
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(std::string(damaged) + ", " + damage.name);
      SetUp();
      for (const std::string& name : env.files.FileNames()) {
        if (name != "QUINTARA.SLB") env.files.Remove(name);
      }
      Session.Config.AnsiBulletinPath = "BULLETIN.ANS";
      Session.Config.AsciiBulletinPath = "BULLETIN.ASC";
      env.clock.Set("06-16-2026", 9 * 3600.0);
      for (const auto& [name, bytes] : healthy) env.files.Put(name, bytes);
      auto it = healthy.find(damaged);
      env.files.Put(damaged, damage.apply(it == healthy.end() ? std::string() : it->second));

      // (Cases go on after a failure: EXPECT, not ASSERT, inside the loop.)
      if (Ends([this] { Visit(); })) {
        ADD_FAILURE() << "the visit ended: " << env.files.Get("QUINTARA.ERR");
        continue;
      }

      for (const auto& [name, bytes] : healthy) {
        if (name == damaged) continue;
        EXPECT_TRUE(env.files.Has(name)) << name << " was removed";
        EXPECT_GE(env.files.Get(name).size(), name == "QUINTARA.DAT" ? 2 * kPlayerRecSize : bytes.size())
            << name << " lost its content";
      }
      // The month's players are all there, and no month was closed.
      if (std::string(damaged) != "QUINTARA.DAT") {
        std::vector<PlayerRec> players = ReadPlayers();
        EXPECT_EQ(players.size(), 2u);
        if (players.size() == 2) {
          EXPECT_EQ(players[0].PlayerName, Field("ALICE", 30));
          EXPECT_EQ(players[1].PlayerName, Field("BOB", 30));
          EXPECT_EQ(players[1].MonthScore, Points(20));
        }
      }
      if (std::string(damaged) != "QUINTARA.RES") {
        EXPECT_EQ(env.files.Get("QUINTARA.RES"), healthy.at("QUINTARA.RES"));
      }
      EXPECT_NE(League.RollOver, RollOverKind::kNewMonth);
      EXPECT_NE(League.RollOver, RollOverKind::kFirstRun);
    }
  }
}

}  // namespace
}  // namespace league_test
