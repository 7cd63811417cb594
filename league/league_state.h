// The league's records in memory and the caller's state that the game and
// the league share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class File;
}

// Scores are fixed-point: the value times 10,000.
using Score = int64_t;
constexpr Score kScoreUnit = 10000;

// One player's month (QUINTARA.DAT, 504 bytes a record).
struct PlayerRec {
  std::string PlayerName;             // 30
  std::array<Score, 32> DayScore{};   // index = day of month, 0 unused
  Score MonthScore = 0;
  int16_t DaysPlayed = 0;
  int16_t Wins = 0;
  std::array<int16_t, 32> HandsPlayed{};
  std::array<int16_t, 32> HandsAllowed{};
  int16_t FreeHands = 0;
  std::string LastPlayed;             // 10, "MM-DD-YYYY" or blanks
  std::array<bool, 32> DayPlayed{};
  int16_t ExtraDays = 0;
};

// The champions (QUINTARA.CHP, one record of 1374 bytes).
struct ChampRec {
  std::string LastMonthName;
  int32_t LastMonthScore = 0;  // whole points, not fixed-point
  std::string LastMonthDate;
  int16_t Reserved1 = 0;
  std::string AllTimeName;
  int32_t AllTimeScore = 0;    // whole points, not fixed-point
  std::string AllTimeDate;
  int16_t Reserved2 = 0;
  // Stored in 16 bits read as unsigned (record numbers 1 to 65,535); a
  // champion whose record number does not fit is stored as 0.
  std::array<int32_t, 32> DayChampRecNo{};
  std::array<std::string, 32> DayChampName{};
  std::array<Score, 32> DayChampScore{};
  int16_t LastDay = 0;
};

// Last month's summary (QUINTARA.RES, 114 bytes a record).
struct SummaryRec {
  std::string PlayerName;  // 30
  Score MonthScore = 0;    // before the bonus
  Score Bonus = 0;
  std::string DaysWon;     // 62: two-digit day numbers, then blanks
  int16_t DaysPlayed = 0;
  int16_t Wins = 0;
  int16_t FreeHands = 0;
};

// One node's slot of the who-is-online file (QUINTARA.OLN, 44 bytes).
struct OnlineRec {
  int16_t OnlineStatus = 0;  // 0 empty, 1 playing, 2 the caller has left
  std::string PlayerName;    // 30
  Score TodayScore = 0;      // the caller's DayScore(OnlineDay)
  int16_t HandsAllowed = 0;  // HandsAllowed(OnlineDay)
  int16_t HandsPlayed = 0;   // HandsPlayed(OnlineDay)
};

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
};

extern LeagueState League;
