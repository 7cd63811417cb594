// What drawing the console on the sysop's terminal costs: a full redraw, a
// one-row change, and a Flush() with nothing changed.
//
//   terminal_renderer_perftest [iterations]   (default 20000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal_renderer.h"
#include "platform/text_screen.h"

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::atoi(argv[1]) : 20000;
  platform::TextScreen screen;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) screen.Set(r, c, platform::Cell{static_cast<uint8_t>(0xB0 + (r + c) % 40), static_cast<uint8_t>(r * 7 + c)});
  platform::TerminalRenderer renderer(screen, -1);

  size_t bytes = 0;
  double start = Now();
  for (int i = 0; i < iterations; ++i) {
    renderer.Invalidate();
    bytes += renderer.Update().size();
  }
  double full = (Now() - start) / iterations;
  std::printf("full redraw:     %8.2f us, %zu bytes\n", full * 1e6, bytes / static_cast<size_t>(iterations));

  bytes = 0;
  start = Now();
  for (int i = 0; i < iterations; ++i) {
    screen.WriteDirect(12, 1, std::string(80, static_cast<char>('A' + i % 26)), 0x1E);
    bytes += renderer.Update().size();
  }
  double row = (Now() - start) / iterations;
  std::printf("one row changed: %8.2f us, %zu bytes\n", row * 1e6, bytes / static_cast<size_t>(iterations));

  start = Now();
  for (int i = 0; i < iterations * 100; ++i) renderer.Flush();
  double idle = (Now() - start) / (iterations * 100.0);
  std::printf("nothing changed: %8.4f us per Flush\n", idle * 1e6);
  return 0;
}
