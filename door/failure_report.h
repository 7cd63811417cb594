// The failure report: what the sysop (QUINTARA.ERR and the log) and the
// caller read of a failure that ends the program.
#pragma once

#include <string>

// What the caller and the sysop read for run-time error `number` when it
// ends the visit: a name for each number the platform gives.
std::string ErrorMessage(int number);
// "Please notify SYSOP of program failure in <GameTitle>".
std::string NotifyText();

// Appends the report's two lines for run-time error `number` (the date and
// time, Session.FailedProc), and `extra` as a third when given. The report
// gets sharing retries of its own, even when the failure it reports is a
// file that stayed held through all of them. False when the report could
// not be written (the file is as it was).
bool WriteFailureReport(int number, const std::string& extra);
// The visit's lines in the log for a visit ended by run-time error
// `number`, unless they are there already: the log points at the report,
// or, where it could not be written (`reported` false), names the failure
// and Session.FailureCause itself.
void LogFailure(int number, bool reported);

// Reports a start-up failure of ErrorStage, whose screen alone may reach
// nobody (before the link is open, or on a stdio door without a console):
// the failure report gets its two lines and a third with the stage and
// `cause` (FailureCause when empty), the log the visit's lines, and the
// program's exit status becomes 1. Once per run; ends nothing.
void ReportStartUpFailure(int number, const std::string& cause = "");
