#include "platform/stop_signal.h"

#include <signal.h>

#include <initializer_list>

#include "platform/program_state.h"

namespace platform {

namespace {

// The first stop signal; a file static, as the handler can reach no other.
volatile sig_atomic_t stop_signal = 0;
const StateReset kResetStopSignal([] { stop_signal = 0; });

void OnStopSignal(int signal_number) {
  if (stop_signal == 0) stop_signal = signal_number;
}

}  // namespace

void InstallStopSignalHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in poll() ends at once
  for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(signal_number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int StopSignalled() { return stop_signal; }

}  // namespace platform
