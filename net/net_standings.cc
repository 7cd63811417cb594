#include "net/net_standings.h"

#include <algorithm>
#include <set>

#include "formats/hands_record.h"
#include "net/net_settings.h"
#include "net/net_text.h"

namespace {

constexpr std::string_view kMagicWhole = "QUINTARA NETWORK STANDINGS 1";
constexpr std::string_view kMagic = "QUINTARA NETWORK STANDINGS 2";

std::string Counts(const NetRow& r) {
  return std::to_string(r.score) + "\t" + std::to_string(r.days) + "\t" + std::to_string(r.wins);
}

std::string RowFields(const NetRow& r) { return Counts(r) + "\t" + FtnAddressText(r.board); }

// Score, days and wins from the first three fields.
bool ReadCounts(const std::vector<std::string_view>& f, size_t at, const NetMonth& month, NetRow& row, std::string& what) {
  std::optional<int64_t> score = NetNumber(f[at], 0, kMaxNetScore);
  std::optional<int64_t> days = NetNumber(f[at + 1], 0, DaysOf(month));
  std::optional<int64_t> wins = days ? NetNumber(f[at + 2], 0, *days * kHandsPerDay) : std::nullopt;
  if (!score || !days || !wins) {
    what = "a number is out of range";
    return false;
  }
  row.score = *score;
  row.days = static_cast<int>(*days);
  row.wins = static_cast<int>(*wins);
  return true;
}

// Score, days, wins and board address from the first four fields.
bool ReadRowFields(const std::vector<std::string_view>& f, const NetMonth& month, NetRow& row, std::string& what) {
  if (!ReadCounts(f, 0, month, row, what)) return false;
  std::optional<FtnAddress> board = ParseFtnAddress(f[3]);
  if (!board) {
    what = "the board's address does not read as one";
    return false;
  }
  row.board = *board;
  return true;
}

}  // namespace

std::string NetStandingsFileName(std::string_view game) { return GameFile(game, kNetStandingsExtension); }

std::string NetStandings::BoardName(const FtnAddress& address) const {
  for (const NetBoard& b : boards) {
    if (b.address == address) return b.name;
  }
  return std::string();
}

std::string EncodeStandings(const NetStandings& s) {
  std::string out;
  out.reserve(512 + s.boards.size() * 48 + (s.rows.size() + s.own.size()) * 56);
  out += std::string(kMagic) + "\r\n";
  out += "Network: " + s.network + "\r\n";
  out += "Month: " + NetMonthText(s.month) + "\r\n";
  out += "Hub: " + FtnAddressText(s.hub) + "\r\n";
  out += "Made: " + s.made + "\r\n";
  out += "For: " + FtnAddressText(s.forBoard.value_or(s.hub)) + "\r\n";
  // A part never holds more than its table.
  const int64_t players = std::max(s.players, static_cast<int64_t>(s.rows.size() + s.own.size()));
  const int64_t boards = std::max(s.boardCount, static_cast<int64_t>(s.boards.size()));
  out += "Players: " + std::to_string(players) + "\t" + std::to_string(boards) + "\r\n";
  for (const NetBoard& b : s.boards) {
    out += "Board: " + FtnAddressText(b.address) + "\t" + std::to_string(b.players) + "\t" + b.name + "\r\n";
  }
  if (s.champion) {
    out += "Champion: " + NetMonthText(s.champion->month) + "\t" + RowFields(s.champion->row) + "\t" + s.champion->board +
           "\t" + s.champion->row.name + "\r\n";
  }
  for (const NetRow& r : s.rows) {
    out += "Player: ";
    out += RowFields(r);
    out += '\t';
    out += r.name;
    out += "\r\n";
  }
  for (const NetRankedRow& r : s.own) {
    out += "Own: " + std::to_string(r.rank) + "\t" + Counts(r.row) + "\t" + r.row.name + "\r\n";
  }
  return out;
}

