/*
 * Checks the descriptor while the base-class arguments are evaluated, so FdLink is never built on
 * one that fails IsOpenSocket.
 */
#include "platform/raw_socket_link.h"

#include <string>

#include "platform/run_time_error.h"
#include "platform/telnet_link.h"

namespace platform {

namespace {

int CheckedSocket(int fd) {
  if (!IsOpenSocket(fd)) {
    throw RunTimeError(kDeviceIoError, "descriptor " + std::to_string(fd) + " is not an open socket");
  }
  return fd;
}

}  // namespace

RawSocketLink::RawSocketLink(int socket_fd) : FdLink(CheckedSocket(socket_fd), socket_fd, true) {}

}  // namespace platform
