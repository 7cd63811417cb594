// The one place a visit ends: the top of the program runs the visit, and an
// end that comes up out of it (door/visit_end.h) is shown and followed by
// the exit sequence, once, on an unwound stack.
#pragma once

#include <functional>

// Runs `visit`. An end that comes up out of it shows what that end shows
// (the lost carrier's screen, the time limit's, the idle notice) and runs
// the exit sequence, which ends the program. An end noticed while the exit
// sequence runs (the caller hangs up meanwhile) starts it again from here
// for the new reason. Returns only when `visit` returns.
void RunVisit(const std::function<void()>& visit);

// Runs the exit sequence (called by RunVisit, on an unwound stack):
// Hooks.ExitSequence when set, otherwise the log line (UserLogOff with
// Session.ExitReason) and CloseCommPort. Never returns.
[[noreturn]] void RunExitSequence();
