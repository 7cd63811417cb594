// The league with 100,000 players (a 50 MB player file) on the real file
// system: finding the last player, the first page of the standings, the
// bulletins, and the month's close, each with its time and the growth of
// the process's peak memory, beside the goals of 1 second and 64 MB.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "door/door_session.h"
#include "league/champ_file.h"
#include "league/league.h"
#include "league/player_file.h"
#include "platform/fake_env.h"
#include "platform/posix_file_system.h"

namespace {

constexpr int kPlayers = 100000;

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

template <class F>
void Measure(const char* what, F&& body) {
  long before = PeakKilobytes();
  auto start = std::chrono::steady_clock::now();
  body();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-40s %9.1f ms  peak memory +%6.1f MB\n", what, ms, (PeakKilobytes() - before) / 1024.0);
}

// The player file written a block at a time, so the benchmark's own
// memory stays small.
void WritePlayers() {
  std::ofstream out("QUINTARA.DAT", std::ios::binary);
  std::string block;
  for (int i = 1; i <= kPlayers; ++i) {
    PlayerRec p;
    p.PlayerName = "PLAYER " + std::to_string(i);
    p.LastPlayed = "06-14-2026";
    for (int d = 1; d <= 14; ++d) {
      p.DayScore[d] = static_cast<Score>((i * 7919 + d * 104729) % 5000) * kScoreUnit;
      p.MonthScore += p.DayScore[d];
      p.DayPlayed[d] = true;
      p.HandsAllowed[d] = 3;
      p.HandsPlayed[d] = 3;
    }
    p.DaysPlayed = 14;
    block += EncodePlayer(p);
    if (block.size() >= (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void WriteChamps(const std::string& lastMonthDate, int lastDay) {
  ChampRec c;
  c.LastMonthName = "No Champ";
  c.LastMonthDate = lastMonthDate;
  c.AllTimeName = "Nobody";
  c.AllTimeDate = "06-01-2026";
  for (int d = 1; d <= 31; ++d) {
    c.DayChampName[d] = "Nobody Yet";
    c.DayChampRecNo[d] = d * 3000;
  }
  c.LastDay = static_cast<int16_t>(lastDay);
  std::ofstream out("QUINTARA.CHP", std::ios::binary);
  std::string bytes = EncodeChamps(c);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("league_perftest." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::string(QUINTARA_BIN_DIR) + "/QUINTARA.SLB", dir / "QUINTARA.SLB");
  std::filesystem::current_path(dir);

  platform::FakeEnv fake;
  platform::PosixFileSystem files;
  fake.env.files = &files;
  fake.env.screen->SetWindow(1, 23);
  ResetDoorSession();
  ResetLeagueState();
  Session.GameFileName = "QUINTARA";
  Session.GameTitle = "Quintarra";
  Session.LocalMode = true;
  Session.EndTime = 23 * 3600;
  Session.SecondsLeft = 11 * 3600;
  Session.Config.AnsiBulletinPath = "BULLET.ANS";
  Session.Config.AsciiBulletinPath = "BULLET.ASC";
  fake.clock.Set("06-15-2026", 12 * 3600.0);
  League.Today = 15;
  // The page prompts are answered with "A".
  fake.waiter.on_wait = [&](double) {
    if (fake.keyboard.Empty()) fake.keyboard.PushChar('A');
  };

  WritePlayers();
  WriteChamps("06-01-2026", 15);
  std::printf("players %d, player file %.1f MB\n", kPlayers,
              static_cast<double>(std::filesystem::file_size("QUINTARA.DAT")) / (1024.0 * 1024.0));

  Measure("FindPlayer (the last record)", [] {
    Session.UserName = "PLAYER " + std::to_string(kPlayers);
    FindPlayer();
  });
  std::printf("  found at record %d\n", League.PlayerRecNo);
  Measure("ShowChampions (first page)", [] { ShowChampions(); });
  Measure("WriteBulletin", [] { WriteBulletin(League.Player, League.Champs); });

  WriteChamps("06-01-2026", 30);
  fake.clock.Set("07-01-2026", 9 * 3600.0);
  Measure("DailyMaintenance (the month's close)", [] { DailyMaintenance(); });
  std::printf("  summary file %.1f MB, last month's champion %s with %d\n",
              static_cast<double>(std::filesystem::file_size("QUINTARA.RES")) / (1024.0 * 1024.0),
              League.Champs.LastMonthName.c_str(), League.Champs.LastMonthScore);

  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return 0;
}
