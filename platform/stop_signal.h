// The signals that end a visit from outside: SIGHUP (the line or the
// terminal hung up) and SIGTERM, SIGINT and SIGQUIT (the BBS, or the sysop,
// stops the door). None of them kills the program where it stands: each
// only sets a flag and wakes any wait, the links then report the carrier
// lost, and the program ends in order (its record saved, its visit logged,
// the line and the terminal given back as they were).
#pragma once

namespace platform {

// Installs the handlers (without SA_RESTART, so a wait in poll() ends at
// once) and ignores SIGPIPE. Idempotent. Install before a TerminalGuard:
// the guard then leaves these signals to the program.
void InstallStopSignalHandlers();
// The first of those signals that arrived, or 0.
int StopSignalled();

}  // namespace platform
