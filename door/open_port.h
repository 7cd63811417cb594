// Opening the caller's link: OpenCommPort, and the details of it that tests
// and main() reach.
#pragma once

namespace platform {
class Link;
}

// Opens the node's port at the end of ParaInitialize (remote sessions).
void OpenCommPort();

// The descriptors FOSSIL mode takes the caller from: standard input and
// output (0 and 1) unless a test names others.
void SetCallerStdio(int in_fd, int out_fd);

// The link OpenCommPort opened, or nullptr before (or in local mode).
platform::Link* OpenedLink();

// Opens the caller's link for the last screen of a start-up that failed,
// when what is known of the session names it: FOSSIL (standard input and
// output) or SOCKET=n on the command line, or a DOOR32.SYS already read
// with a telnet socket. Nothing is said to the caller on the way (no
// driver's greeting), and a link that cannot be opened stays shut: no
// error reaches the handler. True when a caller's link is open, whether it
// was before or is now; false for a local session, a serial line (whose
// caller only a drop file tells of) and a link that would not open.
bool OpenLinkNamedForCaller();
