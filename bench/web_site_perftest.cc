// quintara-web on a league of 100,000 players (a 50 MB player file) with
// this board's part of network standings of 100,000 players (the largest a
// board receives), on the real file system: reading the
// league, making the pages and writing them, in the process and as the
// program cron runs, the fastest of five rounds each, with the size of the
// pages a visitor downloads and the growth of the peak memory.
//
//   web_site_perftest [players]   (default 100000)

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/league_data.h"
#include "net/net_standings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/posix_file_system.h"
#include "platform/waiter.h"
#include "tests/child_process.h"
#include "web/league_snapshot.h"
#include "web/web_pages.h"
#include "web/web_site.h"

namespace {

constexpr int kRounds = 5;
constexpr double kGoalMs = 1000.0;
constexpr double kGoalPageKb = 100.0;

using bench::PeakKilobytes;

// The fastest of kRounds runs of `body`, in milliseconds.
template <class F>
double Fastest(F&& body) {
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    body();
    best = std::min(best, bench::MillisecondsSince(start));
  }
  return best;
}

void Line(const char* what, double ms, double goalMs) {
  std::printf("  %-44s %8.1f ms", what, ms);
  bench::EndTimeLine(ms, goalMs);
}

// The board's part of a network table of `players` players on 100 boards, as
// large as a part may be: the top of the table and this board's own players
// below it, as many as a sheet holds.
NetStandings NetworkOf(int players) {
  NetStandings t;
  t.network = "QLEAGUE";
  t.month = {2026, 6};
  t.hub = {21, 1, 100, 0};
  t.made = "06-15-2026 11:00:00";
  t.forBoard = FtnAddress{21, 1, 100, 0};
  t.players = players;
  t.boardCount = 100;
  for (int b = 0; b < 100; ++b) t.boards.push_back({{21, 1, 100 + b, 0}, "Board " + std::to_string(b), players / 100});
  const int top = std::min<int>(players, static_cast<int>(kNetTopRows));
  for (int i = 0; i < top; ++i) {
    t.rows.push_back({static_cast<int64_t>(players - i), 14, 20, {21, 1, 100 + i % 100, 0}, "PLAYER " + std::to_string(i + 1)});
  }
  const int own = std::min<int>(players - top, static_cast<int>(kMaxSheetPlayers));
  for (int i = 0; i < own; ++i) {
    const int rank = top + 1 + i * ((players - top) / std::max(own, 1));
    t.own.push_back({rank, {static_cast<int64_t>(players - rank + 1), 14, 20, t.hub, "OWN " + std::to_string(i + 1)}});
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int players = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("web_site_perftest." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::filesystem::copy_file(std::string(QUINTARA_SOURCE_DIR) + "/demo/QUINTARA.CFG", "QUINTARA.CFG");
  bench::WritePlayerFile("QUINTARA.DAT", players, "06-14-2026");
  bench::WriteChampsFile("QUINTARA.CHP", "06-01-2026", 15);
  platform::PosixFileSystem files;
  // The board's part of the network's table, as large as a part may be.
  platform::ReplaceWholeFile(files, "QUINTARA.NST", EncodeStandings(NetworkOf(players)));
  std::printf("players %d: player file %.1f MB, network standings %.1f MB\n", players,
              static_cast<double>(std::filesystem::file_size("QUINTARA.DAT")) / (1024.0 * 1024.0),
              static_cast<double>(std::filesystem::file_size("QUINTARA.NST")) / (1024.0 * 1024.0));

  platform::FakeClock clock("06-15-2026", 12 * 3600.0);
  platform::FakeWaiter waiter(clock);
  WebSiteOptions options;
  options.outDir = (dir / "www").string();
  bool ok = true;
  const long before = PeakKilobytes();

  std::optional<LeagueSnapshot> league;
  double read = Fastest([&] {
    std::string why;
    league = ReadLeagueSnapshot(files, waiter, platform::Share::kShared, "06-15-2026", options.top, why);
    if (!league) std::printf("  NOT READ: %s\n", why.c_str());
  });
  if (!league) return 1;
  if (league->players != static_cast<uint64_t>(players) || league->top.size() != options.top) {
    std::printf("  READ %llu PLAYERS, KEPT %zu\n", static_cast<unsigned long long>(league->players), league->top.size());
    ok = false;
  }
  Line("the league read, the top 100 ranked", read, 0);
  std::string page;
  SiteFacts site;
  site.bbsName = "Lantern Cove BBS";
  site.written = "06-15-2026 12:00:00";
  site.networkPage = true;
  Line("the standings page made", Fastest([&] { page = StandingsPage(*league, site, options.racers); }), 0);
  Line("the whole site, in the process", Fastest([&] {
         WebSiteReport report = WriteWebSite(files, clock, waiter, options);
         if (!report.ok) {
           std::printf("  NOT WRITTEN: %s\n", report.error.c_str());
           ok = false;
         }
       }),
       kGoalMs);
  std::printf("  peak memory +%.1f MB in the process (the network table read whole)\n",
              static_cast<double>(PeakKilobytes() - before) / 1024.0);

  // The program as cron runs it.
  const std::string program = std::string(QUINTARA_BIN_DIR) + "/quintara-web";
  double run = Fastest([&] {
    e2e::ChildOptions web;
    web.argv = {program, options.outDir};
    // Its line a page is the sysop's; the figures are the benchmark's.
    web.stderr_fd = 2;
    e2e::ChildProcess child;
    std::optional<int> status = child.Start(web) ? child.WaitExit(600) : std::nullopt;
    if (status != 0) {
      std::printf("  quintara-web ENDED WITH STATUS %d\n", status.value_or(-1));
      ok = false;
    }
  });
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  Line("quintara-web, start to end", run, kGoalMs);
  std::printf("  peak memory of quintara-web %.1f MB\n", static_cast<double>(children.ru_maxrss) / 1024.0);
  for (const char* name : {"index.html", "network.html"}) {
    const double kb = static_cast<double>(std::filesystem::file_size(dir / "www" / name)) / 1024.0;
    std::printf("  %-44s %8.1f KB  (goal under %.0f KB)  %s\n", name, kb, kGoalPageKb, bench::Verdict(kb < kGoalPageKb));
    ok = ok && kb < kGoalPageKb;
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
