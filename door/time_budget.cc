#include "door/time_budget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/output.h"
#include "door/visit_end.h"
#include "formats/text.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/program_state.h"
#include "platform/text_screen.h"

namespace {

constexpr int32_t kDaySeconds = 86400;
constexpr int32_t kIdleLimit = 300;

// Where the session's clock starts: the time of day then (on the scale of
// StartDate's midnight, with its fraction) and the same moment on the clock
// that never jumps.
struct SessionClockStart {
  bool started = false;
  double timeOfDay = 0;
  platform::Instant at;
};
SessionClockStart sessionClock;

const platform::StateReset kResetSessionClock([] { sessionClock = SessionClockStart{}; });

void StartSessionClockAt(const platform::ClockReading& now, platform::Instant at) {
  int64_t days = Session.StartDate.empty() ? 0 : DaysBetween(Session.StartDate, now.date);
  sessionClock = {true, now.seconds + static_cast<double>(days) * kDaySeconds, at};
}

// The session's clock with the fraction of its second.
double SessionClock() {
  platform::Clock& clock = *platform::env().clock;
  if (!sessionClock.started) StartSessionClock();
  return sessionClock.timeOfDay + clock.Monotonic().SecondsSince(sessionClock.at);
}

platform::TextScreen& Screen() { return *platform::env().screen; }

// Rounds halves to the even neighbour.
int64_t RoundHalfEven(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

int32_t RoundSecond(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace

void SetTimes(int minutes) {
  DoorSession& s = Session;
  ProcScope proc("SetTimes");
  s.ErrorStage = ErrorStage::kTimeAndLink;
  if (minutes > kMaxSessionMinutes) minutes = kMaxSessionMinutes;
  if (minutes < 0) minutes = 0;
  s.SecondsLeft = minutes * 60 - 5;
  // The time of day places the session's end (before midnight in multi-node
  // operation); from here on its time counts on the clock that never jumps.
  platform::Clock& source = *platform::env().clock;
  platform::ClockReading now = platform::ReadClock(source);
  platform::Instant at = source.Monotonic();
  double clock = now.seconds;
  int32_t toMidnight = RoundSecond(kDaySeconds - clock - 5);
  if (s.MultiNodeOn && toMidnight < s.SecondsLeft) {
    // Every node must be out of the door at midnight.
    s.TimeAdjust = RoundSecond(toMidnight / 60.0);
    s.SecondsLeft = toMidnight;
    s.EndTime = kLatestMultiNodeEnd;
  } else {
    s.TimeAdjust = 0;
    s.EndTime = RoundSecond(clock + s.SecondsLeft);
    if (s.MultiNodeOn) s.EndTime = std::min(s.EndTime, kLatestMultiNodeEnd);
  }
  s.StartTime = RoundSecond(clock);
  s.StartDate = now.date;
  StartSessionClockAt(now, at);
}

void StartSessionClock() {
  platform::Clock& clock = *platform::env().clock;
  platform::ClockReading now = platform::ReadClock(clock);
  StartSessionClockAt(now, clock.Monotonic());
}

int32_t SessionSecond() { return static_cast<int32_t>(std::floor(SessionClock() + 0.5)); }

bool SessionTimeOver() { return SessionSecond() > Session.EndTime; }

double TimeToNextSecond() {
  double now = SessionClock();
  double next = std::floor(now - 0.5) + 1.5;
  double t = next - now + 0.001;
  return t > 1.0 ? 1.0 : t;
}

void CheckIdleLimit() {
  if (CallerConnected() && SessionSecond() - Session.LastActivity >= kIdleLimit) EndVisit(ExitReason::kIdleTimeOut);
}

void UpdateTimeLeft(bool force, bool noWarn) {
  DoorSession& s = Session;
  // Past midnight the time counts on from the session's own day, in every
  // mode: a multi-node session still running then is over.
  int32_t now = SessionSecond();
  s.SecondsLeft = s.EndTime - now;
  s.MinutesLeft = static_cast<int16_t>(std::floor(s.SecondsLeft / 60.0));
  bool changed = force || s.MinutesLeft != s.LastShownMinutes;

  if (s.SecondsLeft <= 0) {
    // Once the game runs the session ends at the first update past the
    // limit, whether or not the minute shown changes. During start-up the
    // limit is only noted, except in multi-node operation: a caller left at
    // a start-up question must not stay on past midnight.
    s.ExitReason = ExitReason::kTimeLimit;
    if (s.SessionStage == 2 || s.MultiNodeOn) EndVisit(ExitReason::kTimeLimit);
  }
  if (!changed) return;
  s.LastShownMinutes = s.MinutesLeft;

  platform::TextScreen& screen = Screen();
  int keptFg = s.CurFg;
  int keptBg = s.CurBg;
  int keptRow = screen.CursorRow();
  int keptCol = screen.CursorCol();

  // A five-character field from column 77: what passes column 80 is cut,
  // never carried into row 25.
  std::string field = NumberText(s.MinutesLeft);
  field.resize(5, ' ');
  field.resize(platform::TextScreen::kCols - 77 + 1);
  screen.SetWindow(1, 25);
  screen.ShowCursor(false);
  screen.WriteDirect(24, 77, field, kStatusLineAttr);
  screen.SetWindow(1, 23);

  if (s.ShowTimeFields) {
    if (s.SessionStage == 2 && s.TimeUsedRow != 0) {
      int64_t used = RoundHalfEven((now - s.StartTime) / 60.0);
      DisplayAt(std::to_string(used) + " ", s.TimeUsedRow, s.TimeUsedCol, s.TimeFieldFg, s.TimeFieldBg);
      std::string left = std::to_string(s.MinutesLeft);
      if (s.MinutesLeft < 10) left += " ";
      DisplayAt(left, s.TimeLeftRow, s.TimeLeftCol, s.TimeFieldFg, s.TimeFieldBg);
    }
    if (s.MinutesLeft < 4 && !noWarn) s.WarnPending = true;
  }

  s.CurFg = static_cast<int16_t>(keptFg);
  s.CurBg = static_cast<int16_t>(keptBg);
  DisplayAt("", keptRow, keptCol, keptFg, keptBg);
  screen.SetCursor(keptRow, keptCol);
  screen.ShowCursor(true);
}

void TimeWarning() {
  DoorSession& s = Session;
  if (!s.ShowTimeFields) {
    s.WarnPending = false;
    return;
  }
  s.WarnPending = false;
  // The warning borrows the game's message box from whatever it holds (the
  // play keys, a question between hands, the make-up question) and gives
  // it back as it was, the cursor where it stood.
  platform::TextScreen& screen = Screen();
  int keptRow = screen.CursorRow();
  int keptCol = screen.CursorCol();
  bool cursorShown = screen.CursorVisible();
  SavedCells messageBox = SaveCells(16, 4, 20, 34);
  if (Hooks.ClearMessageBox) Hooks.ClearMessageBox();
  DisplayAt("Warning !", 17, 15, 12, 0);
  DisplayHere("\a", -1, -1);
  DisplayAt(std::to_string(s.MinutesLeft), 18, 10, 14, -1);
  DisplayHere("\a", -1, -1);
  DisplayHere(" Minutes Remaining", 15, -1);
  DisplayHere("\a", -1, -1);
  TimeDelay(3, true);
  RestoreCells(messageBox);
  DisplayAt("", keptRow, keptCol, -1, -1);
  screen.ShowCursor(cursorShown);
}
