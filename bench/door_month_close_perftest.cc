// The first visit of a new month on the real door program, with a league of
// 100,000 players (a 50 MB player file), in FOSSIL mode over a pair of
// pipes: the peak memory of the door process (VmHWM at the main menu, and
// ru_maxrss once it has ended), and, as the caller sees them, the month's
// close (from the waiting screen to the shuffle's first text) and the
// shuffle of the new month's hands (to "Finished..."), with the progress
// texts counted. The date is 1 July 2026 under faketime, so the new month
// has 31 days; without faketime it is the machine's date.
//
//   door_month_close_perftest [players]   (default 100000)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/door_process.h"
#include "bench/league_data.h"
#include "formats/player_file.h"

namespace {

constexpr int kGoalPlayers = 100000;
constexpr double kGoalPeakMb = 64.0;
constexpr double kGoalShuffleMs = 50.0;
const char kFakeTime[] = "/usr/bin/faketime";

// The first arrival of each marker in what the door sends.
struct Arrivals {
  std::vector<std::string> markers;
  std::vector<double> at;
  std::vector<size_t> offset;
  explicit Arrivals(std::vector<std::string> m)
      : markers(std::move(m)), at(markers.size(), 0), offset(markers.size(), std::string::npos) {}
  void Look(const std::string& received, double now) {
    for (size_t i = 0; i < markers.size(); ++i) {
      if (at[i] != 0) continue;
      size_t found = received.find(markers[i]);
      if (found == std::string::npos) continue;
      at[i] = now;
      offset[i] = found;
    }
  }
  bool Seen(size_t i) const { return at[i] != 0; }
};

std::string PreviousMonthStart(const std::string& today) {
  int month = std::atoi(today.substr(0, 2).c_str());
  int year = std::atoi(today.substr(6, 4).c_str());
  if (--month == 0) {
    month = 12;
    --year;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d-01-%04d", month, year);
  return text;
}

std::string MachineDate() {
  time_t now = time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", localtime(&now));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int players = argc > 1 ? std::atoi(argv[1]) : kGoalPlayers;
  if (players <= 0) players = kGoalPlayers;

  bool faked = access(kFakeTime, X_OK) == 0;
  std::string today = faked ? "07-01-2026" : MachineDate();
  std::vector<std::string> prefix;
  if (faked) prefix = {kFakeTime, "-f", "@2026-07-01 09:00:00"};

  bench::GameDir dir;
  std::string lastMonth = PreviousMonthStart(today);
  bench::WritePlayerFile(dir.File("QUINTARA.DAT"), players, lastMonth.substr(0, 3) + "14" + lastMonth.substr(5));
  bench::WriteChampsFile(dir.File("QUINTARA.CHP"), lastMonth, 28);
  // Last month's hands: present, so only the month's close shuffles.
  {
    std::ofstream hands(dir.File("QUINTARA.HND"), std::ios::binary);
    hands << std::string(31 * 1166, '\0');
  }
  std::printf("players %d, player file %.1f MB, date %s%s\n", players,
              static_cast<double>(std::filesystem::file_size(dir.File("QUINTARA.DAT"))) / (1024.0 * 1024.0),
              today.c_str(), faked ? " (faketime)" : "");

  bench::Door door;
  door.Start(dir, bench::Door::Mode::kFossil, prefix);
  enum { kWaitScreen, kShuffleTitle, kFinished, kMenu };
  Arrivals seen({"Updating the league", "Shuffling Hands For ", "Finished...", "Your choice"});
  double lastBlank = 0;
  while (!seen.Seen(kMenu)) {
    if (door.ended() || bench::Now() - door.started() > 120) {
      std::printf("the door did not reach the main menu\n");
      return 1;
    }
    // A blank every quarter second answers the prompts of the start-up.
    if (bench::Now() - lastBlank > 0.25) {
      door.Send(" ");
      lastBlank = bench::Now();
    }
    if (door.Pump(5) > 0) seen.Look(door.received, bench::Now());
  }
  door.Settle(200);
  long hwm = door.StatusValue("VmHWM");

  bool allSeen = seen.Seen(kWaitScreen) && seen.Seen(kShuffleTitle) && seen.Seen(kFinished);
  if (!allSeen) {
    std::printf("the month's close was not shown (waiting screen %d, shuffle %d, finished %d)\n",
                seen.Seen(kWaitScreen), seen.Seen(kShuffleTitle), seen.Seen(kFinished));
    return 1;
  }
  double closeMs = (seen.at[kShuffleTitle] - seen.at[kWaitScreen]) * 1000.0;
  double shuffleMs = (seen.at[kFinished] - seen.at[kShuffleTitle]) * 1000.0;
  // The day numbers of the shuffle's progress: "Initializing Day : " with
  // the number at row 16, column 49 for each day.
  std::string progress = door.received.substr(seen.offset[kShuffleTitle],
                                              seen.offset[kFinished] - seen.offset[kShuffleTitle]);
  int days = 0;
  std::string lastDay;
  for (size_t at = progress.find("\x1b[16;49H"); at != std::string::npos; at = progress.find("\x1b[16;49H", at + 1)) {
    ++days;
    lastDay = progress.substr(at + 8, 2);
  }
  bool progressShown = progress.find("Initializing Day : ") != std::string::npos;

  std::printf("month's close as the caller sees it (waiting screen to the shuffle)  %8.1f ms\n", closeMs);
  std::printf("ShuffleMonth as the caller sees it (title to \"Finished...\")          %8.1f ms  (goal under %.0f ms)  %s\n",
              shuffleMs, kGoalShuffleMs, bench::Verdict(shuffleMs < kGoalShuffleMs));
  std::printf("  progress texts: \"Initializing Day : \" %s, %d day numbers sent, the last \"%s\"\n",
              progressShown ? "shown" : "MISSING", days, lastDay.c_str());
  std::printf("  start to the main menu %.2f s (the start-up's pauses included)\n",
              (seen.at[kMenu] - door.started()));
  namespace fs = std::filesystem;
  double summaryMb = fs::exists(dir.File("QUINTARA.RES"))
                         ? static_cast<double>(fs::file_size(dir.File("QUINTARA.RES"))) / (1024.0 * 1024.0)
                         : 0.0;
  std::string playerFile = fs::exists(dir.File("QUINTARA.DAT"))
                               ? std::to_string(fs::file_size(dir.File("QUINTARA.DAT"))) + " bytes (the new month's)"
                               : "removed";
  std::printf("  summary file %.1f MB, player file %s\n", summaryMb, playerFile.c_str());

  door.Send("7");
  door.WaitFor("Return to the BBS", 5);
  door.Send("Y");
  if (door.WaitExit(30) < 0) {
    std::printf("the door did not end after the quit\n");
    return 1;
  }
  double hwmMb = static_cast<double>(hwm) / 1024.0;
  double maxrssMb = static_cast<double>(door.usage().ru_maxrss) / 1024.0;
  std::printf("peak memory of the door: VmHWM at the menu %.1f MB, ru_maxrss %.1f MB", hwmMb, maxrssMb);
  if (players == kGoalPlayers) {
    std::printf("  (goal under %.0f MB)  %s\n", kGoalPeakMb, bench::Verdict(hwmMb < kGoalPeakMb && maxrssMb < kGoalPeakMb));
  } else {
    std::printf("  (the goal of %.0f MB is for %d players)\n", kGoalPeakMb, kGoalPlayers);
  }
  return 0;
}
