// The many-node stress run: real door processes (bin/quintara in FOSSIL
// mode, the caller on standard input and output) on one shared game
// directory in multi-node operation, each node a scripted caller pressing
// seeded random keys, phase after phase under faketime so that the first
// visits of a new day and of a new month start together on every node, some
// doors killed (SIGKILL) and some callers hanging up in the middle. After
// each phase the league's files are checked against what must hold
// whatever the interleaving:
//  - every file a whole number of its records, no failure report;
//  - one record per player name; each record's month score is the sum of
//    its day scores, no day's hands played beyond the hands allowed;
//  - each day champion's record holds the champion's name and a day score
//    at least the champion's;
//  - the log: three whole lines per visit, the visits that ended all in it;
//  - a month's close: its summary and last month's champion are the ones a
//    single close of the month's last player file gives, bonuses paid once
//    (5,000 a day won), and the new month's file holds no player of the old
//    month.
// Used by the short run of the end-to-end tests and by the long run of
// bench/multinode_stress_perftest.cc.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "formats/champ_file.h"
#include "formats/node_table.h"
#include "formats/online_file.h"
#include "formats/player_file.h"
#include "formats/summary_file.h"
#include "league/league.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "tests/caller_harness.h"

namespace stress {

// A stretch of the league's time in which every node runs its visits one
// after the other, all nodes starting together.
struct Phase {
  std::string what;   // named in the report
  std::string start;  // the door's clock at the phase's start, "YYYY-MM-DD hh:mm:ss"
  int visitsPerNode = 1;
  int minutes = 20;  // the caller's time in the drop file
};

struct Options {
  int nodes = 16;
  std::vector<Phase> phases;
  int players = 24;          // callers' names come from a pool this large
  double killShare = 0.2;    // visits whose door is killed at a random moment
  double hangUpShare = 0.1;  // visits whose caller hangs up at a random moment
  double visitSeconds = 12;  // real seconds after which a caller hangs up anyway
  int speed = 10;            // the doors' clocks run this many times faster
  uint32_t seed = 20260630;
  bool verbose = false;
};

struct Report {
  int nodes = 0, visits = 0, ended = 0, killed = 0, hungUp = 0, cutOff = 0;
  int checks = 0;
  std::vector<std::string> failures;
  double seconds = 0;
  // How the logged visits ended (the log's reason texts), and the hands the
  // league's players have played this month.
  std::map<std::string, int> reasons;
  int players = 0, hands = 0;

  std::string Text() const {
    std::ostringstream out;
    out << "nodes " << nodes << ", visits " << visits << " (" << ended << " ended by the door, " << killed
        << " killed, " << hungUp << " hung up by the caller, " << cutOff << " cut off by the driver), checks passed "
        << checks << " of " << checks + static_cast<int>(failures.size()) << ", " << seconds << " s";
    out << "\n  the log:";
    for (const auto& [reason, count] : reasons) out << " " << reason << " " << count << ";";
    out << " this month " << players << " players played " << hands << " hands";
    for (const std::string& f : failures) out << "\n  FAILED: " << f;
    return out.str();
  }
};

// ---- Times of the doors' clocks ----

inline time_t ParseTime(const std::string& text) {
  struct tm t {};
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return timegm(&t);
}

inline std::string FormatTime(time_t when, const char* format) {
  struct tm t {};
  gmtime_r(&when, &t);
  char text[64];
  strftime(text, sizeof text, format, &t);
  return text;
}

// ---- The league's files ----

inline std::vector<PlayerRec> Players(const std::string& bytes) {
  std::vector<PlayerRec> out;
  for (size_t at = 0; at + kPlayerRecSize <= bytes.size(); at += kPlayerRecSize) {
    out.push_back(DecodePlayer(std::string_view(bytes).substr(at, kPlayerRecSize)));
  }
  return out;
}

// The month's close of `players` and `champs` on `date`, made once by the
// league's own code on an in-memory directory: what the real close must
// have written.
struct Closed {
  std::string summary;
  ChampRec champs;
};
inline Closed CloseOnce(const std::string& players, const std::string& champs, const std::string& date) {
  platform::FakeEnv env;
  env.files.Put("QUINTARA.SLB", e2e::ReadFile(e2e::BinDir() + "/QUINTARA.SLB"));
  if (!players.empty()) env.files.Put("QUINTARA.DAT", players);
  env.files.Put("QUINTARA.CHP", champs);
  env.clock.Set(date, 60.0);
  platform::ResetProgramState();
  Session.GameFileName = "QUINTARA";
  Session.GameTitle = "Quintarra";
  Session.LocalMode = true;
  Session.MultiNodeOn = true;
  DailyMaintenance();
  Closed closed{env.files.Get("QUINTARA.RES"), DecodeChamps(env.files.Get("QUINTARA.CHP"))};
  platform::ResetProgramState();
  return closed;
}

// ---- One visit: the door and its scripted caller ----

class VisitBot {
 public:
  struct Plan {
    double killAt = -1;    // real seconds after the start, -1 for never
    double hangUpAt = -1;  // the same
  };

