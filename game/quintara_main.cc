// quintara: the door program, on the real platform (the sysop's console
// and the caller's link); runs the game's main flow and turns the way the
// program ended into its exit status.
#include <cstdio>
#include <exception>
#include <string>

#include "door/command_line.h"
#include "door/door_session.h"
#include "door/error_trap.h"
#include "game/game.h"
#include "platform/real_env.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"
#include "platform/system.h"

namespace {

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

  // In FOSSIL mode without LOCAL the BBS hands the caller over on standard
  // input and output: they are never the sysop's terminal then. The drop
  // file may still report a local session; the door then makes them the
  // console (Hooks.ConsoleOnStandardIo).
  const bool callerOnStdio = ParseCommandLine(platform::CommandLineOf(argc, argv)).CallerOnStandardIo();
  platform::RealEnv real(argc, argv,
                         {.stdio_is_caller = callerOnStdio, .alternate_screen = false, .cursor_below_screen = true});
  if (!real.ConsoleError().empty()) {
    std::fprintf(stderr, "quintara: QUINTARA_CONSOLE=%s is not a terminal; the console stays in memory\n",
                 real.system().GetEnv("QUINTARA_CONSOLE").c_str());
  }
  Hooks.ConsoleOnStandardIo = [&real] { real.UseStandardIoAsConsole(); };

  std::string failure;
  int status = RunDoor(failure);
  // A companion program that could not be run left the terminal released;
  // its message is on the console and is drawn before the end.
  real.RetakeTerminal();
  real.ReleaseTerminal();
  if (!failure.empty()) std::fprintf(stderr, "quintara: %s\n", failure.c_str());
  return status;
}
