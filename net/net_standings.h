// The network standings QUINTARA.NST: the merged table of every board's
// players for one month, made by the hub after each merge, sent to every
// member (the payload of a "standings" packet) and shown by the door.
//
//   QUINTARA NETWORK STANDINGS 1         CR LF after every line
//   Network: QLEAGUE
//   Month: 2026-06
//   Hub: 21:1/100
//   Made: 06-15-2026 12:00:00            the hub's clock at the merge
//   Board: 21:1/101\t12\tThe Crystal Cave  each board in the table: address,
//                                        players, name
//   Champion: 2026-05\t98765\t28\t61\t21:1/102\tNight Owl\tJANE ROE
//                                        last month's network champion
//                                        (month, score, days, wins, board's
//                                        address and name, player); none
//                                        before the first month
//   Player: 12345\t7\t9\t21:1/101\tJOHN DOE  ranked: score, days, wins,
//                                        board, name
//
// Players are ranked with the league's own order: the highest month score
// first, equal scores in the order of the boards and then of each board's
// own list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_names.h"
#include "net/ftn_address.h"
#include "net/net_month.h"
#include "net/score_sheet.h"

// The file's name: the game file name (formats/file_names.h) and ".NST";
// every program reads the standings of the door's game file name.
constexpr std::string_view kNetStandingsExtension = ".NST";
std::string NetStandingsFileName(std::string_view game);
inline const std::string kNetStandingsFileName = NetStandingsFileName(kGameFileName);
constexpr size_t kMaxStandingsRows = 250000;
constexpr size_t kMaxStandingsBoards = 1001;

struct NetBoard {
  FtnAddress address;
  std::string name;
  int players = 0;
  bool operator==(const NetBoard&) const = default;
};

struct NetRow {
  int64_t score = 0;
  int days = 0;
  int wins = 0;
  FtnAddress board;
  std::string name;
  bool operator==(const NetRow&) const = default;
};

struct NetChampion {
  NetMonth month;
  NetRow row;
  std::string board;
  bool operator==(const NetChampion&) const = default;
};

struct NetStandings {
  std::string network;
  NetMonth month;
  FtnAddress hub;
  std::string made;  // "MM-DD-YYYY HH:MM:SS"
  std::vector<NetBoard> boards;
  std::optional<NetChampion> champion;
  std::vector<NetRow> rows;
  bool operator==(const NetStandings&) const = default;

  // The board's name for a row; "" for an address not in the table.
  std::string BoardName(const FtnAddress& address) const;
};

std::string EncodeStandings(const NetStandings& standings);
// The standings, or nothing with `error` naming the line that is wrong: a
// line of an unknown form, a number out of range, a row of a board not in
// the table or out of rank order, more rows or boards than the limits.
std::optional<NetStandings> DecodeStandings(std::string_view text, std::string& error);

// One board's sheet for the merge.
struct BoardSheet {
  FtnAddress address;
  ScoreSheet sheet;
};
// The boards' players in one table, ranked; `boards` in the order that
// breaks ties. The result has no champion and no "made" time.
NetStandings MergeStandings(const std::string& network, const NetMonth& month, const FtnAddress& hub,
                            const std::vector<BoardSheet>& boards);
// Last month's champion from last month's merged table: its first row;
// nothing when the table has none.
std::optional<NetChampion> ChampionOf(const NetStandings& lastMonth);
