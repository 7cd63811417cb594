// The door program: builds the real platform, runs the game's main flow and
// turns the way the program ended into its exit status.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "door/error_trap.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/posix_file_system.h"
#include "platform/run_time_error.h"
#include "platform/system.h"
#include "platform/terminal_guard.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_renderer.h"
#include "platform/text_screen.h"
#include "platform/waiter.h"

namespace {

// The sysop's terminal: the local console is drawn on it and the sysop's
// keys are read from it. Without one the console stays in memory and there
// are no sysop keys.
class SysopConsole {
 public:
  SysopConsole(platform::TextScreen& screen, int inFd, int outFd)
      : guard_(std::make_unique<platform::TerminalGuard>(inFd)),
        keyboard_(std::make_unique<platform::TerminalKeyboard>(inFd)),
        renderer_(std::make_unique<platform::TerminalRenderer>(screen, outFd)),
        out_fd_(outFd) {}

  platform::Keyboard* keyboard() { return keyboard_.get(); }
  platform::TerminalRenderer* renderer() { return renderer_.get(); }

  // Shows the last state of the console and gives the terminal back in its
  // normal state, the cursor below the door's screen (before a companion
  // program takes over, and at the end).
  void Release() {
    if (released_) return;
    released_ = true;
    renderer_->Flush();
    guard_->Restore();
    static const char kBelowScreen[] = "\x1b[25;1H\r\n";
    if (!renderer_->Broken()) (void)!::write(out_fd_, kBelowScreen, sizeof kBelowScreen - 1);
  }
  // Takes the terminal again after a companion program could not be run.
  void Retake() {
    if (!released_) return;
    released_ = false;
    guard_->Reapply();
    renderer_->Invalidate();
  }

 private:
  std::unique_ptr<platform::TerminalGuard> guard_;
  std::unique_ptr<platform::TerminalKeyboard> keyboard_;
  std::unique_ptr<platform::TerminalRenderer> renderer_;
  int out_fd_;
  bool released_ = false;
};

// The terminal the sysop's console uses: standard input and output when
// both are a terminal.
std::unique_ptr<SysopConsole> OpenSysopConsole(platform::TextScreen& screen) {
  if (!::isatty(0) || !::isatty(1)) return nullptr;
  return std::make_unique<SysopConsole>(screen, 0, 1);
}

// Runs the game; the exit status of the program.
int RunDoor(std::string& failure) {
  try {
    try {
      QuintaraMain();
      return 0;
    } catch (const platform::RunTimeError& e) {
      // A run-time error no file operation caught: the error handler ends
      // the program (a sharing refusal has nothing to try again here).
      ErrorTrap(e.number());
      ErrorReport(e.number());
    }
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A caller who hangs up must not kill the door in the middle of a write.
  ::signal(SIGPIPE, SIG_IGN);

  platform::TextScreen screen;
  platform::SystemClock clock;
  platform::PosixFileSystem files;
  platform::RealSystem system(argc, argv);
  platform::NullLink noCaller;  // until the port is opened
  platform::NullKeyboard noKeyboard;
  std::unique_ptr<SysopConsole> console = OpenSysopConsole(screen);

  platform::Env env;
  env.screen = &screen;
  env.keyboard = console ? console->keyboard() : &noKeyboard;
  env.link = &noCaller;
  env.clock = &clock;
  env.files = &files;
  env.system = &system;
  env.renderer = console ? console->renderer() : nullptr;
  platform::PollWaiter waiter(env.keyboard, env.link, env.renderer);
  env.waiter = &waiter;
  platform::SetEnv(&env);

  if (console) {
    system.before_exec = [&console] { console->Release(); };
  }

  std::string failure;
  int status = RunDoor(failure);
  if (console) {
    // A companion program that could not be run left the terminal released;
    // its message is on the console and is drawn before the end.
    console->Retake();
    console->Release();
  }
  if (!failure.empty()) std::fprintf(stderr, "quintara: %s\n", failure.c_str());
  platform::SetEnv(nullptr);
  return status;
}
