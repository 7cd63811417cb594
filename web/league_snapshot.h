// The league as the web pages show it: the champions record, the month's
// players ranked as the door's standings rank them (the month score plus
// 5,000 for each day won, equal totals in record order), the first of them
// whole, and the count of all. Read the way a node of the door reads the
// files, under the sharing rule of formats/share_mode.h, holding a lock
// only for one read at a time, so a door never waits on the reader for
// more than a moment; nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/league_records.h"
#include "net/net_month.h"
#include "platform/files.h"

namespace platform {
class Waiter;
}

struct StandingsRow {
  uint32_t recNo = 0;
  PlayerRec player;
  Score bonus = 0;  // 5,000 for each day won
  Score total = 0;  // month score plus bonus
};

struct LeagueSnapshot {
  ChampRec champs;
  NetMonth month;         // the month of the player file (the champions record's)
  int day = 0;            // the day the pages count as today, 1 to the month's last
  bool monthOver = false; // the clock is past the month; the next visit closes it
  uint64_t players = 0;   // every player of the month
  std::vector<StandingsRow> top;  // the first rows of the standings, in rank order
};

// The league's files in the current directory, the first `limit` players
// of the standings with them. `today` is the clock's "MM-DD-YYYY".
// Nothing, with `why`, when there is no league here, its champions record
// is damaged, or it stays busy (a roll-over under way, or a month's close
// that stopped before its end) through 25 tries a second apart.
std::optional<LeagueSnapshot> ReadLeagueSnapshot(platform::FileSystem& files, platform::Waiter& waiter,
                                                 platform::Share share, const std::string& today, size_t limit,
                                                 std::string& why);

// The first `limit` rows of the standings, kept while a player file is
// read record by record in record order: the rows that rank before the
// last one kept, nothing more, so a league of any size takes the memory of
// `limit` records.
class TopOfStandings {
 public:
  TopOfStandings(const ChampRec& champs, size_t limit) : champs_(champs), limit_(limit) {}
  // Record `recNo`, its 504 bytes; records come in increasing number.
  void Add(uint32_t recNo, std::string_view record);
  // The rows kept, in rank order.
  std::vector<StandingsRow> Rows() const;

 private:
  struct Kept {
    Score total = 0;
    uint32_t recNo = 0;
    std::string record;
  };
  const ChampRec& champs_;
  size_t limit_;
  std::vector<Kept> heap_;  // the last-ranked row kept on top
};
