// The month's race: the month score of the leading players after each day
// of the month, drawn as an SVG element for the page itself (no script, no
// file fetched), one line a player with its own colour and dash pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "web/league_snapshot.h"

struct RaceLine {
  std::string name;             // as the league file holds it (code page 437)
  std::vector<int64_t> points;  // the month score in whole points after days 1, 2, ...
};

// The lines of the first `players` rows of the standings, from their day
// scores, day 1 to the snapshot's day.
std::vector<RaceLine> RaceLines(const LeagueSnapshot& snapshot, size_t players);

// How line i is drawn, in the chart and in its legend.
struct RaceStyle {
  const char* colour;
  const char* dash;  // an SVG stroke-dasharray; "" for a solid line
};
RaceStyle RaceStyleOf(size_t line);
constexpr size_t kRaceStyles = 5;

// The chart over the days 1 to `days` of the month named `monthName`, as an
// <svg> element with its title and description; "" when there are no lines.
std::string RaceChartSvg(const std::vector<RaceLine>& lines, int days, const std::string& monthName);
// A short line drawn in line i's style, for the legend.
std::string RaceSwatchSvg(size_t line);
