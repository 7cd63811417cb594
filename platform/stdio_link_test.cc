#include "platform/stdio_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/serial_link.h"
#include "platform/test_pty.h"

namespace platform {
namespace {

TEST(StdioLink, StatusIsTheSignatureOnlyForTerminalsSocketsAndPipes) {
  int pipe_fds[2], sockets[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  int pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(pty, 0);
  int null_device = open("/dev/null", O_RDWR);
  char file_template[] = "/tmp/quintara_stdio_XXXXXX";
  int file = mkstemp(file_template);
  // Closing the duplicate leaves a number that is not open. No descriptor may be opened between
  // here and the checks, or it could take that number.
  int closed = dup(file);
  close(closed);
  struct Case {
    const char* name;
    int in, out;
    int status;
  };
  // Both sides have to qualify, so one bad side is enough for 0. The null device is a character
  // device like a terminal, but fails isatty.
  const Case cases[] = {{"pipes", pipe_fds[0], pipe_fds[1], kFossilSignature},
                        {"socket", sockets[0], sockets[0], kFossilSignature},
                        {"terminal", pty, pty, kFossilSignature},
                        {"socket in, pipe out", sockets[0], pipe_fds[1], kFossilSignature},
                        {"null device", null_device, null_device, 0},
                        {"regular file in", file, pipe_fds[1], 0},
                        {"regular file out", pipe_fds[0], file, 0},
                        {"closed input", closed, pipe_fds[1], 0},
                        {"closed output", pipe_fds[0], closed, 0}};
  for (const Case& c : cases) EXPECT_EQ(StdioStatus(c.in, c.out), c.status) << c.name;
  for (int fd : {pipe_fds[0], pipe_fds[1], sockets[0], sockets[1], pty, null_device, file}) close(fd);
  unlink(file_template);
}

TEST(StdioLink, TerminalIsRawWhileOpenAndRestoredAfter) {
  // Standard input and output one descriptor, or two (0 and 1, as a BBS
  // leaves them) of the one terminal.
  for (bool two : {false, true}) {
    SCOPED_TRACE(two ? "two descriptors" : "one descriptor");
    TestPty pty(true);
    ASSERT_TRUE(pty.made);
    const int master = pty.master, slave = pty.slave;
    // With two descriptors the link saves the one terminal twice, the second time already raw.
    // Only restoring in reverse order brings the first settings back, and the comparisons at the
    // end depend on it.
    const int output = two ? dup(slave) : slave;
    termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    {
      StdioLink link(slave, output);
      termios raw;
      ASSERT_EQ(tcgetattr(slave, &raw), 0);
      EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
      EXPECT_FALSE(raw.c_oflag & OPOST);
      // A key arrives at once, not at the end of a line, and is not echoed.
      ASSERT_EQ(write(master, "k", 1), 1);
      pollfd p = {link.Fd(), POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 1000), 1);
      ASSERT_TRUE(link.DataWaiting());
      EXPECT_EQ(link.ReadByte(), 'k');
      // An echoed key would come back on the master, so 50 ms of silence is the pass.
      pollfd echo = {master, POLLIN, 0};
      EXPECT_EQ(poll(&echo, 1, 50), 0);
      link.Send("\r\n");
      char out[8];
      // With output processing on, the two bytes would arrive as three, CR CR LF.
      ASSERT_EQ(read(master, out, sizeof out), 2);  // no LF to CR LF expansion
    }
    termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_GE(fcntl(slave, F_GETFD), 0);  // standard input and output stay open
    // The link does not close descriptors it was given, so the duplicate is closed here.
    if (two) close(output);
  }
}

// The links that set a terminal raw write what they gathered before they
// give the terminal back its settings: a line feed the door gathered stays
// a line feed, not the CR LF the terminal's own output processing makes.
TEST(StdioLink, GatheredTextGoesOutRawBeforeTheTerminalIsGivenBack) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<FdLink>(const TestPty&)> open;
  };
  const Case cases[] = {
      {"standard input and output", [](const TestPty& p) { return std::make_unique<StdioLink>(p.slave, p.slave); }},
      {"serial line", [](const TestPty& p) { return std::make_unique<SerialLink>(p.path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPty pty(true);
    ASSERT_TRUE(pty.made);
    termios cooked;
    ASSERT_EQ(tcgetattr(pty.slave, &cooked), 0);
    ASSERT_TRUE((cooked.c_oflag & OPOST) && (cooked.c_oflag & ONLCR));
    std::unique_ptr<FdLink> link = c.open(pty);
    link->Gather("a\nb");
    EXPECT_EQ(ReadAvailable(pty.master, 50), "");
    link->Close();
    EXPECT_EQ(ReadAvailable(pty.master, 1000, 20), "a\nb");
  }
}

}  // namespace
}  // namespace platform
