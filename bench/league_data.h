// A big league for the benchmarks: a player file of many players who have
// played the first two weeks of the month, and the champions record of
// that month with a day champion for each day.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "formats/champ_file.h"
#include "formats/player_file.h"

namespace bench {

// Writes `players` records ("PLAYER 1" ...) to `path` a block at a time,
// so that the benchmark's own memory stays small. Scores are spread so
// that the ranking has real work to do and some totals are equal.
inline void WritePlayerFile(const std::string& path, int players, const std::string& lastPlayed) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  for (int i = 1; i <= players; ++i) {
    PlayerRec p;
    p.PlayerName = "PLAYER " + std::to_string(i);
    p.LastPlayed = lastPlayed;
    for (int d = 1; d <= 14; ++d) {
      p.DayScore[d] = static_cast<Score>((static_cast<int64_t>(i) * 7919 + d * 104729) % 5000) * kScoreUnit;
      p.MonthScore += p.DayScore[d];
      p.DayPlayed[d] = true;
      p.HandsAllowed[d] = 3;
      p.HandsPlayed[d] = 3;
    }
    p.DaysPlayed = 14;
    p.Wins = static_cast<int16_t>(i % 20);
    p.FreeHands = static_cast<int16_t>(i % 7);
    block += EncodePlayer(p);
    if (block.size() >= (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// The champions record of a month that began on `lastMonthDate`, last
// opened on day `lastDay`, with a day champion among the first 62,000
// records for each day (the file holds day champions' record numbers in 16
// bits).
inline void WriteChampsFile(const std::string& path, const std::string& lastMonthDate, int lastDay) {
  ChampRec c;
  c.LastMonthName = "No Champ";
  c.LastMonthDate = lastMonthDate;
  c.AllTimeName = "Nobody";
  c.AllTimeDate = lastMonthDate;
  for (int d = 1; d <= 31; ++d) {
    c.DayChampName[d] = "PLAYER " + std::to_string(d * 2000);
    c.DayChampRecNo[d] = d * 2000;
    c.DayChampScore[d] = 4999 * kScoreUnit;
  }
  c.LastDay = static_cast<int16_t>(lastDay);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string bytes = EncodeChamps(c);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bench
