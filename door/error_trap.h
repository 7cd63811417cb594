// Session end, the log, and the one handler for run-time errors.
#pragma once

#include <string>
#include <utility>

#include "platform/run_time_error.h"

// The log text of an exit reason (2..10), empty for others.
std::string ExitReasonText(int reason);

void UserLogOff(int reason);
// Handles run-time error `number`. Returns only when the failed operation
// should be tried again (a sharing refusal in multi-node operation, within
// its retries); otherwise ends the program.
void ErrorTrap(int number);
// Called with no error pending, to show the start-up screen of ErrorStage.
void ErrorTrap();
[[noreturn]] void ErrorReport(int number);
// Appends the two lines of the failure report for run-time error `number`
// to QUINTARA.ERR (the procedure named is the failed one, or the one in
// progress), without ending anything: for a start-up failure whose screen
// alone might reach nobody.
void WriteFailureReport(int number);

// Runs a file operation under the error handler: a run-time error goes to
// ErrorTrap and, when it returns, the operation is tried again.
template <class F>
auto Guarded(F&& operation) -> decltype(operation()) {
  for (;;) {
    try {
      return operation();
    } catch (const platform::RunTimeError& e) {
      ErrorTrap(e.number());
    }
  }
}
