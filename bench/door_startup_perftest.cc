// From the start of the door process to the first byte it sends to the
// caller (the RIPscrip query), in FOSSIL mode over a pair of pipes with the
// demo site's DOOR.SYS. Each run starts the real program afresh and hangs
// up once the query has arrived.
//
// Before the query the door prints "Using Dectected Fossil..." on the
// sysop's console; it pauses a second for the sysop to read it only when a
// terminal shows the console. Run as a BBS runs a stdio door, without
// QUINTARA_CONSOLE, there is none, so no pause is in the figure.
//
//   door_startup_perftest [runs]   (default 20)

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/door_process.h"

namespace {

constexpr double kGoalMedianMs = 10.0;

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  if (runs <= 0) runs = 20;

  bench::GameDir dir;
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    // Each run is a visit of its own: the host writes its drop file anew.
    dir.RenewDropFile();
    bench::Door door;
    door.Start(dir, bench::Door::Mode::kFossil);
    double first = 0;
    while (first == 0 && !door.ended() && bench::Now() - door.started() < 10) door.Pump(1000, &first);
    if (first == 0 || door.received.compare(0, 3, "\x1b[!") != 0) {
      std::printf("run %d: no RIPscrip query first (received %zu bytes)\n", i + 1, door.received.size());
      return 1;
    }
    samples.push_back((first - door.started()) * 1000.0);
    door.Kill();
  }
  bench::Spread s = bench::SpreadOf(samples);
  std::printf("start to the RIPscrip query, %zu runs: median %.1f ms  min %.1f ms  max %.1f ms  (goal median < %.0f ms)  %s\n",
              s.count, s.median, s.min, s.max, kGoalMedianMs, bench::Verdict(s.median < kGoalMedianMs));
  return 0;
}
