#include "web/race_chart.h"

#include <algorithm>
#include <cstdio>

#include "formats/league_scores.h"
#include "web/html_text.h"

namespace {

constexpr double kWidth = 600, kHeight = 340;
constexpr double kTop = 16, kRight = 20, kBottom = 48;
constexpr int kYSteps = 4;

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// The smallest of 1, 2 and 5 times a power of ten that covers `range` in
// kYSteps steps.
int64_t NiceStep(int64_t range) {
  const int64_t wanted = std::max<int64_t>(1, (range + kYSteps - 1) / kYSteps);
  for (int64_t power = 1;; power *= 10) {
    for (int64_t m : {1, 2, 5}) {
      if (m * power >= wanted) return m * power;
    }
  }
}

int64_t FloorTo(int64_t v, int64_t step) { return v >= 0 ? v / step * step : -((-v + step - 1) / step * step); }
int64_t CeilTo(int64_t v, int64_t step) { return v <= 0 ? -(-v / step * step) : (v + step - 1) / step * step; }

}  // namespace

std::vector<RaceLine> RaceLines(const LeagueSnapshot& snapshot, size_t players) {
  std::vector<RaceLine> lines;
  const size_t n = std::min(players, snapshot.top.size());
  for (size_t i = 0; i < n; ++i) {
    const PlayerRec& p = snapshot.top[i].player;
    RaceLine line;
    line.name = p.PlayerName;
    Score sum = 0;
    for (int day = 1; day <= std::min(snapshot.day, 31); ++day) {
      sum = AddScores(sum, p.DayScore[static_cast<size_t>(day)]);
      line.points.push_back(sum / kScoreUnit);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

RaceStyle RaceStyleOf(size_t line) {
  // Dark enough on white for a line (contrast above 4.5:1), and told apart
  // by their dashes where colours are not.
  static const RaceStyle kStyles[kRaceStyles] = {
      {"#0b5394", ""}, {"#b0261c", "9 4"}, {"#2e6b1f", "2 4"}, {"#6a1b9a", "12 4 3 4"}, {"#8a4b00", "6 6"}};
  return kStyles[line % kRaceStyles];
}

std::string RaceSwatchSvg(size_t line) {
  const RaceStyle style = RaceStyleOf(line);
  std::string svg = "<svg class=\"swatch\" width=\"36\" height=\"10\" viewBox=\"0 0 36 10\" aria-hidden=\"true\">";
  svg += "<line x1=\"0\" y1=\"5\" x2=\"36\" y2=\"5\" stroke=\"" + std::string(style.colour) + "\" stroke-width=\"3\"";
  if (*style.dash) svg += " stroke-dasharray=\"" + std::string(style.dash) + "\"";
  svg += "/></svg>";
  return svg;
}

std::string RaceChartSvg(const std::vector<RaceLine>& lines, int days, const std::string& monthName) {
  if (lines.empty() || days < 2) return std::string();
  int64_t low = 0, high = 0;
  size_t drawn = 0;
  for (const RaceLine& line : lines) {
    for (int64_t v : line.points) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
    drawn = std::max(drawn, line.points.size());
  }
  // Whole points of a score stay below 10^15, so the range cannot overflow.
  const int64_t step = NiceStep(high - low);
  const int64_t bottom = FloorTo(low, step);
  int64_t top = CeilTo(high, step);
  if (top <= bottom) top = bottom + step;

  // Room on the left for the widest label of the scale.
  size_t widest = 0;
  for (int64_t v = bottom; v <= top; v += step) {
    widest = std::max(widest, GroupedNumber(v).size());
  }
  const double left = 16 + 8.5 * static_cast<double>(widest);
  const double plotW = kWidth - left - kRight, plotH = kHeight - kTop - kBottom;
  auto x = [&](int day) { return left + plotW * (day - 1) / (days - 1); };
  auto y = [&](int64_t v) {
    return kTop + plotH - plotH * (static_cast<double>(v) - static_cast<double>(bottom)) /
                              (static_cast<double>(top) - static_cast<double>(bottom));
  };

  const std::string month = HtmlEscape(monthName);
  std::string svg;
  svg += "<svg class=\"race\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) +
         "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">\n";
  svg += "<title>The month's race</title>\n";
  svg += "<desc>The month score of the " + std::to_string(lines.size()) +
         (lines.size() == 1 ? " leading player" : " leading players") + " after each day of " + month +
         ", day 1 to day " + std::to_string(drawn) + ".</desc>\n";
  svg += "<rect class=\"plot\" x=\"" + Num(left) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(plotW) + "\" height=\"" +
         Num(plotH) + "\" fill=\"#ffffff\" stroke=\"#767676\"/>\n";
  // The scale: a grid line and a label for each step.
  svg += "<g class=\"scale\">\n";
  for (int64_t v = bottom; v <= top; v += step) {
    const std::string yv = Num(y(v));
    svg += "<line x1=\"" + Num(left) + "\" y1=\"" + yv + "\" x2=\"" + Num(left + plotW) + "\" y2=\"" + yv +
           "\" stroke=\"#d0d0d0\"/>";
    svg += "<text x=\"" + Num(left - 6) + "\" y=\"" + Num(y(v) + 5) + "\" text-anchor=\"end\">" + GroupedNumber(v) +
           "</text>\n";
  }
  for (int day = 1; day <= days; ++day) {
    if (day != 1 && day % 5 != 0 && day != days) continue;
    if (day != days && days - day < 3 && day != 1) continue;  // keeps the last label clear
    svg += "<text x=\"" + Num(x(day)) + "\" y=\"" + Num(kTop + plotH + 19) + "\" text-anchor=\"middle\">" +
           std::to_string(day) + "</text>";
  }
  svg += "\n<text x=\"" + Num(left + plotW / 2) + "\" y=\"" + Num(kHeight - 6) +
         "\" text-anchor=\"middle\">Day of " + month + "</text>\n</g>\n";
  // The lines, the leader's last so that it is drawn on top.
  for (size_t i = lines.size(); i-- > 0;) {
    const RaceLine& line = lines[i];
    const RaceStyle style = RaceStyleOf(i);
    svg += "<g class=\"player\"><title>" + OutsideHtml(line.name) + "</title>";
    std::string points;
    for (size_t d = 0; d < line.points.size(); ++d) {
      if (!points.empty()) points += ' ';
      points += Num(x(static_cast<int>(d) + 1)) + "," + Num(y(line.points[d]));
    }
    svg += "<polyline fill=\"none\" stroke=\"" + std::string(style.colour) + "\" stroke-width=\"3\"";
    if (*style.dash) svg += " stroke-dasharray=\"" + std::string(style.dash) + "\"";
    svg += " points=\"" + points + "\"/>";
    if (!line.points.empty()) {
      const size_t last = line.points.size() - 1;
      svg += "<circle cx=\"" + Num(x(static_cast<int>(last) + 1)) + "\" cy=\"" + Num(y(line.points[last])) +
             "\" r=\"4\" fill=\"" + std::string(style.colour) + "\"/>";
    }
    svg += "</g>\n";
  }
  svg += "</svg>";
  return svg;
}
