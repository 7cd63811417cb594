// The end of a visit on its way up. Whatever notices that a visit is over
// below the game (the caller's side gone, a stop signal, the time limit,
// five minutes without a key) records the reason and throws VisitEnd; the
// stack unwinds, each lock and file released by its owner on the way, and
// the program's top runs the exit sequence once, on an unwound stack.
#pragma once

#include <functional>

#include "door/exit_reason.h"

struct VisitEnd {
  ExitReason reason;
};

// Records `reason` as the session's exit reason and unwinds.
[[noreturn]] void EndVisit(ExitReason reason);

// Runs `visit`. An end that comes up out of it shows what that end shows
// (the lost carrier's screen, the time limit's, the idle notice) and runs
// the exit sequence, which ends the program. An end noticed while the exit
// sequence runs (the caller hangs up meanwhile) starts it again from here
// for the new reason. Returns only when `visit` returns.
void RunVisit(const std::function<void()>& visit);
