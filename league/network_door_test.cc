// The door's side of the league across BBSes: where the month's hands come
// from, the score sheet at a new day and at the month's close, and nothing
// at all without QUINTARA.NET.
#include <gmock/gmock.h>

#include "formats/hands_record.h"
#include "league/league_fixture.h"
#include "league/league_network.h"
#include "net/net_spool.h"
#include "net/network.h"
#include "net/packet.h"
#include "net/score_sheet.h"

namespace league_test {
namespace {

using ::testing::HasSubstr;

const char kMember[] =
    "Network QNET\r\nAddress 1:1/2\r\nBBS Second Board\r\nRole member\r\nHub 1:1/1 pw\r\nOutbound out\r\nInbound in\r\n";
const char kHub[] =
    "Network QNET\r\nAddress 1:1/1\r\nBBS Hub House\r\nRole hub\r\nMember 1:1/2 pw\r\nOutbound out\r\nInbound in\r\n";

class NetworkDoor : public LeagueTest {
 protected:
  void Network(const char* settings) {
    env.files.Put("QUINTARA.NET", settings);
    env.files.AddDirectory("out");
    env.files.AddDirectory("in");
  }
  std::string Month(int days, unsigned seed) {
    std::mt19937 rng(seed);
    return ShuffledMonth(days, rng, [](int) {});
  }
  std::vector<std::string> NetworkFiles() {
    std::vector<std::string> out;
    for (const std::string& name : env.files.FileNames()) {
      bool ours = name.rfind("network/", 0) == 0 || name.rfind("out/", 0) == 0 ||
                  (name.rfind("QUINTARA.N", 0) == 0 && name != "QUINTARA.NET");
      if (ours) out.push_back(name);
    }
    return out;
  }
  // The score sheet of the packet attached for the hub.
  std::optional<ScoreSheet> SentSheet(const std::string& month) {
    for (const std::string& name : env.files.FileNames()) {
      if (name.rfind("network/out/", 0) != 0 || name.find("/qs_" + month) == std::string::npos) continue;
      std::string bytes = env.files.Get(name);
      std::string error;
      std::optional<ReadPacket> p = ParsePacket(bytes, error);
      if (!p) return std::nullopt;
      return DecodeScoreSheet(p->payload, *ParseNetMonth(month), error);
    }
    return std::nullopt;
  }
};

// The month's first run deals the network's hands when they are here and
// whole; otherwise the board's own, and the month is local. Without
// QUINTARA.NET nothing of the network exists afterwards.
TEST_F(NetworkDoor, TheMonthDealsTheNetworksHandsOrItsOwn) {
  const std::string june = Month(30, 5);
  std::string damaged = june;
  damaged[2 * 12] = 0;
  struct Case {
    const char* name;
    const char* settings;  // nullptr: no QUINTARA.NET
    std::string networkHands;
    const char* mark;      // the month's mark; nullptr: no network files at all
    bool dealt;            // QUINTARA.HND holds the network's hands
  };
  const Case cases[] = {
      {"no network", nullptr, "", nullptr, false},
      {"hands arrived", kMember, june, "network", true},
      {"none arrived", kMember, "", "local", false},
      {"damaged", kMember, damaged, "local", false},
      {"hub", kHub, "", "network", false},
      {"bad settings", "Network QNET\r\nRole boss\r\n", "", nullptr, false},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const std::string& name : env.files.FileNames()) {
      if (name != "QUINTARA.SLB") env.files.Remove(name);
    }
    if (c.settings) Network(c.settings);
    if (!c.networkHands.empty()) env.files.Put("network/hands/2026-06.hnd", c.networkHands);
    DailyMaintenance();  // the first run
    const std::string dealt = env.files.Get("QUINTARA.HND");
    EXPECT_EQ(dealt.size(), 30u * 1166) << c.name;
    EXPECT_EQ(dealt == june, c.dealt) << c.name;
    if (!c.mark) {
      for (const std::string& name : NetworkFiles()) ADD_FAILURE() << c.name << ": " << name;
    } else {
      std::optional<MonthMark> mark = MonthMarkFor(env.files, NetMonth{2026, 6});
      ASSERT_TRUE(mark) << c.name;
      EXPECT_EQ(mark->network, std::string(c.mark) == "network") << c.name;
      if (mark->network) {
        EXPECT_EQ(mark->digest, HandsDigest(dealt)) << c.name;
      }
    }
    if (std::string(c.name) == "hub") {
      EXPECT_EQ(env.files.Get("network/hands/2026-06.hnd"), dealt);
    }
    if (std::string(c.name) == "bad settings") {
      EXPECT_THAT(env.files.Get("QUINTARA.ERR"), HasSubstr("the network is off for the month's hands: QUINTARA.NET line 2: the role"));
    }
  }
}

// A new day sends the month so far; the month's close sends the closing
// month's final sheet, made of the closing players, before they are summed.
TEST_F(NetworkDoor, ANewDayAndTheMonthsCloseSendTheSheet) {
  Network(kMember);
  const std::string june = Month(30, 5);
  env.files.Put("network/hands/2026-06.hnd", june);
  env.files.Put("QUINTARA.HND", june);
  WriteMonthMark(env.files, MonthMark{NetMonth{2026, 6}, true, HandsDigest(june)});
  env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(14, "06-01-2026")));
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("ANN", 500, {{14, 500}}), Player("BOB", 300, {{13, 300}})}));
  env.clock.Set("06-15-2026", 12 * 3600.0);
  DailyMaintenance();
  std::optional<ScoreSheet> day = SentSheet("2026-06");
  ASSERT_TRUE(day);
  EXPECT_EQ(day->board, "Second Board");
  EXPECT_EQ(day->hands, HandsDigest(june));
  EXPECT_EQ(day->players, (std::vector<NetPlayer>{{"ANN", 500, 1, 0}, {"BOB", 300, 1, 0}}));
  EXPECT_THAT(env.files.Get(FloPath("out", 1, FtnAddress{1, 1, 1, 0})), HasSubstr("^./network/out/1-1-1-0/qs_2026-06_1-1-2-0_1-1-1-0.qnp"));

  // July: ANN played on; the close sends June's final sheet; July has no
  // network hands here and is local.
  env.files.Put("QUINTARA.DAT", PlayerFile({Player("ANN", 900, {{14, 500}, {30, 400}}), Player("BOB", 300, {{13, 300}})}));
  env.clock.Set("07-01-2026", 12 * 3600.0);
  StartTestSession({.remote = false, .minutes = 11 * 60, .user = "ALICE", .node = "1"});
  DailyMaintenance();
  std::optional<ScoreSheet> final = SentSheet("2026-06");
  ASSERT_TRUE(final);
  EXPECT_EQ(final->players, (std::vector<NetPlayer>{{"ANN", 900, 2, 0}, {"BOB", 300, 1, 0}}));
  std::optional<MonthMark> july = MonthMarkFor(env.files, NetMonth{2026, 7});
  ASSERT_TRUE(july);
  EXPECT_FALSE(july->network);
  // June's mark is kept: a late sheet of June still counts.
  EXPECT_TRUE(MonthMarkFor(env.files, NetMonth{2026, 6}));
}

