// The real file system, with the sharing modes mapped onto POSIX advisory
// locks on open file descriptions (fcntl F_OFD_SETLK, never blocking):
//  - Share::kExclusive holds a write lock on the whole file from open to
//    close. A refused lock is retried quietly for a short while before it
//    becomes error 70. Once the lock is held, the name must still stand
//    for the locked file: when the holder before us renamed another file
//    over it or removed it, the open starts again by name, so an exclusive
//    section always works on the file its name gives now.
//  - Share::kShared holds a lock only while one operation runs (a read lock
//    for reads, a write lock for writes). Such a lock is held for
//    microseconds, so a refused one is retried quietly for a short while
//    before it becomes error 70. A shared open is refused (after the same
//    short retry) while another open holds the file exclusively.
//  - Share::kNone takes no lock (single-node operation).
// A name written to is resolved one directory at a time through directories
// held open (openat and the other *at calls), so a link can only be followed
// where MayFollowLink allows it, and no directory can be swapped for a link
// between the check and the write. A new file is created with O_EXCL and
// O_NOFOLLOW and given its attributes (NewFileAttributes) before anything
// is written to it.
// Only regular files are opened, and open() never blocks: a directory, a
// FIFO, a socket or a device in a file's place is refused (75), except a
// character device opened to be written only (kWrite, kAppend), such as
// /dev/null in a bulletin's place.
// Failures are RunTimeError with the numbers of a file's failures
// (ErrorNumberOf with ObjectKind::kFile): 53 missing file, 76 missing
// directory, 75 access denied (and not a regular file), 64 bad name, 70
// lock refused, 61 disk full, 72 the disk's input/output error, ...
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace platform {

class Waiter;

class PosixFileSystem : public FileSystem {
 public:
  // lockRetryMs: how long a refused per-operation lock is retried.
  explicit PosixFileSystem(int lockRetryMs = 200) : lock_retry_ms_(lockRetryMs) {}

  // The pauses between the tries of a refused lock are the waiter's sleeps
  // (so what the program has drawn goes out first, as before any wait);
  // without one they are plain pauses. Files opened before keep theirs.
  void SetWaiter(Waiter* waiter) { waiter_ = waiter; }

  std::unique_ptr<File> Open(const std::string& path, Access access, Share share) override;
  // True for anything but a directory.
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  // Replaces `to` atomically when it exists.
  void Rename(const std::string& from, const std::string& to) override;
  void Remove(const std::string& path) override;
  std::string FollowLinks(const std::string& path) override;
  std::optional<FileAttributes> Attributes(const std::string& path) override;
  std::optional<int64_t> ModifiedTime(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& dir) override;
  std::vector<std::string> ListEntries(const std::string& dir) override;
  void MakeDirectory(const std::string& path) override;
  bool CreateNew(const std::string& path, std::string_view content) override;
  TemporaryFile CreateTemporary(const std::string& beside) override;
  std::string CurrentDirectory() override;

  // How long an abandoned temporary file stays before the next temporary
  // beside the same file removes it (a temporary being written is also
  // held locked, and never removed).
  static constexpr int kAbandonedTemporarySeconds = 600;

 private:
  std::unique_ptr<File> OpenForWriting(const std::string& path, Access access, Share share);
  int lock_retry_ms_;
  Waiter* waiter_ = nullptr;
};

}  // namespace platform
