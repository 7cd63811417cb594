// The caller on a socket the BBS relays bytes over as they are ("RAW" on
// the command line): the BBS speaks telnet to the caller itself, so the door
// sends no option offers, doubles no 255 and takes nothing out of what it
// reads. Everything else (hang-ups, stalls, buffering) is the
// file-descriptor link's.
#pragma once

#include "platform/fd_link.h"

namespace platform {

class RawSocketLink : public FdLink {
 public:
  // Takes over the socket (closed by Close()). Throws RunTimeError 57 when
  // fd is not an open stream socket.
  explicit RawSocketLink(int socket_fd);
};

}  // namespace platform
