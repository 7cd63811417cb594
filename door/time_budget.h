// The visit's time: set at start-up from the minutes granted, the clock in
// whole seconds, the time left and its display, the warning below four
// minutes, the idle limit.
#pragma once

#include <cstdint>

// The session's clock, in whole seconds: the time of day at which its time
// began (StartTime, on the scale of the midnight that began StartDate), and
// from there the seconds passed on the clock that never jumps. StartTime,
// EndTime and LastActivity are on this scale, so the time left, the minutes
// used and the idle time are spans that daylight saving and a sysop setting
// the clock leave alone; past midnight it runs on from 86400.
int32_t SessionSecond();
// The session's clock starts now, at the time of day now (SetTimes starts
// it; until then it starts at its first reading).
void StartSessionClock();
// The session's time is over (past EndTime): a caller who no longer drains
// what the door sends then cannot hold it any longer.
bool SessionTimeOver();
// The latest end of a session in multi-node operation, 23:59:55 of the day
// it started: every node is out of the door before midnight.
constexpr int32_t kLatestMultiNodeEnd = 86400 - 5;

// The most minutes a session has: local mode has them, and a drop file's
// time is cut to them.
constexpr int kMaxSessionMinutes = 99;
// Sets the session's time from the minutes granted (cut to 0..99), less
// five seconds: its start (StartTime, StartDate), its end (EndTime) and
// the time left. In multi-node operation the session ends by 23:59:55;
// when that cuts its time, TimeAdjust holds the minutes left to then.
void SetTimes(int minutes);

// The time to the next moment the session's clock, in whole seconds,
// changes: every time limit is kept in those seconds. Slightly past it, at
// most 1 s.
double TimeToNextSecond();

// Counts the time left; shows it when its minute changes (or `force`), and
// the game screen's time fields with it; below four minutes sets the
// warning due unless `noWarn`. Past the limit the visit ends (during
// start-up only in multi-node operation).
void UpdateTimeLeft(bool force, bool noWarn);
// The warning of the minutes remaining in the game's message box.
void TimeWarning();

// Ends the visit of a connected caller who has sent nothing for five
// minutes since Session.LastActivity.
void CheckIdleLimit();