std::optional<NetStandings> DecodeStandings(std::string_view text, std::string& error) {
  error.clear();
  NetStandings s;
  std::set<FtnAddress> named;  // the boards' addresses, for the rows
  bool whole = false;  // the first version: the whole table, no For and Players lines
  bool header = false;
  bool ok = ForEachNetLine(text, [&](int n, std::string_view line) {
    auto fail = [&](const std::string& what) {
      error = "standings line " + std::to_string(n) + ": " + what;
      return false;
    };
    std::optional<std::string_view> v;
    switch (n) {
      case 1:
        if (line == kMagicWhole) {
          whole = true;
          return true;
        }
        if (line != kMagic) return fail("not the network standings");
        if (text.size() > kMaxBoardTableBytes) return fail("larger than a board's part of the table may be");
        return true;
      case 2:
        if (!(v = NetValue(line, "Network"))) return fail("not the network's name");
        s.network = std::string(*v);
        return true;
      case 3: {
        std::optional<NetMonth> m;
        if (!(v = NetValue(line, "Month")) || !(m = ParseNetMonth(*v))) return fail("not the month");
        s.month = *m;
        return true;
      }
      case 4: {
        std::optional<FtnAddress> hub;
        if (!(v = NetValue(line, "Hub")) || !(hub = ParseFtnAddress(*v))) return fail("not the hub's address");
        s.hub = *hub;
        return true;
      }
      case 5:
        if (!(v = NetValue(line, "Made"))) return fail("not the time it was made");
        s.made = CleanNetName(*v, 19);
        header = whole;
        return true;
      default:
        break;
    }
    if (!whole && n == 6) {
      std::optional<FtnAddress> board;
      if (!(v = NetValue(line, "For")) || !(board = ParseFtnAddress(*v))) return fail("not the board it is made for");
      s.forBoard = *board;
      return true;
    }
    if (!whole && n == 7) {
      std::optional<std::vector<std::string_view>> f;
      std::optional<int64_t> players, boards;
      if (!(v = NetValue(line, "Players")) || !(f = TabFields(*v, 2)) ||
          !(players = NetNumber((*f)[0], 0, static_cast<int64_t>(kMaxStandingsBoards * kMaxSheetPlayers))) ||
          !(boards = NetNumber((*f)[1], 0, static_cast<int64_t>(kMaxStandingsBoards)))) {
        return fail("not the table's players and boards");
      }
      s.players = *players;
      s.boardCount = *boards;
      header = true;
      return true;
    }
    std::string what;
    if ((v = NetValue(line, "Board"))) {
      if (!s.rows.empty() || !s.own.empty() || s.champion) return fail("a board after the players");
      if (s.boards.size() >= kMaxStandingsBoards || (!whole && static_cast<int64_t>(s.boards.size()) >= s.boardCount)) {
        return fail("too many boards");
      }
      std::optional<std::vector<std::string_view>> f = TabFields(*v, 3);
      std::optional<FtnAddress> address;
      std::optional<int64_t> players;
      if (!f || !(address = ParseFtnAddress((*f)[0])) ||
          !(players = NetNumber((*f)[1], 0, static_cast<int64_t>(kMaxSheetPlayers)))) {
        return fail("a board needs its address, its players and its name");
      }
      if (!named.insert(*address).second) return fail("a board comes twice");
      NetBoard b{*address, CleanNetName((*f)[2], kNetBbsNameMax), static_cast<int>(*players)};
      if (b.name.empty()) return fail("a board's name is empty");
      s.boards.push_back(std::move(b));
      return true;
    }
    if ((v = NetValue(line, "Champion"))) {
      if (s.champion || !s.rows.empty() || !s.own.empty()) return fail("the champion out of its place");
      std::optional<std::vector<std::string_view>> f = TabFields(*v, 7);
      std::optional<NetMonth> month;
      if (!f || !(month = ParseNetMonth((*f)[0]))) return fail("not last month's champion");
      NetChampion c;
      c.month = *month;
      std::vector<std::string_view> rowFields(f->begin() + 1, f->begin() + 5);
      if (!ReadRowFields(rowFields, c.month, c.row, what)) return fail(what);
      c.board = CleanNetName((*f)[5], kNetBbsNameMax);
      c.row.name = CleanNetName((*f)[6], kNetPlayerNameMax);
      if (c.row.name.empty()) return fail("the champion's name is empty");
      s.champion = std::move(c);
      return true;
    }
    if ((v = NetValue(line, "Player"))) {
      if (!s.own.empty()) return fail("a player of the top after the board's own");
      if (s.rows.size() >= (whole ? kMaxStandingsRows : kNetTopRows) ||
          (!whole && static_cast<int64_t>(s.rows.size()) >= s.players)) {
        return fail("too many players");
      }
      std::optional<std::vector<std::string_view>> f = TabFields(*v, 5);
      if (!f) return fail("a player needs a score, days, wins, a board and a name");
      NetRow r;
      if (!ReadRowFields(*f, s.month, r, what)) return fail(what);
      r.name = CleanNetName((*f)[4], kNetPlayerNameMax);
      if (r.name.empty()) return fail("a player's name is empty");
      if (!named.count(r.board)) return fail("a player of a board that is not in the table");
      if (!s.rows.empty() && s.rows.back().score < r.score) return fail("a player out of rank order");
      s.rows.push_back(std::move(r));
      return true;
    }
    if (!whole && (v = NetValue(line, "Own"))) {
      if (s.own.size() >= kMaxSheetPlayers) return fail("too many of the board's own players");
      std::optional<std::vector<std::string_view>> f = TabFields(*v, 5);
      std::optional<int64_t> rank;
      if (!f || !(rank = NetNumber((*f)[0], 1, s.players))) return fail("a player of the board needs a rank, a score, days, wins and a name");
      NetRankedRow r;
      r.rank = *rank;
      if (!ReadCounts(*f, 1, s.month, r.row, what)) return fail(what);
      r.row.board = *s.forBoard;
      r.row.name = CleanNetName((*f)[4], kNetPlayerNameMax);
      if (r.row.name.empty()) return fail("a player's name is empty");
      if (!named.count(r.row.board)) return fail("a player of a board that is not in the table");
      const int64_t after = s.own.empty() ? static_cast<int64_t>(s.rows.size()) : s.own.back().rank;
      const int64_t atMost = s.own.empty() ? (s.rows.empty() ? kMaxNetScore : s.rows.back().score) : s.own.back().row.score;
      if (r.rank <= after || r.row.score > atMost) return fail("a player out of rank order");
      s.own.push_back(std::move(r));
      return true;
    }
    return fail("a line of an unknown form");
  });
  if (!ok) return std::nullopt;
  if (!header) {
    error = "the standings end before their header does";
    return std::nullopt;
  }
  if (whole) {
    s.players = static_cast<int64_t>(s.rows.size());
    s.boardCount = static_cast<int64_t>(s.boards.size());
  } else if (s.players < static_cast<int64_t>(s.rows.size() + s.own.size())) {
    error = "the standings hold more players than their table";
    return std::nullopt;
  }
  return s;
}

std::optional<NetChampion> ChampionOf(const NetStandings& lastMonth) {
  if (lastMonth.rows.empty()) return std::nullopt;
  const NetRow& first = lastMonth.rows.front();
  return NetChampion{lastMonth.month, first, lastMonth.BoardName(first.board)};
}
