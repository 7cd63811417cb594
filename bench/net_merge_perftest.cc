// The hub's merge of the network standings: 100 members with 1,000 players
// each (the number of members and players may be given), from the sheets as
// tossing leaves them in network/sheets/ of a game directory under /tmp, on
// the real file system. Prints the merge (reading, checking and ranking
// every sheet), the standings file written, a whole send (the merge and the
// table to every member as a packet of its own), the peak memory, and the
// peak after the merge run again and again (flat: nothing grows from one
// merge to the next).
//
//   net_merge_perftest [members] [players]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/figures.h"
#include "formats/hands_record.h"
#include "net/net_spool.h"
#include "net/net_standings.h"
#include "net/network.h"
#include "net/packet.h"
#include "platform/clock.h"
#include "platform/fake_env.h"
#include "platform/posix_file_system.h"

namespace {

using bench::Measure;
using bench::PeakKilobytes;

constexpr double kGoalMergeMs = 1000.0;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

int main(int argc, char** argv) {
  const int members = argc > 1 ? std::atoi(argv[1]) : 100;
  const int players = argc > 2 ? std::atoi(argv[2]) : 1000;
  char name[] = "/tmp/quintara-netbench-XXXXXX";
  const std::string dir = mkdtemp(name);
  std::filesystem::create_directories(dir + "/game");
  std::filesystem::create_directories(dir + "/out");
  std::filesystem::create_directories(dir + "/in");
  std::filesystem::current_path(dir + "/game");

  platform::FakeEnv fake;  // for the generator's seed; the files are real
  fake.clock.Set("06-20-2026", 12 * 3600.0);
  platform::PosixFileSystem files;
  const NetMonth june{2026, 6};

  std::string text = "Network BENCH\nAddress 1:1/1\nBBS The Hub\nRole hub\nOutbound " + dir + "/out\nInbound " + dir + "/in\n";
  for (int m = 0; m < members; ++m) text += "Member 1:2/" + std::to_string(m + 1) + " pw" + std::to_string(m) + "\n";
  std::string error;
  std::optional<NetSettings> settings = ParseNetSettings(text, error);
  if (!settings) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  MakeSpool(files);
  std::mt19937 rng(7);
  std::string hands = ShuffledMonth(DaysOf(june), rng, [](int) {});
  Write(NetHandsPath(june), hands);
  const std::string digest = HandsDigest(hands);

  // The members' sheets as tossing keeps them: the packets that brought them.
  size_t sheetBytes = 0;
  std::mt19937 scores(11);
  for (int m = 0; m < members; ++m) {
    ScoreSheet sheet{"Member Board " + std::to_string(m + 1), digest, {}};
    for (int p = 0; p < players; ++p) {
      sheet.players.push_back(NetPlayer{"PLAYER " + std::to_string(m) + "-" + std::to_string(p),
                                        static_cast<int64_t>(scores() % 2000000), 1 + static_cast<int>(scores() % 20),
                                        static_cast<int>(scores() % 10)});
    }
    PacketHeader h{PacketKind::kScores, "BENCH", june, settings->members[m].address, settings->address,
                   static_cast<uint64_t>(m + 1)};
    std::string packet = EncodePacket(h, EncodeScoreSheet(sheet), settings->members[m].password);
    sheetBytes += packet.size();
    Write(NetSheetPath(h.from, june), packet);
  }
  std::printf("%d members with %d players each: %d players, sheets %.1f MB\n", members, players, members * players,
              static_cast<double>(sheetBytes) / 1e6);

  Network hub(*settings, dir + "/game", files, fake.clock, fake.waiter);
  std::optional<NetStandings> table;
  Measure("merge (read, check, rank every sheet)", members == 100 && players == 1000 ? kGoalMergeMs : 0,
          [&] { table = hub.MergeMonth(june); });
  if (!table || table->rows.size() != static_cast<size_t>(members) * players) {
    std::printf("  THE MERGE DID NOT HOLD EVERY PLAYER\n");
    return 1;
  }
  std::string encoded;
  Measure("standings file encoded and written", 0, [&] {
    encoded = EncodeStandings(*table);
    platform::ReplaceWholeFile(files, kNetStandingsFileName, encoded);
  });
  std::printf("    standings file %.1f MB, first %s with %lld\n", static_cast<double>(encoded.size()) / 1e6,
              table->rows[0].name.c_str(), static_cast<long long>(table->rows[0].score));
  table.reset();
  encoded.clear();
  encoded.shrink_to_fit();

  long afterFirst = PeakKilobytes();
  for (int round = 0; round < 5; ++round) hub.MergeMonth(june);
  std::printf("  peak memory after one merge %.1f MB, after five more %.1f MB  %s\n",
              static_cast<double>(afterFirst) / 1024.0, static_cast<double>(PeakKilobytes()) / 1024.0,
              PeakKilobytes() <= afterFirst + 1024 ? "flat" : "GROWS");

  NetReport report;
  Measure("send: the merge and the table to every member", 0, [&] { report = hub.Send(); });
  uintmax_t out = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/game/network/out")) out += entry.file_size();
  std::printf("    %d packets attached, %.1f MB in the outbound\n", report.sent, static_cast<double>(out) / 1e6);
  std::printf("  process peak memory %.1f MB\n", static_cast<double>(PeakKilobytes()) / 1024.0);

  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
