// The figures the benchmarks print: a time in milliseconds, the process's
// peak memory, the spread of a list of samples, and the verdict beside a
// goal.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

inline const char* Verdict(bool ok) { return ok ? "ok" : "OVER GOAL"; }

// Milliseconds on the clock that never jumps since `since`.
inline double MillisecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The peak memory of this process so far (the kernel's ru_maxrss).
inline long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The end of a line with a time: the goal and the verdict when there is a
// goal (`goalMs` above 0), then the line's end.
inline void EndTimeLine(double ms, double goalMs) {
  if (goalMs > 0) std::printf("  (goal under %.0f ms)  %s", goalMs, Verdict(ms < goalMs));
  std::printf("\n");
}

// Runs `body` and prints a line with its time and the growth of the peak
// memory, `what` in a column `width` wide, with the verdict against
// `goalMs` when one is given (0: none). Returns the time in milliseconds.
template <class F>
double Measure(const char* what, double goalMs, F&& body, int width = 44) {
  long before = PeakKilobytes();
  auto start = std::chrono::steady_clock::now();
  body();
  double ms = MillisecondsSince(start);
  std::printf("  %-*s %9.1f ms  peak memory +%6.1f MB", width, what, ms,
              static_cast<double>(PeakKilobytes() - before) / 1024.0);
  EndTimeLine(ms, goalMs);
  return ms;
}

// Median, 99th percentile and extremes of a list of samples.
struct Spread {
  size_t count = 0;
  double median = 0, p99 = 0, min = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> samples) {
  Spread s;
  s.count = samples.size();
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) {
    size_t i = static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(i, samples.size() - 1)];
  };
  s.median = at(0.5);
  s.p99 = at(0.99);
  s.min = samples.front();
  s.max = samples.back();
  return s;
}

}  // namespace bench
