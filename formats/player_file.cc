/*
 * Packs and unpacks the 504-byte player record at the offsets in player_field, and derives the key
 * under which a player's name is compared. The encoder and the decoder name the same fields
 * separately, so a field added to one needs its twin in the other.
 */
#include "formats/player_file.h"

#include "platform/coding.h"

using namespace platform;

std::string EncodePlayer(const PlayerRec& p) {
  namespace f = player_field;
  std::string out(kPlayerRecSize, '\0');
  PutText(out, f::kPlayerName, kPlayerNameWidth, p.PlayerName);
  // The strides fill the arrays exactly: the score of element 31 starts at 30 + 8 * 31 = 278 and
  // ends at 286, where the month score begins.
  for (int d = 0; d < 32; ++d) {
    PutInt64(out, f::kDayScore + 8 * d, p.DayScore[d]);
    PutInt16(out, f::kHandsPlayed + 2 * d, p.HandsPlayed[d]);
    PutInt16(out, f::kHandsAllowed + 2 * d, p.HandsAllowed[d]);
    PutFlag(out, f::kDayPlayed + 2 * d, p.DayPlayed[d]);
  }
  PutInt64(out, f::kMonthScore, p.MonthScore);
  PutInt16(out, f::kDaysPlayed, p.DaysPlayed);
  PutInt16(out, f::kWins, p.Wins);
  PutInt16(out, f::kFreeHands, p.FreeHands);
  PutText(out, f::kLastPlayed, 10, p.LastPlayed);
  PutInt16(out, f::kExtraDays, p.ExtraDays);
  return out;
}

PlayerRec DecodePlayer(std::string_view in) {
  namespace f = player_field;
  PlayerRec p;
  if (in.size() < kPlayerRecSize) return p;
  p.PlayerName = GetText(in, f::kPlayerName, kPlayerNameWidth);
  for (int d = 0; d < 32; ++d) {
    p.DayScore[d] = GetInt64(in, f::kDayScore + 8 * d);
    p.HandsPlayed[d] = GetInt16(in, f::kHandsPlayed + 2 * d);
    p.HandsAllowed[d] = GetInt16(in, f::kHandsAllowed + 2 * d);
    p.DayPlayed[d] = GetFlag(in, f::kDayPlayed + 2 * d);
  }
  p.MonthScore = GetInt64(in, f::kMonthScore);
  p.DaysPlayed = GetInt16(in, f::kDaysPlayed);
  p.Wins = GetInt16(in, f::kWins);
  p.FreeHands = GetInt16(in, f::kFreeHands);
  p.LastPlayed = GetText(in, f::kLastPlayed, 10);
  p.ExtraDays = GetInt16(in, f::kExtraDays);
  return p;
}

std::string PlayerKey(std::string_view stored) {
  // The name as the readers of the file show it: control codes blanked.
  const std::string text = BlankControls(stored.substr(0, kPlayerNameWidth));
  std::string_view name = text;
  size_t first = name.find_first_not_of(' ');
  // Blank and empty names share the empty key; returning here also keeps npos out of the length
  // below.
  if (first == std::string_view::npos) return std::string();
  size_t last = name.find_last_not_of(' ');
  std::string key(name.substr(first, last - first + 1));
  for (char& c : key) {
    // Only a to z change, whatever the locale; other bytes are compared as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}