  VisitBot(const e2e::GameDir& dir, int node, std::string name, const std::string& clock, int minutes, int speed,
           Plan plan, std::mt19937& rng, double limit)
      : dir_(dir), node_(node), name_(std::move(name)), plan_(plan), rng_(rng), limit_(limit) {
    dir.Write("NODE" + std::to_string(node) + "/DOOR.SYS", e2e::DoorSys(name_, minutes));
    e2e::DoorOptions options;
    options.args = {"FOSSIL"};
    options.env["QNODE"] = std::to_string(node);
    options.env["TZ"] = "UTC";
    // libfaketime preloaded into the door itself (not through the faketime
    // command, which would stand between the driver and the door it kills).
    options.env["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketime.so.1";
    options.env["FAKETIME"] = "@" + clock + " x" + std::to_string(speed);
    options.stdin_fd = options.stdout_fd = sockets_.door;
    door_.Start(dir, options);
    sockets_.CloseDoorEnd();
    caller_ = std::make_unique<e2e::Caller>(sockets_.TakeCaller());
    started_ = last_key_ = last_byte_ = e2e::Now();
  }

  enum class End { kRunning, kByDoor, kKilled, kHungUp, kCutOff };

  // Reads what the door sent and answers it; returns how the visit ended,
  // or kRunning.
  End Step() {
    double now = e2e::Now();
    if (end_ != End::kRunning) return end_;
    if (auto status = door_.WaitExit(0)) return Finish(*status == 128 + SIGKILL && killed_ ? End::kKilled : End::kByDoor, *status);
    if (killed_ || hung_up_) {
      // The door must end soon after a kill or a hang-up.
      if (now - ended_at_ > 20) {
        door_.Kill();
        failure_ = "the door on node " + std::to_string(node_) + " did not end after the caller hung up";
        return Finish(End::kHungUp, -1);
      }
      if (hung_up_) caller_->Pump(0);
      return End::kRunning;
    }
    if (plan_.killAt >= 0 && now - started_ >= plan_.killAt) {
      door_.Signal(SIGKILL);
      killed_ = true;
      ended_at_ = now;
      return End::kRunning;
    }
    bool cut = now - started_ >= limit_;
    if ((plan_.hangUpAt >= 0 && now - started_ >= plan_.hangUpAt) || cut) {
      caller_->HangUp();
      hung_up_ = true;
      cut_ = cut && !(plan_.hangUpAt >= 0 && now - started_ >= plan_.hangUpAt);
      ended_at_ = now;
      return End::kRunning;
    }
    size_t before = caller_->received().size();
    caller_->Pump(0);
    if (caller_->received().size() != before) last_byte_ = now;
    if (caller_->hung_up()) return End::kRunning;  // the door is ending
    Answer(now);
    return End::kRunning;
  }

  int status() const { return status_; }
  const std::string& failure() const { return failure_; }
  int node() const { return node_; }

 private:
  End Finish(End how, int status) {
    status_ = status;
    end_ = hung_up_ && how == End::kByDoor ? (cut_ ? End::kCutOff : End::kHungUp) : how;
    if (how == End::kByDoor && status != 0 && failure_.empty()) {
      failure_ = "the door on node " + std::to_string(node_) + " ended with status " + std::to_string(status) +
                 ": " + dir_.Read("door.stderr");
    }
    return end_;
  }

  // The text the door sent since the last key, without its ANSI sequences.
  std::string NewText() const {
    std::string plain;
    const std::string& all = caller_->received();
    for (size_t i = since_; i < all.size(); ++i) {
      if (all[i] == '\x1b' && i + 1 < all.size() && all[i + 1] == '[') {
        i += 2;
        while (i < all.size() && !(all[i] >= '@' && all[i] <= '~')) ++i;
        continue;
      }
      plain.push_back(all[i]);
    }
    return plain;
  }

  void Send(const std::string& keys) {
    caller_->Send(keys);
    since_ = caller_->received().size();
    last_key_ = e2e::Now();
  }

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  std::string PlayKey() {
    static const char* const keys[] = {" ", " ", " ", "5", "8", "2", "\r", "\r", "\r", "\r", "F", "D", "R", "W"};
    return keys[std::uniform_int_distribution<size_t>(0, std::size(keys) - 1)(rng_)];
  }

  // The caller's answer to what the door has just drawn, once it has been
  // quiet for a moment. When a key brought no answer, the whole screen is
  // looked at again, and every third time a key of any kind is tried.
  void Answer(double now) {
    bool drawn = now - last_byte_ >= 0.08 && caller_->received().size() > since_;
    bool silent = now - last_byte_ >= 0.8 && now - last_key_ >= 0.8;
    if (!drawn && !silent && !(!menu_seen_ && now - last_key_ >= 0.25 && now - last_byte_ >= 0.08)) return;
    if (drawn) {
      silent_tries_ = 0;
    } else if (silent && ++silent_tries_ % 3 == 0) {
      static const char* const keys[] = {" ", "\r", "Y", "N", "Q", "P", "1", "0", "C"};
      return Send(keys[std::uniform_int_distribution<size_t>(0, std::size(keys) - 1)(rng_)]);
    }
    std::string text = drawn ? NewText() : caller_->ScreenText();
    auto has = [&](const char* phrase) { return text.find(phrase) != std::string::npos; };
    if (has("Play with the time you have?")) return Send("Y");
    if (has("(C, M or A)")) return Send("C");
    if (has("Return to the BBS now?")) return Send("Y");
    if (has("Look at the standings before")) return Send(Chance(0.2) ? "Y" : "N");
    if (has("Done with the standings")) return Send(Chance(0.3) ? "2" : "1");
    if (has("Press any key") || has("Press Any Key")) return Send(" ");
    if (has("Play the hands of another day")) return Send(Chance(0.5) ? "Y" : "N");
    if (has("Play one of these days?")) return Send(Chance(0.6) ? "Y" : "N");
    if (has("Which day (0 = none)?") || has("Score card for which day?")) {
      return Send(std::to_string(std::uniform_int_distribution<int>(0, 31)(rng_)) + "\r");
    }
    if (has("Play the next hand")) return Send(Chance(0.75) ? "P" : "Q");
    if (has("Done for this day")) return Send("Q");
    if (has("Play today's hands") && has("Your choice")) {
      menu_seen_ = true;
      return Send(Chance(0.92) ? "1" : "7");
    }
    if (has("Hands Played")) playing_ = true;
    if (playing_) return Send(PlayKey());
    // Start-up: a blank for the opening screen's key and the intro's pause.
    if (!menu_seen_) return Send(" ");
    if (silent) return Send(" ");
  }

  const e2e::GameDir& dir_;
  int node_;
  std::string name_;
  Plan plan_;
  std::mt19937& rng_;
  double limit_;
  e2e::SocketPair sockets_;
  e2e::DoorProcess door_;
  std::unique_ptr<e2e::Caller> caller_;
  double started_ = 0, last_key_ = 0, last_byte_ = 0, ended_at_ = 0;
  size_t since_ = 0;
  bool menu_seen_ = false, playing_ = false, killed_ = false, hung_up_ = false, cut_ = false;
  int silent_tries_ = 0;
  End end_ = End::kRunning;
  int status_ = -1;
  std::string failure_;
};

// ---- The run ----

class Run {
 public:
  explicit Run(Options options) : options_(std::move(options)), rng_(options_.seed) {}

