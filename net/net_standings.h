// The network standings QUINTARA.NST: the part of one month's network table
// that one board receives, made by the hub after each merge (the payload of
// a "standings" packet, one for each member, and the hub's own file) and
// shown by the door. What a board receives is bounded whatever the size of
// the network: the top of the table (up to kNetTopRows players) and the
// board's own players ranked below it, with the counts of the whole table.
//
//   QUINTARA NETWORK STANDINGS 2         CR LF after every line
//   Network: QLEAGUE
//   Month: 2026-06
//   Hub: 21:1/100
//   Made: 06-15-2026 12:00:00            the hub's clock at the merge
//   For: 21:1/101                        the board this part is made for
//   Players: 250000\t1001                every player and every board of
//                                        the network's table
//   Board: 21:1/101\t12\tThe Crystal Cave  each board the part names:
//                                        address, players, name
//   Champion: 2026-05\t98765\t28\t61\t21:1/102\tNight Owl\tJANE ROE
//                                        last month's network champion
//                                        (month, score, days, wins, board's
//                                        address and name, player); none
//                                        before the first month
//   Player: 12345\t7\t9\t21:1/101\tJOHN DOE  the top of the table, ranked
//                                        from 1: score, days, wins, board,
//                                        name
//   Own: 1234\t80\t2\t1\tANN LEE           the For board's players ranked
//                                        below the top, by rank: rank,
//                                        score, days, wins, name
//
// Players are ranked by their month score, the highest first. Equal scores
// keep the order of the boards (the hub first, then its members in the
// order of the hub's QUINTARA.NET) and then each board's own order (its
// player file's). The champion is the first of the table.
//
// The first version of the file ("QUINTARA NETWORK STANDINGS 1", from hubs
// of earlier releases) has no For and Players lines and holds every player
// of the table; it is read as a part that is the whole table.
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
// The top of the table every board receives: 84 pages of twelve.
constexpr size_t kNetTopRows = 1000;
// The most a board receives (and reads) of a table of this version; a full
// top and a board of kMaxSheetPlayers players with the longest names and
// scores stay below it.
constexpr size_t kMaxBoardTableBytes = 1 << 20;
// The limits of the first version, which held the whole table.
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

// A player of the For board below the top, with its rank in the whole table.
struct NetRankedRow {
  int64_t rank = 0;
  NetRow row;
  bool operator==(const NetRankedRow&) const = default;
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
  // The board this part is made for; nothing in a whole table of the first
  // version.
  std::optional<FtnAddress> forBoard;
  int64_t players = 0;     // in the whole table
  int64_t boardCount = 0;  // in the whole table
  std::vector<NetBoard> boards;  // the boards the part names
  std::optional<NetChampion> champion;
  std::vector<NetRow> rows;        // ranked 1 to rows.size()
  std::vector<NetRankedRow> own;   // the For board's players below the rows
  bool operator==(const NetStandings&) const = default;

  // The board's name for a row; "" for an address not in the part.
  std::string BoardName(const FtnAddress& address) const;
  // True when the part holds every player of the table.
  bool Whole() const { return static_cast<int64_t>(rows.size()) == players; }
};

// Writes the current version, made for `forBoard` (the hub when it is not
// set); the counts are at least what the part itself holds.
std::string EncodeStandings(const NetStandings& standings);
// The standings, or nothing with `error` naming the line that is wrong: a
// line of an unknown form, a number out of range, a row of a board not in
// the part or out of rank order, more rows or boards than the limits, a
// part larger than a board receives.
std::optional<NetStandings> DecodeStandings(std::string_view text, std::string& error);

// Last month's champion from last month's table: its first row; nothing
// when the table has none.
std::optional<NetChampion> ChampionOf(const NetStandings& lastMonth);
