#include "platform/run_time_error.h"

#include <gtest/gtest.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/mem_file_system.h"
#include "platform/posix_file_system.h"
#include "platform/serial_link.h"
#include "platform/test_error_of.h"

namespace platform {
namespace {

// The highest errno the system has a name for; the table must know each.
int HighestErrno() {
  int highest = 0;
  for (int err = 1; err < 4096; ++err) {
    if (std::strncmp(std::strerror(err), "Unknown error", 13) != 0) highest = err;
  }
  return highest;
}

// Every errno the system can give has a number of its own on a file and
// on the line, and only the line's failures are the port's (57): a disk's
// input/output error is never "Comm Port I/O Error".
TEST(RunTimeErrorNumbers, EveryErrnoIsNumberedForAFileAndForTheLine) {
  const int highest = HighestErrno();
  ASSERT_GE(highest, EHWPOISON - 1);
  for (int err = 1; err <= highest; ++err) {
    if (std::strncmp(std::strerror(err), "Unknown error", 13) == 0) continue;
    SCOPED_TRACE(std::to_string(err) + " " + std::strerror(err));
    EXPECT_TRUE(ErrnoHasEntry(err));
    EXPECT_NE(ErrorNumberOf(err, ObjectKind::kFile), kDeviceIoError);
    EXPECT_NE(ErrorNumberOf(err, ObjectKind::kFile), 0);
    EXPECT_NE(ErrorNumberOf(err, ObjectKind::kLink), 0);
  }

  // What open, read, write, fsync, rename, unlink, mkdir, fcntl, poll and
  // tcsetattr give, each as what it means on each kind of object.
  struct Case {
    int err;
    int file;
    int link;
  } cases[] = {
      {ENOENT, kFileNotFound, kFileNotFound},
      {ENOTDIR, kPathNotFound, kPathNotFound},
      {EACCES, kAccessDenied, kAccessDenied},
      {EPERM, kAccessDenied, kAccessDenied},
      {EROFS, kAccessDenied, kAccessDenied},
      {EISDIR, kAccessDenied, kAccessDenied},
      {ETXTBSY, kAccessDenied, kAccessDenied},
      {EEXIST, kAccessDenied, kAccessDenied},
      {ENOTEMPTY, kAccessDenied, kAccessDenied},
      {EXDEV, kAccessDenied, kAccessDenied},
      {EMLINK, kAccessDenied, kAccessDenied},
      {ENOLCK, kAccessDenied, kAccessDenied},
      {EOPNOTSUPP, kAccessDenied, kDeviceIoError},
      {ENOTTY, kAccessDenied, kDeviceIoError},
      {ENAMETOOLONG, kBadFileName, kBadFileName},
      {ELOOP, kBadFileName, kBadFileName},
      {EINVAL, kBadFileName, kDeviceIoError},
      {EBADF, kBadFileNumber, kBadFileNumber},
      {ENOTSOCK, kBadFileNumber, kBadFileNumber},
      {EAGAIN, kSharingRefused, kDeviceUnavailable},
      {EWOULDBLOCK, kSharingRefused, kDeviceUnavailable},
      {EDEADLK, kSharingRefused, kDeviceIoError},
      {ENOSPC, kDiskFull, kDeviceIoError},
      {EDQUOT, kDiskFull, kDeviceIoError},
      {EFBIG, kDiskFull, kDeviceIoError},
      {EOVERFLOW, kDiskFull, kDeviceIoError},
      {EMFILE, kTooManyFiles, kTooManyFiles},
      {ENFILE, kTooManyFiles, kTooManyFiles},
      {ENOMEM, kOutOfMemory, kOutOfMemory},
      {ENOBUFS, kOutOfMemory, kOutOfMemory},
      {EIO, kDiskMediaError, kDeviceIoError},
      {EUCLEAN, kDiskMediaError, kDeviceIoError},
      {EBADMSG, kDiskMediaError, kDeviceIoError},
      {ENXIO, kAccessDenied, kDeviceUnavailable},
      {EBUSY, kAccessDenied, kDeviceUnavailable},
      {ENODEV, kDiskNotReady, kDeviceUnavailable},
      {ENOMEDIUM, kDiskNotReady, kDeviceUnavailable},
      {ESTALE, kDiskNotReady, kDeviceIoError},
      {ETIMEDOUT, kDiskNotReady, kDeviceIoError},
      {ENOTCONN, kDiskNotReady, kDeviceIoError},
      {EHOSTUNREACH, kDiskNotReady, kDeviceIoError},
      {ECONNRESET, kDiskNotReady, kDeviceIoError},
      {EPIPE, kDiskNotReady, kDeviceIoError},
      {EINTR, kAccessDenied, kDeviceIoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.err));
    EXPECT_EQ(ErrorNumberOf(c.err, ObjectKind::kFile), c.file);
    EXPECT_EQ(ErrorNumberOf(c.err, ObjectKind::kLink), c.link);
    RunTimeError file = SystemError(c.err, ObjectKind::kFile, "QUINTARA.CHP: read");
    EXPECT_EQ(file.number(), c.file);
    EXPECT_EQ(std::string(file.what()), std::string("QUINTARA.CHP: read: ") + std::strerror(c.err));
    EXPECT_EQ(SystemError(c.err, ObjectKind::kLink, "/dev/ttyS0").number(), c.link);
  }
  // An errno newer than the table: still no port failure on a file.
  EXPECT_FALSE(ErrnoHasEntry(highest + 1));
  EXPECT_EQ(ErrorNumberOf(highest + 1, ObjectKind::kFile), kAccessDenied);
  EXPECT_EQ(ErrorNumberOf(highest + 1, ObjectKind::kLink), kDeviceIoError);
}

// The real system calls, through the layers that report them: each way
// the file system and the serial line can fail that a test can bring about.
TEST(RunTimeErrorNumbers, SystemCallsFailAsWhatTheyAre) {
  char dir_template[] = "/tmp/quintara_errno_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const std::string file = dir + "/QUINTARA.CHP";
  std::FILE* plain = std::fopen(file.c_str(), "w");
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
  ASSERT_EQ(symlink((dir + "/loop").c_str(), (dir + "/loop").c_str()), 0);
  const std::string long_name = dir + "/" + std::string(NAME_MAX + 1, 'N');
  PosixFileSystem fs(20);

  // A pseudo-terminal whose other side has not let it be opened: the
  // system says EIO, which on the line is the port's failure.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  const std::string locked_pty = ptsname(master);

  struct Case {
    const char* what;
    std::function<void()> op;
    int number;
  } cases[] = {
      {"open a missing file", [&] { fs.Open(dir + "/QUINTARA.DAT", Access::kRead, Share::kNone); }, kFileNotFound},
      {"open in a missing directory", [&] { fs.Open(dir + "/no/QUINTARA.DAT", Access::kRead, Share::kNone); },
       kPathNotFound},
      {"open through a file", [&] { fs.Open(file + "/x", Access::kAppend, Share::kNone); }, kPathNotFound},
      {"open a directory", [&] { fs.Open(dir, Access::kRead, Share::kNone); }, kAccessDenied},
      {"open a loop of links", [&] { fs.Open(dir + "/loop", Access::kReadWrite, Share::kNone); }, kBadFileName},
      {"open a name too long", [&] { fs.Open(long_name, Access::kReadWrite, Share::kNone); }, kBadFileName},
      {"append on a full disk", [&] { fs.Open("/dev/full", Access::kAppend, Share::kNone)->Append("x"); }, kDiskFull},
      {"write on a full disk", [&] { fs.Open("/dev/full", Access::kWrite, Share::kExclusive)->WriteAt(0, "x"); },
       kDiskFull},
      {"make a directory where a file is", [&] { fs.MakeDirectory(file); }, kAccessDenied},
      {"make a directory in a missing one", [&] { fs.MakeDirectory(dir + "/no/network"); }, kPathNotFound},
      {"rename a missing file", [&] { fs.Rename(dir + "/none", file); }, kFileNotFound},
      {"rename a file over a directory", [&] { fs.Rename(file, dir); }, kAccessDenied},
      {"remove a missing file", [&] { fs.Remove(dir + "/none"); }, kFileNotFound},
      {"remove a directory", [&] { fs.Remove(dir); }, kAccessDenied},
      {"create a file in a missing directory", [&] { fs.CreateNew(dir + "/no/BUSY", "x"); }, kPathNotFound},
      {"open a missing port", [&] { SerialLink link(dir + "/ttyS9"); }, kFileNotFound},
      {"open a port through a file", [&] { SerialLink link(file + "/ttyS0"); }, kPathNotFound},
      {"open a port that is no terminal", [&] { SerialLink link("/dev/null"); }, kDeviceIoError},
      {"open a port the line refuses", [&] { SerialLink link(locked_pty); }, kDeviceIoError},
      {"open a port of a name too long", [&] { SerialLink link(long_name); }, kBadFileName},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.op), c.number) << c.what;

