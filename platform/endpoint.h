// What a descriptor reaches, to tell the caller's line from the sysop's.
#pragma once

namespace platform {

// True when descriptors `a` and `b` reach the same far end: the same open
// file, pipe or socket (one inode, however often duplicated or inherited),
// or the same terminal device opened twice. False when either is closed.
bool SameEndpoint(int a, int b);

// True when `fd` is an open socket.
bool IsSocket(int fd);

}  // namespace platform
