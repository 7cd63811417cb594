// From a caller's key to the first byte of the door's answer, on the real
// door program in FOSSIL mode over a pair of pipes: in the main menu (the
// quit question and its "N", which redraws the prompt line) and in the play
// loop (the cursor keys as a terminal sends them, ESC [ A and ESC [ B, each
// answered by moving the cursor mark). Each key waits for the whole answer
// before the next one is pressed, as a person would.
//
//   door_key_latency_perftest [keys]   (default 1000 of each kind)

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/door_process.h"

namespace {

constexpr double kGoalMedianMs = 1.0;
constexpr double kGoalP99Ms = 5.0;

struct Key {
  std::string bytes;
  // What the answer begins with, and the text that ends it.
  std::string begins;
  std::string ends;
};

// Presses the keys in turn, `count` in all, and returns the milliseconds
// from each key to the first byte of its answer. A sample whose first
// bytes are not the answer's (the once-a-minute time update can come
// between two keys) is taken again.
std::vector<double> Press(bench::Door& door, const std::vector<Key>& keys, int count, int* retaken) {
  std::vector<double> samples;
  *retaken = 0;
  int k = 0;
  while (static_cast<int>(samples.size()) < count) {
    const Key& key = keys[static_cast<size_t>(k) % keys.size()];
    door.Pump(0);
    size_t from = door.received.size();
    double sent = bench::Now();
    door.Send(key.bytes);
    double first = 0;
    while (first == 0 && !door.ended() && bench::Now() - sent < 5) door.Pump(1000, &first);
    if (!door.WaitFor(key.ends, 5, from)) {
      std::printf("  no answer to key %d\n", k);
      break;
    }
    // The key has done its work either way; the next one follows on.
    if (door.received.compare(from, key.begins.size(), key.begins) == 0) {
      samples.push_back((first - sent) * 1000.0);
    } else {
      ++*retaken;
    }
    ++k;
  }
  return samples;
}

void Report(const char* what, const std::vector<double>& samples, int retaken) {
  bench::Spread s = bench::SpreadOf(samples);
  bool ok = s.count > 0 && s.median < kGoalMedianMs && s.p99 < kGoalP99Ms;
  std::printf("%-34s keys %4zu  median %.3f ms  p99 %.3f ms  max %.3f ms  (goal median < %.0f ms, p99 < %.0f ms)  %s\n",
              what, s.count, s.median, s.p99, s.max, kGoalMedianMs, kGoalP99Ms, bench::Verdict(ok));
  if (retaken > 0) std::printf("  %d samples taken again: a time update came first\n", retaken);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (count <= 0) count = 1000;

  bench::GameDir dir;
  bench::Door door;
  door.Start(dir, bench::Door::Mode::kFossil);
  if (!door.ThroughToMainMenu()) {
    std::printf("the door did not reach the main menu\n");
    return 1;
  }

  // The quit question and the prompt line it gives way to are both drawn
  // over row 22 from column 20, and each ends by placing the cursor where
  // the answer is typed.
  const std::vector<Key> menu = {
      {"7", "\x1b[22;20H", "\x1b[22;49H"},
      {"N", "\x1b[22;20H", "\x1b[22;33H"},
  };
  int retaken = 0;
  std::vector<double> menuSamples = Press(door, menu, count, &retaken);
  Report("main menu (7, then N)", menuSamples, retaken);

  // Into the play loop: the game panel, the hand's preparation (its
  // one-second pause) and the deal, ending with the cursor mark.
  door.Send("1");
  if (!door.WaitFor("\x1b[8;38H>", 15)) {
    std::printf("the hand did not start\n");
    return 1;
  }
  door.Settle(500);
  // Each cursor key erases the mark (green on black) and draws it again.
  const std::vector<Key> play = {
      {"\x1b[B", "\x1b[1;32m", ">"},
      {"\x1b[A", "\x1b[1;32m", ">"},
  };
  std::vector<double> playSamples = Press(door, play, count, &retaken);
  Report("play loop (cursor down, up)", playSamples, retaken);

  door.Kill();
  return 0;
}
