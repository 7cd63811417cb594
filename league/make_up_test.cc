// Make-up days: the play options and the calendar.
#include "league/league_fixture.h"

namespace league_test {
namespace {

using MakeUp = LeagueTest;

TEST(FirstWeekdayOf, KnownFirstsOfTheMonth) {
  struct Case {
    int month, year, weekday;
  } cases[] = {
      {2, 2026, 0}, {8, 2026, 6}, {3, 2024, 5}, {3, 2000, 3}, {3, 1900, 4}, {3, 2100, 1}, {1, 1899, 0}, {6, 2026, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstWeekday(c.month, c.year), c.weekday) << c.month << "/" << c.year;
}

TEST_F(MakeUp, CheckPlayOptions) {
  struct Case {
    int extraDays, extraDaysPerDay, missed, ahead, playAheadDay;
    int answer;  // 0: the visit ends
  } cases[] = {
      {0, 0, 5, 5, 1, 0},   // no extra days allowed at all
      {2, 2, 5, 0, 31, 0},  // today's extra days used
      {0, 1, 3, 0, 31, 1},
      {0, 1, 3, 9, 1, 1},   // missed days come first
      {0, 1, 0, 9, 15, 2},  // today is the first day of playing ahead
      {0, 1, 0, 9, 16, 0},
      {0, 1, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    League.Player.ExtraDays = static_cast<int16_t>(c.extraDays);
    League.Settings.ExtraDaysPerDay = c.extraDaysPerDay;
    League.Settings.PlayAheadDay = c.playAheadDay;
    League.MissedDays = c.missed;
    League.AheadDays = c.ahead;
    int answer = 0;
    double before = env.clock.SecondsSinceMidnight();
    // The game's exit sequence, as the program installs it.
    Hooks.ExitSequence = [] { ExitSequence(); };
    bool ended = Ends([&] { answer = CheckPlayOptions(); });
    EXPECT_EQ(ended, c.answer == 0) << c.extraDays << " " << c.missed << " " << c.ahead;
    EXPECT_EQ(answer, c.answer);
    if (ended) {
      EXPECT_EQ(Session.ExitReason, ExitReason::kAlreadyPlayedToday);
      // The notice stands for 5 seconds before the door closes.
      EXPECT_GE(env.clock.SecondsSinceMidnight() - before, 5.0);
      EXPECT_EQ(Row(3, 1, 11), "Closing the");
      EXPECT_FALSE(env.files.Has("QUINTARA.DAT"));
    }
  }
}

// February 2026 starts on a Sunday; the caller finished the 10th (today),
// missed the 3rd, finished the 4th and left hands on the 5th.
PlayerRec FebruaryPlayer() {
  PlayerRec p = Player("ALICE", 0, {{4, 1}, {5, 1}, {10, 1}});
  p.HandsPlayed[5] = 1;
  return p;
}

TEST_F(MakeUp, CalendarOfAMonthStartingOnSunday) {
  env.clock.Set("02-10-2026", 12 * 3600.0);
  League.Player = FebruaryPlayer();
  Keys("y3\r");
  EXPECT_EQ(ShowMakeUpDays(false, 2, 10, League.Player), 3);
  EXPECT_TRUE(KeysUsed());
  EXPECT_EQ(League.OnlineDay, 10);
  EXPECT_EQ(Row(7, 51, 17), "Month Of February");
  EXPECT_EQ(Row(18, 45, 2), "02");
  // Week rows from row 11, Sunday at column 46.
  EXPECT_EQ(Row(11, 46, 27), " 1o  2o  3o  4x  5h  6o  7o");
  EXPECT_EQ(Row(12, 46, 27), " 8o  9o 10x 11u 12u 13u 14u");
  EXPECT_EQ(Row(14, 46, 27), "22u 23u 24u 25u 26u 27u 28u");
  EXPECT_EQ(Row(15, 46, 3), "   ");
  EXPECT_EQ(env.screen.At(12, 54).attr, 0x70);  // today: black on grey
  EXPECT_EQ(env.screen.At(12, 56).attr & 0x0F, 12);
  EXPECT_EQ(env.screen.At(11, 48).attr & 0x0F, 2);
  EXPECT_EQ(env.screen.At(11, 64).attr & 0x0F, 14);
  EXPECT_EQ(env.screen.At(12, 60).attr & 0x0F, 5);
}

TEST_F(MakeUp, CalendarOfAMonthStartingOnSaturday) {
  env.clock.Set("08-20-2026", 12 * 3600.0);
  League.Player = Player("ALICE", 0, {{20, 1}});
  Keys("n");
  EXPECT_EQ(ShowMakeUpDays(true, 12, 20, League.Player), 0);
  EXPECT_EQ(Row(7, 52, 15), "Month Of August");
  EXPECT_EQ(Row(18, 45, 2), "12");
  EXPECT_EQ(Row(11, 46, 24), std::string(24, ' '));
  EXPECT_EQ(Row(11, 70, 3), " 1o");
  EXPECT_EQ(Row(12, 46, 3), " 2o");
  EXPECT_EQ(Row(16, 46, 7), "30o 31o");
  // "N" blanks the question.
  EXPECT_EQ(Row(22, 44, 31), std::string(31, ' '));
}

TEST_F(MakeUp, DaysThatCannotBeChosenAreAskedAgain) {
  struct Case {
    const char* what;
    bool ahead;
    std::string keys;
    int day;
  } cases[] = {
      {"a finished day, then a missed one", false, "y4\r3\r", 3},
      {"a day after today while ahead is closed", false, "y12\r5\r", 5},
      {"February has no 30th", true, "y30\r20\r", 20},
      {"a day after today while ahead is open", true, "y28\r", 28},
      {"nothing typed declines", false, "y\r", 0},
      {"a question answered no", false, "xn", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    env.clock.Set("02-10-2026", 12 * 3600.0);
    League.Player = FebruaryPlayer();
    Keys(c.keys);
    EXPECT_EQ(ShowMakeUpDays(c.ahead, 1, 10, League.Player), c.day) << c.what;
    EXPECT_TRUE(KeysUsed()) << c.what;
  }
}

}  // namespace
}  // namespace league_test
