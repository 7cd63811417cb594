// The far end of a terminal or a link in tests: a pseudo-terminal the code
// under test opens, and what has arrived on a descriptor.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

// A pseudo-terminal: the code under test opens `path` (or is given `slave`),
// the test is the other side on `master`. Holding a slave open keeps the
// terminal's settings between the code's own opens and closes.
struct TestPty {
  explicit TestPty(bool openSlave) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    path = ptsname(master);
    if (openSlave) slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    made = !openSlave || slave >= 0;
  }
  ~TestPty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  TestPty(const TestPty&) = delete;
  TestPty& operator=(const TestPty&) = delete;

  // The caller hangs up: the master side closes.
  void HangUp() {
    if (master >= 0) close(master);
    master = -1;
  }
  // Hands the master over to whoever closes it.
  int TakeMaster() {
    int fd = master;
    master = -1;
    return fd;
  }

  bool made = false;  // every part could be opened
  int master = -1;
  int slave = -1;
  std::string path;
};

// What `fd` has received: waits up to `first_wait_ms` for the first bytes,
// then reads on while more arrive within `quiet_ms` of the last.
inline std::string ReadAvailable(int fd, int first_wait_ms = 1000, int quiet_ms = 0) {
  std::string got;
  pollfd p = {fd, POLLIN, 0};
  int timeout = first_wait_ms;
  while (poll(&p, 1, timeout) > 0 && (p.revents & POLLIN)) {
    char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    timeout = quiet_ms;
  }
  return got;
}