// A QUINTARA.NET that does not read is told in QUINTARA.ERR by the first
// visit of each day that looks at the network (the menus look at it on every
// visit), once a day, and again the same day only for another fault.
TEST_F(NetworkDoor, SettingsThatDoNotReadAreNotedOnceADay) {
  const std::string roleBoss = "Network QNET\r\nRole boss\r\n";
  const std::string noNetwork = "Network QNET\r\nAddress 1:1/2\r\nBBS B\r\nRole member\r\nHub 1:1/1 pw\r\n";
  struct Visit {
    const char* date;
    const std::string* settings;  // nullptr: no QUINTARA.NET
    int notes;                    // notes in QUINTARA.ERR after it
  };
  const Visit visits[] = {
      {"06-15-2026", &roleBoss, 1},   // the day's first visit
      {"06-15-2026", &roleBoss, 1},   // the same day, the same fault
      {"06-15-2026", &noNetwork, 2},  // another fault
      {"06-15-2026", &noNetwork, 2},
      {"06-16-2026", &noNetwork, 3},  // the next day
      {"06-16-2026", &noNetwork, 3},
      {"06-17-2026", nullptr, 3},     // no network: nothing to say
  };
  int n = 0;
  for (const Visit& v : visits) {
    ++n;
    env.clock.Set(v.date, 9 * 3600.0 + n * 60);
    if (v.settings) {
      env.files.Put("QUINTARA.NET", *v.settings);
    } else if (env.files.Has("QUINTARA.NET")) {
      env.files.Remove("QUINTARA.NET");
    }
    EXPECT_FALSE(NetworkConfigured()) << n;
    const std::string err = env.files.Get("QUINTARA.ERR");
    int notes = 0;
    for (size_t at = err.find("the network is off"); at != std::string::npos; at = err.find("the network is off", at + 1)) ++notes;
    EXPECT_EQ(notes, v.notes) << "visit " << n << "\n" << err;
  }
  EXPECT_THAT(env.files.Get("QUINTARA.ERR"), HasSubstr("NOTE on 06-16-2026 at 09:05:00: the network is off for this visit: QUINTARA.NET: no \"outbound\" setting"));
  for (const std::string& name : NetworkFiles()) ADD_FAILURE() << "a network file: " << name;
}

}  // namespace
}  // namespace league_test
