// The link that carries the caller: the one the session uses once it is
// open (what the program's end closes, the environment's link), and the
// quiet opening of the link a failed start-up's last screen goes out on.
// OpenCommPort (door/open_port.h) chooses and opens the link of a visit.
#pragma once

#include <memory>

namespace platform {
class Link;
}

// The descriptors FOSSIL mode takes the caller from: standard input and
// output (0 and 1) unless a test names others.
void SetCallerStdio(int in_fd, int out_fd);
// The descriptors SetCallerStdio gave (FOSSIL mode's caller).
int CallerStdin();
int CallerStdout();

// The link OpenCommPort opened, or nullptr before (or in local mode).
platform::Link* OpenedLink();

// The link the session will use from now on: what the program's end
// closes, the environment's link, and the port open. A link on descriptors
// gives up a write the caller no longer drains once the session's time is
// over, and its descriptors stop being the sysop's (Hooks.CallerLinkOpened);
// a UTF-8 caller's link gets the translation around it.
void UseLink(std::unique_ptr<platform::Link> link);

// Opens the caller's link for the last screen of a start-up that failed,
// when what is known of the session names it: FOSSIL (standard input and
// output) or SOCKET=n on the command line, or a DOOR32.SYS already read
// with a telnet socket. Nothing is said to the caller on the way (no
// driver's greeting), and a link that cannot be opened stays shut: no
// error reaches the handler. True when a caller's link is open, whether it
// was before or is now; false for a local session, a serial line (whose
// caller only a drop file tells of) and a link that would not open.
bool OpenLinkNamedForCaller();
