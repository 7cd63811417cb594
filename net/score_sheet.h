// A board's score sheet: its whole month as the network sees it, the
// payload of a "scores" packet.
//
//   Board: The Crystal Cave              the sending board's name
//   Hands: <64 hex digits>               SHA-256 of the month's network
//                                        hands the board deals
//   Player: 12345\t7\t9\tJOHN DOE          month score (whole points), days
//                                        played, hands won, name
//
// Lines end in CR LF. A sheet holds the board's whole current month, so
// the newest one replaces every earlier one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_month.h"

constexpr size_t kNetPlayerNameMax = 30;
constexpr size_t kMaxSheetPlayers = 10000;
// The largest monthly score a player record holds, in whole points.
constexpr int64_t kMaxNetScore = 922337203685477;

struct NetPlayer {
  std::string name;
  int64_t score = 0;  // whole points
  int days = 0;
  int wins = 0;
  bool operator==(const NetPlayer&) const = default;
};

struct ScoreSheet {
  std::string board;
  std::string hands;  // the digest of the network hands the month uses
  std::vector<NetPlayer> players;
  bool operator==(const ScoreSheet&) const = default;
};

std::string EncodeScoreSheet(const ScoreSheet& sheet);
// The sheet of `month`, or nothing with `error` saying why: a line of an
// unknown form, a number out of its range (days beyond the month's, more
// wins than ten hands a day played), a name that is empty once cleaned or
// that comes twice, too many players. Names are cleaned of control codes
// and cut to 30 characters.
std::optional<ScoreSheet> DecodeScoreSheet(std::string_view payload, const NetMonth& month, std::string& error);

// The name a player is known by in a sheet: cleaned and in capitals, as
// the door keeps its callers' names.
std::string NetPlayerKey(std::string_view name);
