#include "platform/real_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "platform/ansi_interpreter.h"
#include "platform/test_pty.h"

namespace platform {
namespace {

class RealEnvTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty_.made); }
  void TearDown() override { unsetenv("QUINTARA_CONSOLE"); }
  std::string Received() { return ReadAvailable(master_, 0); }
  // The slave stays open so its settings outlive the program's own opens.
  TestPty pty_{true};
  const int master_ = pty_.master, slave_ = pty_.slave;
  const std::string slave_name_ = pty_.path;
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
