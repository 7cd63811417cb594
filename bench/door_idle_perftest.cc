// Processor time of the real door program while it waits for a key at the
// main menu: with a caller connected in FOSSIL mode over a pair of pipes,
// and in a local session whose sysop console is a pseudo-terminal. A door
// that sleeps in poll() between its once-a-second time checks uses a few
// milliseconds; one that spun would use about as many seconds as it waited.
//
//   door_idle_perftest [seconds]   (default 30)

#include <cstdio>
#include <cstdlib>

#include "bench/door_process.h"

namespace {

constexpr double kGoalCpuSeconds = 0.05;

// Waits `seconds` at the main menu and prints the figures; false when the
// door did not get there.
bool MeasureIdle(bench::Door::Mode mode, const char* what, double seconds) {
  bench::GameDir dir;
  bench::Door door;
  door.Start(dir, mode);
  if (!door.ThroughToMainMenu()) {
    std::printf("%-40s the door did not reach the main menu\n", what);
    return false;
  }
  long wakeupsBefore = door.StatusValue("voluntary_ctxt_switches");
  double cpuBefore = door.CpuSeconds();
  double start = bench::Now();
  size_t bytes = 0;
  // The local console is drawn on the pseudo-terminal: keep reading it, as
  // the sysop's terminal window would.
  while (bench::Now() - start < seconds) bytes += door.Pump(200);
  double waited = bench::Now() - start;
  double cpu = door.CpuSeconds() - cpuBefore;
  long wakeups = door.StatusValue("voluntary_ctxt_switches") - wakeupsBefore;
  std::printf("%-40s waited %5.1f s  CPU %.4f s  wake-ups %ld  bytes sent %zu  (goal under %.2f CPU s)  %s\n", what,
              waited, cpu, wakeups, bytes, kGoalCpuSeconds, bench::Verdict(cpu < kGoalCpuSeconds));
  door.Send("7");
  door.Pump(200);
  door.Send("Y");
  if (door.WaitExit(15) < 0) std::printf("  the door did not end after the quit\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  if (seconds <= 0) seconds = 30.0;
  bool ran = MeasureIdle(bench::Door::Mode::kFossil, "main menu, caller on FOSSIL pipes", seconds);
  ran = MeasureIdle(bench::Door::Mode::kLocal, "main menu, local session on a terminal", seconds) && ran;
  return ran ? 0 : 1;
}
