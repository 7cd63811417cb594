/*
 * Checks the serial link against pseudo-terminals, so no real port is needed. The tests go from
 * choosing and opening a device, through raw mode and its undoing, to bytes in both directions and
 * a hang-up. The master side of the pseudo-terminal plays the caller, and the link opens the other
 * side by its path.
 */
#include "platform/serial_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/run_time_error.h"
#include "platform/test_pty.h"

namespace platform {
namespace {

TEST(SerialLink, PortValuesSelectTheStandardDevices) {
  struct Case {
    int port;
    const char* device;
  };
  const Case cases[] = {{1, "/dev/ttyS0"},     {2, "/dev/ttyS1"},     {3, "/dev/ttyS2"},
                        {4, "/dev/ttyS3"},     {0x3F8, "/dev/ttyS0"}, {0x2F8, "/dev/ttyS1"},
                        {0x3E8, "/dev/ttyS2"}, {0x2E8, "/dev/ttyS3"}, {0, ""},
                        {5, ""},               {0x3F9, ""},           {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(SerialDeviceFor(c.port), c.device) << c.port;
}

TEST(SerialLink, DevicesThatCannotCarryACallerAreRunTimeErrors) {
  char file_template[] = "/tmp/quintara_serial_XXXXXX";
  int file = mkstemp(file_template);
  ASSERT_GE(file, 0);
  close(file);
  struct Case {
    std::string device;
    int error;
  };
  // /dev/null and the plain file do open, but fail the terminal check and give 57. Opening /tmp
  // for writing fails with EISDIR, hence 75. A missing directory gives 53 here, as ENOENT does not
  // tell it from a missing file.
  const Case cases[] = {{"", kDeviceIoError},
                        {"/dev/quintara-no-such-port", kFileNotFound},
                        {"/nonexistent-dir/ttyS0", kFileNotFound},
                        {"/dev/null", kDeviceIoError},
                        {file_template, kDeviceIoError},
                        {"/tmp", kAccessDenied}};  // a directory, as the file system numbers it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    try {
      SerialLink link(c.device);
      ADD_FAILURE() << "opened";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
  unlink(file_template);
}

TEST(SerialLink, PseudoTerminalGoesRawWithoutModemLinesAndIsRestoredOnClose) {
  TestPty pty(false);
  ASSERT_TRUE(pty.made);
  // Settings belong to the terminal, not to a descriptor, so this second one sees what the link
  // changes. It stays open to read them again after the link has closed.
  int probe = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(probe, 0);
  termios before;
  ASSERT_EQ(tcgetattr(probe, &before), 0);
  // Echo must be on beforehand, or finding it off later would prove nothing.
  ASSERT_TRUE(before.c_lflag & ECHO);
  {
    SerialLink link(pty.path);
    EXPECT_FALSE(link.HasModemLines());
    termios raw;
    ASSERT_EQ(tcgetattr(probe, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));  // no flow control on a pty
    EXPECT_FALSE(raw.c_cflag & CRTSCTS);
    EXPECT_EQ(cfgetospeed(&raw), cfgetospeed(&before));  // speed unchanged
    link.Close();
  }
  termios after;
  ASSERT_EQ(tcgetattr(probe, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(probe);
}

TEST(SerialLink, BytesPassBothWaysUnchanged) {
  TestPty pty(false);
  ASSERT_TRUE(pty.made);
  SerialLink link(pty.path);
  // Output processing would turn the LF into CR LF, and a 7-bit line would damage the bytes above
  // 7F.
  std::string screen = "\x1b[2J\x1b[1;1H\xc9\xcd\xbb\r\n\x07\x7f\xff";
  link.Send(screen);
  EXPECT_EQ(ReadAvailable(pty.master, 1000, 50), screen);

  std::string keys = "\r\n\x03\x1a\x1b[A\x11\x13\xe9";  // Ctrl-C, Ctrl-Z, XON, XOFF: just bytes
  ASSERT_EQ(write(pty.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  std::string got;
  pollfd p = {link.Fd(), POLLIN, 0};
  // The bytes may come in several portions. Each poll waits up to a second, and a timeout ends the
  // loop, so missing bytes fail the comparison instead of hanging the test.
  while (got.size() < keys.size() && poll(&p, 1, 1000) > 0) {
    while (link.DataWaiting()) got.push_back(static_cast<char>(link.ReadByte()));
  }
  EXPECT_EQ(got, keys);
  EXPECT_FALSE(link.CarrierLost());
}

TEST(SerialLink, HangingUpThePseudoTerminalDropsTheCarrier) {
  TestPty pty(false);
  ASSERT_TRUE(pty.made);
  SerialLink link(pty.path);
  EXPECT_FALSE(link.CarrierLost());
  pty.HangUp();
  EXPECT_TRUE(link.CarrierLost());
  link.Send("gone");  // returns at once
  // After the hang-up the link no longer offers a descriptor to wait on.
  EXPECT_EQ(link.Fd(), -1);
}

}  // namespace
}  // namespace platform
