// Drawing the screens of the library the build made: the door's
// DisplayScreen with a caller connected (console cells and the caller's
// bytes) and in a local session, and the companion programs' ShowScreen,
// each over every screen that has data, read from the in-memory files as
// the programs read theirs, so each time includes reading the screen. The
// figure is processor time.
//
//   screen_drawing_perftest [passes]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_drawing.h"
#include "door/door_session.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/test_session.h"
#include "formats/screen_library.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/link.h"

namespace {

constexpr uint64_t kFnvStart = 14695981039346656037ull;
uint64_t Fnv(uint64_t hash, std::string_view bytes) {
  for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// Counts what the caller is sent and keeps nothing.
class CountingLink : public platform::Link {
 public:
  void Send(std::string_view text) override {
    bytes += text.size();
    ++writes;
    if (hashing) hash = Fnv(hash, text);
  }
  bool DataWaiting() override { return false; }
  int ReadByte() override { return 0; }
  void Purge() override {}
  bool CarrierLost() override { return false; }
  void Close() override {}

  size_t bytes = 0, writes = 0;
  bool hashing = false;
  uint64_t hash = kFnvStart;
};

// Processor time: on a machine shared with other work it moves less than
// the time on the clock.
constexpr int kRounds = 5;

double ProcessorMicroseconds() { return static_cast<double>(std::clock()) * 1e6 / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  int passes = argc > 1 ? std::atoi(argv[1]) : 200;
  if (passes < 1) passes = 1;
  platform::FakeEnv fake;
  CountingLink link;
  fake.env.link = &link;
  std::string library = BuiltLibrary();
  if (library.empty()) {
    std::printf("no screen library in %s\n", QUINTARA_BIN_DIR);
    return 1;
  }
  fake.files.Put("QUINTARA.SLB", library);

  // Every screen with data, each drawn over the one before without
  // clearing first.
  std::vector<int> numbers;
  size_t dataBytes = 0;
  for (int n = 1; n <= 200; ++n) {
    std::optional<std::string> data = ReadScreen("QUINTARA.SLB", n, false);
    if (data && !data->empty()) {
      numbers.push_back(n);
      dataBytes += data->size();
    }
  }
  std::printf("%zu screens, %zu bytes of screen data, %d passes, the fastest of %d rounds\n", numbers.size(),
              dataBytes, passes, kRounds);

  fake.clock.Set("06-15-2026", 12 * 3600.0);
  auto run = [&](const char* what, bool remote, auto&& draw) {
    StartTestSession({.remote = remote, .minutes = 600, .user = "ALICE TESTER"});
    Session.Config.BbsName = "Lantern Cove";
    Session.Config.SysopName = "Sam Sysop";
    fake.screen.SetWindow(1, 23);
    // One untimed pass fingerprints what is drawn: the caller's bytes and
    // the console's cells after each screen, to compare builds with.
    link.hashing = true;
    link.hash = kFnvStart;
    uint64_t cells = kFnvStart;
    for (int n : numbers) {
      draw(n);
      for (int r = 1; r <= platform::TextScreen::kRows; ++r)
        for (int c = 1; c <= platform::TextScreen::kCols; ++c) {
          platform::Cell cell = fake.screen.At(r, c);
          const char pair[2] = {static_cast<char>(cell.ch), static_cast<char>(cell.attr)};
          cells = Fnv(cells, std::string_view(pair, 2));
        }
    }
    link.hashing = false;
    link.bytes = link.writes = 0;
    // The fastest of five rounds: other work on the machine only adds.
    double us = 0;
    for (int round = 0; round < kRounds; ++round) {
      double start = ProcessorMicroseconds();
      for (int pass = 0; pass < passes; ++pass)
        for (int n : numbers) draw(n);
      double spent = ProcessorMicroseconds() - start;
      if (round == 0 || spent < us) us = spent;
    }
    double screens = static_cast<double>(passes) * static_cast<double>(numbers.size());
    std::printf("%-34s %6.2f us of processor time a screen, %6.1f MB/s of screen data", what, us / screens,
                static_cast<double>(dataBytes) * passes / us);
    if (link.writes > 0)
      std::printf("; caller %zu bytes in %zu writes a pass", link.bytes / static_cast<size_t>(passes * kRounds),
                  link.writes / static_cast<size_t>(passes * kRounds));
    std::printf("\n  fingerprint: cells %016llx", static_cast<unsigned long long>(cells));
    if (remote) std::printf(", caller's bytes %016llx", static_cast<unsigned long long>(link.hash));
    std::printf("\n");
  };
  run("DisplayScreen, caller connected", true, [](int n) { DisplayScreen(n, false); });
  run("DisplayScreen, local session", false, [](int n) { DisplayScreen(n, false); });
  run("ShowScreen (companion programs)", false, [](int n) { ShowScreen(n, false); });
  return 0;
}
