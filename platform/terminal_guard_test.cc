/*
 * Runs TerminalGuard on the slave end of a pseudo-terminal and judges it from outside: settings
 * are read back from the slave, escape sequences from the master. SetUp() records the settings
 * before any guard exists, and ExpectRestored() compares with that record. Ways out that end the
 * process run in a forked child, because its changes to the shared terminal outlive it and the
 * parent can still inspect them. Reading the master consumes the output, so each check sees only
 * what came since the last.
 */
#include "platform/terminal_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/test_pty.h"

namespace platform {
namespace {

class PtyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.made);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    ASSERT_TRUE(original_.c_lflag & ICANON);
  }
  // What the terminal received so far.
  std::string Received() { return ReadAvailable(master_, 0); }
  void ExpectRestored() {
    struct termios now {};
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag, original_.c_lflag);
    EXPECT_EQ(now.c_iflag, original_.c_iflag);
    EXPECT_EQ(now.c_oflag, original_.c_oflag);
    EXPECT_EQ(now.c_cflag, original_.c_cflag);
  }
  // Runs `body` in a child process on the slave; returns its wait status.
  int InChild(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
      body();
      // Skips the exit handlers, so a body that returns cannot have its terminal restored by the
      // guard's OnExit().
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  // Must stay ahead of master_ and slave_, which are initialised from it in declaration order.
  TestPty pty_{true};
  const int master_ = pty_.master, slave_ = pty_.slave;
  struct termios original_ {};
};

TEST_F(PtyTest, RawModeWhileAliveRestoredAfter) {
  {
    TerminalGuard guard(slave_, true);
    ASSERT_TRUE(guard.active());
    struct termios raw {};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(Received(), "\x1b[?1049h");
    // Only one guard at a time.
    TerminalGuard second(slave_);
    EXPECT_FALSE(second.active());
  }
  ExpectRestored();
  EXPECT_EQ(Received(), "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l");
}

TEST_F(PtyTest, RestoreAndReapply) {
  TerminalGuard guard(slave_);
  guard.Restore();
  ExpectRestored();
  guard.Reapply();
  struct termios raw {};
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_FALSE(raw.c_lflag & ICANON);
  guard.Restore();
  guard.Restore();
  ExpectRestored();
  // Three Restore() calls but two resets: the third finds the state inactive and writes nothing.
  EXPECT_EQ(Received(), "\x1b[0m\x1b[0 q\x1b[?25h\x1b[0m\x1b[0 q\x1b[?25h");
}

TEST_F(PtyTest, NotATerminalIsLeftAlone) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalGuard guard(fds[0]);
  EXPECT_FALSE(guard.active());
  close(fds[0]);
  close(fds[1]);
}

TEST_F(PtyTest, FatalSignalRestoresThenKills) {
  for (int sig : {SIGTERM, SIGINT, SIGSEGV, SIGHUP}) {
    int status = InChild([&] {
      signal(sig, SIG_DFL);  // other tests in this program may handle it
      TerminalGuard guard(slave_);
      // The handler restores and raises the signal again, now with its default action, so the
      // guard's destructor never runs and the reset appears once.
      raise(sig);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    ExpectRestored();
    EXPECT_EQ(Received(), "\x1b[0m\x1b[0 q\x1b[?25h") << sig;
  }
}

TEST_F(PtyTest, ExitWithoutUnwindingRestores) {
  int status = InChild([&] {
    static TerminalGuard* guard = new TerminalGuard(slave_);  // never destroyed
    (void)guard;
    // Needs exit() itself, since only the registered exit handler can restore here.
    std::exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  ExpectRestored();
}

TEST_F(PtyTest, LeavesAHangUpHandlerThatIsAlreadyThere) {
  int status = InChild([&] {
    // Static, so the handler lambda can reach it without a capture.
    static volatile sig_atomic_t seen = 0;
    struct sigaction mine {};
    mine.sa_handler = [](int) { seen = 1; };
    sigemptyset(&mine.sa_mask);
    sigaction(SIGHUP, &mine, nullptr);
    {
      TerminalGuard guard(slave_);
      raise(SIGHUP);  // the link's business: the process lives on
      if (!seen) _exit(4);
      struct termios raw {};
      tcgetattr(slave_, &raw);
      if (raw.c_lflag & ICANON) _exit(5);  // still raw
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    // Checked after the guard's scope has closed, so its destructor is covered too; 4, 5 and 6
    // tell the parent which check failed.
    _exit(after.sa_handler == mine.sa_handler ? 0 : 6);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectRestored();
}

}  // namespace
}  // namespace platform
