// A league in memory for the web tests: players with their day scores, the
// champions record of their month, the configuration, written into a
// MemFileSystem as the door writes them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/champ_file.h"
#include "formats/player_file.h"
#include "formats/test_league_files.h"
#include "platform/clock.h"
#include "platform/mem_file_system.h"
#include "platform/waiter.h"

namespace web_test {

// A player who scored `perDay` points on each of the days given.
inline PlayerRec Player(const std::string& name, std::vector<std::pair<int, int64_t>> days, int wins = 0) {
  PlayerRec p;
  p.PlayerName = name;
  p.LastPlayed = "06-15-2026";
  for (auto [day, points] : days) {
    p.DayScore[static_cast<size_t>(day)] = points * kScoreUnit;
    p.MonthScore += points * kScoreUnit;
    p.DayPlayed[static_cast<size_t>(day)] = true;
    p.HandsAllowed[static_cast<size_t>(day)] = 3;
    p.HandsPlayed[static_cast<size_t>(day)] = 3;
    ++p.DaysPlayed;
  }
  p.Wins = static_cast<int16_t>(wins);
  return p;
}

// The 14 lines of a configuration: the BBS's name and the multi-node flag.
inline std::string Config(const std::string& bbsName, bool multiNode) {
  const std::string lines[] = {bbsName, "Orla Fenwick", multiNode ? "Y" : "N", "LOG", "Synchronet", "DOOR.SYS",
                               "BULLETIN.ASC", "BULLETIN.ANS", "", "", "", "3", "2", "20"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct League {
  platform::MemFileSystem files;
  platform::FakeClock clock{"06-15-2026", 12 * 3600.0};
  platform::FakeWaiter waiter{clock};

  void Put(const std::vector<PlayerRec>& players, const ChampRec& champs = Champs(15)) {
    files.Put("QUINTARA.DAT", PlayerFile(players));
    files.Put("QUINTARA.CHP", EncodeChamps(champs));
  }
};

}  // namespace web_test
