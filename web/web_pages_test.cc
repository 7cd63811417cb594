// The pages as text: the standings' rows cell by cell, the champions, the
// chart's lines and scale, the count of all players, and no outside text
// anywhere but as characters.
#include "web/web_pages.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "net/net_standings.h"
#include "web/league_snapshot.h"
#include "web/race_chart.h"
#include "web/web_fixture.h"

namespace {

using web_test::Player;

const char* const kHostile[] = {
    "<script>alert(1)</script>",
    "\"><img src=x onerror=alert(2)>",
    "' onmouseover='alert(3)",
    "</title><script>alert(4)",
    "<svg onload=alert(5)>",
};

LeagueSnapshot Snapshot(std::vector<PlayerRec> players, ChampRec champs, size_t limit, int day = 15) {
  web_test::League league;
  league.Put(players, champs);
  std::string why;
  std::optional<LeagueSnapshot> s =
      ReadLeagueSnapshot(league.files, league.waiter, platform::Share::kNone, (day < 10 ? "06-0" : "06-") + std::to_string(day) + "-2026", limit, why);
  EXPECT_TRUE(s) << why;
  return s ? *s : LeagueSnapshot{};
}

SiteFacts Site(const std::string& bbs = "Lantern Cove BBS") {
  SiteFacts site;
  site.bbsName = bbs;
  site.written = "06-15-2026 12:00:00";
  return site;
}

// The rows of the table of class `table`, each as its text.
std::vector<std::string> TableRows(const std::string& page, const std::string& table) {
  const size_t start = page.find("<table class=\"" + table + "\">");
  const size_t body = page.find("<tbody>\n", start);
  const size_t end = page.find("</tbody>", body);
  std::vector<std::string> rows;
  if (start == std::string::npos || body == std::string::npos || end == std::string::npos) return rows;
  size_t at = body + 8;
  while (at < end) {
    size_t line = page.find('\n', at);
    rows.push_back(page.substr(at, line - at));
    at = line + 1;
  }
  return rows;
}

size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(StandingsPage, RowsHoldTheDoorsFiguresCellByCell) {
  ChampRec champs = Champs(15);
  champs.DayChampRecNo[2] = 2;
  champs.DayChampName[2] = "BEA";
  champs.DayChampScore[2] = 800 * kScoreUnit;
  std::vector<PlayerRec> players = {Player("ADA", {{1, 1200}, {15, 34}}, 3), Player("BEA", {{2, 800}}, 1),
                                    Player("CY", {{3, 5}})};
  const std::string page = StandingsPage(Snapshot(players, champs, 2), Site(), 5);
  EXPECT_EQ(TableRows(page, "standings"),
            (std::vector<std::string>{
                "<tr><td class=\"n\">1</td><th scope=\"row\">BEA</th><td class=\"n\">800</td><td class=\"n\">5,000</td>"
                "<td class=\"n\">5,800</td><td class=\"n\">1</td><td class=\"n\">1</td><td class=\"n\">0</td></tr>",
                "<tr><td class=\"n\">2</td><th scope=\"row\">ADA</th><td class=\"n\">1,234</td><td class=\"n\">0</td>"
                "<td class=\"n\">1,234</td><td class=\"n\">3</td><td class=\"n\">2</td><td class=\"n\">34</td></tr>",
            }));
  EXPECT_NE(page.find("<caption>June 2026: the top 2 of 3 players</caption>"), std::string::npos);
  EXPECT_NE(page.find("<thead><tr><th scope=\"col\" class=\"n\">Rank</th><th scope=\"col\">Player</th>"
                      "<th scope=\"col\" class=\"n\">Month score</th><th scope=\"col\" class=\"n\">Bonus</th>"
                      "<th scope=\"col\" class=\"n\">Total</th><th scope=\"col\" class=\"n\">Hands won</th>"
                      "<th scope=\"col\" class=\"n\">Days played</th><th scope=\"col\" class=\"n\">Today's score</th></tr></thead>"),
            std::string::npos);
  std::vector<std::string> days = TableRows(page, "days");
  ASSERT_EQ(days.size(), 15u);
  EXPECT_EQ(days[0], "<tr><th scope=\"row\" class=\"n\">1st</th><td>Nobody Yet</td><td class=\"n\">0</td></tr>");
  EXPECT_EQ(days[1], "<tr><th scope=\"row\" class=\"n\">2nd</th><td>BEA</td><td class=\"n\">800</td></tr>");
}

TEST(StandingsPage, AllPlayersShownWhenTheyFitAndNoneBeforeTheFirstGame) {
  const std::string all = StandingsPage(Snapshot({Player("ADA", {{1, 5}})}, Champs(15), 100), Site(), 5);
  EXPECT_NE(all.find("<caption>June 2026: 1 player</caption>"), std::string::npos);
  const std::string none = StandingsPage(Snapshot({}, Champs(15), 100), Site(), 5);
  EXPECT_EQ(none.find("<table class=\"standings\">"), std::string::npos);
  EXPECT_NE(none.find("Nobody has played this month yet."), std::string::npos);
  EXPECT_EQ(none.find("<svg class=\"race\""), std::string::npos);
}

TEST(StandingsPage, TheChampionsLines) {
  ChampRec champs = Champs(15);
  champs.AllTimeName = "TESSA QUILL";
  champs.AllTimeScore = 123456;
  champs.AllTimeDate = "05-31-2026";
  champs.LastMonthName = "ADA WREN";
  champs.LastMonthScore = 98765;
  const std::string page = StandingsPage(Snapshot({}, champs, 10), Site(), 5);
  EXPECT_NE(page.find("<li>All-time champion: <strong>TESSA QUILL</strong> with 123,456 points (05-31-2026)</li>"),
            std::string::npos);
  EXPECT_NE(page.find("<li>Last month's champion: <strong>ADA WREN</strong> with 98,765 points</li>"),
            std::string::npos)
      << page;
}

TEST(StandingsPage, AMonthOverShowsItsLastDay) {
  web_test::League league;
  league.Put({Player("ADA", {{30, 77}})});
  std::string why;
  std::optional<LeagueSnapshot> s =
      ReadLeagueSnapshot(league.files, league.waiter, platform::Share::kNone, "07-01-2026", 10, why);
  ASSERT_TRUE(s) << why;
  const std::string page = StandingsPage(*s, Site(), 5);
  EXPECT_NE(page.find("<th scope=\"col\" class=\"n\">Score of day 30</th>"), std::string::npos);
  EXPECT_NE(page.find("The month is over"), std::string::npos);
  EXPECT_EQ(TableRows(page, "days").size(), 30u);
  EXPECT_NE(TableRows(page, "standings")[0].find("<td class=\"n\">77</td></tr>"), std::string::npos);
}

TEST(StandingsPage, HostileNamesAreTextEverywhereTheyAppear) {
  ChampRec champs = Champs(15);
  std::vector<PlayerRec> players;
  for (size_t i = 0; i < std::size(kHostile); ++i) {
    players.push_back(Player(kHostile[i], {{1, static_cast<int64_t>(100 - i)}}));
    champs.DayChampName[i + 1] = kHostile[i];
  }
  champs.AllTimeName = kHostile[0];
  champs.LastMonthName = kHostile[1];
  champs.AllTimeDate = "<b>x</b>";
  const std::string page = StandingsPage(Snapshot(players, champs, 10), Site(kHostile[3]), 5);
  // Nothing of the names is markup: no element, no attribute, no way out of
  // a quoted attribute or the title.
  for (const char* piece : {"<script", "<img", "<svg onload", "onerror=alert(2)>", "</title><script"}) {
    EXPECT_EQ(page.find(piece), std::string::npos) << piece;
  }
  EXPECT_EQ(Occurrences(page, "<title>"), 1u + 1u + 5u);  // the page, the chart, its five lines
  EXPECT_EQ(Occurrences(page, "</title>"), 1u + 1u + 5u);
  EXPECT_EQ(page.find("' onmouseover"), std::string::npos);
  // Each name as its characters: in the table, the chart's line title, the
  // legend and the day champions.
  EXPECT_EQ(Occurrences(page, "&lt;script&gt;alert(1)&lt;/script&gt;"), 1u + 1u + 1u + 1u + 1u);  // + all-time
  EXPECT_EQ(Occurrences(page, "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"), 4u + 1u);           // + last month
  EXPECT_EQ(Occurrences(page, "&#39; onmouseover=&#39;alert(3)"), 4u);
  EXPECT_EQ(Occurrences(page, "(&lt;b&gt;x&lt;/b&gt;)"), 1u);  // the all-time champion's date
  EXPECT_EQ(Occurrences(page, "&lt;/title&gt;&lt;script&gt;alert(4)"), 4u + 2u);                   // + the BBS twice
  EXPECT_EQ(Occurrences(page, "&lt;svg onload=alert(5)&gt;"), 4u);
}

TEST(StandingsPage, AStandAlonePageForPhonesAndScreenReaders) {
  const std::string page = StandingsPage(Snapshot({Player("ADA", {{1, 5}})}, Champs(15), 10), Site(), 5);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
  EXPECT_NE(page.find("<title>Quintarra standings, June 2026 - Lantern Cove BBS</title>"), std::string::npos);
  EXPECT_NE(page.find("<svg class=\"race\" viewBox=\"0 0 600.0 340.0\" role=\"img\""), std::string::npos);
  EXPECT_NE(page.find("<title>The month's race</title>"), std::string::npos);
  // Nothing fetched from anywhere: no script, style sheet, font, picture or
  // frame, and no address but the sibling page and the SVG namespace.
  for (const char* piece : {"<script", "<link", "<img", "<iframe", "@import", "url(", "src=", "//"}) {
    size_t at = page.find(piece);
    if (std::string(piece) == "//") {
      EXPECT_EQ(Occurrences(page, "//"), Occurrences(page, "http://www.w3.org/2000/svg"));
    } else {
      EXPECT_EQ(at, std::string::npos) << piece;
    }
  }
  EXPECT_EQ(page.find("network.html"), std::string::npos);
  SiteFacts withNetwork = Site();
  withNetwork.networkPage = true;
  const std::string linked = StandingsPage(Snapshot({Player("ADA", {{1, 5}})}, Champs(15), 10), withNetwork, 5);
  EXPECT_NE(linked.find("<a href=\"network.html\">The network standings</a>"), std::string::npos);
}

TEST(RaceChart, OneLineAPlayerDayByDayOnAScaleOfRoundSteps) {
  std::vector<PlayerRec> players;
  for (int i = 0; i < 7; ++i) players.push_back(Player("P" + std::to_string(i), {{1, 100 * (7 - i)}, {3, 500}}));
  LeagueSnapshot league = Snapshot(players, Champs(15), 7, 4);
  std::vector<RaceLine> lines = RaceLines(league, 5);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].points, (std::vector<int64_t>{700, 700, 1200, 1200}));
  EXPECT_EQ(lines[4].points, (std::vector<int64_t>{300, 300, 800, 800}));

  const std::string svg = RaceChartSvg(lines, 30, "June 2026");
  EXPECT_EQ(Occurrences(svg, "<polyline"), 5u);
  EXPECT_EQ(Occurrences(svg, "<circle"), 5u);
  // Four points a line: days 1 to 4.
  std::smatch m;
  std::string rest = svg;
  size_t checked = 0;
  while (std::regex_search(rest, m, std::regex("points=\"([^\"]*)\""))) {
    EXPECT_EQ(Occurrences(m[1].str(), ","), 4u) << m[1].str();
    rest = m.suffix();
    ++checked;
  }
  EXPECT_EQ(checked, 5u);
  // 1,200 at most: steps of 500 up to 1,500.
  for (const char* label : {">0</text>", ">500</text>", ">1,000</text>", ">1,500</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find(">2,000</text>"), std::string::npos);
  EXPECT_NE(svg.find("<desc>The month score of the 5 leading players after each day of June 2026, "
                     "day 1 to day 4.</desc>"),
            std::string::npos);
  EXPECT_EQ(RaceChartSvg({}, 30, "June 2026"), "");
}

TEST(RaceChart, TheScaleCoversTheLargestScoreAMonthHolds) {
  RaceLine line{"TOP", {0, 922337203685477}};
  const std::string svg = RaceChartSvg({line}, 31, "July 2026");
  EXPECT_NE(svg.find(">1,000,000,000,000,000</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  RaceLine below{"LOW", {-250, 100}};
  const std::string negative = RaceChartSvg({below}, 30, "June 2026");
  EXPECT_NE(negative.find(">-300</text>"), std::string::npos) << negative;
  EXPECT_NE(negative.find(">100</text>"), std::string::npos);
}

NetStandings Network() {
  NetStandings t;
  t.network = "QLEAGUE";
  t.month = {2026, 6};
  t.hub = *ParseFtnAddress("21:1/100");
  t.made = "06-15-2026 11:00:00";
  t.boards = {{*ParseFtnAddress("21:1/100"), "Lantern Cove BBS", 2}, {*ParseFtnAddress("21:1/101"), kHostile[1], 1}};
  t.rows = {{900, 10, 12, *ParseFtnAddress("21:1/101"), kHostile[0]},
            {800, 9, 7, *ParseFtnAddress("21:1/100"), "ADA WREN"},
            {700, 8, 6, *ParseFtnAddress("21:1/100"), "BEA"}};
  return t;
}

TEST(NetworkPage, TheNetworksTableWithItsBoards) {
  NetStandings table = Network();
  NetChampion champ;
  champ.month = {2026, 5};
  champ.row = {98765, 28, 61, *ParseFtnAddress("21:1/101"), "JANE ROE"};
  champ.board = "Night Owl";
  table.champion = champ;
  const std::string page = NetworkPage(table, Site(), 2);
  EXPECT_EQ(TableRows(page, "standings"),
            (std::vector<std::string>{
                "<tr><td class=\"n\">1</td><th scope=\"row\">&lt;script&gt;alert(1)&lt;/script&gt;</th>"
                "<td>&quot;&gt;&lt;img src=x onerror=alert(2)&gt;</td><td class=\"n\">900</td><td class=\"n\">12</td>"
                "<td class=\"n\">10</td></tr>",
                "<tr><td class=\"n\">2</td><th scope=\"row\">ADA WREN</th><td>Lantern Cove BBS</td>"
                "<td class=\"n\">800</td><td class=\"n\">7</td><td class=\"n\">9</td></tr>",
            }));
  EXPECT_NE(page.find("<caption>June 2026: the top 2 of 3 players</caption>"), std::string::npos);
  EXPECT_NE(page.find("<p><strong>JANE ROE</strong> of Night Owl with 98,765 points in May 2026</p>"),
            std::string::npos);
  EXPECT_EQ(TableRows(page, "boards").size(), 2u);
  EXPECT_NE(page.find("<h1>QLEAGUE network standings, June 2026</h1>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"index.html\">"), std::string::npos);
  for (const char* piece : {"<script", "<img"}) EXPECT_EQ(page.find(piece), std::string::npos) << piece;
}

}  // namespace
