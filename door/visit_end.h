// The end of a visit on its way up. Whatever notices that a visit is over
// below the game (the caller's side gone, a stop signal, the time limit,
// five minutes without a key) records the reason and throws VisitEnd; the
// stack unwinds, each lock and file released by its owner on the way, and
// the program's top runs the exit sequence once, on an unwound stack
// (RunVisit, door/run_visit.h).
#pragma once

#include "door/exit_reason.h"

struct VisitEnd {
  ExitReason reason;
};

// Records `reason` as the session's exit reason and unwinds.
[[noreturn]] void EndVisit(ExitReason reason);
