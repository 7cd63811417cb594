// The console's bell: a bell the door prints on the local console rings the
// sysop's terminal, once for each bell, when the console is drawn there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "door/door_session.h"
#include "door/output.h"
#include "door/test_session.h"
#include "door/time_budget.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/terminal_renderer.h"

namespace {

// Everything the renderer wrote to the sysop's terminal so far.
std::string Drain(int fd) {
  std::string out;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

TEST(ConsoleBell, RingsTheSysopsTerminalOnceForEachBellPrinted) {
  struct Case {
    const char* what;
    bool local;                       // local mode; otherwise a caller is connected
    std::function<void()> beforeRenderer;
    std::function<void(platform::TerminalRenderer&)> act;
    int bells;
  };
  auto bell = [] { DisplayHere("\a", -1, -1); };
  const Case cases[] = {
      {"one bell in local mode", true, nullptr, [&](platform::TerminalRenderer&) { bell(); }, 1},
      {"three bells before one flush", true, nullptr,
       [&](platform::TerminalRenderer&) {
         bell();
         bell();
         bell();
       },
       3},
      {"bells between flushes each ring", true, nullptr,
       [&](platform::TerminalRenderer& renderer) {
         bell();
         renderer.Flush();
         bell();
       },
       2},
      {"the time warning rings three", true, nullptr, [](platform::TerminalRenderer&) { TimeWarning(); }, 3},
      {"a caller connected: the bell is dropped on both sides", false, nullptr,
       [&](platform::TerminalRenderer&) { bell(); }, 0},
      {"the time warning with a caller connected", false, nullptr,
       [](platform::TerminalRenderer&) { TimeWarning(); }, 0},
      {"bells printed before the terminal was attached", true, [&] { bell(); }, nullptr, 0},
      {"a redraw in full rings nothing again", true, nullptr,
       [&](platform::TerminalRenderer& renderer) {
         bell();
         renderer.Flush();
         renderer.Invalidate();
       },
       1},
      {"text without a bell", true, nullptr, [](platform::TerminalRenderer&) { DisplayAt("Hello", 5, 5, 15, 0); }, 0},
  };
  for (const Case& c : cases) {
    platform::FakeEnv fake;
    fake.files.Put("QUINTARA.SLB", BuildTestLibrary({{28, Pos(16, 4) + "keys"}}));
    fake.screen.SetWindow(1, 23);
    StartTestSession({.remote = !c.local, .minutes = 3});
    Session.ShowTimeFields = true;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    if (c.beforeRenderer) c.beforeRenderer();
    {
      platform::TerminalRenderer renderer(fake.screen, fds[1]);
      renderer.Flush();
      if (c.act) c.act(renderer);
      renderer.Flush();
    }
    std::string written = Drain(fds[0]);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\a'), c.bells) << c.what;
    close(fds[0]);
    close(fds[1]);
  }
  platform::ResetProgramState();
}

}  // namespace
