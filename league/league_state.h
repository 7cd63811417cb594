// The league's records in memory and the caller's state that the game and
// the league share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/league_records.h"

namespace platform {
class File;
}

// The game settings read from configuration lines 12 to 14.
struct GameSettings {
  int HandsPerDay = 1;
  int ExtraDaysPerDay = 0;
  int PlayAheadDay = 31;      // working value (the make-up offer may set 32)
  int PlayAheadDayRead = 31;  // as read
};

// What the visit's DailyMaintenance did.
enum class RollOverKind { kNone, kFirstRun, kNewDay, kNewMonth };

// The caller's league state for the visit.
struct LeagueState {
  PlayerRec Player;        // the caller's record buffer
  int32_t PlayerRecNo = 0; // 0 while not stored yet
  ChampRec Champs;         // the champions record buffer
  OnlineRec Online;        // the who-is-online work buffer
  int Today = 0;           // day of the month at start
  int PlayDay = 0;         // the day whose hands are played
  int OnlineDay = 0;       // the calendar day the who-is-online slot shows
  bool CanPlayToday = false;
  int MissedDays = 0;
  int AheadDays = 0;
  GameSettings Settings;
  // The who-is-online file, open from OnLineLogIn to OnLineLogOut.
  std::shared_ptr<platform::File> OnlineFile;
  // The month the caller's record belongs to: the champions record's
  // LastMonthDate as the visit's DailyMaintenance left it ("" before).
  std::string MonthDate;
  // Set once a write found that month closed by another node's roll-over:
  // the visit's record and champions are no longer stored.
  bool MonthClosed = false;
  RollOverKind RollOver = RollOverKind::kNone;
  // Above 0 while this node holds league files exclusively for the
  // roll-over.
  int RollOverHolds = 0;
  // The visit ended in the middle of this node's roll-over (the caller hung
  // up at its waiting screen): the champions record is half made, and the
  // next visit completes it.
  bool RollOverUnfinished = false;
};

extern LeagueState League;
