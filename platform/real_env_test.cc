#include "platform/real_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ansi_interpreter.h"

namespace platform {
namespace {

class RealEnvTest : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_name_ = ptsname(master_);
    // Keep the slave open so its settings outlive the program's own opens.
    slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    unsetenv("QUINTARA_CONSOLE");
    close(slave_);
    close(master_);
  }
  std::string Received() {
    std::string out;
    char buffer[65536];
    struct pollfd p {master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  int master_ = -1, slave_ = -1;
  std::string slave_name_;
};

char* kArgv[] = {const_cast<char*>("quintara"), const_cast<char*>("LOCAL"), nullptr};

TEST_F(RealEnvTest, ConsoleDeviceBecomesTheSysopsTerminal) {
  setenv("QUINTARA_CONSOLE", slave_name_.c_str(), 1);
  Env* before = &platform::env();
  {
    RealEnv real(2, kArgv);
    ASSERT_TRUE(real.HasTerminal()) << real.ConsoleError();
    Env& e = platform::env();
    EXPECT_EQ(&e, &real.env());
    EXPECT_EQ(e.system->CommandLine(), "LOCAL");
    ASSERT_NE(e.renderer, nullptr);
    EXPECT_FALSE(e.link->CarrierLost());
    struct termios raw {};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & ICANON);

    // Keys typed on the terminal arrive decoded.
    ASSERT_EQ(write(master_, "\x1bOP", 3), 3);
    e.waiter->Wait(5);
    EXPECT_EQ(e.keyboard->Poll(), (PcKey{0, scan::kF1}));

    // What the screen shows is drawn on the terminal at the next wait.
    Received();
    e.screen->SetCursor(3, 4);
    e.screen->Print("Welcome \xC4\xC4");
    e.waiter->Wait(0);
    TextScreen shown;
    AnsiInterpreter(shown).Feed(Utf8ToCp437(Received()));
    EXPECT_EQ(shown.RowText(3, 4, 10), "Welcome \xC4\xC4");
  }
  EXPECT_EQ(&platform::env(), before);
  struct termios restored {};
  ASSERT_EQ(tcgetattr(slave_, &restored), 0);
  EXPECT_TRUE(restored.c_lflag & ICANON);
  EXPECT_NE(Received().find("\x1b[?1049l"), std::string::npos);
}

TEST_F(RealEnvTest, NoTerminalKeepsTheConsoleInMemory) {
  struct Case {
    const char* console;
    std::string error;
  } cases[] = {
      {"/nonexistent/tty", "/nonexistent/tty: No such file or directory"},
      {"/dev/null", "/dev/null: not a terminal"},
  };
  for (const Case& c : cases) {
    setenv("QUINTARA_CONSOLE", c.console, 1);
    RealEnv real(1, kArgv);
    EXPECT_FALSE(real.HasTerminal());
    EXPECT_EQ(real.ConsoleError(), c.error);
    EXPECT_EQ(real.env().renderer, nullptr);
    EXPECT_EQ(real.env().keyboard->Poll(), std::nullopt);
    real.env().screen->Print("kept");
    EXPECT_EQ(real.screen().RowText(1, 1, 4), "kept");
  }
  // Standard input and output that belong to the caller are never the console.
  unsetenv("QUINTARA_CONSOLE");
  RealEnv fossil(1, kArgv, {.stdio_is_caller = true});
  EXPECT_FALSE(fossil.HasTerminal());
}

}  // namespace
}  // namespace platform
