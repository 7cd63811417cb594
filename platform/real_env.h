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

#include <memory>
#include <string>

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

struct RealEnvOptions {
  // The caller is on standard input and output (FOSSIL mode), so they are
  // not the sysop's terminal. A standard error that is the same file as
  // either of them is the caller's too (a BBS may hand its caller over on
  // all three): it is pointed at /dev/null, so that the program's own
  // diagnostics never land on the caller's screen.
  bool stdio_is_caller = false;
  // Draw on the terminal's alternate screen, leaving the sysop's shell
  // screen as it was when the program ends.
  bool alternate_screen = true;
  // When the terminal is given back, the cursor goes to the start of the
  // line below the 25 rows the program draws, so that whatever the shell
  // writes next follows the program's last picture.
  bool cursor_below_screen = false;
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

 private:
  void AttachTerminal(int in_fd, int out_fd);
  void DetachTerminal();

  RealEnvOptions options_;

  TextScreen screen_;
  SystemClock clock_;
  PosixFileSystem files_;
  RealSystem system_;
  NullKeyboard null_keyboard_;
  NullLink null_link_;
  int console_fd_ = -1;
  int out_fd_ = -1;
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
