// How much processor time the door spends while it waits: KeyBrd waiting
// for a caller's key, and TimeDelay pausing, on the real clock and the real
// poll() waiter. A door that slept properly shows a few milliseconds; one
// that spun would show about as many seconds as it waited.
//
//   keybrd_wait_perftest [seconds]   (default 10)

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/figures.h"
#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "door/test_session.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/fd_link.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/mem_file_system.h"
#include "platform/system.h"
#include "platform/text_screen.h"
#include "platform/waiter.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A visit with an hour left, already drawn, so that the waits do nothing
// but keep time.
void StartVisit(bool remote) { StartTestSession({.remote = remote, .minutes = 60}); }

void Report(const char* what, double waited, double cpu) {
  const double goal = 0.05;
  std::printf("%-46s waited %6.2f s  CPU %7.4f s  (goal below %.2f s; a busy loop would use %.1f s)  %s\n", what,
              waited, cpu, goal, waited, bench::Verdict(cpu < goal));
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (seconds <= 0) seconds = 10.0;

  int toDoor[2];
  if (pipe(toDoor) != 0) {
    std::perror("pipe");
    return 1;
  }
  int devNull = open("/dev/null", O_WRONLY);
  if (devNull < 0) {
    std::perror("/dev/null");
    return 1;
  }

  platform::TextScreen screen;
  screen.SetWindow(1, 23);
  // A keyboard that stays open and quiet (a local session without one
  // would end at once).
  platform::FakeKeyboard keyboard;
  platform::FdLink pipeLink(toDoor[0], devNull, false);
  platform::NullLink noLink;
  platform::SystemClock clock;
  platform::MemFileSystem files;
  platform::FakeSystem system;
  platform::Env env;
  env.screen = &screen;
  env.keyboard = &keyboard;
  env.link = &pipeLink;
  env.clock = &clock;
  env.files = &files;
  env.system = &system;
  platform::PollWaiter waiter(env.keyboard, env.link, env.renderer);
  env.waiter = &waiter;
  platform::SetEnv(&env);

  // 1. A caller who thinks for a while: the key arrives through the pipe
  // after the wait.
  StartVisit(true);
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    ssize_t written = write(toDoor[1], "x", 1);
    (void)written;
  });
  double cpu = CpuSeconds();
  double wall = WallSeconds();
  std::string key = GetKey(kAnyKey);
  double keyCpu = CpuSeconds() - cpu;
  double keyWall = WallSeconds() - wall;
  caller.join();
  if (key != "x") {
    std::printf("KeyBrd returned an unexpected key\n");
    return 1;
  }
  Report("KeyBrd, caller connected, no key", keyWall, keyCpu);

  // 2. The pause that takes no keys while the caller's bytes wait unread.
  StartVisit(true);
  ssize_t written = write(toDoor[1], "typed ahead", 11);
  (void)written;
  double pause = seconds / 2;
  cpu = CpuSeconds();
  wall = WallSeconds();
  TimeDelay(pause, false);
  Report("TimeDelay without key abort, input waiting", WallSeconds() - wall, CpuSeconds() - cpu);

  // 3. Local mode: nothing to wait on but the clock.
  env.link = &noLink;
  StartVisit(false);
  cpu = CpuSeconds();
  wall = WallSeconds();
  TimeDelay(pause, true);
  Report("TimeDelay with key abort, local mode", WallSeconds() - wall, CpuSeconds() - cpu);

  platform::SetEnv(nullptr);
  close(toDoor[0]);
  close(toDoor[1]);
  close(devNull);
  return 0;
}
