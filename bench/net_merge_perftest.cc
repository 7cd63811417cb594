// The hub of a large network on the real file system: 1,000 members with
// 1,000 players each and 100 members with 1,000 players each (and the hub's
// own 1,000), side by side. Each member's score sheet lies in binkd's
// inbound as the packet binkd received; the hub then runs as binkd's exec
// runs it: the toss takes every sheet, the send merges them and attaches
// each member's part of the table. Printed for each size: the toss, the
// merge and send, their sum, the most any one member receives, the outbound
// of the merge, the hub's peak memory, and a second run with nothing new,
// beside the goals. Each hub runs in a process of its own (this program
// again), so that its peak memory is its own.
//
//   net_merge_perftest [members:players ...]   (default 1000:1000 100:1000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "formats/champ_file.h"
#include "formats/hands_record.h"
#include "formats/player_file.h"
#include "formats/test_league_files.h"
#include "net/league_reader.h"
#include "net/net_spool.h"
#include "net/net_standings.h"
#include "net/network.h"
#include "net/packet.h"
#include "platform/clock.h"
#include "platform/fake_env.h"
#include "platform/posix_file_system.h"
#include "tests/child_process.h"

namespace {

constexpr double kGoalRunSeconds = 10.0;
constexpr double kGoalMemberMb = 1.0;
constexpr double kGoalOutboundGb = 1.0;
constexpr double kGoalPeakMb = 64.0;
const NetMonth kJune{2026, 6};

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string SettingsText(const std::string& dir, int members) {
  std::string text = "Network BENCH\nAddress 1:1/1\nBBS The Hub\nRole hub\nOutbound " + dir + "/out\nInbound " + dir + "/in\n";
  for (int m = 0; m < members; ++m) text += "Member 1:2/" + std::to_string(m + 1) + " pw" + std::to_string(m) + "\n";
  return text;
}

NetPlayer RandomPlayer(const std::string& name, std::mt19937& scores) {
  return NetPlayer{name, static_cast<int64_t>(scores() % 2000000), 1 + static_cast<int>(scores() % 20),
                   static_cast<int>(scores() % 10)};
}

// The hub's game directory in mid-June: the network's hands, the hub's own
// league of `players` players dealing them, and every member's sheet in
// binkd's inbound. Returns the bytes of the sheets.
size_t Prepare(const std::string& dir, int members, int players) {
  namespace fs = std::filesystem;
  for (const char* sub : {"game", "out", "in"}) fs::create_directories(dir + "/" + sub);
  const std::string game = dir + "/game";
  fs::create_directories(game + "/network/hands");
  Write(game + "/QUINTARA.NET", SettingsText(dir, members));
  std::mt19937 rng(7);
  const std::string hands = ShuffledMonth(DaysOf(kJune), rng, [](int) {});
  Write(game + "/" + NetHandsPath(kJune), hands);
  Write(game + "/QUINTARA.HND", hands);
  Write(game + "/network/month", "2026-06 network " + HandsDigest(hands) + "\r\n");
  Write(game + "/" + league_path::kChamps, EncodeChamps(Champs(20)));
  std::mt19937 scores(11);
  std::string records;
  for (int p = 0; p < players; ++p) {
    NetPlayer n = RandomPlayer("HUB PLAYER " + std::to_string(p), scores);
    PlayerRec rec;
    rec.PlayerName = n.name;
    rec.MonthScore = n.score * kScoreUnit;
    rec.DaysPlayed = static_cast<int16_t>(n.days);
    rec.Wins = static_cast<int16_t>(n.wins);
    rec.LastPlayed = "06-20-2026";
    records += EncodePlayer(rec);
  }
  Write(game + "/" + league_path::kPlayers, records);

  size_t bytes = 0;
  const FtnAddress hub{1, 1, 1, 0};
  for (int m = 0; m < members; ++m) {
    ScoreSheet sheet{"Member Board " + std::to_string(m + 1), HandsDigest(hands), {}};
    for (int p = 0; p < players; ++p) sheet.players.push_back(RandomPlayer("PLAYER " + std::to_string(m) + "-" + std::to_string(p), scores));
    const FtnAddress from{1, 2, m + 1, 0};
    PacketHeader h{PacketKind::kScores, "BENCH", kJune, from, hub, static_cast<uint64_t>(m + 1)};
    std::string packet = EncodePacket(h, EncodeScoreSheet(sheet), "pw" + std::to_string(m));
    bytes += packet.size();
    Write(dir + "/in/qs_2026-06_" + FtnAddressFileKey(from) + "_" + FtnAddressFileKey(hub) + ".qnp", packet);
  }
  return bytes;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The hub's run, in this process: its figures as "name value" lines.
int RunHub(const std::string& dir, int members) {
  namespace fs = std::filesystem;
  fs::current_path(dir + "/game");
  platform::FakeEnv fake;  // the clock and the waits; the files are real
  fake.clock.Set("06-20-2026", 12 * 3600.0);
  platform::PosixFileSystem files;
  std::string error;
  std::optional<NetSettings> settings = ParseNetSettings(SettingsText(dir, members), error);
  if (!settings) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Network hub(*settings, dir + "/game", files, fake.clock, fake.waiter);
  auto start = std::chrono::steady_clock::now();
  NetReport tossed = hub.Toss();
  const double toss = Seconds(start);
  start = std::chrono::steady_clock::now();
  NetReport sent = hub.Send();
  const double send = Seconds(start);
  const long peak = bench::PeakKilobytes();
  start = std::chrono::steady_clock::now();
  NetReport again = hub.Send();
  const double idle = Seconds(start);

  // What each member receives: its packets in the outbound.
  std::map<std::string, uintmax_t> perMember;
  uintmax_t outbound = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir + "/game/network/out")) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const std::string to = name.substr(name.rfind('_') + 1);
    perMember[to] += entry.file_size();
    outbound += entry.file_size();
  }
  uintmax_t most = 0;
  for (const auto& [to, size] : perMember) most = std::max(most, size);
  std::string error2;
  std::optional<NetStandings> own = DecodeStandings(platform::ReadWholeFile(files, kNetStandingsFileName, platform::Share::kNone), error2);
  std::printf("taken %d\nrefused %d\nsent %d\nsent_again %d\ntoss %.3f\nsend %.3f\nidle %.3f\npeak_kb %ld\n", tossed.taken,
              tossed.refused, sent.sent, again.sent, toss, send, idle, peak);
  std::printf("outbound %ju\nmost %ju\nmembers_served %zu\ntable_players %lld\n", outbound, most, perMember.size(),
              own ? static_cast<long long>(own->players) : -1LL);
  return 0;
}

