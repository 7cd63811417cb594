// The two bulletin files: the league's top ten with the all-time and last
// month's champions, with ANSI colours and in plain text.
#pragma once

#include <string>
#include <vector>

#include "league/league_state.h"

// One ranked line's figures.
struct BulletinEntry {
  std::string PlayerName;
  Score MonthScore = 0;
  Score Bonus = 0;
  int Wins = 0;
  int DaysPlayed = 0;
  Score TodayScore = 0;
};

struct BulletinTexts {
  std::string Ansi;
  std::string Plain;
};

// Both files' bytes (CP437, CR LF) for the champions and the ranked lines
// (rank 1 first, at most 10 are written).
BulletinTexts FormatBulletins(const std::string& gameTitle, const ChampRec& champs,
                              const std::vector<BulletinEntry>& ranked);
