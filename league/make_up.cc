// Make-up days: whether a caller whose hands for today are used up may take
// an extra day, and the month's calendar from which the day is chosen.
#include <algorithm>
#include <array>
#include <string>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/utilities.h"
#include "door/visit_end.h"
#include "league/league.h"
#include "screens/screen_names.h"

namespace {

constexpr int kOpen = 0;        // "o": not opened yet
constexpr int kDone = -1;       // "x": all its hands played
constexpr int kHandsLeft = 2;   // "h": opened with hands left
constexpr int kNotYet = 1;      // "u": ahead of today, playing ahead closed

struct StateLook {
  const char* symbol;
  int color;
};

StateLook LookOf(int state) {
  switch (state) {
    case kDone: return {"x", 12};
    case kHandsLeft: return {"h", 14};
    case kNotYet: return {"u", 5};
    default: return {"o", 2};
  }
}

// The column of "Month Of <name>" that centres it in the calendar's frame.
int MonthTitleColumn(int month) {
  switch (month) {
    case 3: case 4: case 8: return 52;
    case 9: return 50;
    case 5: case 6: case 7: return 53;
    default: return 51;
  }
}

std::string TwoDigits(int value) { return value >= 0 && value < 10 ? "0" + std::to_string(value) : std::to_string(value); }

}  // namespace

int FirstWeekday(int month, int year) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // The 1st of January 1899 was a Sunday; a year moves the weekday on by
  // one day, a leap year by two.
  int64_t sum = 0;
  for (int y = 1899; y < year; ++y) sum += IsLeapYear(y) ? 2 : 1;
  if (month >= 1 && month <= 12) sum += kDaysBefore[month - 1];
  if (IsLeapYear(year) && month > 2) sum += 1;
  int w = static_cast<int>(sum % 7);
  return w < 0 ? w + 7 : w;
}

int CheckPlayOptions() {
  ProcScope proc("CheckPlayOptions");
  const PlayerRec& p = League.Player;
  if (p.ExtraDays < League.Settings.ExtraDaysPerDay) {
    if (League.MissedDays > 0) return 1;
    if (League.AheadDays > 0 && League.Today >= League.Settings.PlayAheadDay) return 2;
  }
  DisplayScreen(screens::kPlayedToday, true);
  TimeDelay(5, true);
  EndVisit(ExitReason::kAlreadyPlayedToday);
}

int ShowMakeUpDays(bool aheadAllowed, int extraDays, int today, PlayerRec& player) {
  ProcScope proc("ShowMakeUpDays");
  League.OnlineDay = today;
  const int days = std::min(DaysInMonth(), 31);

  std::array<int, 32> state{};
  for (int d = 1; d <= days; ++d) {
    state[d] = player.DayPlayed[d] ? kDone : kOpen;
    if (state[d] != kOpen && !HandsUsedUp(player, d)) state[d] = kHandsLeft;
    if (d > today && !aheadAllowed) state[d] = kNotYet;
  }

  const int month = TodayMonth();
  DisplayScreen(screens::kMakeUpCalendar, false);
  DisplayAt("Month Of " + MonthName(month), 7, MonthTitleColumn(month), 14, 0);
  DisplayAt(TwoDigits(extraDays), 18, 45, 14, 0);

  int row = 11;
  int col = 46 + 4 * FirstWeekday(month, TodayYear());
  for (int d = 1; d <= days; ++d) {
    if (d == today) {
      DisplayAt(TwoWide(d), row, col, 0, 7);
      DisplayHere("", -1, 0);
    } else {
      DisplayAt(TwoWide(d), row, col, 15, 0);
    }
    StateLook look = LookOf(state[d]);
    DisplayHere(look.symbol, look.color, -1);
    col += 4;
    if (col > 70) {
      col = 46;
      ++row;
    }
  }

  DisplayScreen(screens::kMakeUpADay, false);
  std::string answer;
  do {
    answer = Upper(GetKey(kLetters));
  } while (answer != "Y" && answer != "N");
  DisplayAt(std::string(31, ' '), 22, 44, -1, -1);
  if (answer == "N") return 0;

  DisplayScreen(screens::kMakeUpDayPrompt, false);
  const int highest = aheadAllowed ? days : today;
  for (;;) {
    Session.DisplayText.clear();
    KeyBrd(22, 67, 15, 0, 2, kDigits, 1);
    int64_t d = NumericValueRounded(Session.LastKey);
    if (d <= 0) return 0;
    if (d <= highest && d <= 31 && (state[static_cast<size_t>(d)] == kHandsLeft || !player.DayPlayed[static_cast<size_t>(d)])) {
      return static_cast<int>(d);
    }
    DisplayAt("  ", 22, 67, -1, -1);
  }
}
