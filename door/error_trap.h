// Session end, the log, and the one handler for run-time errors.
#pragma once

#include <string>
#include <utility>

#include "door/exit_reason.h"
#include "platform/run_time_error.h"

// Appends the visit's three lines to the log (when the configuration says
// "LOG"), the last naming `reason`.
void UserLogOff(ExitReason reason);
// Handles run-time error `number`. Returns only when the failed operation
// should be tried again (a sharing refusal in multi-node operation, within
// its retries); otherwise ends the program.
void ErrorTrap(int number);
// The same for a failed operation: its words (the file and the system's
// reason) become the failure's cause.
void ErrorTrap(const platform::RunTimeError& error);
// Called with no error pending, to show the start-up screen of ErrorStage
// (the command-line help of stage 1 is the only one that is no failure).
void ErrorTrap();
[[noreturn]] void ErrorReport(int number);
// Reports a start-up failure of ErrorStage, whose screen alone may reach
// nobody (before the link is open, or on a stdio door without a console):
// the failure report gets its two lines and a third with the stage and
// `cause` (FailureCause when empty), the log the visit's lines, and the
// program's exit status becomes 1. Once per run; ends nothing.
void ReportStartUpFailure(int number, const std::string& cause = "");
// What the caller and the sysop read for run-time error `number` when it
// ends the visit: a name for each number the platform gives.
std::string ErrorMessage(int number);
// The log's "OUT: " reason of a visit that ended in a failure report.
std::string FailureLogText(int number);
// The same where the report could not be written (a full disk): the log
// names the failure and its `cause` itself.
std::string FailureLogTextWithoutReport(int number, const std::string& cause);
// Appends one line to QUINTARA.ERR for the sysop, "<title> NOTE on <date>
// at <time>: <text>": something the door did that the sysop should know of
// (a node number it had to assume, a command-line word it refused).
void WriteDoorNote(const std::string& text);

// Marks a guarded operation under way. The sharing retries count the
// refusals of one operation: when the outermost guarded operation has gone
// through (the file it used is closed again, or its one read or write is
// done), the next one starts with all of them. One that ends in an
// exception (the end of the program) gives nothing back, and a close inside
// a larger operation does not either, so a refusal later in that operation
// keeps counting instead of starting over for ever.
class GuardedOperation {
 public:
  GuardedOperation();
  ~GuardedOperation();
  GuardedOperation(const GuardedOperation&) = delete;
  GuardedOperation& operator=(const GuardedOperation&) = delete;

 private:
  int exceptions_;
};

// Runs a file operation under the error handler: a run-time error goes to
// ErrorTrap and, when it returns, the operation is tried again.
template <class F>
auto Guarded(F&& operation) -> decltype(operation()) {
  GuardedOperation underWay;
  for (;;) {
    try {
      return operation();
    } catch (const platform::RunTimeError& e) {
      ErrorTrap(e);
    }
  }
}
