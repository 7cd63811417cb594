#include "net/score_sheet.h"

#include <cctype>
#include <unordered_set>

#include "formats/hands_record.h"
#include "net/net_settings.h"
#include "net/net_text.h"

namespace {

bool IsDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

}  // namespace

std::string NetPlayerKey(std::string_view name) {
  std::string key = CleanNetName(name, kNetPlayerNameMax);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string EncodeScoreSheet(const ScoreSheet& sheet) {
  std::string out = "Board: " + sheet.board + "\r\nHands: " + sheet.hands + "\r\n";
  for (const NetPlayer& p : sheet.players) {
    out += "Player: " + std::to_string(p.score) + "\t" + std::to_string(p.days) + "\t" + std::to_string(p.wins) + "\t" +
           p.name + "\r\n";
  }
  return out;
}

std::optional<ScoreSheet> DecodeScoreSheet(std::string_view payload, const NetMonth& month, std::string& error) {
  error.clear();
  ScoreSheet sheet;
  bool board = false, hands = false;
  const int days = DaysOf(month);
  std::unordered_set<std::string> names;
  bool ok = ForEachNetLine(payload, [&](int n, std::string_view line) {
    auto fail = [&](const std::string& what) {
      error = "sheet line " + std::to_string(n) + ": " + what;
      return false;
    };
    if (n == 1) {
      std::optional<std::string_view> v = NetValue(line, "Board");
      if (!v) return fail("not the board's name");
      sheet.board = CleanNetName(*v, kNetBbsNameMax);
      if (sheet.board.empty()) return fail("the board's name is empty");
      board = true;
      return true;
    }
    if (n == 2) {
      std::optional<std::string_view> v = NetValue(line, "Hands");
      if (!v || !IsDigest(*v)) return fail("not the digest of the month's hands");
      sheet.hands = std::string(*v);
      hands = true;
      return true;
    }
    std::optional<std::string_view> v = NetValue(line, "Player");
    if (!v) return fail("not a player");
    if (sheet.players.size() >= kMaxSheetPlayers) return fail("more than " + std::to_string(kMaxSheetPlayers) + " players");
    std::optional<std::vector<std::string_view>> f = TabFields(*v, 4);
    if (!f) return fail("a player needs a score, days played, wins and a name");
    std::optional<int64_t> score = NetNumber((*f)[0], 0, kMaxNetScore);
    std::optional<int64_t> played = NetNumber((*f)[1], 0, days);
    std::optional<int64_t> wins = played ? NetNumber((*f)[2], 0, *played * kHandsPerDay) : std::nullopt;
    if (!score) return fail("the month score is out of range");
    if (!played) return fail("the days played are out of range");
    if (!wins) return fail("the hands won are out of range");
    NetPlayer p{CleanNetName((*f)[3], kNetPlayerNameMax), *score, static_cast<int>(*played), static_cast<int>(*wins)};
    if (p.name.empty()) return fail("the player's name is empty");
    if (!names.insert(NetPlayerKey(p.name)).second) return fail("the player \"" + p.name + "\" comes twice");
    sheet.players.push_back(std::move(p));
    return true;
  });
  if (!ok) return std::nullopt;
  if (!board || !hands) {
    error = "the sheet has no board's name or hands";
    return std::nullopt;
  }
  return sheet;
}
