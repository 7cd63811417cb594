#include "platform/run_time_error.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <unistd.h>

#include <string>

#include "platform/posix_file_system.h"
#include "platform/serial_link.h"
#include "platform/test_error_of.h"

namespace platform {
namespace {

// Every way a system call fails has the number the failure report shows:
// what happened, never "Comm Port I/O Error" for a disk that is full.
TEST(RunTimeErrorNumbers, EachSystemFailureIsNumberedAsWhatItIs) {
  struct Case {
    int err;
    int number;
  } cases[] = {
      {ENOENT, kFileNotFound},  {ENOTDIR, kPathNotFound},  {EACCES, kAccessDenied},   {EPERM, kAccessDenied},
      {EROFS, kAccessDenied},   {EISDIR, kAccessDenied},   {ETXTBSY, kAccessDenied},  {ENAMETOOLONG, kBadFileName},
      {EINVAL, kBadFileName},   {ELOOP, kBadFileName},     {ENOSPC, kDiskFull},       {EDQUOT, kDiskFull},
      {EFBIG, kDiskFull},       {EMFILE, kTooManyFiles},   {ENFILE, kTooManyFiles},   {EIO, kDeviceIoError},
      {EBUSY, kDeviceIoError},  {ENXIO, kAccessDenied},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorNumberOf(c.err), c.number) << c.err;

  // Through the layers that report them: the file system (a full device)
  // and the serial port (a missing device, a path through a file).
  PosixFileSystem fs(20);
  EXPECT_EQ(ErrorOf([&] { fs.Open("/dev/full", Access::kAppend, Share::kNone)->Append("x"); }), kDiskFull);
  EXPECT_EQ(ErrorOf([&] { fs.Open("/dev/full", Access::kWrite, Share::kExclusive)->WriteAt(0, "x"); }), kDiskFull);
  EXPECT_EQ(ErrorOf([&] { SerialLink link("/nonexistent-quintara-port"); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { SerialLink link("/dev/null/port"); }), kPathNotFound);
}

}  // namespace
}  // namespace platform
