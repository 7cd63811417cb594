/*
 * Takes the month, the players and the hands from the league's files for the network.
 * ReadLeaguePlayers opens the champions file first and holds it while it checks for an unfinished
 * close and reads the player file, then hands the raw records to NetPlayersOf. Both readers do
 * their reading inside NetRetried.
 */
#include "net/league_reader.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "formats/champ_file.h"
#include "formats/hands_record.h"
#include "formats/player_file.h"
#include "net/net_spool.h"
#include "net/net_text.h"
#include "platform/coding.h"
#include "platform/files.h"

std::vector<NetPlayer> NetPlayersOf(std::string_view records, const NetMonth& month) {
  namespace f = player_field;
  std::vector<NetPlayer> players;
  std::unordered_set<std::string> names;
  const int days = DaysOf(month);
  for (size_t at = 0; at + kPlayerRecSize <= records.size(); at += kPlayerRecSize) {
    std::string_view record = records.substr(at, kPlayerRecSize);
    NetPlayer p;
    p.name = CleanNetName(record.substr(f::kPlayerName, kPlayerNameWidth), kNetPlayerNameMax);
    // insert reports false for a key already seen, so a later record of the same name is dropped,
    // whatever its score.
    if (p.name.empty() || !names.insert(NetPlayerKey(p.name)).second) continue;
    Score score = platform::GetInt64(record, f::kMonthScore);
    p.score = std::clamp<int64_t>(score / kScoreUnit, 0, kMaxNetScore);
    p.days = std::clamp<int>(platform::GetInt16(record, f::kDaysPlayed), 0, days);
    // The limit uses the days already clamped: 40 days in June become 30, and the wins then stop
    // at 30 * kHandsPerDay.
    p.wins = std::clamp<int>(platform::GetInt16(record, f::kWins), 0, p.days * kHandsPerDay);
    players.push_back(std::move(p));
  }
  return players;
}

std::optional<LeaguePlayers> ReadLeaguePlayers(platform::FileSystem& files, platform::Waiter& waiter, std::string& why) {
  using platform::Access;
  using platform::Share;
  if (!files.Exists(league_path::kChamps)) {
    why = "the league has not started yet (no " + std::string(league_path::kChamps) + ")";
    return std::nullopt;
  }
  return NetRetried(waiter, [&]() -> std::optional<LeaguePlayers> {
    // The handle lives to the end of the lambda, so the file stays held until the players are
    // read.
    std::unique_ptr<platform::File> champs = files.Open(league_path::kChamps, Access::kRead, Share::kExclusive);
    std::string record = platform::ReadRecord(*champs, 1, kChampRecSize);
    if (record.size() != kChampRecSize) {
      why = "the champions file holds no whole record";
      return std::nullopt;
    }
    // Looked for after the champions file is held, so a close cannot begin between this test and
    // the read.
    if (files.Exists(league_path::kClosingMark)) {
      why = "a month's close is under way or unfinished";
      return std::nullopt;
    }
    std::optional<NetMonth> month = MonthOfDate(DecodeChamps(record).LastMonthDate);
    if (!month) {
      why = "the champions record names no month";
      return std::nullopt;
    }
    LeaguePlayers league{*month, {}};
    // A missing player file is no failure: the month comes back with an empty list.
    if (files.Exists(league_path::kPlayers)) {
      std::string records = platform::ReadWholeFile(files, league_path::kPlayers, Share::kShared);
      league.players = NetPlayersOf(records, *month);
    }
    return league;
  });
}

std::string ReadLeagueHands(platform::FileSystem& files, platform::Waiter& waiter) {
  if (!files.Exists(league_path::kHands)) return std::string();
  return NetRetried(waiter, [&] { return platform::ReadWholeFile(files, league_path::kHands, platform::Share::kShared); });
}
