// The pages of the web site: the board's standings (index.html) and the
// network standings it holds (network.html). Each page is one HTML file
// with its style and its chart inside it: no script, no font, no picture
// or style sheet fetched from anywhere. Every outside text on a page goes
// through OutsideHtml (web/html_text.h).
#pragma once

#include <cstddef>
#include <string>

#include "net/net_standings.h"
#include "web/league_snapshot.h"

constexpr std::string_view kStandingsPageName = "index.html";
constexpr std::string_view kNetworkPageName = "network.html";
// The mark a page of this program carries, by which a network page it
// wrote is told from a file of the sysop's.
constexpr std::string_view kGeneratorMark = "<meta name=\"generator\" content=\"quintara-web\">";

struct SiteFacts {
  std::string bbsName;       // the configuration's line 1, as read
  std::string written;       // "MM-DD-YYYY HH:MM:SS" of the clock
  bool networkPage = false;  // the site has network.html
};

// "June 2026".
std::string MonthTitle(const NetMonth& month);

// The board's page: the champions, the month's race, the standings (the
// rows of the snapshot, with the count of all players) and the day
// champions. `racers` lines are drawn.
std::string StandingsPage(const LeagueSnapshot& league, const SiteFacts& site, size_t racers);
// The network's page: its champion, its boards and the first `limit` rows
// of its table, with the count of all.
std::string NetworkPage(const NetStandings& table, const SiteFacts& site, size_t limit);
