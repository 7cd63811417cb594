// The door program: builds the real platform, runs the game's main flow and
// turns the way the program ended into its exit status.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "door/command_line.h"
#include "door/door_session.h"
#include "door/error_trap.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/posix_file_system.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"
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

// ---- Where the sysop's terminal is, when the caller may be on standard
// input and output (FOSSIL mode). --------------------------------------------
//
// In FOSSIL mode the BBS hands the caller to the door on standard input and
// output: they are then the caller's link, never the sysop's terminal. The
// terminal QUINTARA_CONSOLE names, when set, is the sysop's console in every
// mode; otherwise standard input and output are, when both are a terminal
// and do not carry the caller; otherwise there is none and the console stays
// in memory.
struct SysopTerminal {
  int in = -1;
  int out = -1;
};

// The command line hands the caller over on standard input and output
// (FOSSIL without LOCAL). The drop file may still report a local session;
// the door then makes them the console (Hooks.ConsoleOnStandardIo).
bool CallerOnStandardIo(const std::string& commandLine) {
  return ParseCommandLine(commandLine).CallerOnStandardIo();
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

SysopTerminal FindSysopTerminal(platform::System& system) {
  if (CallerOnStandardIo(system.CommandLine()) && (SameFile(2, 1) || SameFile(2, 0))) {
    // The BBS may hand its caller over on standard error too: the door's
    // own diagnostics must not land on the caller's screen.
    int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_device >= 0) {
      ::dup2(null_device, 2);
      ::close(null_device);
    }
  }
  std::string device = system.GetEnv("QUINTARA_CONSOLE");
  if (!device.empty()) {
    // Stays open until the program ends.
    int fd = platform::OpenTerminalDevice(device, nullptr);
    if (fd >= 0) return {fd, fd};
    std::fprintf(stderr, "quintara: QUINTARA_CONSOLE=%s is not a terminal; the console stays in memory\n",
                 device.c_str());
    return {};
  }
  if (CallerOnStandardIo(system.CommandLine())) return {};
  if (!::isatty(0) || !::isatty(1)) return {};
  return {0, 1};
}

// ---- End of the sysop's terminal section. -----------------------------------

std::unique_ptr<SysopConsole> OpenSysopConsole(platform::TextScreen& screen, platform::System& system) {
  SysopTerminal terminal = FindSysopTerminal(system);
  if (terminal.in < 0) return nullptr;
  return std::make_unique<SysopConsole>(screen, terminal.in, terminal.out);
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
      ErrorTrap(e);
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
  // A caller who hangs up must not kill the door in the middle of a write,
  // and a BBS that stops the door (SIGTERM, SIGINT, SIGQUIT, SIGHUP) ends
  // the visit like a lost carrier. First of all, so that the terminal guard
  // leaves these signals to the door.
  platform::InstallStopSignalHandlers();

  platform::TextScreen screen;
  platform::SystemClock clock;
  platform::PosixFileSystem files;
  platform::RealSystem system(argc, argv);
  platform::NullLink noCaller;  // until the port is opened
  platform::NullKeyboard noKeyboard;
  std::unique_ptr<SysopConsole> console = OpenSysopConsole(screen, system);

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
  Hooks.ConsoleOnStandardIo = [&] {
    // A terminal QUINTARA_CONSOLE named is given back first: one console.
    if (console) console->Release();
    console.reset();
    console = std::make_unique<SysopConsole>(screen, 0, 1);
    env.keyboard = console->keyboard();
    env.renderer = console->renderer();
  };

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
