#include "platform/terminal_guard.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The state the handlers need, kept where a signal handler may read it.
// Not program state to reset: a TerminalGuard fills it, and its destructor
// gives the terminal and the previous handlers back; the exit handler is
// registered once a process.
struct GuardState {
  int fd = -1;
  struct termios saved {};
  struct termios raw {};
  bool alternate = false;
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t quiet = 0;
};
GuardState state;
bool atexit_registered = false;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGHUP};
struct sigaction previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];
bool installed[sizeof kFatalSignals / sizeof kFatalSignals[0]];

void WriteAll(int fd, const char* text) {
  size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: tcsetattr and write only.
void RestoreTerminal() {
  if (!state.active) return;
  state.active = 0;
  if (!state.quiet) {
    WriteAll(state.fd, "\x1b[0m\x1b[0 q\x1b[?25h");
    if (state.alternate) WriteAll(state.fd, "\x1b[?1049l");
  }
  ::tcsetattr(state.fd, TCSAFLUSH, &state.saved);
}

void OnFatalSignal(int signal_number) {
  RestoreTerminal();
  // SA_RESETHAND has put the default action back; it runs once this
  // handler returns and the signal is delivered again.
  ::raise(signal_number);
}

void OnExit() { RestoreTerminal(); }

}  // namespace

int OpenTerminalDevice(const std::string& path, std::string* error) {
  int fd;
  while ((fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) < 0 && errno == EINTR) {
  }
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return -1;
  }
  if (!::isatty(fd)) {
    ::close(fd);
    if (error) *error = path + ": not a terminal";
    return -1;
  }
  int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

TerminalGuard::TerminalGuard(int fd, bool alternateScreen) {
  if (state.active || !::isatty(fd)) return;
  struct termios saved {};
  if (::tcgetattr(fd, &saved) != 0) return;
  struct termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSAFLUSH, &raw) != 0) return;

  state.fd = fd;
  state.saved = saved;
  state.raw = raw;
  state.alternate = alternateScreen;
  state.quiet = 0;
  state.active = 1;
  active_ = true;
  if (alternateScreen) WriteAll(fd, "\x1b[?1049h");

  if (!atexit_registered) {
    std::atexit(OnExit);
    atexit_registered = true;
  }
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    installed[i] = false;
    struct sigaction current {};
    if (::sigaction(kFatalSignals[i], nullptr, &current) != 0) continue;
    // Leave a signal alone that someone else already handles or ignores.
    bool defaulted = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
    if (!defaulted) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    if (::sigaction(kFatalSignals[i], &action, &previous[i]) == 0) installed[i] = true;
  }
}

TerminalGuard::~TerminalGuard() {
  if (!active_) return;
  Restore();
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    if (!installed[i]) continue;
    struct sigaction current {};
    // Put the old disposition back only where ours is still in place.
    if (::sigaction(kFatalSignals[i], nullptr, &current) == 0 && current.sa_handler == OnFatalSignal)
      ::sigaction(kFatalSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
  active_ = false;
}

void TerminalGuard::Restore() {
  if (active_) RestoreTerminal();
}

void TerminalGuard::KeepQuiet() {
  if (active_) state.quiet = 1;
}

void TerminalGuard::Reapply() {
  if (!active_ || state.active) return;
  if (::tcsetattr(state.fd, TCSAFLUSH, &state.raw) != 0) return;
  state.active = 1;
  if (state.alternate && !state.quiet) WriteAll(state.fd, "\x1b[?1049h");
}

}  // namespace platform
