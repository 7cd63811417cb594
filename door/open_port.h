// Details of OpenCommPort (door/remote.h) that tests and main() reach.
#pragma once

namespace platform {
class Link;
}

// The descriptors FOSSIL mode takes the caller from: standard input and
// output (0 and 1) unless a test names others.
void SetCallerStdio(int in_fd, int out_fd);

// The link OpenCommPort opened, or nullptr before (or in local mode).
platform::Link* OpenedLink();
