// zv_setup: the sysop's configuration program, on the local console.
#include <exception>
#include <string>

#include "console/console.h"
#include "platform/real_env.h"
#include "platform/run_time_error.h"
#include "setup/setup_program.h"

int main(int argc, char** argv) {
  // The last screen (the closing screen, or a message) stays on the
  // terminal when the program ends, so no alternate screen.
  // Its messages never reach a caller's line it was started on (the door
  // runs it in its place): RealEnv keeps them off one.
  platform::RealEnv real(argc, argv, {.stdio_is_caller = false, .alternate_screen = false});
  if (!real.ConsoleError().empty()) {
    real.Tell("zv_setup: " + real.ConsoleError());
    return 1;
  }
  if (!real.HasTerminal()) {
    real.Tell("zv_setup: needs the sysop's terminal on standard input and output (or named by QUINTARA_CONSOLE)");
    return 1;
  }
  int status = 1;
  std::string failure;
  try {
    status = RunSetupProgram();
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  } catch (const platform::RunTimeError& e) {
    failure = std::string(e.what()) + " (run-time error " + std::to_string(e.number()) + ")";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  ParkCursorAfterText();
  real.ReleaseTerminal();
  if (!failure.empty()) {
    real.Tell("zv_setup: " + failure + "; nothing more was written");
    return 1;
  }
  return status;
}
