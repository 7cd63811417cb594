#include "platform/serial_link.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "platform/run_time_error.h"

namespace platform {

namespace {

int OpenDevice(const std::string& device) {
  if (device.empty()) throw RunTimeError(kDeviceIoError, "no serial device for this port");
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    throw SystemError(err, ObjectKind::kLink, "cannot open " + device);
  }
  if (!isatty(fd)) {
    close(fd);
    throw RunTimeError(kDeviceIoError, device + " is not a terminal");
  }
  return fd;
}

}  // namespace

std::string SerialDeviceFor(int port) {
  switch (port) {
    case 1: case 0x3F8: return "/dev/ttyS0";
    case 2: case 0x2F8: return "/dev/ttyS1";
    case 3: case 0x3E8: return "/dev/ttyS2";
    case 4: case 0x2E8: return "/dev/ttyS3";
    default: return "";
  }
}

bool MakeRawTerminal(int fd, bool flow_control) {
  termios state;
  if (tcgetattr(fd, &state) != 0) return false;
  cfmakeraw(&state);  // leaves the speed as it is
  state.c_cflag |= CREAD;
  state.c_cc[VMIN] = 1;  // with VMIN 0 a non-blocking read of nothing would look like end of file
  state.c_cc[VTIME] = 0;
  if (flow_control) {
    state.c_cflag |= CRTSCTS;
    state.c_cflag &= ~(CLOCAL | HUPCL);
    state.c_iflag |= IXON | IXOFF;
  }
  return tcsetattr(fd, TCSANOW, &state) == 0;
}

SerialLink::SerialLink(const std::string& device) : SerialLink(OpenDevice(device), device) {}

SerialLink::SerialLink(int fd, const std::string& device) : FdLink(fd, fd, true) {
  if (tcgetattr(fd, &saved_) != 0) {
    restored_ = true;
    throw SystemError(errno, ObjectKind::kLink, device + ": cannot read the line settings");
  }
  int bits = 0;
  modem_lines_ = ioctl(fd, TIOCMGET, &bits) == 0;
  if (!MakeRawTerminal(fd, modem_lines_)) {
    throw SystemError(errno, ObjectKind::kLink, device + ": cannot set the line");
  }
}

SerialLink::~SerialLink() { SerialLink::Close(); }

bool SerialLink::LineDown() {
  if (!modem_lines_) return false;
  int bits = 0;
  if (ioctl(InFd(), TIOCMGET, &bits) != 0) return true;
  return (bits & TIOCM_CAR) == 0;
}

void SerialLink::Close() {
  // What was gathered goes out under the settings it was written for.
  Flush();
  if (!restored_) {
    restored_ = true;
    tcsetattr(InFd(), TCSANOW, &saved_);
  }
  FdLink::Close();
}

}  // namespace platform
