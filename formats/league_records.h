// The league's records as its files hold them: a player's month, the
// champions, last month's summary and a node's who-is-online slot. Their
// codecs (player_file.h, champ_file.h, summary_file.h, online_file.h) and
// every program that reads the league's files share them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
