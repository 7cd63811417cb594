// The league with 100,000 players (a 50 MB player file) and with 1,000,000
// on the real file system: finding the last player, the first page of each
// standings screen, the bulletins, and the month's close, each with its
// time and the growth of the process's peak memory, beside the goals. Each
// league size runs in a child process of its own, so that its peak memory
// is its own; the month's close is compared between the sizes to show how
// its cost grows.
//
//   league_perftest [players ...]   (default 100000 1000000)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/league_data.h"
#include "door/door_session.h"
#include "door/test_session.h"
#include "formats/champ_file.h"
#include "formats/player_file.h"
#include "league/league.h"
#include "league/league_file_access.h"
#include "platform/fake_env.h"
#include "platform/posix_file_system.h"

namespace {

using bench::PeakKilobytes;

// The league's lines, their labels in a column 38 wide.
template <class F>
double Measure(const char* what, double goalMs, F&& body) {
  return bench::Measure(what, goalMs, body, 38);
}

constexpr int kGoalPlayers = 100000;
constexpr double kGoalScreenMs = 100.0;
constexpr double kGoalPeakMb = 64.0;

// One league size, in the current (child) process; the month's close in
// milliseconds.
double RunLeague(int players) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("league_perftest." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", dir / "QUINTARA.SLB");
  std::filesystem::current_path(dir);

  platform::FakeEnv fake;
  platform::PosixFileSystem files;
  fake.env.files = &files;
  fake.env.screen->SetWindow(1, 23);
  fake.clock.Set("06-15-2026", 12 * 3600.0);
  // The sysop's visit, to 23:00.
  StartTestSession({.remote = false, .minutes = 11 * 60, .color = false});
  Session.Config.AnsiBulletinPath = "BULLET.ANS";
  Session.Config.AsciiBulletinPath = "BULLET.ASC";
  League.Today = 15;
  // The keys each screen is given, in order; the page prompts after them
  // are answered with "A", which ends a list after its first page.
  std::deque<char> script;
  fake.waiter.on_wait = [&](double) {
    if (!fake.keyboard.Empty()) return;
    char key = 'A';
    if (!script.empty()) {
      key = script.front();
      script.pop_front();
    }
    fake.keyboard.PushChar(static_cast<uint8_t>(key));
  };

  bench::WritePlayerFile("QUINTARA.DAT", players, "06-14-2026");
  bench::WriteChampsFile("QUINTARA.CHP", "06-01-2026", 15);
  ReadChampsFile(League.Champs);
  std::printf("players %d, player file %.1f MB\n", players,
              static_cast<double>(std::filesystem::file_size("QUINTARA.DAT")) / (1024.0 * 1024.0));
  const double goal = players == kGoalPlayers ? kGoalScreenMs : 0;

  Measure("FindPlayer (the last record)", goal, [&] {
    Session.UserName = "PLAYER " + std::to_string(players);
    FindPlayer();
  });
  if (League.PlayerRecNo != players) std::printf("  FOUND AT RECORD %d\n", League.PlayerRecNo);
  Measure("ShowChampions (first page)", goal, [] { ShowChampions(); });
  Measure("ShowScoreCard (first page)", goal, [&] {
    script = {'\r'};  // today's day, as the prompt offers it
    if (!ShowScoreCard()) std::printf("  THE SCORE CARD WAS NOT SHOWN\n");
  });
  Measure("ShowMonthlyChamps", goal, [] { ShowMonthlyChamps(); });
  Measure("WriteBulletin", goal, [] { WriteBulletin(League.Player, League.Champs); });

  bench::WriteChampsFile("QUINTARA.CHP", "06-01-2026", 30);
  fake.clock.Set("07-01-2026", 9 * 3600.0);
  long before = PeakKilobytes();
  double closeMs = Measure("DailyMaintenance (the month's close)", 0, [] { DailyMaintenance(); });
  double closeMb = static_cast<double>(PeakKilobytes() - before) / 1024.0;
  std::printf("    summary file %.1f MB, last month's champion %s with %d\n",
              static_cast<double>(std::filesystem::file_size("QUINTARA.RES")) / (1024.0 * 1024.0),
              League.Champs.LastMonthName.c_str(), League.Champs.LastMonthScore);
  if (players == kGoalPlayers) {
    std::printf("    peak memory of the close +%.1f MB, process peak %.1f MB  (goal under %.0f MB)  %s\n", closeMb,
                static_cast<double>(PeakKilobytes()) / 1024.0, kGoalPeakMb,
                bench::Verdict(static_cast<double>(PeakKilobytes()) / 1024.0 < kGoalPeakMb));
  }
  Measure("ShowMonthlySummary (first page)", goal, [] { ShowMonthlySummary(); });

  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return closeMs;
}

// The close's goal for a league size: 1 second for 100,000 players and 10
// for 1,000,000; 0 for other sizes.
double CloseGoalMs(int players) {
  if (players == 100000) return 1000;
  if (players == 1000000) return 10000;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};

  std::vector<double> closeMs;
  for (int players : sizes) {
    int fds[2];
    if (players <= 0 || pipe(fds) != 0) return 1;
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      double ms = RunLeague(players);
      ssize_t written = write(fds[1], &ms, sizeof ms);
      std::fflush(stdout);
      _exit(written == sizeof ms ? 0 : 1);
    }
    close(fds[1]);
    double ms = -1;
    ssize_t got = read(fds[0], &ms, sizeof ms);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof ms || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("the league of %d players did not finish\n", players);
      return 1;
    }
    closeMs.push_back(ms);
  }

  std::printf("month's close:\n");
  for (size_t i = 0; i < sizes.size(); ++i) {
    double goal = CloseGoalMs(sizes[i]);
    std::printf("  %8d players %9.1f ms  %6.2f us a player", sizes[i], closeMs[i], closeMs[i] * 1000.0 / sizes[i]);
    if (goal > 0) std::printf("  (goal under %.0f ms)  %s", goal, bench::Verdict(closeMs[i] < goal));
    std::printf("\n");
  }
  if (sizes.size() >= 2) {
    double perPlayerFirst = closeMs.front() / sizes.front();
    double perPlayerLast = closeMs.back() / sizes.back();
    double ratio = perPlayerLast / perPlayerFirst;
    std::printf("  cost a player at %d against %d players: x%.2f  (about linear: between x0.5 and x2)  %s\n",
                sizes.back(), sizes.front(), ratio, ratio > 0.5 && ratio < 2.0 ? "ok" : "NOT LINEAR");
  }
  return 0;
}
