// Sharing retries in multi-node operation: every file operation of a visit
// gets its own 25 one-second waits for a file another node holds, so one
// that used them all up leaves the whole budget to the next file.
#include <functional>
#include <memory>

#include "door/output.h"
#include "door/screen_display.h"
#include "door/start_up.h"
#include "door/visit_log.h"
#include "formats/test_hands_file.h"
#include "formats/test_drop_file.h"
#include "game/game.h"
#include "game/hands_file.h"
#include "game/main_flow.h"
#include "league/league_fixture.h"
#include "league/league_text.h"

namespace league_test {
namespace {

constexpr int kBudget = 25;

std::string ConfigText(const std::string& multiNode) {
  std::string text;
  const char* lines[14] = {"The Board", "Sysop", "", "LOG", "Wildcat", "DOOR.SYS", "", "", "", "", "", "3", "2", "20"};
  lines[2] = multiNode.c_str();
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

class SharingRetry : public LeagueTest {
 protected:
  void SetUp() override {
    LeagueTest::SetUp();
    Session.MultiNodeOn = true;
    Session.Config.MultiNode = "Y";
    Session.Config.LogMode = "LOG";
    Session.LogInLine = "IN: ALICE";
    env.files.Put("QUINTARA.CFG", ConfigText("Y"));
    env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(15, "06-01-2026")));
    env.files.Put("QUINTARA.DAT", PlayerFile({Player("ALICE", 10, {{14, 10}}), Player("BOB", 20, {{15, 20}})}));
    env.files.Put("QUINTARA.RES", SummaryFile({SummaryRec{Field("ERIN", 30), Points(5), 0, "", 1, 0, 0}}));
    env.files.Put("QUINTARA.ANS", "intro\x1a");
    OnLineCreate(League.Player, League.Online);
    env.files.Put("QUINTARA.HND", MonthOfHands(30, 7));
    League.Player = Player("ALICE", 10, {{14, 10}});
    League.PlayerRecNo = 1;
    League.Champs = Champs(15, "06-01-2026");
    League.MonthDate = "06-01-2026";
    env.waiter.on_wait = nullptr;
  }

  // Another node holds `path` for `waits` of this node's one-second waits
  // (an exclusive open: this node's opens, reads and writes of it are all
  // refused until then).
  void HoldFor(const std::string& path, int waits) {
    held_ = env.files.Open(path, platform::Access::kReadWrite, platform::Share::kExclusive);
    waits_left_ = waits;
    env.waiter.on_wait = [this](double) {
      if (held_ && --waits_left_ == 0) held_.reset();
    };
  }

  // A key for the screen's last prompt, typed once the waits are over.
  void KeyAfterTheWaits() {
    env.waiter.on_wait = [this, waits = 0](double) mutable {
      if (++waits > kBudget && env.keyboard.Empty()) env.keyboard.PushChar('x');
    };
  }

  std::unique_ptr<platform::File> held_;
  int waits_left_ = 0;
};

TEST_F(SharingRetry, EachFileOperationHasAllTwentyFiveWaits) {
  struct Case {
    const char* name;
    const char* file;      // the file another node holds
    bool heldOpen;         // held by an open of its own (refusing reads and
                           // writes), else its opens are refused
    std::function<void()> prepare;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"ScreenLibrary", "QUINTARA.SLB", false, nullptr, [] { DisplayScreen(40, false); }},
      {"IntroFile", "QUINTARA.ANS", false, nullptr, [] { DisplayAnsAsc(); }},
      {"NodeTable", "DOORINFO.DAT", false,
       [this] {
         env.system.command_line = "LOCAL";
         env.files.Put("DOORINFO.DAT", std::string(250 * 46, ' '));
       },
       [] { ParaInitialize(); }},
      {"DropFile", "DOOR.SYS", false,
       [this] {
         env.system.command_line = "NODE=1";  // a multi-node door told its node
         env.files.Put("DOOR.SYS", DoorSysText({.name = "ALICE", .minutes = 60, .port = "COM0:"}));
       },
       [] { ParaInitialize(); }},
      {"GameSettings", "QUINTARA.CFG", false, nullptr, [] { ReadGameSettings(); }},
      {"Log", "QUINTARA.LOG", false, nullptr, [] { UserLogOff(ExitReason::kNormalExit); }},
      {"DayHands", "QUINTARA.HND", false, nullptr, [] { PrepareHand(); }},
      {"MonthHands", "QUINTARA.HND", false, nullptr, [] { ShuffleMonth(); }},
      {"FindPlayer", "QUINTARA.DAT", false, nullptr, [] { FindPlayer(); }},
      {"SavePlayer", "QUINTARA.DAT", false, nullptr, [] { SavePlayer(); }},
      {"UpdateChamps", "QUINTARA.CHP", false, nullptr, [] { UpdateChamps(); }},
      {"NewDay", "QUINTARA.CHP", false,
       [this] { env.files.Put("QUINTARA.CHP", EncodeChamps(Champs(14, "06-01-2026"))); },
       [] { DailyMaintenance(); }},
      {"OnLineLogIn", "QUINTARA.OLN", false, nullptr, [] { OnLineLogIn(League.Player, League.Online); }},
      {"OnLineUpDate", "QUINTARA.OLN", true, [this] { OnLineLogIn(League.Player, League.Online); },
       [] { OnLineUpDate(League.Player, League.Online); }},
      {"Bulletin", "QUINTARA.DAT", false,
       [this] {
         Session.Config.AnsiBulletinPath = "BULLETIN.ANS";
         Session.Config.AsciiBulletinPath = "BULLETIN.ASC";
       },
       [] { WriteBulletin(League.Player, League.Champs); }},
      {"MonthlySummary", "QUINTARA.RES", false, [this] { KeyAfterTheWaits(); },
       [] { ShowMonthlySummary(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.prepare) c.prepare();
    if (c.heldOpen) {
      HoldFor(c.file, kBudget);
    } else {
      env.files.HoldLock(c.file, kBudget);
    }
    double start = env.clock.SecondsSinceMidnight();
    ASSERT_FALSE(Ends(c.run));
    EXPECT_GE(env.clock.SecondsSinceMidnight() - start, 1.0 * kBudget);
    EXPECT_EQ(Session.ShareRetries, 0);

    // The next file: all 25 waits again, and no failure report.
    env.waiter.on_wait = nullptr;
    env.files.HoldLock("QUINTARA.LOG", kBudget);
    start = env.clock.SecondsSinceMidnight();
    ASSERT_FALSE(Ends([] { UserLogOff(ExitReason::kNormalExit); }));
    EXPECT_GE(env.clock.SecondsSinceMidnight() - start, 1.0 * kBudget);
    EXPECT_FALSE(env.files.Has("QUINTARA.ERR")) << env.files.Get("QUINTARA.ERR");
    held_.reset();
  }
}

}  // namespace
}  // namespace league_test
