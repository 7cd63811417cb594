#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/terminal_renderer.h"
#include "platform/text_screen.h"
#include "platform/waiter.h"

namespace platform {
namespace {

double Elapsed(const std::function<void()>& op) {
  auto start = std::chrono::steady_clock::now();
  op();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A keyboard on a descriptor, with buffered input when asked.
class FdKeyboard : public Keyboard {
 public:
  explicit FdKeyboard(int fd) : fd_(fd) {}
  std::optional<PcKey> Poll() override { return std::nullopt; }
  int Fd() const override { return fd_; }
  bool HasBuffered() const override { return buffered; }
  bool buffered = false;

 private:
  int fd_;
};

class FdOnlyLink : public NullLink {
 public:
  explicit FdOnlyLink(int fd) : fd_(fd) {}
  int Fd() const override { return fd_; }
  bool DataWaiting() override { return waiting; }
  bool waiting = false;

 private:
  int fd_;
};

class PollWaiterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(keys_), 0);
    ASSERT_EQ(pipe(line_), 0);
    ASSERT_EQ(pipe(term_), 0);
  }
  void TearDown() override {
    for (int fd : {keys_[0], keys_[1], line_[0], line_[1], term_[0], term_[1]}) close(fd);
  }
  int keys_[2], line_[2], term_[2];
};

TEST_F(PollWaiterTest, InputOnEitherDescriptorEndsTheWait) {
  FdKeyboard kb(keys_[0]);
  FdOnlyLink link(line_[0]);
  Keyboard* keyboard = &kb;
  Link* l = &link;
  TerminalRenderer* renderer = nullptr;
  PollWaiter waiter(keyboard, l, renderer);

  ASSERT_EQ(write(keys_[1], "k", 1), 1);
  EXPECT_LT(Elapsed([&] { waiter.Wait(30); }), 5.0);
  char c;
  ASSERT_EQ(read(keys_[0], &c, 1), 1);

  ASSERT_EQ(write(line_[1], "l", 1), 1);
  EXPECT_LT(Elapsed([&] { waiter.Wait(30); }), 5.0);
  ASSERT_EQ(read(line_[0], &c, 1), 1);

  // Input held in a buffer does not wake poll(): it is looked at first.
  kb.buffered = true;
  EXPECT_LT(Elapsed([&] { waiter.Wait(30); }), 5.0);
  kb.buffered = false;
  link.waiting = true;
  EXPECT_LT(Elapsed([&] { waiter.Wait(30); }), 5.0);
}

TEST_F(PollWaiterTest, SleepsTheFullTimeWithoutInput) {
  FdKeyboard kb(keys_[0]);
  Keyboard* keyboard = &kb;
  Link* link = nullptr;  // local mode before the port opens
  TerminalRenderer* renderer = nullptr;
  PollWaiter waiter(keyboard, link, renderer);
  EXPECT_GE(Elapsed([&] { waiter.Wait(0.05); }), 0.045);
  // The link installed later is seen through the reference.
  FdOnlyLink late(line_[0]);
  link = &late;
  ASSERT_EQ(write(line_[1], "l", 1), 1);
  EXPECT_LT(Elapsed([&] { waiter.Wait(30); }), 5.0);
}

// A retry's pause reads no keys: input waiting on either side, buffered or
// on the descriptor, and a signal that does not stop the program leave it
// to its full length.
TEST_F(PollWaiterTest, SleepLastsItsTimeWhateverInputWaits) {
  FdKeyboard kb(keys_[0]);
  FdOnlyLink link(line_[0]);
  Keyboard* keyboard = &kb;
  Link* l = &link;
  TerminalRenderer* renderer = nullptr;
  PollWaiter waiter(keyboard, l, renderer);
  ASSERT_EQ(write(keys_[1], "k", 1), 1);
  ASSERT_EQ(write(line_[1], "l", 1), 1);
  kb.buffered = true;
  link.waiting = true;
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, &quiet, &before), 0);
  ualarm(50000, 0);
  double slept = Elapsed([&] { waiter.Sleep(0.2); });
  sigaction(SIGALRM, &before, nullptr);
  EXPECT_GE(slept, 0.195);
  EXPECT_LT(slept, 5.0);
}

