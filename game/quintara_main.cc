// quintara: the door program, on the real platform (the sysop's console
// and the caller's link); runs the game's main flow and turns the way the
// program ended into its exit status.
#include <exception>
#include <string>

#include "door/command_line.h"
#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/run_visit.h"
#include "door/visit_log.h"
#include "game/game.h"
#include "platform/real_env.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"
#include "platform/system.h"

namespace {

// Runs the game; the exit status of the program.
int RunDoor(std::string& failure) {
  try {
    // The error handler's own output may notice that the caller has gone.
    RunVisit([] {
      try {
        QuintaraMain();
      } catch (const platform::RunTimeError& e) {
        // A run-time error no file operation caught: the error handler ends
        // the program (a sharing refusal has nothing to try again here).
        ErrorTrap(e);
        ErrorReport(e.number());
      }
    });
    return 0;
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
  // A SOCKET=n word names the caller's descriptor before anything is read;
  // the link the door opens later names its own (Hooks.CallerLinkOpened).
  // Whatever reaches the caller is never the sysop's: not standard error,
  // not the console.
  const CommandWords words = ParseCommandLine(platform::CommandLineOf(argc, argv));
  platform::RealEnv real(argc, argv,
                         {.stdio_is_caller = words.CallerOnStandardIo(),
                          .caller_fd = words.Socket,
                          .caller_link_later = !words.Local && !words.CallerOnStandardIo() && words.Socket < 0,
                          .alternate_screen = false,
                          .cursor_below_screen = true});
  if (!real.ConsoleError().empty()) {
    real.Tell("quintara: QUINTARA_CONSOLE=" + real.ConsoleError() + "; the console stays in memory");
  }
  Hooks.ConsoleOnStandardIo = [&real] { real.UseStandardIoAsConsole(); };
  Hooks.CallerLinkOpened = [&real](int in, int out) {
    real.CallerOn(in);
    real.CallerOn(out);
  };

  std::string failure;
  int status = RunDoor(failure);
  // A companion program that could not be run left the terminal released;
  // its message is on the console and is drawn before the end.
  real.RetakeTerminal();
  real.ReleaseTerminal();
  if (!failure.empty()) real.Tell("quintara: " + failure);
  // Messages kept off a standard error that reaches (or might reach) the
  // caller go to the failure report as notes, once the game has named its
  // files.
  if (!Session.GameFileName.empty()) {
    real.SetReport([](const std::string& line) {
      try {
        const std::string kProgram = "quintara: ";
        WriteDoorNote(line.rfind(kProgram, 0) == 0 ? line.substr(kProgram.size()) : line);
      } catch (...) {
        // The program is over: a note that cannot be written is left out.
      }
    });
  }
  return status;
}
