// A visit ends within a second when the caller's side goes, whatever the
// door is doing: the caller hangs up, the BBS stops the door with a signal,
// or the console of a local session hangs up. The whole door runs
// in-process on the fake clock (the caller on a FOSSIL socket, or the
// sysop at the local keyboard), is walked to a stage, and the end comes
// there; it must then run the lost-carrier end: "Carrier Dropped" in the
// log, the record of a visit that played saved and its who-is-online slot
// given up, in no more than one second of the door's time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/caller_link.h"
#include "door/door_session.h"
#include "door/visit_end.h"
#include "formats/online_file.h"
#include "formats/player_file.h"
#include "formats/test_drop_file.h"
#include "formats/test_screen_library.h"
#include "game/game.h"
#include "game/game_state.h"
#include "league/league_state.h"
#include "platform/coding.h"
#include "platform/fake_env.h"
#include "platform/keyboard.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"

namespace {

constexpr int kToday = 15;
constexpr double kNoon = 12 * 3600.0;
// Longer than the door's longest pause: a door quiet this long waits for a
// key.
constexpr double kQuiet = 6.0;
constexpr double kWithin = 1.0;

std::string Config(const std::string& multiNode) {
  return CrLfLines({"Lantern Cove BBS", "Orla Fenwick", multiNode, "LOG", "Synchronet", "DOOR.SYS", "BULLETIN.ASC",
                "BULLETIN.ANS", "A comment", "", "", "3", "2", "20"});
}

// How the caller's side goes.
enum class End { kHangUp, kConsoleCloses, kSignal };

struct HowItEnds {
  const char* name;
  End end;
  int signal = 0;
};

// A key of the walk: the caller's bytes, or a key of the sysop's keyboard.
struct Key {
  std::string caller;
  platform::PcKey sysop{};
};
std::vector<Key> Typed(const std::string& keys) {
  std::vector<Key> out;
  for (char c : keys) out.push_back({std::string(1, c)});
  return out;
}

// Where the end comes once the walk's keys are typed.
enum class At {
  kKeyWait,  // the door waits for a key
  kPause,    // the door is in a pause after the last key (the first, or the
             // one during which the console shows the stage's text)
};

struct Stage {
  const char* name;
  std::vector<Key> keys;
  At at;
  bool played;  // the caller has started to play: a record and a slot
  std::function<void(platform::FakeEnv&)> setUp;
  const char* shown = "";  // a pause: the console shows this text during it
};

std::function<void(platform::FakeEnv&)> Minutes(int minutes) {
  return [=](platform::FakeEnv& fake) { fake.files.Put("DOOR.SYS", DoorSysText({.minutes = minutes})); };
}

struct Outcome {
  bool ended = false;
  double seconds = -1;  // of the door's time from the end's coming to the program's end
  std::string problem;
};

class VisitEndRun {
 public:
  VisitEndRun(const Stage& stage, const HowItEnds& how, bool local) : stage_(stage), how_(how), local_(local) {}
  ~VisitEndRun() {
    // The door's link is closed before its descriptors are.
    platform::ResetProgramState();
    for (int fd : fds_) close(fd);
    // The test program itself stops on these again.
    for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) ::signal(signal_number, SIG_DFL);
  }

  Outcome Run() {
    platform::ResetProgramState();
    platform::InstallStopSignalHandlers();
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return {false, -1, "no socket pair"};
    fds_ = {pair[0], pair[1]};
    fcntl(pair[1], F_SETFL, O_NONBLOCK);
    SetCallerStdio(pair[0], pair[0]);
    peer_ = pair[1];

    fake_.clock.Set("06-15-2026", kNoon);
    fake_.system.command_line = local_ ? "LOCAL" : "FOSSIL";
    fake_.files.Put("QUINTARA.SLB", BuiltFile("QUINTARA.SLB"));
    fake_.files.Put("QUINTARA.ANS", BuiltFile("QUINTARA.ANS"));
    fake_.files.Put("QUINTARA.ASC", BuiltFile("QUINTARA.ASC"));
    fake_.files.Put("QUINTARA.CFG", Config("N"));
    fake_.files.Put("DOOR.SYS", DoorSysText({.minutes = 60}));
    if (stage_.setUp) stage_.setUp(fake_);
    fake_.waiter.on_wait = [this](double seconds) { OnWait(seconds); };

    Outcome outcome;
    try {
      QuintaraMain();
      outcome.problem = "the door's main flow returned";
    } catch (const platform::ProgramExit&) {
      outcome.ended = true;
    } catch (const WalkDone&) {
      outcome.problem = "the door still runs " + std::to_string(fake_.clock.SecondsSinceMidnight() - fired_at_) +
                        " s after the end came (" + Session.CurrentProc + ")";
    } catch (const platform::RunTimeError& e) {
      outcome.problem = "run-time error " + std::to_string(e.number()) + " in " + Session.CurrentProc;
    }
    if (outcome.ended && fired_at_ < 0) outcome.problem = "the visit ended before the stage (" + where_ + ")";
    if (fired_at_ >= 0) outcome.seconds = fake_.clock.SecondsSinceMidnight() - fired_at_;
    return outcome;
  }