  Report Go() {
    double began = e2e::Now();
    report_.nodes = options_.nodes;
    // Each node's caller is another player.
    options_.players = std::max(options_.players, options_.nodes + 8);
    SetUpDirectory();
    std::string lastMonth;
    for (const Phase& phase : options_.phases) {
      std::string month = phase.start.substr(5, 2);
      if (!lastMonth.empty() && month != lastMonth && !close_pending_) {
        close_pending_ = true;
        before_close_players_ = dir_.Read("QUINTARA.DAT");
        before_close_champs_ = dir_.Read("QUINTARA.CHP");
        new_month_ = month;
      }
      bool sameMonth = month == lastMonth;
      lastMonth = month;
      std::string hands = dir_.Read("QUINTARA.HND");
      RunPhase(phase);
      Check(phase.what);
      if (sameMonth) Expect(dir_.Read("QUINTARA.HND") == hands, "the month's hands shuffled once (" + phase.what + ")");
    }
    // A last visit completes whatever roll-over a kill left half-way.
    Phase settle{"settle", options_.phases.back().start.substr(0, 11) + "12:00:00", 1, 20};
    int nodes = options_.nodes;
    options_.nodes = 1;
    RunPhase(settle, 0.0, 0.0);
    options_.nodes = nodes;
    Check("the end");
    Expect(!dir_.Exists("QUINTARA.CLP") && !dir_.Exists("QUINTARA.CLM"), "no close left half-way at the end");
    Expect(!close_pending_, "the month's close was checked");
    report_.seconds = e2e::Now() - began;
    return report_;
  }

