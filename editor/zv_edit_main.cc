// zv_edit: the sysop's player record editor, on the local console.
#include <exception>
#include <string>

#include "console/console.h"
#include "editor/record_editor.h"
#include "platform/real_env.h"
#include "platform/run_time_error.h"

int main(int argc, char** argv) {
  // The editor's last words (its start messages, the error exit) stay on
  // the terminal when it ends, so no alternate screen.
  // Its messages never reach a caller's line it was started on (the door
  // runs it in its place): RealEnv keeps them off one.
  platform::RealEnv real(argc, argv, {.stdio_is_caller = false, .alternate_screen = false});
  if (!real.ConsoleError().empty()) {
    real.Tell("zv_edit: " + real.ConsoleError());
    return 1;
  }
  if (!real.HasTerminal()) {
    real.Tell("zv_edit: needs the sysop's terminal on standard input and output (or named by QUINTARA_CONSOLE)");
    return 1;
  }
  int status = 1;
  std::string failure;
  try {
    status = RunRecordEditor();
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  ParkCursorAfterText();
  real.ReleaseTerminal();
  if (!failure.empty()) {
    real.Tell("zv_edit: " + failure);
    return 1;
  }
  return status;
}
