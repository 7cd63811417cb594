// The door's one handler for run-time errors: a sharing refusal tried
// again, a start-up stage's screen, or the failure report and the end.
#pragma once

#include "platform/run_time_error.h"

// Handles run-time error `number`. Returns only when the failed operation
// should be tried again (a sharing refusal in multi-node operation, within
// its retries); otherwise ends the program.
void ErrorTrap(int number);
// The same for a failed operation: its words (the file and the system's
// reason) become the failure's cause. Every guarded operation's failure
// comes here (the handler is installed for them at start).
void ErrorTrap(const platform::RunTimeError& error);
// Called with no error pending, to show the start-up screen of ErrorStage
// (the command-line help of stage 1 is the only one that is no failure).
void ErrorTrap();
// Tells both screens of failure `number`, writes the failure report and
// the visit's lines (once a run) and ends the program.
[[noreturn]] void ErrorReport(int number);
