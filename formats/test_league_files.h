// Tests: the league's files as fixtures, the champions record (QUINTARA.CHP)
// as a month begins and the player file (QUINTARA.DAT) of some records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/champ_file.h"
#include "formats/player_file.h"

// The champions record of a month begun on `lastMonthDate`, last opened on
// day `lastDay`, before anyone won anything: "No Champ" the month before,
// "Nobody" of all time (since June 1st, 2026), "Nobody Yet" every day.
inline ChampRec Champs(int lastDay = 14, const std::string& lastMonthDate = "06-01-2026") {
  ChampRec c;
  c.LastMonthName = "No Champ";
  c.LastMonthDate = lastMonthDate;
  c.AllTimeName = "Nobody";
  c.AllTimeDate = "06-01-2026";
  for (int d = 1; d <= 31; ++d) c.DayChampName[static_cast<size_t>(d)] = "Nobody Yet";
  c.LastDay = static_cast<int16_t>(lastDay);
  return c;
}

// The player file of `players`, in that order.
inline std::string PlayerFile(const std::vector<PlayerRec>& players) {
  std::string out;
  for (const PlayerRec& p : players) out += EncodePlayer(p);
  return out;
}
