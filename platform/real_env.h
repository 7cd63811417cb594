// The real platform of a program, built once in main():
//
//   int main(int argc, char** argv) {
//     platform::RealEnv real(argc, argv, {.stdio_is_caller = fossil});
//     try {
//       ... run the program through platform::env() ...
//     } catch (const platform::ProgramExit& e) {
//       return e.status;  // ~RealEnv restores the terminal
//     }
//   }
//
// It installs itself as platform::env() and puts the one it replaced back
// when destroyed. The link stays a NullLink until the door opens its port
// and sets env().link; the waiter sees that change.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/posix_file_system.h"
#include "platform/system.h"
#include "platform/terminal_guard.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_renderer.h"
#include "platform/text_screen.h"
#include "platform/waiter.h"

namespace platform {

// Nothing of the sysop's reaches a caller, whatever brought the caller:
// a descriptor that carries the caller is known by what it reaches (the
// same file, socket or terminal, platform/endpoint.h), not by the word that
// named it. Standard error that reaches the caller is pointed at /dev/null,
// and the program's own messages (Tell) then go to its report or nowhere;
// a terminal that reaches the caller is never the sysop's console. The
// caller's descriptors are those the command line names (standard input
// and output in FOSSIL mode, SOCKET=n's), a socket on standard input or
// output (a host that hands its caller over on 0, 1 and 2: inetd, systemd's
// Accept=yes), and the link the program opens later (CallerOn: a drop
// file's socket, a serial line).
struct RealEnvOptions {
  // The caller is on standard input and output (FOSSIL mode), so they are
  // not the sysop's terminal.
  bool stdio_is_caller = false;
  // The descriptor SOCKET=n names as the caller's, or -1.
  int caller_fd = -1;
  // The caller's link is learned later (from a drop file): until CallerOn
  // says what it reaches, the program's messages are kept, and they go to
  // the report if it never does.
  bool caller_link_later = false;
  // Draw on the terminal's alternate screen, leaving the sysop's shell
  // screen as it was when the program ends.
  bool alternate_screen = true;
  // When the terminal is given back, the cursor goes to the start of the
  // line below the 25 rows the program draws, so that whatever the shell
  // writes next follows the program's last picture.
  bool cursor_below_screen = false;
  // The program's standard descriptors (tests hand in others).
  int stdin_fd = 0;
  int stdout_fd = 1;
  int stderr_fd = 2;
};

class RealEnv {
 public:
  // The sysop's terminal is the device QUINTARA_CONSOLE names when set;
  // otherwise standard input and output when both are terminals and not the
  // caller's; otherwise there is none (NullKeyboard, no renderer) and the
  // console stays in memory.
  RealEnv(int argc, char** argv, RealEnvOptions options = {});
  ~RealEnv();
  RealEnv(const RealEnv&) = delete;
  RealEnv& operator=(const RealEnv&) = delete;

  Env& env() { return env_; }
  TextScreen& screen() { return screen_; }
  RealSystem& system() { return system_; }
  bool HasTerminal() const { return renderer_ != nullptr; }
  // Why QUINTARA_CONSOLE could not be used, or "".
  const std::string& ConsoleError() const { return console_error_; }
  // Draws the last picture and hands the terminal back in its normal state
  // (before an exec, or before printing a message to it), the cursor below
  // the screen with cursor_below_screen. Does nothing more until the
  // terminal is taken again.
  void ReleaseTerminal();
  // Takes the terminal again after ReleaseTerminal (a companion program
  // that could not be run): raw mode, and the whole screen drawn afresh at
  // the next wait. Nothing when it was not released.
  void RetakeTerminal();
  // Makes standard input and output the sysop's terminal, whatever they
  // were taken for, after giving back the terminal QUINTARA_CONSOLE named:
  // there is one console. (The drop file reports a local session although
  // the command line had handed a caller over on them.)
  void UseStandardIoAsConsole();

  // `fd` carries the caller (the link just opened): a standard error that
  // reaches the same end is silenced from now on, and a console on it is
  // given up at once without a byte more drawn on it (the link keeps the
  // terminal's mode; it is given back when the program ends).
  void CallerOn(int fd);
  // True once standard error has turned out to reach the caller.
  bool StandardErrorIsCallers() const { return stderr_is_callers_; }
  // A message of the program's own for the sysop, one line: written to
  // standard error, unless that reaches the caller (or may, while the link
  // is still to come); then handed to the report (SetReport), or kept until
  // one is set, or dropped with the program when none ever is.
  void Tell(const std::string& line);
  // Where messages go that standard error cannot take; the ones kept so far
  // are handed over at once (the program is ending: a link still to come
  // never came).
  void SetReport(std::function<void(const std::string&)> report);

 private:
  void AttachTerminal(int in_fd, int out_fd);
  void DetachTerminal();
  bool IsCallers(int fd) const;
  void SilenceStandardErrorIfCallers(int fd);
  // The console turned out to be the caller's line: drawing and keys stop,
  // nothing is written to it again.
  void ForsakeTerminal();

  RealEnvOptions options_;

  TextScreen screen_;
  SystemClock clock_;
  PosixFileSystem files_;
  RealSystem system_;
  NullKeyboard null_keyboard_;
  NullLink null_link_;
  int console_fd_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  std::vector<int> caller_fds_;
  bool stderr_is_callers_ = false;
  bool link_to_come_ = false;
  std::function<void(const std::string&)> report_;
  std::vector<std::string> kept_messages_;
  bool released_ = false;
  std::string console_error_;
  std::unique_ptr<TerminalGuard> guard_;
  std::unique_ptr<TerminalKeyboard> keyboard_;
  std::unique_ptr<TerminalRenderer> renderer_;
  Env env_;
  PollWaiter waiter_{env_.keyboard, env_.link, env_.renderer};
  Env* previous_ = nullptr;
};

}  // namespace platform
