#include "platform/endpoint.h"

#include <sys/stat.h>

namespace platform {

bool SameEndpoint(int a, int b) {
  if (a < 0 || b < 0) return false;
  struct stat sa {}, sb {};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0) return false;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
  // One terminal under two device nodes (its name in /dev and another made
  // for a chroot, say) is two inodes of one device.
  return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace platform