TEST_F(PollWaiterTest, BringsTheSysopTerminalUpToDateFirst) {
  TextScreen screen;
  TerminalRenderer terminal(screen, term_[1]);
  Keyboard* keyboard = nullptr;
  Link* link = nullptr;
  TerminalRenderer* renderer = &terminal;
  PollWaiter waiter(keyboard, link, renderer);
  screen.Print("hello");
  waiter.Wait(0);
  char buffer[65536];
  ssize_t n = read(term_[0], buffer, sizeof buffer);
  ASSERT_GT(n, 0);
  EXPECT_NE(std::string(buffer, static_cast<size_t>(n)).find("hello"), std::string::npos);
}

// A link that keeps what it is given to gather until it is flushed, and
// can lose its line as it writes.
class KeepingLink : public NullLink {
 public:
  void Gather(std::string_view text) override { kept.append(text); }
  bool Flush() override {
    if (kept.empty()) return true;
    flushed_at = std::chrono::steady_clock::now();
    if (!lose) written.push_back(kept);
    kept.clear();
    return !lose;
  }
  std::string kept;
  std::vector<std::string> written;
  std::chrono::steady_clock::time_point flushed_at;
  bool lose = false;
};

// Whatever the wait and whoever waits, what the link gathered is written
// before the waiting begins; a line lost as it is written ends a wait for
// input at once (the program must see it), never a retry's sleep.
TEST(WaiterTest, EveryWaitWritesWhatTheLinkGatheredFirst) {
  struct Case {
    const char* name;
    bool fake;
    bool sleep;
    bool lose;
    bool fullLength;
  };
  const Case cases[] = {
      {"poll, wait", false, false, false, true},
      {"poll, wait, line lost writing", false, false, true, false},
      {"poll, sleep", false, true, false, true},
      {"poll, sleep, line lost writing", false, true, true, true},
      {"fake, wait", true, false, false, true},
      {"fake, wait, line lost writing", true, false, true, false},
      {"fake, sleep", true, true, false, true},
      {"fake, sleep, line lost writing", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeepingLink link;
    link.lose = c.lose;
    link.Gather("\x1b[1;1H");
    link.Gather("screen");
    Keyboard* keyboard = nullptr;
    Link* l = &link;
    TerminalRenderer* renderer = nullptr;
    FakeClock clock;
    FakeWaiter fake(clock, &l);
    PollWaiter poll(keyboard, l, renderer);
    Waiter& waiter = c.fake ? static_cast<Waiter&>(fake) : poll;
    size_t keptAtWait = 99;
    fake.on_wait = [&](double) { keptAtWait = link.kept.size(); };

    const double length = 0.05;
    Instant before = clock.Monotonic();
    auto start = std::chrono::steady_clock::now();
    if (c.sleep) {
      waiter.Sleep(length);
    } else {
      waiter.Wait(length);
    }
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double flushedAfter = std::chrono::duration<double>(link.flushed_at - start).count();

    EXPECT_EQ(link.written, c.lose ? std::vector<std::string>{} : std::vector<std::string>{"\x1b[1;1Hscreen"});
    EXPECT_TRUE(link.kept.empty());
    if (c.fake) {
      EXPECT_EQ(clock.Monotonic().SecondsSince(before) >= length, c.fullLength);
      if (c.fullLength) {
        EXPECT_EQ(keptAtWait, 0u);
      }
    } else {
      EXPECT_LT(flushedAfter, 0.02);
      EXPECT_EQ(took >= 0.045, c.fullLength) << took;
    }
  }
}

}  // namespace
}  // namespace platform
