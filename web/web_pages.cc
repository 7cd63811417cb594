#include "web/web_pages.h"

#include <algorithm>

#include "formats/text.h"
#include "web/html_text.h"
#include "web/race_chart.h"

namespace {

// Dark text on white (above 15:1), white on the dark blue of the headings
// (above 11:1), links and notes above 7:1; system fonts only.
constexpr std::string_view kStyle = R"(:root{color-scheme:light}
*{box-sizing:border-box}
body{margin:0 auto;max-width:62rem;padding:0 1rem 2rem;background:#fff;color:#1b1b1b;font:1rem/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif}
header{border-bottom:3px solid #1f3a5f;margin-bottom:1rem}
.site{margin:1rem 0 0;font-weight:600;color:#1f3a5f}
h1{font-size:1.6rem;line-height:1.25;margin:.25rem 0}
h2{font-size:1.25rem;margin:1.5rem 0 .5rem}
.note{color:#3d3d3d;margin:.25rem 0 .75rem}
a{color:#0645ad}
ul.champs{padding-left:1.25rem;margin:0}
.wrap{overflow-x:auto}
table{border-collapse:collapse;width:100%;font-size:.95rem}
table.days{width:auto;min-width:20rem}
caption{text-align:left;font-weight:600;padding:.25rem 0 .5rem}
th,td{padding:.3rem .45rem;border-bottom:1px solid #c4c4c4;text-align:left;vertical-align:top}
thead th{background:#1f3a5f;color:#fff;font-weight:600;vertical-align:bottom}
tbody tr:nth-child(even){background:#eef2f7}
tbody th{font-weight:600}
thead th.n{white-space:normal}
.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
figure{margin:0}
svg.race{display:block;width:100%;max-width:720px;height:auto}
svg.race text{fill:#1b1b1b;font:14px system-ui,-apple-system,"Segoe UI",Roboto,Arial,sans-serif}
ol.legend{list-style:none;padding:0;margin:.5rem 0 0;display:flex;flex-wrap:wrap;gap:.25rem 1.5rem}
ol.legend li{white-space:nowrap}
svg.swatch{vertical-align:middle;margin-right:.4rem}
@media (max-width:40rem){th,td{padding:.25rem .35rem}}
footer{margin-top:2rem;border-top:1px solid #c4c4c4;color:#3d3d3d;font-size:.9rem}
)";

std::string Count(uint64_t n, const char* one, const char* many) {
  return GroupedNumber(static_cast<int64_t>(n)) + " " + (n == 1 ? one : many);
}

std::string PageStart(const std::string& title, const SiteFacts& site, const std::string& heading) {
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  page += std::string(kGeneratorMark) + "\n";
  const std::string bbs = OutsideHtml(site.bbsName);
  page += "<title>" + title + (bbs.empty() ? "" : " - " + bbs) + "</title>\n";
  page += "<style>\n" + std::string(kStyle) + "</style>\n</head>\n<body>\n<header>\n";
  if (!bbs.empty()) page += "<p class=\"site\">" + bbs + "</p>\n";
  page += "<h1>" + heading + "</h1>\n";
  return page;
}

std::string PageEnd(const SiteFacts& site) {
  return "</main>\n<footer>\n<p>Written " + HtmlEscape(site.written) +
         " by quintara-web from the league's files.</p>\n</footer>\n</body>\n</html>\n";
}

std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }
std::string NumberCell(const std::string& text) { return "<td class=\"n\">" + text + "</td>"; }
std::string HeadCell(const char* text, bool number = false) {
  return std::string("<th scope=\"col\"") + (number ? " class=\"n\"" : "") + ">" + text + "</th>";
}

std::string ChampionItem(const char* label, const std::string& name, int64_t points, const std::string& date) {
  std::string item = std::string("<li>") + label + ": <strong>" + OutsideHtml(name) + "</strong> with " +
                     GroupedNumber(points) + " points";
  const std::string when = OutsideHtml(date);
  if (!when.empty()) item += " (" + when + ")";
  return item + "</li>\n";
}

std::string RaceSection(const LeagueSnapshot& league, size_t racers, const std::string& month) {
  std::vector<RaceLine> lines = RaceLines(league, std::min(racers, kRaceStyles));
  std::string section = "<section aria-labelledby=\"race-h\">\n<h2 id=\"race-h\">The month's race</h2>\n";
  const std::string svg = RaceChartSvg(lines, DaysOf(league.month), month);
  if (svg.empty()) return section + "<p>The race starts with the month's first game.</p>\n</section>\n";
  section += "<figure>\n" + svg + "\n<figcaption>\n<p class=\"note\">The month score of the leading players after " +
             "each day's hands (the bonus for days won comes on top).</p>\n<ol class=\"legend\">\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    section += "<li>" + RaceSwatchSvg(i) + OutsideHtml(lines[i].name) + "</li>\n";
  }
  return section + "</ol>\n</figcaption>\n</figure>\n</section>\n";
}

std::string StandingsSection(const LeagueSnapshot& league, const std::string& month) {
  std::string section = "<section aria-labelledby=\"standings-h\">\n<h2 id=\"standings-h\">Standings</h2>\n";
  if (league.players == 0) return section + "<p>Nobody has played this month yet.</p>\n</section>\n";
  const std::string shown = league.top.size() < league.players
                                ? "the top " + GroupedNumber(static_cast<int64_t>(league.top.size())) + " of " +
                                      Count(league.players, "player", "players")
                                : Count(league.players, "player", "players");
  const std::string dayHead = league.monthOver ? "Score of day " + std::to_string(league.day) : "Today's score";
  section += "<div class=\"wrap\">\n<table class=\"standings\">\n<caption>" + month + ": " + shown +
             "</caption>\n<thead><tr>" + HeadCell("Rank", true) + HeadCell("Player") + HeadCell("Month score", true) +
             HeadCell("Bonus", true) + HeadCell("Total", true) + HeadCell("Hands won", true) +
             HeadCell("Days played", true) + HeadCell(dayHead.c_str(), true) + "</tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < league.top.size(); ++i) {
    const StandingsRow& row = league.top[i];
    const PlayerRec& p = row.player;
    section += "<tr>" + NumberCell(GroupedNumber(static_cast<int64_t>(i + 1))) + "<th scope=\"row\">" +
               OutsideHtml(p.PlayerName) + "</th>" + NumberCell(ScorePoints(p.MonthScore)) +
               NumberCell(ScorePoints(row.bonus)) + NumberCell(ScorePoints(row.total)) +
               NumberCell(GroupedNumber(p.Wins)) + NumberCell(GroupedNumber(p.DaysPlayed)) +
               NumberCell(ScorePoints(p.DayScore[static_cast<size_t>(league.day)])) + "</tr>\n";
  }
  section += "</tbody>\n</table>\n</div>\n";
  if (league.top.size() < league.players) {
    section += "<p class=\"note\">The door's standings list every player.</p>\n";
  }
  return section + "</section>\n";
}

std::string DayChampionsSection(const LeagueSnapshot& league, const std::string& month) {
  std::string section = "<section aria-labelledby=\"days-h\">\n<h2 id=\"days-h\">Day champions</h2>\n";
  section += "<div class=\"wrap\">\n<table class=\"days\">\n<caption>" + month + ", day 1 to day " +
             std::to_string(league.day) + "</caption>\n<thead><tr>" + HeadCell("Day", true) + HeadCell("Champion") +
             HeadCell("Score", true) + "</tr></thead>\n<tbody>\n";
  for (int day = 1; day <= league.day; ++day) {
    const size_t d = static_cast<size_t>(day);
    section += "<tr><th scope=\"row\" class=\"n\">" + DayOrdinal(day) + "</th>" +
               Cell(OutsideHtml(league.champs.DayChampName[d])) +
               NumberCell(ScorePoints(league.champs.DayChampScore[d])) + "</tr>\n";
  }
  return section + "</tbody>\n</table>\n</div>\n</section>\n";
}

}  // namespace

std::string MonthTitle(const NetMonth& month) {
  std::string name = MonthNameOf(month.month);
  if (name.empty()) name = "Month";
  return name + " " + std::to_string(month.year);
}

std::string StandingsPage(const LeagueSnapshot& league, const SiteFacts& site, size_t racers) {
  const std::string month = MonthTitle(league.month);
  std::string page = PageStart("Quintarra standings, " + month, site, "Quintarra standings, " + month);
  page += "<p class=\"note\">As of " + HtmlEscape(site.written) + ".";
  if (league.monthOver) page += " The month is over; the first game of the next one closes it.";
  if (site.networkPage) page += " <a href=\"" + std::string(kNetworkPageName) + "\">The network standings</a>";
  page += "</p>\n</header>\n<main>\n";
  page += "<section aria-labelledby=\"champs-h\">\n<h2 id=\"champs-h\">Champions</h2>\n<ul class=\"champs\">\n";
  page += ChampionItem("All-time champion", league.champs.AllTimeName, league.champs.AllTimeScore,
                       league.champs.AllTimeDate);
  page += ChampionItem("Last month's champion", league.champs.LastMonthName, league.champs.LastMonthScore, "");
  page += "</ul>\n</section>\n";
  page += RaceSection(league, racers, month);
  page += StandingsSection(league, month);
  page += DayChampionsSection(league, month);
  return page + PageEnd(site);
}

std::string NetworkPage(const NetStandings& table, const SiteFacts& site, size_t limit) {
  const std::string month = MonthTitle(table.month);
  const std::string network = OutsideHtml(table.network);
  std::string page = PageStart(network + " network standings, " + month, site,
                               network + " network standings, " + month);
  page += "<p class=\"note\">Made by the hub " + HtmlEscape(FtnAddressText(table.hub)) + " on " +
          OutsideHtml(table.made) + ". <a href=\"" + std::string(kStandingsPageName) +
          "\">This board's standings</a></p>\n</header>\n<main>\n";

  page += "<section aria-labelledby=\"champ-h\">\n<h2 id=\"champ-h\">Last month's network champion</h2>\n";
  if (table.champion) {
    const NetChampion& c = *table.champion;
    page += "<p><strong>" + OutsideHtml(c.row.name) + "</strong> of " + OutsideHtml(c.board) + " with " +
            GroupedNumber(c.row.score) + " points in " + MonthTitle(c.month) + "</p>\n";
  } else {
    page += "<p>None yet.</p>\n";
  }
  page += "</section>\n";

  const size_t shown = std::min(limit, table.rows.size());
  page += "<section aria-labelledby=\"standings-h\">\n<h2 id=\"standings-h\">Standings</h2>\n";
  if (table.rows.empty()) {
    page += "<p>Nobody has played this month yet.</p>\n";
  } else {
    // The table a board holds may be the top of the network's alone.
    const size_t players = static_cast<size_t>(std::max<int64_t>(table.players, static_cast<int64_t>(table.rows.size())));
    const std::string caption = shown < players ? "the top " + GroupedNumber(static_cast<int64_t>(shown)) + " of " +
                                                      Count(players, "player", "players")
                                                : Count(players, "player", "players");
    page += "<div class=\"wrap\">\n<table class=\"standings\">\n<caption>" + month + ": " + caption +
            "</caption>\n<thead><tr>" + HeadCell("Rank", true) + HeadCell("Player") + HeadCell("BBS") +
            HeadCell("Month score", true) + HeadCell("Hands won", true) + HeadCell("Days played", true) +
            "</tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < shown; ++i) {
      const NetRow& r = table.rows[i];
      page += "<tr>" + NumberCell(GroupedNumber(static_cast<int64_t>(i + 1))) + "<th scope=\"row\">" +
              OutsideHtml(r.name) + "</th>" + Cell(OutsideHtml(table.BoardName(r.board))) +
              NumberCell(GroupedNumber(r.score)) + NumberCell(GroupedNumber(r.wins)) +
              NumberCell(GroupedNumber(r.days)) + "</tr>\n";
    }
    page += "</tbody>\n</table>\n</div>\n";
  }
  page += "</section>\n";

  page += "<section aria-labelledby=\"boards-h\">\n<h2 id=\"boards-h\">Boards</h2>\n<div class=\"wrap\">\n";
  page += "<table class=\"boards\">\n<caption>" + Count(table.boards.size(), "board", "boards") +
          " in the table</caption>\n<thead><tr>" + HeadCell("BBS") + HeadCell("Address") +
          HeadCell("Players", true) + "</tr></thead>\n<tbody>\n";
  for (const NetBoard& b : table.boards) {
    page += "<tr><th scope=\"row\">" + OutsideHtml(b.name) + "</th>" + Cell(HtmlEscape(FtnAddressText(b.address))) +
            NumberCell(GroupedNumber(b.players)) + "</tr>\n";
  }
  page += "</tbody>\n</table>\n</div>\n</section>\n";
  return page + PageEnd(site);
}
