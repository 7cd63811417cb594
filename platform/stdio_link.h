// The caller on the door's standard input and output, the way a BBS hands
// a caller to a native door (FOSSIL mode: the BBS plays the driver).
#pragma once

#include <termios.h>

#include "platform/fd_link.h"

namespace platform {

// The status word the door gets when it opens this link: 6484 when both
// descriptors are open and each is a terminal, a socket or a pipe, else 0.
constexpr int kFossilSignature = 6484;
int StdioStatus(int in_fd = 0, int out_fd = 1);

class StdioLink : public FdLink {
 public:
  // A terminal on either side goes into raw mode (no echo, no line editing,
  // no output processing, its speed unchanged) until Close().
  explicit StdioLink(int in_fd = 0, int out_fd = 1);
  ~StdioLink() override;
  void Close() override;

 private:
  struct SavedTty {
    int fd = -1;
    termios state{};
  };
  SavedTty saved_[2];
  bool restored_ = false;
};

}  // namespace platform