 private:
  void Expect(bool ok, const std::string& what) {
    if (ok) {
      ++report_.checks;
    } else {
      report_.failures.push_back(what);
    }
  }

  void SetUpDirectory() {
    dir_.SetConfigLine(3, "Y");
    dir_.SetConfigLine(4, "LOG");
    dir_.SetConfigLine(6, "DOOR.SYS");
    dir_.SetConfigLine(10, "QNODE");
    dir_.SetConfigLine(11, "");
    dir_.SetConfigLine(12, "3");
    dir_.SetConfigLine(13, "2");
    dir_.SetConfigLine(14, "20");
    std::string table = NewNodeTableBytes();
    for (int n = 1; n <= options_.nodes; ++n) {
      NodeEntry entry = DefaultNodeEntry(n);
      entry.DropFileDir = "NODE" + std::to_string(n);
      table.replace(static_cast<size_t>(n - 1) * kNodeEntrySize, kNodeEntrySize, EncodeNodeEntry(entry));
      std::filesystem::create_directory(dir_.File("NODE" + std::to_string(n)));
    }
    dir_.Write("DOORINFO.DAT", table);
    // The league starts with its first visit.
    for (const char* file : {"QUINTARA.CHP", "QUINTARA.DAT", "QUINTARA.HND", "QUINTARA.OLN", "QUINTARA.RES",
                             "QUINTARA.LOG", "QUINTARA.ERR"}) {
      std::filesystem::remove(dir_.File(file));
    }
  }

  // A caller not on another node right now: a BBS lets a user in on one
  // node at a time.
  std::string PlayerName(const std::set<std::string>& busy) {
    for (;;) {
      std::string name = "PLAYER " + std::to_string(std::uniform_int_distribution<int>(1, options_.players)(rng_));
      if (!busy.count(name)) return name;
    }
  }

  void RunPhase(const Phase& phase, double killShare = -1, double hangUpShare = -1) {
    if (killShare < 0) killShare = options_.killShare;
    if (hangUpShare < 0) hangUpShare = options_.hangUpShare;
    const time_t phaseClock = ParseTime(phase.start);
    const double phaseBegan = e2e::Now();
    std::vector<int> left(static_cast<size_t>(options_.nodes), phase.visitsPerNode);
    std::vector<std::unique_ptr<VisitBot>> bots(static_cast<size_t>(options_.nodes));
    std::vector<std::string> names(static_cast<size_t>(options_.nodes));
    auto start = [&](int node) {
      std::set<std::string> busy;
      for (size_t i = 0; i < bots.size(); ++i) {
        if (bots[i]) busy.insert(names[i]);
      }
      std::string name = PlayerName(busy);
      names[static_cast<size_t>(node - 1)] = name;
      // The door's clock goes on from the phase's start as real time passes.
      time_t clock = phaseClock + static_cast<time_t>((e2e::Now() - phaseBegan) * options_.speed);
      VisitBot::Plan plan;
      std::uniform_real_distribution<double> share(0, 1), moment(0.1, options_.visitSeconds * 0.6),
          early(0.2, 1.5);
      double roll = share(rng_);
      if (roll < killShare) {
        // Half of the kills come in the first moments, where the visit's
        // roll-over runs.
        plan.killAt = share(rng_) < 0.5 ? early(rng_) : moment(rng_);
      } else if (roll < killShare + hangUpShare) {
        plan.hangUpAt = moment(rng_);
      }
      bots[static_cast<size_t>(node - 1)] = std::make_unique<VisitBot>(
          dir_, node, name, FormatTime(clock, "%Y-%m-%d %H:%M:%S"), phase.minutes, options_.speed, plan, rng_,
          options_.visitSeconds);
      --left[static_cast<size_t>(node - 1)];
      ++report_.visits;
    };
    for (int n = 1; n <= options_.nodes; ++n) start(n);
    for (;;) {
      bool running = false;
      for (int n = 1; n <= options_.nodes; ++n) {
        auto& bot = bots[static_cast<size_t>(n - 1)];
        if (!bot) continue;
        VisitBot::End end = bot->Step();
        if (end == VisitBot::End::kRunning) {
          running = true;
          continue;
        }
        Count(*bot, end);
        bot.reset();
        if (left[static_cast<size_t>(n - 1)] > 0) {
          start(n);
          running = true;
        }
      }
      if (!running) break;
      // The driver waits for the doors between its rounds.
      poll(nullptr, 0, 5);
    }
    if (options_.verbose) std::fprintf(stderr, "phase %s done: %s\n", phase.what.c_str(), report_.Text().c_str());
  }

