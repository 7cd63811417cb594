/*
 * Converts one slot between OnlineRec and its fixed 44-byte form. Both functions spell out the
 * same offsets and widths, so a change in one must be matched in the other.
 */
#include "formats/online_file.h"

#include "platform/coding.h"

using namespace platform;

std::string EncodeOnline(const OnlineRec& s) {
  std::string out(kOnlineRecSize, '\0');
  PutInt16(out, 0, s.OnlineStatus);
  PutText(out, 2, 30, s.PlayerName);
  PutInt64(out, 32, s.TodayScore);
  PutInt16(out, 40, s.HandsAllowed);
  PutInt16(out, 42, s.HandsPlayed);
  return out;
}

OnlineRec DecodeOnline(std::string_view in) {
  OnlineRec s;
  if (in.size() < kOnlineRecSize) {
    // Short input still yields a name of the full field width, here all blanks.
    s.PlayerName = std::string(30, ' ');
    return s;
  }
  s.OnlineStatus = GetInt16(in, 0);
  s.PlayerName = GetText(in, 2, 30);
  s.TodayScore = GetInt64(in, 32);
  s.HandsAllowed = GetInt16(in, 40);
  s.HandsPlayed = GetInt16(in, 42);
  return s;
}
