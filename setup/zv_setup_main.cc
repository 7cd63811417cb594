// zv_setup: the sysop's configuration program, on the local console.
#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "platform/real_env.h"
#include "platform/run_time_error.h"
#include "setup/setup_program.h"

int main(int argc, char** argv) {
  // The last screen (the closing screen, or a message) stays on the
  // terminal when the program ends, so no alternate screen.
  platform::RealEnv real(argc, argv, {.stdio_is_caller = false, .alternate_screen = false});
  if (!real.ConsoleError().empty()) {
    std::fprintf(stderr, "zv_setup: %s\n", real.ConsoleError().c_str());
    return 1;
  }
  if (!real.HasTerminal()) {
    std::fprintf(stderr, "zv_setup: needs the sysop's terminal on standard input and output (or named by QUINTARA_CONSOLE)\n");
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
    std::fprintf(stderr, "zv_setup: %s; nothing more was written\n", failure.c_str());
    return 1;
  }
  return status;
}
