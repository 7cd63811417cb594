/*
 * Sorts the errno of a failed system call into the program's run-time error numbers, several
 * causes sharing one number.
 */
#include "platform/run_time_error.h"

#include <errno.h>

namespace platform {

int ErrorNumberOf(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENXIO:  // a FIFO nobody reads, a device without its hardware
      return kAccessDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return kBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    // EIO and EBUSY have no case of their own, so they end here as 57.
    default:
      return kDeviceIoError;
  }
}

}  // namespace platform
