/*
 * Checks the record codecs of the player, champions, summary and online files, with the helpers
 * for name keys, points and days won. The expected offsets are written as plain numbers, so a
 * moved field fails here even when encoder and decoder move together. Each test builds its own
 * records in memory and needs no file.
 */
#include "formats/player_file.h"

#include <gtest/gtest.h>

#include <limits>

#include "formats/champ_file.h"
#include "formats/online_file.h"
#include "formats/summary_file.h"
#include "platform/coding.h"

namespace {

using platform::GetInt16;
using platform::GetInt32;
using platform::GetInt64;

TEST(LeagueCodecs, PlayerFieldsLieAtTheirOffsets) {
  PlayerRec p;
  p.PlayerName = "CAROL";
  // A score is held in units of 1/10000 point, so 1234 points are stored as 12340000.
  p.DayScore[3] = 1234 * kScoreUnit;
  p.DayScore[31] = -5;
  // This is the largest whole number of points that fits: one more, times 10000, would pass the
  // int64 limit of 9223372036854775807.
  p.MonthScore = 922337203685477LL * kScoreUnit;
  p.DaysPlayed = 7;
  p.Wins = -2;
  p.HandsPlayed[3] = 2;
  p.HandsAllowed[3] = 4;
  p.FreeHands = 11;
  p.LastPlayed = "06-15-2026";
  p.DayPlayed[3] = true;
  p.ExtraDays = 1;
  std::string b = EncodePlayer(p);
  ASSERT_EQ(b.size(), 504u);
  EXPECT_EQ(b.substr(0, 30), "CAROL" + std::string(25, ' '));
  EXPECT_EQ(GetInt64(b, 30 + 8 * 3), 12340000);
  EXPECT_EQ(GetInt64(b, 30 + 8 * 31), -5);
  EXPECT_EQ(GetInt64(b, 286), 9223372036854770000LL);
  EXPECT_EQ(GetInt16(b, 294), 7);
  EXPECT_EQ(GetInt16(b, 296), -2);
  // Element 3 of a two-byte array lies 6 bytes in, here at 298 + 6 = 304.
  EXPECT_EQ(GetInt16(b, 298 + 6), 2);
  EXPECT_EQ(GetInt16(b, 362 + 6), 4);
  EXPECT_EQ(GetInt16(b, 426), 11);
  EXPECT_EQ(b.substr(428, 10), "06-15-2026");
  // A set flag is stored as the 16-bit value -1 and a clear one as 0; the second check reads
  // element 4, which was never set.
  EXPECT_EQ(GetInt16(b, 438 + 6), -1);
  EXPECT_EQ(GetInt16(b, 438 + 8), 0);
  EXPECT_EQ(GetInt16(b, 502), 1);

  PlayerRec back = DecodePlayer(b);
  EXPECT_EQ(back.PlayerName, "CAROL" + std::string(25, ' '));
  EXPECT_EQ(back.DayScore, p.DayScore);
  EXPECT_EQ(back.MonthScore, p.MonthScore);
  EXPECT_EQ(back.HandsPlayed, p.HandsPlayed);
  EXPECT_EQ(back.HandsAllowed, p.HandsAllowed);
  EXPECT_EQ(back.DayPlayed, p.DayPlayed);
  EXPECT_EQ(back.LastPlayed, "06-15-2026");
  // Encoding again also covers the fields not compared one by one above, such as Wins and
  // ExtraDays.
  EXPECT_EQ(EncodePlayer(back), b);
}

TEST(LeagueCodecs, LongTextsAreCutShortInputIsEmpty) {
  PlayerRec p;
  p.PlayerName = std::string(40, 'N');
  // Byte 30 is the first of DayScore[0]; its zero shows that the 40-character name did not run
  // over into the next field.
  EXPECT_EQ(EncodePlayer(p).substr(0, 31), std::string(30, 'N') + '\0');
  // Each input is one byte short of its record. The "x" filling would give non-zero values if a
  // decoder read it anyway.
  EXPECT_EQ(DecodePlayer(std::string(503, 'x')).PlayerName, "");
  EXPECT_EQ(DecodeChamps(std::string(1373, 'x')).LastDay, 0);
  EXPECT_EQ(DecodeSummary(std::string(113, 'x')).Wins, 0);
  EXPECT_EQ(DecodeOnline(std::string(43, 'x')).OnlineStatus, 0);
}

TEST(LeagueCodecs, PlayerKeyComparesTheStoredThirtyCharacters) {
  struct Case {
    std::string name, key;
  } cases[] = {
      {"  alice  ", "ALICE"},
      {"Bob Smith", "BOB SMITH"},
      {"", ""},
      {std::string(29, 'A') + " B", std::string(29, 'A')},
      {std::string(35, 'Z'), std::string(30, 'Z')},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerKey(c.name), c.key) << c.name;
}

TEST(LeagueCodecs, ChampionsFieldsAndRecordNumbers) {
  ChampRec c;
  c.LastMonthName = "DAVE";
  // The month and all-time scores are plain 32-bit numbers, read back unscaled, while the daily
  // scores are 64-bit and in score units.
  c.LastMonthScore = 70000;
  c.LastMonthDate = "06-01-2026";
  c.Reserved1 = 9;
  c.AllTimeName = "ERIN";
  c.AllTimeScore = -3;
  c.AllTimeDate = "05-01-2026";
  c.Reserved2 = 8;
  c.DayChampRecNo[1] = 5;
  c.DayChampRecNo[2] = 40000;  // beyond int16, within 16 bits
  c.DayChampRecNo[3] = 70000;  // does not fit: no champion record
  // Element 31 checks the end of the arrays: its name ends at 156 + 30 * 32 = 1116, where the
  // scores begin, and its score ends at 1372, where LastDay lies.
  c.DayChampName[31] = "Player's Tied";
  c.DayChampScore[31] = 99 * kScoreUnit;
  c.LastDay = 31;
  std::string b = EncodeChamps(c);
  ASSERT_EQ(b.size(), 1374u);
  EXPECT_EQ(b.substr(0, 30), "DAVE" + std::string(26, ' '));
  EXPECT_EQ(GetInt32(b, 30), 70000);
  EXPECT_EQ(b.substr(34, 10), "06-01-2026");
  EXPECT_EQ(GetInt16(b, 44), 9);
  EXPECT_EQ(b.substr(46, 4), "ERIN");
  EXPECT_EQ(GetInt32(b, 76), -3);
  EXPECT_EQ(b.substr(80, 10), "05-01-2026");
  EXPECT_EQ(GetInt16(b, 90), 8);
  EXPECT_EQ(GetInt16(b, 92 + 2), 5);
  // The signed read gives 40000 - 65536 = -25536; the cast brings the record number back.
  EXPECT_EQ(static_cast<uint16_t>(GetInt16(b, 92 + 4)), 40000);
  // Keeping only the low 16 bits would give 70000 - 65536 = 4464, the number of some other record,
  // so 0 is expected.
  EXPECT_EQ(GetInt16(b, 92 + 6), 0);
  EXPECT_EQ(b.substr(156 + 30 * 31, 30), "Player's Tied" + std::string(17, ' '));
  EXPECT_EQ(GetInt64(b, 1116 + 8 * 31), 990000);
  EXPECT_EQ(GetInt16(b, 1372), 31);
  ChampRec back = DecodeChamps(b);
  EXPECT_EQ(back.DayChampRecNo[1], 5);
  EXPECT_EQ(back.DayChampRecNo[2], 40000);
  EXPECT_EQ(back.DayChampRecNo[3], 0);
  EXPECT_EQ(back.Reserved1, 9);
  // The bytes are compared, since `back` differs from `c` by design: its names are padded and its
  // third record number is 0.
  EXPECT_EQ(EncodeChamps(back), b);
}

// Points are the score divided by the unit and held within int32: 2147483648 points give
// 2147483647, and -2147483649 give the int32 minimum, not a wrapped value.
TEST(LeagueCodecs, ChampPointsSaturate) {
  struct Case {
    Score score;
    int32_t points;
  } cases[] = {
      {0, 0},
      {12345 * kScoreUnit, 12345},
      {2147483647LL * kScoreUnit, 2147483647},
      {2147483648LL * kScoreUnit, 2147483647},
      {922337203685477LL * kScoreUnit, 2147483647},
      {-2147483649LL * kScoreUnit, std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(ChampPoints(c.score), c.points) << c.score;
}

TEST(LeagueCodecs, SummaryAndOnlineFields) {
  SummaryRec s;
  s.PlayerName = "FRED";
  s.MonthScore = 7 * kScoreUnit;
  s.Bonus = 15000 * kScoreUnit;
  // Two digits for each day won, here the 3rd, 11th and 29th; the field's 62 characters hold 31
  // such pairs.
  s.DaysWon = "031129";
  s.DaysPlayed = 4;
  s.Wins = 5;
  s.FreeHands = 6;
  std::string b = EncodeSummary(s);
  ASSERT_EQ(b.size(), 114u);
  EXPECT_EQ(GetInt64(b, 30), 70000);
  EXPECT_EQ(GetInt64(b, 38), 150000000);
  EXPECT_EQ(b.substr(46, 62), "031129" + std::string(56, ' '));
  EXPECT_EQ(GetInt16(b, 108), 4);
  EXPECT_EQ(GetInt16(b, 110), 5);
  EXPECT_EQ(GetInt16(b, 112), 6);

  OnlineRec o;
  o.OnlineStatus = 2;
  o.PlayerName = "GINA";
  o.TodayScore = 12345 * kScoreUnit;
  o.HandsAllowed = 3;
  o.HandsPlayed = 2;
  std::string ob = EncodeOnline(o);
  ASSERT_EQ(ob.size(), 44u);
  EXPECT_EQ(GetInt16(ob, 0), 2);
  EXPECT_EQ(ob.substr(2, 30), "GINA" + std::string(26, ' '));
  EXPECT_EQ(GetInt64(ob, 32), 123450000);
  // The allowed hands come before the played ones; the different values 3 and 2 would show the two
  // swapped.
  EXPECT_EQ(GetInt16(ob, 40), 3);
  EXPECT_EQ(GetInt16(ob, 42), 2);
}

// Counting ends at the first pair that is no day, be it blanks, "00" or letters: "05xx06" gives 1
// although a valid pair follows.
TEST(LeagueCodecs, CountDaysWonStopsAtTheFirstEmptyPair) {
  struct Case {
    std::string text;
    int count;
  } cases[] = {
      {std::string(62, ' '), 0},
      {"031129" + std::string(56, ' '), 3},
      {"0100" + std::string(58, ' '), 1},
      {"01020304050607080910111213141516171819202122232425262728293031", 31},
      {"05xx06", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CountDaysWon(c.text), c.count) << c.text;
}

}  // namespace
