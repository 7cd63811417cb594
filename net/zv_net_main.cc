// zv_net: the network tool of a board, for the sysop, cron and binkd's
// exec. Run in the game directory (or name it with --dir):
//
//   zv_net toss     take the packets binkd received
//   zv_net send     send what is due (hands, score sheets, standings)
//   zv_net run      toss, then send
//   zv_net status   members, the last packet from each, this month's hands
//   zv_net --help   the usage, on standard output
//
// Each line of a run is printed as it happens. Exit status: 0 done (and
// --help), 1 no network or a failure (the reason on standard error), 2 a
// word it does not know (the usage on standard error).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "net/net_settings.h"
#include "net/network.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/posix_file_system.h"
#include "platform/run_time_error.h"
#include "platform/terminal_renderer.h"
#include "platform/waiter.h"

namespace {

constexpr const char* kUsage =
    "usage: zv_net [--dir GAMEDIR] toss|send|run|status\n"
    "       zv_net --help\n"
    "  toss    take the packets binkd received\n"
    "  send    send what is due: hands, score sheets, standings\n"
    "  run     toss, then send\n"
    "  status  the network's state: members, last packets, this month's hands\n";

// Help asked for is no failure; a word it does not know is.
int Usage(bool asked) {
  std::fputs(kUsage, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void Print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) PrintLine(line);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string dir, command;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      return Usage(true);
    } else if (args[i] == "--dir" && i + 1 < args.size()) {
      dir = args[++i];
    } else if (command.empty() && (args[i] == "toss" || args[i] == "send" || args[i] == "run" || args[i] == "status")) {
      command = args[i];
    } else {
      return Usage(false);
    }
  }
  if (command.empty()) return Usage(false);
  std::error_code error;
  if (!dir.empty()) std::filesystem::current_path(dir, error);
  if (error) {
    std::fprintf(stderr, "zv_net: %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }
  platform::PosixFileSystem files;
  const std::string gameDir = files.CurrentDirectory();
  platform::SystemClock clock;
  platform::NullKeyboard keyboard;
  platform::NullLink link;
  platform::Env env;
  env.files = &files;
  env.clock = &clock;
  env.keyboard = &keyboard;
  env.link = &link;
  platform::PollWaiter waiter(env.keyboard, env.link, env.renderer);
  env.waiter = &waiter;
  platform::Env* previous = platform::SetEnv(&env);

  int status = 0;
  NetSettingsLoad load = LoadNetSettings(files);
  if (load.state == NetSettingsLoad::State::kAbsent) {
    std::fprintf(stderr, "zv_net: no %s in %s: this board is in no network\n", kNetSettingsFileName.c_str(), gameDir.c_str());
    status = 1;
  } else if (load.state == NetSettingsLoad::State::kInvalid) {
    std::fprintf(stderr, "zv_net: %s\n", load.error.c_str());
    status = 1;
  } else {
    try {
      Network network(load.settings, gameDir, files, clock, waiter);
      network.SetReporter(PrintLine);
      if (command == "toss" || command == "run") network.Toss();
      if (command == "send" || command == "run") network.Send();
      if (command == "status") Print(network.Status());
    } catch (const platform::RunTimeError& e) {
      std::fprintf(stderr, "zv_net: %s (error %d)\n", e.what(), e.number());
      status = 1;
    }
  }
  std::fflush(stdout);
  platform::SetEnv(previous);
  return status;
}