struct Figures {
  std::map<std::string, double> values;
  double operator[](const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? -1 : it->second;
  }
};

Figures RunChild(const std::string& dir, int members) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  e2e::ChildOptions hub;
  hub.argv = {std::filesystem::read_symlink("/proc/self/exe").string(), "--hub", dir, std::to_string(members)};
  hub.stdout_fd = pipeFds[1];
  hub.stderr_fd = 2;
  e2e::ChildProcess child;
  const bool started = child.Start(hub);
  close(pipeFds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  const std::optional<int> status = started ? child.WaitExit(3600) : std::nullopt;
  Figures f;
  std::istringstream lines(output);
  std::string key;
  double value;
  while (lines >> key >> value) f.values[key] = value;
  if (status != 0) f.values.clear();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--hub") return RunHub(argv[2], std::atoi(argv[3]));
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; ++i) {
    int members = 0, players = 0;
    if (std::sscanf(argv[i], "%d:%d", &members, &players) != 2 || members < 1 || members > 1000 || players < 0 ||
        players > 10000) {
      std::fprintf(stderr, "usage: net_merge_perftest [members:players ...]  (members 1 to 1000, players 0 to 10000)\n");
      return 2;
    }
    sizes.emplace_back(members, players);
  }
  if (sizes.empty()) sizes = {{1000, 1000}, {100, 1000}};

  std::vector<Figures> figures;
  std::vector<double> sheetMb;
  for (const auto& [members, players] : sizes) {
    char name[] = "/tmp/quintara-netbench-XXXXXX";
    const std::string dir = mkdtemp(name);
    sheetMb.push_back(static_cast<double>(Prepare(dir, members, players)) / 1e6);
    figures.push_back(RunChild(dir, members));
    std::filesystem::remove_all(dir);
  }

  std::printf("The hub's toss, merge and send (the hub with as many players as each member)\n");
  std::printf("  %-36s", "");
  for (const auto& [members, players] : sizes) {
    std::string head = std::to_string(members) + " x " + std::to_string(players);
    std::printf(" %14s", head.c_str());
  }
  std::printf("   goal\n");
  bool allOk = true;
  auto row = [&](const char* what, const std::function<double(size_t)>& value, const char* format, double goal,
                 const char* goalText) {
    std::printf("  %-36s", what);
    bool ok = true;
    for (size_t i = 0; i < sizes.size(); ++i) {
      double v = figures[i].values.empty() ? -1 : value(i);
      char cell[32];
      std::snprintf(cell, sizeof cell, format, v);
      std::printf(" %14s", cell);
      if (goal > 0 && (v < 0 || v > goal)) ok = false;
    }
    if (goal > 0) {
      std::printf("   %s  %s", goalText, bench::Verdict(ok));
      allOk = allOk && ok;
    }
    std::printf("\n");
  };
  row("players in the network table", [&](size_t i) { return figures[i]["table_players"]; }, "%.0f", 0, "");
  row("sheets in the inbound (MB)", [&](size_t i) { return sheetMb[i]; }, "%.1f", 0, "");
  row("sheets taken", [&](size_t i) { return figures[i]["taken"]; }, "%.0f", 0, "");
  row("toss (s)", [&](size_t i) { return figures[i]["toss"]; }, "%.2f", 0, "");
  row("merge and send (s)", [&](size_t i) { return figures[i]["send"]; }, "%.2f", 0, "");
  row("toss + merge + send (s)", [&](size_t i) { return figures[i]["toss"] + figures[i]["send"]; }, "%.2f",
      kGoalRunSeconds, "under 10 s");
  row("packets attached", [&](size_t i) { return figures[i]["sent"]; }, "%.0f", 0, "");
  row("most to one member (MB)", [&](size_t i) { return figures[i]["most"] / 1048576.0; }, "%.3f", kGoalMemberMb,
      "at most 1 MB");
  row("outbound of the merge (GB)", [&](size_t i) { return figures[i]["outbound"] / 1073741824.0; }, "%.3f",
      kGoalOutboundGb, "under 1 GB");
  row("hub's peak memory (MB)", [&](size_t i) { return figures[i]["peak_kb"] / 1024.0; }, "%.1f", kGoalPeakMb,
      "under 64 MB");
  row("a second run, nothing new (s)", [&](size_t i) { return figures[i]["idle"]; }, "%.2f", 0, "");
  row("packets of the second run", [&](size_t i) { return figures[i]["sent_again"]; }, "%.0f", 0, "");
  return allOk ? 0 : 1;
}
