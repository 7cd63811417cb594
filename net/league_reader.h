// What the network reads of the league's own files: the month the player
// file belongs to and its players, and the month's hands file. Read the
// way a node of the door reads them: the champions file held exclusively
// while the player file is read, as a node holds it for its roll-over, so
// no month is closed under the reader.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/champ_file.h"
#include "formats/file_names.h"
#include "formats/hands_record.h"
#include "formats/player_file.h"
#include "net/net_month.h"
#include "net/score_sheet.h"

namespace platform {
class FileSystem;
class Waiter;
}  // namespace platform

// The league's files, named as the door names them (the door's game file
// name and each format's extension).
namespace league_path {
inline const std::string kPlayers = PlayerFileName(kGameFileName);
inline const std::string kChamps = ChampFileName(kGameFileName);
inline const std::string kClosingMark = ClosingMarkFileName(kGameFileName);
inline const std::string kHands = HandsFileName(kGameFileName);
}  // namespace league_path

struct LeaguePlayers {
  NetMonth month;                  // the month the player file belongs to
  std::vector<NetPlayer> players;  // in file order, names cleaned
};

// The league's current month and its players; nothing (with `why`) before
// the first run, while a month's close is under way or unfinished, or when
// the champions record does not name a month.
std::optional<LeaguePlayers> ReadLeaguePlayers(platform::FileSystem& files, platform::Waiter& waiter, std::string& why);

// The players of PlayerRec records (504 bytes each, a torn last one
// dropped) as the network sends them: names cleaned, the first of two
// records of one name kept, empty names left out, numbers brought into
// their range for `month`.
std::vector<NetPlayer> NetPlayersOf(std::string_view records, const NetMonth& month);

// The month's hands file as it stands (its whole bytes); "" when missing.
std::string ReadLeagueHands(platform::FileSystem& files, platform::Waiter& waiter);