  void Count(const VisitBot& bot, VisitBot::End end) {
    switch (end) {
      case VisitBot::End::kByDoor:
        ++report_.ended;
        ++logged_;
        break;
      case VisitBot::End::kKilled:
        ++report_.killed;
        break;
      case VisitBot::End::kHungUp:
        ++report_.hungUp;
        ++logged_;
        break;
      case VisitBot::End::kCutOff:
        ++report_.cutOff;
        ++logged_;
        break;
      default:
        break;
    }
    if (end == VisitBot::End::kKilled) {
      Expect(bot.status() == 128 + SIGKILL || bot.status() == 0, "a killed door's status");
    } else {
      Expect(bot.status() == 0 && bot.failure().empty(), "node " + std::to_string(bot.node()) + ": " + bot.failure());
    }
  }

  void Check(const std::string& when) {
    const std::string at = " (" + when + ")";
    Expect(!dir_.Exists("QUINTARA.ERR"), "no failure report" + at + ": " + dir_.Read("QUINTARA.ERR"));

    std::string players = dir_.Read("QUINTARA.DAT");
    std::string champsBytes = dir_.Read("QUINTARA.CHP");
    Expect(players.size() % kPlayerRecSize == 0, "whole player records" + at);
    Expect(champsBytes.size() == kChampRecSize, "one whole champions record" + at);
    Expect(dir_.Read("QUINTARA.RES").size() % kSummaryRecSize == 0, "whole summary records" + at);
    Expect(dir_.Read("QUINTARA.OLN").size() == kOnlineRecSize * kOnlineSlots, "a whole who-is-online file" + at);
    std::string hands = dir_.Read("QUINTARA.HND");
    Expect(!hands.empty() && hands.size() % 1166 == 0, "whole hands records" + at);
    if (dir_.Exists("QUINTARA.CLP")) {
      Expect(dir_.Read("QUINTARA.CLP").size() % kPlayerRecSize == 0, "whole closing records" + at);
    }

    std::vector<PlayerRec> records = Players(players);
    report_.players = static_cast<int>(records.size());
    report_.hands = 0;
    for (const PlayerRec& p : records) {
      for (int d = 1; d <= 31; ++d) report_.hands += p.HandsPlayed[d];
    }
    std::set<std::string> names;
    bool unique = true, sums = true, hands_ok = true;
    for (const PlayerRec& p : records) {
      unique = names.insert(PlayerKey(p.PlayerName)).second && unique;
      Score total = 0;
      for (int d = 1; d <= 31; ++d) {
        total += p.DayScore[d];
        if (p.HandsPlayed[d] > p.HandsAllowed[d] || p.HandsAllowed[d] > 10) hands_ok = false;
      }
      if (total != p.MonthScore) sums = false;
    }
    Expect(unique, "one record per player name" + at);
    Expect(sums, "each month score the sum of its day scores" + at);
    Expect(hands_ok, "no day's hands played beyond those allowed" + at);

    ChampRec champs = DecodeChamps(champsBytes);
    bool champs_ok = champsBytes.size() == kChampRecSize;
    for (int d = 1; d <= 31 && champs_ok; ++d) {
      int32_t recNo = champs.DayChampRecNo[d];
      if (recNo == 0) continue;
      champs_ok = recNo <= static_cast<int32_t>(records.size()) &&
                  PlayerKey(records[static_cast<size_t>(recNo - 1)].PlayerName) == PlayerKey(champs.DayChampName[d]) &&
                  records[static_cast<size_t>(recNo - 1)].DayScore[d] >= champs.DayChampScore[d];
    }
    Expect(champs_ok, "each day champion's record holds the champion" + at);

    CheckLog(at);
    if (close_pending_) CheckClose(champs, records, at);
  }

