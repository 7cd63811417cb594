#include "net/net_standings.h"

#include <algorithm>

#include "formats/hands_record.h"
#include "net/net_settings.h"
#include "net/net_text.h"

namespace {

constexpr std::string_view kMagic = "QUINTARA NETWORK STANDINGS 1";

std::string RowFields(const NetRow& r) {
  return std::to_string(r.score) + "\t" + std::to_string(r.days) + "\t" + std::to_string(r.wins) + "\t" +
         FtnAddressText(r.board);
}

// score, days, wins and board address from the first four fields.
bool ReadRowFields(const std::vector<std::string_view>& f, const NetMonth& month, NetRow& row, std::string& what) {
  std::optional<int64_t> score = NetNumber(f[0], 0, kMaxNetScore);
  std::optional<int64_t> days = NetNumber(f[1], 0, DaysOf(month));
  std::optional<int64_t> wins = days ? NetNumber(f[2], 0, *days * kHandsPerDay) : std::nullopt;
  std::optional<FtnAddress> board = ParseFtnAddress(f[3]);
  if (!score || !days || !wins) {
    what = "a number is out of range";
    return false;
  }
  if (!board) {
    what = "the board's address does not read as one";
    return false;
  }
  row.score = *score;
  row.days = static_cast<int>(*days);
  row.wins = static_cast<int>(*wins);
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
  out.reserve(256 + s.rows.size() * 56);
  out += std::string(kMagic) + "\r\n";
  out += "Network: " + s.network + "\r\n";
  out += "Month: " + NetMonthText(s.month) + "\r\n";
  out += "Hub: " + FtnAddressText(s.hub) + "\r\n";
  out += "Made: " + s.made + "\r\n";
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
  return out;
}

std::optional<NetStandings> DecodeStandings(std::string_view text, std::string& error) {
  error.clear();
  NetStandings s;
  bool header = false;
  bool ok = ForEachNetLine(text, [&](int n, std::string_view line) {
    auto fail = [&](const std::string& what) {
      error = "standings line " + std::to_string(n) + ": " + what;
      return false;
    };
    std::optional<std::string_view> v;
    switch (n) {
      case 1:
        return line == kMagic ? true : fail("not the network standings");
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
        header = true;
        return true;
      default:
        break;
    }
    std::string what;
    if ((v = NetValue(line, "Board"))) {
      if (!s.rows.empty() || s.champion) return fail("a board after the players");
      if (s.boards.size() >= kMaxStandingsBoards) return fail("too many boards");
      std::optional<std::vector<std::string_view>> f = TabFields(*v, 3);
      std::optional<FtnAddress> address;
      std::optional<int64_t> players;
      if (!f || !(address = ParseFtnAddress((*f)[0])) ||
          !(players = NetNumber((*f)[1], 0, static_cast<int64_t>(kMaxSheetPlayers)))) {
        return fail("a board needs its address, its players and its name");
      }
      if (!s.BoardName(*address).empty()) return fail("a board comes twice");
      NetBoard b{*address, CleanNetName((*f)[2], kNetBbsNameMax), static_cast<int>(*players)};
      if (b.name.empty()) return fail("a board's name is empty");
      s.boards.push_back(std::move(b));
      return true;
    }
    if ((v = NetValue(line, "Champion"))) {
      if (s.champion || !s.rows.empty()) return fail("the champion out of its place");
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
      if (s.rows.size() >= kMaxStandingsRows) return fail("too many players");
      std::optional<std::vector<std::string_view>> f = TabFields(*v, 5);
      if (!f) return fail("a player needs a score, days, wins, a board and a name");
      NetRow r;
      if (!ReadRowFields(*f, s.month, r, what)) return fail(what);
      r.name = CleanNetName((*f)[4], kNetPlayerNameMax);
      if (r.name.empty()) return fail("a player's name is empty");
      if (s.BoardName(r.board).empty()) return fail("a player of a board that is not in the table");
      if (!s.rows.empty() && s.rows.back().score < r.score) return fail("a player out of rank order");
      s.rows.push_back(std::move(r));
      return true;
    }
    return fail("a line of an unknown form");
  });
  if (!ok) return std::nullopt;
  if (!header) {
    error = "the standings end before their header does";
    return std::nullopt;
  }
  return s;
}

NetStandings MergeStandings(const std::string& network, const NetMonth& month, const FtnAddress& hub,
                            const std::vector<BoardSheet>& boards) {
  NetStandings s;
  s.network = network;
  s.month = month;
  s.hub = hub;
  size_t total = 0;
  for (const BoardSheet& b : boards) total += b.sheet.players.size();
  s.rows.reserve(total);
  s.boards.reserve(boards.size());
  for (const BoardSheet& b : boards) {
    s.boards.push_back(NetBoard{b.address, b.sheet.board, static_cast<int>(b.sheet.players.size())});
    for (const NetPlayer& p : b.sheet.players) s.rows.push_back(NetRow{p.score, p.days, p.wins, b.address, p.name});
  }
  // A stable sort keeps equal scores in board order, then sheet order.
  std::stable_sort(s.rows.begin(), s.rows.end(), [](const NetRow& a, const NetRow& b) { return a.score > b.score; });
  return s;
}

std::optional<NetChampion> ChampionOf(const NetStandings& lastMonth) {
  if (lastMonth.rows.empty()) return std::nullopt;
  const NetRow& first = lastMonth.rows.front();
  return NetChampion{lastMonth.month, first, lastMonth.BoardName(first.board)};
}