  platform::FakeEnv& fake() { return fake_; }

 private:
  struct WalkDone {};

  void OnWait(double seconds) {
    if (++waits_ > 100000) throw WalkDone{};
    if (fired_at_ >= 0) {
      // After the end only the door's own last steps may wait, and not for
      // long.
      if (fake_.clock.SecondsSinceMidnight() - fired_at_ > 30) throw WalkDone{};
      return;
    }
    uint64_t version = fake_.screen.Version();
    if (Drain() || version != seen_version_) quiet_ = 0;
    seen_version_ = version;
    bool keysDone = next_ >= stage_.keys.size();
    if (keysDone && stage_.at == At::kPause && Shown(stage_.shown)) {
      Fire();
      return;
    }
    quiet_ += seconds;
    if (quiet_ < kQuiet) return;
    quiet_ = 0;
    if (!keysDone) {
      Type(stage_.keys[next_++]);
      return;
    }
    if (stage_.at == At::kKeyWait) Fire();
  }

  bool Shown(const std::string& text) {
    for (int row = 1; row <= 25; ++row) {
      if (fake_.screen.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Takes what the door sent the caller; true when there was something.
  bool Drain() {
    bool any = false;
    char buffer[65536];
    while (peer_ >= 0 && ::read(peer_, buffer, sizeof buffer) > 0) any = true;
    return any;
  }

  void Type(const Key& key) {
    where_ = "key " + (key.caller.empty() ? std::string("of the sysop") : key.caller);
    if (!key.caller.empty() && !local_) {
      (void)!::write(peer_, key.caller.data(), key.caller.size());
      return;
    }
    if (!key.caller.empty()) {
      for (char c : key.caller) fake_.keyboard.PushChar(static_cast<uint8_t>(c));
      return;
    }
    fake_.keyboard.Push(key.sysop);
  }

  void Fire() {
    fired_at_ = fake_.clock.SecondsSinceMidnight();
    switch (how_.end) {
      case End::kHangUp:
        ::close(peer_);
        fds_.pop_back();
        peer_ = -1;
        break;
      case End::kConsoleCloses:
        fake_.keyboard.Close();
        break;
      case End::kSignal:
        ::raise(how_.signal);
        break;
    }
  }

  const Stage& stage_;
  const HowItEnds& how_;
  bool local_;
  platform::FakeEnv fake_;
  std::vector<int> fds_;
  int peer_ = -1;
  size_t next_ = 0;
  double quiet_ = 0;
  uint64_t seen_version_ = 0;
  double fired_at_ = -1;
  int waits_ = 0;
  std::string where_ = "start";
};

std::string LastLogLine(platform::FakeEnv& fake) {
  std::string log = fake.files.Exists("QUINTARA.LOG") ? fake.files.Get("QUINTARA.LOG") : "";
  if (log.size() < 2) return "";
  size_t start = log.rfind("\r\n", log.size() - 3);
  return log.substr(start == std::string::npos ? 0 : start + 2, log.size() - (start + 2) - 2);
}

void ExpectLostCarrierEnd(VisitEndRun& run, const Stage& stage, const Outcome& outcome, const std::string& player) {
  ASSERT_TRUE(outcome.ended) << outcome.problem;
  EXPECT_EQ(outcome.problem, "");
  EXPECT_LE(outcome.seconds, kWithin + 0.01);
  EXPECT_EQ(Session.ExitReason, ExitReason::kCarrierDropped);
  std::string out = LastLogLine(run.fake());
  EXPECT_TRUE(out.rfind("OUT: ", 0) == 0 && out.find("Carrier Dropped") != std::string::npos) << out;
  if (!stage.played) return;
  std::string players = run.fake().files.Get("QUINTARA.DAT");
  ASSERT_GE(players.size(), kPlayerRecSize);
  PlayerRec stored = DecodePlayer(std::string_view(players).substr(0, kPlayerRecSize));
  EXPECT_EQ(stored.PlayerName.substr(0, player.size()), player);
  // The hand in play counts: it is not dealt to the caller again.
  EXPECT_GE(stored.HandsPlayed[kToday], 1);
  std::string online = run.fake().files.Get("QUINTARA.OLN");
  ASSERT_GE(online.size(), kOnlineRecSize);
  EXPECT_EQ(DecodeOnline(std::string_view(online).substr(0, kOnlineRecSize)).OnlineStatus, 2);
}

TEST(VisitEnd, TheCallersSideGoingEndsTheVisitWithinASecondAtEveryStage) {
  const platform::PcKey kF7{0, platform::scan::kF7};
  const Stage remote[] = {
      {"the RIPscrip pause", {}, At::kPause, false, nullptr},
      {"the press-any-key prompt", {}, At::kKeyWait, false, nullptr},
      {"the time adjustment question", {}, At::kKeyWait, false,
       [](platform::FakeEnv& fake) {
         fake.files.Put("QUINTARA.CFG", Config("Y"));
         fake.clock.SetSeconds(23 * 3600 + 40 * 60);
       }},
      {"the colour question", {}, At::kKeyWait, false,
       [](platform::FakeEnv& fake) { fake.files.Put("DOOR.SYS", DoorSysText({.minutes = 60, .graphics = "NG"})); }},
      {"the intro's pause", Typed(" "), At::kPause, false, nullptr},
      {"the main menu", Typed(" "), At::kKeyWait, false, nullptr},
      {"the quit question", Typed(" 7"), At::kKeyWait, false, nullptr},
      {"a standings page", Typed(" 2"), At::kKeyWait, false, nullptr},
      {"the score card's day question", Typed(" 3"), At::kKeyWait, false, nullptr},
      {"the sysop's chat", {{" "}, {"", kF7}}, At::kKeyWait, false, nullptr},
      {"play", Typed(" 1"), At::kKeyWait, true, nullptr},
      {"the prompt between hands", Typed(" 1D"), At::kKeyWait, true, nullptr},
      {"the who-is-online list in play", Typed(" 1W"), At::kKeyWait, true, nullptr},
      {"the time warning's pause", Typed(" 1"), At::kPause, true, Minutes(3), " Minutes Remaining"},
      {"the standings question at the end", Typed(" 1DQ"), At::kKeyWait, true, nullptr},
      {"the make-up question", Typed(" 1DPDPDQ"), At::kKeyWait, true, nullptr},
      {"the make-up calendar's day", Typed(" 1DPDPDQY"), At::kKeyWait, true, nullptr},
  };
  const Stage local[] = {
      {"the press-any-key prompt", {}, At::kKeyWait, false, nullptr},
      {"the intro's pause", Typed(" "), At::kPause, false, nullptr},
      {"the main menu", Typed(" "), At::kKeyWait, false, nullptr},
      {"play", Typed(" 1"), At::kKeyWait, true, nullptr},
      {"the prompt between hands", Typed(" 1D"), At::kKeyWait, true, nullptr},
  };
  const HowItEnds remoteEnds[] = {{"the caller hangs up", End::kHangUp},
                                  {"SIGTERM", End::kSignal, SIGTERM},
                                  {"SIGINT", End::kSignal, SIGINT},
                                  {"SIGQUIT", End::kSignal, SIGQUIT},
                                  {"SIGHUP", End::kSignal, SIGHUP}};
  const HowItEnds localEnds[] = {{"the console hangs up", End::kConsoleCloses},
                                 {"SIGTERM", End::kSignal, SIGTERM},
                                 {"SIGHUP", End::kSignal, SIGHUP}};
  for (const Stage& stage : remote) {
    for (const HowItEnds& how : remoteEnds) {
      SCOPED_TRACE(std::string("caller on the line, ") + stage.name + ", " + how.name);
      VisitEndRun run(stage, how, false);
      Outcome outcome = run.Run();
      ExpectLostCarrierEnd(run, stage, outcome, "WANDA TESTER");
    }
  }
  for (const Stage& stage : local) {
    for (const HowItEnds& how : localEnds) {
      SCOPED_TRACE(std::string("local session, ") + stage.name + ", " + how.name);
      VisitEndRun run(stage, how, true);
      Outcome outcome = run.Run();
      ExpectLostCarrierEnd(run, stage, outcome, "ORLA FENWICK");  // the sysop
    }
  }
}

}  // namespace
