// The visit's log and the sysop's notes: what the door appends to its own
// text files for the sysop to read.
#pragma once

#include <string>

#include "door/exit_reason.h"

// Appends the visit's three lines to the log (when the configuration says
// "LOG"), the last naming `reason`.
void UserLogOff(ExitReason reason);
// The visit's lines for a visit that ends in a failure before its own
// lines were written, the last "OUT: <HH:MM> <out>". Before start-up has
// made the "IN: " line, one is made of what is known; before the
// configuration is read nothing says whether to log. Once a run, like
// UserLogOff's lines.
void LogFailedVisit(const std::string& out);
// Appends one line to QUINTARA.ERR for the sysop, "<title> NOTE on <date>
// at <time>: <text>": something the door did that the sysop should know of
// (a node number it had to assume, a command-line word it refused).
void WriteDoorNote(const std::string& text);

// Appends `text` whole, or not at all, to one of the door's own files for
// what the sysop is told while the program is ending (the failure report, a
// failed visit's lines, a note): another node's append is waited out
// (RetryWhileShared, with retries of its own); any other failure leaves the
// file as it was and gives false, so that one file the disk cannot take
// never keeps the next from being written.
bool AppendForSysop(const std::string& path, const std::string& text);