  void CheckLog(const std::string& at) {
    std::vector<std::string> log = dir_.LogLines();
    bool whole = log.size() % 3 == 0;
    for (size_t i = 0; whole && i + 2 < log.size(); i += 3) {
      whole = log[i] == std::string(58, '=') && log[i + 1].rfind("IN: PLAYER ", 0) == 0 &&
              log[i + 2].rfind("OUT: ", 0) == 0;
    }
    Expect(whole, "three whole log lines per visit" + at);
    int visits = static_cast<int>(log.size() / 3);
    report_.reasons.clear();
    for (size_t i = 2; i < log.size(); i += 3) {
      if (log[i].size() > 11) ++report_.reasons[log[i].substr(11)];
    }
    // A killed door may have logged its visit just before it died.
    Expect(visits >= logged_ && visits <= logged_ + report_.killed,
           "every visit that ended is in the log" + at + ": " + std::to_string(visits) + " logged, " +
               std::to_string(logged_) + " ended");
  }

  void CheckClose(const ChampRec& champs, const std::vector<PlayerRec>& records, const std::string& at) {
    if (champs.LastMonthDate.substr(0, 2) != new_month_) return;  // not closed yet
    close_pending_ = false;
    Closed once = CloseOnce(before_close_players_, before_close_champs_, champs.LastMonthDate);
    std::string summary = dir_.Read("QUINTARA.RES");
    Expect(summary == once.summary, "the month's summary as one close makes it" + at);
    bool bonuses = true;
    for (size_t i = 0; i + kSummaryRecSize <= summary.size(); i += kSummaryRecSize) {
      SummaryRec s = DecodeSummary(std::string_view(summary).substr(i, kSummaryRecSize));
      bonuses = bonuses && s.Bonus == 5000 * kScoreUnit * CountDaysWon(s.DaysWon);
    }
    Expect(bonuses, "bonuses of 5,000 a day won, paid once" + at);
    Expect(champs.LastMonthName == once.champs.LastMonthName && champs.LastMonthScore == once.champs.LastMonthScore,
           "last month's champion as one close makes it" + at);
    Expect(champs.AllTimeScore > once.champs.AllTimeScore ||
               (champs.AllTimeScore == once.champs.AllTimeScore && champs.AllTimeName == once.champs.AllTimeName),
           "the all-time champion at least the close's" + at);
    bool fresh = true;
    for (const PlayerRec& p : records) fresh = fresh && p.LastPlayed.substr(0, 2) == new_month_;
    Expect(fresh, "no player of the old month in the new month's file" + at);
  }

  Options options_;
  std::mt19937 rng_;
  e2e::GameDir dir_;
  Report report_;
  int logged_ = 0;
  bool close_pending_ = false;
  std::string before_close_players_, before_close_champs_, new_month_;
};

// Sixteen nodes: the first run, a new day, a new month and a visit of the
// new month, each begun on every node at once; about a minute of doors.
inline Options ShortForm() {
  Options o;
  o.nodes = 16;
  o.phases = {
      {"first run", "2026-06-29 23:59:10", 1, 20},
      {"new day", "2026-06-30 23:59:10", 1, 20},
      {"new month", "2026-07-01 00:00:01", 1, 20},
  };
  o.visitSeconds = 8;
  return o;
}

// More nodes, several visits a phase, two months' ends.
inline Options LongForm() {
  Options o;
  o.nodes = 24;
  o.players = 40;
  o.phases = {
      {"first run", "2026-06-28 21:00:00", 2, 30},
      {"the last minutes of a day", "2026-06-28 23:58:40", 2, 30},
      {"new day", "2026-06-29 00:00:01", 2, 30},
      {"the last day's end", "2026-06-30 23:58:40", 2, 30},
      {"new month", "2026-07-01 00:00:01", 3, 30},
      {"the new month's day", "2026-07-01 15:00:00", 2, 30},
      {"July's end", "2026-07-31 23:58:50", 2, 30},
      {"another new month", "2026-08-01 00:00:01", 3, 30},
  };
  o.visitSeconds = 15;
  o.killShare = 0.25;
  return o;
}

}  // namespace stress
