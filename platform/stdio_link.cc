#include "platform/stdio_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/serial_link.h"

namespace platform {

namespace {

bool IsStreamEnd(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  if (S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode)) return true;
  return S_ISCHR(st.st_mode) && isatty(fd);
}

}  // namespace

int StdioStatus(int in_fd, int out_fd) {
  return IsStreamEnd(in_fd) && IsStreamEnd(out_fd) ? kFossilSignature : 0;
}

StdioLink::StdioLink(int in_fd, int out_fd) : FdLink(in_fd, out_fd, false) {
  int fds[2] = {in_fd, out_fd};
  for (int i = 0; i < 2; ++i) {
    if (i == 1 && out_fd == in_fd) break;
    if (!isatty(fds[i])) continue;
    termios state;
    if (tcgetattr(fds[i], &state) != 0) continue;
    saved_[i].fd = fds[i];
    saved_[i].state = state;
    MakeRawTerminal(fds[i], false);
  }
}

StdioLink::~StdioLink() { StdioLink::Close(); }

void StdioLink::Close() {
  // What was gathered goes out under the raw settings it was written for.
  Flush();
  if (!restored_) {
    restored_ = true;
    // Last saved first: when standard input and output are one terminal,
    // the second save holds the raw settings the first one made, and the
    // first save, restored last, the terminal as the BBS left it.
    for (int i = 1; i >= 0; --i) {
      if (saved_[i].fd >= 0) tcsetattr(saved_[i].fd, TCSANOW, &saved_[i].state);
    }
  }
  FdLink::Close();
}

}  // namespace platform
