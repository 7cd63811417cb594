#include "platform/run_time_error.h"

#include <errno.h>

#include <cstring>

namespace platform {

namespace {

struct ErrnoNumbers {
  int err;
  int file;  // on a file or a directory
  int link;  // on the caller's line
};

// Every errno of the system, by what it means for the door. A file's
// hardware and network failures are the disk's (72 media, 71 not ready: a
// medium or a network file system gone); the line's are the port's (57).
// Errors no file or line operation gives (a process's, a socket option's)
// still have their place, so nothing is ever reported as the wrong thing.
constexpr ErrnoNumbers kErrnoTable[] = {
    // Names and places.
    {ENOENT, kFileNotFound, kFileNotFound},
    {ENOTDIR, kPathNotFound, kPathNotFound},
    {ENAMETOOLONG, kBadFileName, kBadFileName},
    {ELOOP, kBadFileName, kBadFileName},
    {EILSEQ, kBadFileName, kBadFileName},
    {EINVAL, kBadFileName, kDeviceIoError},  // a name the file system refuses; settings the line refuses
    {EBADF, kBadFileNumber, kBadFileNumber},
    {EBADFD, kBadFileNumber, kBadFileNumber},
    {ENOTSOCK, kBadFileNumber, kBadFileNumber},
    // Refusals.
    {EACCES, kAccessDenied, kAccessDenied},
    {EPERM, kAccessDenied, kAccessDenied},
    {EROFS, kAccessDenied, kAccessDenied},
    {EISDIR, kAccessDenied, kAccessDenied},
    {ETXTBSY, kAccessDenied, kAccessDenied},
    {EEXIST, kAccessDenied, kAccessDenied},  // a file where a directory is to be made
    {ENOTEMPTY, kAccessDenied, kAccessDenied},
    {EXDEV, kAccessDenied, kAccessDenied},
    {EMLINK, kAccessDenied, kAccessDenied},
    {EBUSY, kAccessDenied, kDeviceUnavailable},  // a mount point; a port another program holds
    {ENXIO, kAccessDenied, kDeviceUnavailable},  // a FIFO nobody reads; a port without its hardware
    {ENOKEY, kAccessDenied, kAccessDenied},  // an encrypted directory without its key
    {EKEYEXPIRED, kAccessDenied, kAccessDenied},
    {EKEYREVOKED, kAccessDenied, kAccessDenied},
    {EKEYREJECTED, kAccessDenied, kAccessDenied},
    {ENOLCK, kAccessDenied, kAccessDenied},  // a file system that cannot lock
    {ENOSYS, kAccessDenied, kDeviceIoError},
    {EOPNOTSUPP, kAccessDenied, kDeviceIoError},
    {ENOTTY, kAccessDenied, kDeviceIoError},  // the line is no terminal
    {ESPIPE, kAccessDenied, kDeviceIoError},
    {ENOTBLK, kAccessDenied, kDeviceIoError},
    {EPROTONOSUPPORT, kAccessDenied, kDeviceIoError},
    {ERFKILL, kAccessDenied, kDeviceUnavailable},
    // Another holder: the sharing refusal, which multi-node operation retries.
    {EAGAIN, kSharingRefused, kDeviceUnavailable},  // a lease; a port that would block its open
    {EDEADLK, kSharingRefused, kDeviceIoError},
    // Room and resources.
    {ENOSPC, kDiskFull, kDeviceIoError},
    {EDQUOT, kDiskFull, kDeviceIoError},
    {EFBIG, kDiskFull, kDeviceIoError},
    {EOVERFLOW, kDiskFull, kDeviceIoError},
    {EMFILE, kTooManyFiles, kTooManyFiles},
    {ENFILE, kTooManyFiles, kTooManyFiles},
    {ENOMEM, kOutOfMemory, kOutOfMemory},
    {ENOBUFS, kOutOfMemory, kOutOfMemory},
    {ENOSR, kOutOfMemory, kOutOfMemory},
    // The medium: the disk's data, or the port's line.
    {EIO, kDiskMediaError, kDeviceIoError},
    {EUCLEAN, kDiskMediaError, kDeviceIoError},
    {EBADMSG, kDiskMediaError, kDeviceIoError},
    {ENODATA, kDiskMediaError, kDeviceIoError},
    {ENOTRECOVERABLE, kDiskMediaError, kDeviceIoError},
    {EBADE, kDiskMediaError, kDeviceIoError},
    {EBADR, kDiskMediaError, kDeviceIoError},
    {EXFULL, kDiskMediaError, kDeviceIoError},
    {ENOANO, kDiskMediaError, kDeviceIoError},
    {EBADRQC, kDiskMediaError, kDeviceIoError},
    {EBADSLT, kDiskMediaError, kDeviceIoError},
    {EBFONT, kDiskMediaError, kDeviceIoError},
    {ENOSTR, kDiskMediaError, kDeviceIoError},
    {ESTRPIPE, kDiskMediaError, kDeviceIoError},
    {ENOTNAM, kDiskMediaError, kDeviceIoError},
    {ENAVAIL, kDiskMediaError, kDeviceIoError},
    {EISNAM, kDiskMediaError, kDeviceIoError},
    {EMEDIUMTYPE, kDiskMediaError, kDeviceUnavailable},
    {EHWPOISON, kDiskMediaError, kDeviceIoError},  // a page of the file in bad memory
    // The device or the network under it has gone.
    {ENOMEDIUM, kDiskNotReady, kDeviceUnavailable},
    {ENODEV, kDiskNotReady, kDeviceUnavailable},
    {ESTALE, kDiskNotReady, kDeviceIoError},
    {EREMOTEIO, kDiskNotReady, kDeviceIoError},
    {EREMOTE, kDiskNotReady, kDeviceIoError},
    {ENOLINK, kDiskNotReady, kDeviceIoError},
    {ECOMM, kDiskNotReady, kDeviceIoError},
    {EPROTO, kDiskNotReady, kDeviceIoError},
    {EMULTIHOP, kDiskNotReady, kDeviceIoError},
    {EDOTDOT, kDiskNotReady, kDeviceIoError},
    {EREMCHG, kDiskNotReady, kDeviceIoError},
    {ENOTUNIQ, kDiskNotReady, kDeviceIoError},
    {ENONET, kDiskNotReady, kDeviceIoError},
    {ENOTCONN, kDiskNotReady, kDeviceIoError},
    {ESHUTDOWN, kDiskNotReady, kDeviceIoError},
    {ETIMEDOUT, kDiskNotReady, kDeviceIoError},
    {ECONNREFUSED, kDiskNotReady, kDeviceIoError},
    {ECONNRESET, kDiskNotReady, kDeviceIoError},
    {ECONNABORTED, kDiskNotReady, kDeviceIoError},
    {ENETDOWN, kDiskNotReady, kDeviceIoError},
    {ENETUNREACH, kDiskNotReady, kDeviceIoError},
    {ENETRESET, kDiskNotReady, kDeviceIoError},
    {EHOSTDOWN, kDiskNotReady, kDeviceIoError},
    {EHOSTUNREACH, kDiskNotReady, kDeviceIoError},
    {EPIPE, kDiskNotReady, kDeviceIoError},
    {EUNATCH, kDiskNotReady, kDeviceUnavailable},
    {ECHRNG, kDiskNotReady, kDeviceIoError},
    {EL2NSYNC, kDiskNotReady, kDeviceIoError},
    {EL3HLT, kDiskNotReady, kDeviceIoError},
    {EL3RST, kDiskNotReady, kDeviceIoError},
    {ELNRNG, kDiskNotReady, kDeviceIoError},
    {ENOCSI, kDiskNotReady, kDeviceIoError},
    {EL2HLT, kDiskNotReady, kDeviceIoError},
    {EADV, kDiskNotReady, kDeviceIoError},
    {ESRMNT, kDiskNotReady, kDeviceIoError},
    {ENOPKG, kDiskNotReady, kDeviceUnavailable},
    // Failures of a process, a call or a socket that no file or line
    // operation of the door gives: an access that could not be made.
    {EINTR, kAccessDenied, kDeviceIoError},
    {ESRCH, kAccessDenied, kDeviceIoError},
    {E2BIG, kAccessDenied, kDeviceIoError},
    {ENOEXEC, kAccessDenied, kDeviceIoError},
    {ECHILD, kAccessDenied, kDeviceIoError},
    {EFAULT, kAccessDenied, kDeviceIoError},
    {EDOM, kAccessDenied, kDeviceIoError},
    {ERANGE, kAccessDenied, kDeviceIoError},
    {ENOMSG, kAccessDenied, kDeviceIoError},
    {EIDRM, kAccessDenied, kDeviceIoError},
    {ETIME, kAccessDenied, kDeviceIoError},
    {ELIBACC, kAccessDenied, kDeviceIoError},
    {ELIBBAD, kAccessDenied, kDeviceIoError},
    {ELIBSCN, kAccessDenied, kDeviceIoError},
    {ELIBMAX, kAccessDenied, kDeviceIoError},
    {ELIBEXEC, kAccessDenied, kDeviceIoError},
    {ERESTART, kAccessDenied, kDeviceIoError},
    {EUSERS, kAccessDenied, kDeviceIoError},
    {EDESTADDRREQ, kAccessDenied, kDeviceIoError},
    {EMSGSIZE, kAccessDenied, kDeviceIoError},
    {EPROTOTYPE, kAccessDenied, kDeviceIoError},
    {ENOPROTOOPT, kAccessDenied, kDeviceIoError},
    {ESOCKTNOSUPPORT, kAccessDenied, kDeviceIoError},
    {EPFNOSUPPORT, kAccessDenied, kDeviceIoError},
    {EAFNOSUPPORT, kAccessDenied, kDeviceIoError},
    {EADDRINUSE, kAccessDenied, kDeviceIoError},
    {EADDRNOTAVAIL, kAccessDenied, kDeviceIoError},
    {EISCONN, kAccessDenied, kDeviceIoError},
    {EALREADY, kAccessDenied, kDeviceIoError},
    {EINPROGRESS, kAccessDenied, kDeviceIoError},
    {ETOOMANYREFS, kAccessDenied, kDeviceIoError},
    {ECANCELED, kAccessDenied, kDeviceIoError},
    {EOWNERDEAD, kAccessDenied, kDeviceIoError},
};

}  // namespace

int ErrorNumberOf(int err, ObjectKind kind) {
  for (const ErrnoNumbers& row : kErrnoTable) {
    if (row.err == err) return kind == ObjectKind::kFile ? row.file : row.link;
  }
  // An errno newer than this table: a file access that failed, or the line.
  return kind == ObjectKind::kFile ? kAccessDenied : kDeviceIoError;
}

bool ErrnoHasEntry(int err) {
  for (const ErrnoNumbers& row : kErrnoTable) {
    if (row.err == err) return true;
  }
  return false;
}

RunTimeError SystemError(int err, ObjectKind kind, const std::string& what) {
  return RunTimeError(ErrorNumberOf(err, kind), what + ": " + std::strerror(err));
}

}  // namespace platform
