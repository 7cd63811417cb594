// The player data file QUINTARA.DAT: one 504-byte PlayerRec per player of
// the month. The codec is shared by the door and the record editor, so it
// depends on nothing but the record and the field helpers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/league_records.h"

// The file's name: the game file name (formats/file_names.h) and ".DAT".
constexpr std::string_view kPlayerFileExtension = ".DAT";
std::string PlayerFileName(std::string_view game);
// The player file of the month being closed, renamed from the player file
// while the close is under way (".CLP").
constexpr std::string_view kClosingPlayersExtension = ".CLP";
std::string ClosingPlayersFileName(std::string_view game);
// zv_edit's copy of the player file as it was before its last deletion
// (".OLD").
constexpr std::string_view kPlayerBackupExtension = ".OLD";
std::string PlayerBackupFileName(std::string_view game);

constexpr size_t kPlayerRecSize = 504;
constexpr size_t kPlayerNameWidth = 30;

// Byte offsets of the fields, for readers that pick single fields out of a
// record without decoding all of it.
namespace player_field {
constexpr size_t kPlayerName = 0;
constexpr size_t kDayScore = 30;
constexpr size_t kMonthScore = 286;
constexpr size_t kDaysPlayed = 294;
constexpr size_t kWins = 296;
constexpr size_t kHandsPlayed = 298;
constexpr size_t kHandsAllowed = 362;
constexpr size_t kFreeHands = 426;
constexpr size_t kLastPlayed = 428;
constexpr size_t kDayPlayed = 438;
constexpr size_t kExtraDays = 502;
}  // namespace player_field

// The record's 504 bytes. Texts are cut to their field and padded with
// blanks; element 0 of the day arrays is written as it is held.
std::string EncodePlayer(const PlayerRec& player);
// A record from 504 bytes (texts keep their padding). Fewer bytes give a
// new, empty record.
PlayerRec DecodePlayer(std::string_view bytes);

// The name a record is found by: the first 30 characters (what the field
// holds), trimmed of blanks on both sides, in capitals.
std::string PlayerKey(std::string_view name);