  // Only what the system gives is a failure: a file's operations that go
  // through are none.
  EXPECT_EQ(ErrorOf([&] { fs.Open(file, Access::kAppend, Share::kNone)->Append("x"); }), 0);
  close(master);
  std::filesystem::remove_all(dir);
}

// The in-memory file system fails as the real one does: through the same
// numbering, for a bad sector and for a full disk.
TEST(RunTimeErrorNumbers, FakeFileSystemFailsThroughTheSameNumbers) {
  MemFileSystem fs;
  fs.Put("QUINTARA.CHP", "champions");
  fs.FailRead("QUINTARA.CHP", EIO);
  try {
    fs.Open("QUINTARA.CHP", Access::kRead, Share::kShared)->ReadAt(0, 9);
    ADD_FAILURE() << "read";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kDiskMediaError);
    EXPECT_EQ(std::string(e.what()), "QUINTARA.CHP: read: Input/output error");
  }
  fs.FailRead("QUINTARA.CHP", 0);
  EXPECT_EQ(ReadWholeFile(fs, "QUINTARA.CHP", Share::kNone), "champions");
  fs.FailWriteAfter(1);
  EXPECT_EQ(ErrorOf([&] { fs.Open("QUINTARA.CHP", Access::kAppend, Share::kNone)->Append("x"); }), kDiskMediaError);
}

}  // namespace
}  // namespace platform
