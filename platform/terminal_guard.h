// Raw mode on the sysop's terminal, undone on every way out.
#pragma once

#include <string>

namespace platform {

// Opens the terminal device `path` names for the sysop's console, for
// reading and writing, never as the controlling terminal and without
// waiting in open() (a serial line without its carrier, a FIFO). Returns
// the descriptor, blocking as usual from then on, or -1 with the reason in
// *error ("<path>: not a terminal" for anything else).
int OpenTerminalDevice(const std::string& path, std::string* error);

// Puts a terminal into raw mode (no echo, no line editing, no signals from
// keys, bytes as they come) and, optionally, onto its alternate screen.
// Restores the saved terminal settings, resets colours, shows the cursor and
// leaves the alternate screen: on destruction, at exit(), and on the fatal
// signals SIGINT, SIGTERM, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE and
// SIGILL (restore, then the signal's default action). SIGHUP is handled the
// same way only while no other handler is installed for it: the remote link
// takes SIGHUP as the caller hanging up and ends the visit in order, and the
// guard's destructor then restores the terminal.
// One guard is active at a time; a descriptor that is not a terminal is left
// alone (active() is false).
class TerminalGuard {
 public:
  explicit TerminalGuard(int fd, bool alternateScreen = false);
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  bool active() const { return active_; }
  // Restores now (idempotent); the destructor does nothing more.
  void Restore();
  // Puts the terminal back into raw mode after Restore() (for example after
  // a program run in between), without touching the signal handlers.
  void Reapply();
  // From now on the guard writes nothing to the terminal, restoring only its
  // settings (the terminal has turned out to be someone else's screen).
  void KeepQuiet();

 private:
  bool active_ = false;
};

}  // namespace platform
