#include "platform/posix_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/run_time_error.h"

namespace platform {

namespace {

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void Fail(int err, const std::string& path, const char* what) {
  int number = ErrorNumberOf(err);
  if (err == ENOENT && !DirectoryExists(ParentOf(path))) number = kPathNotFound;
  // Another program holds a lease on the file.
  if (err == EAGAIN) number = kSharingRefused;
  throw RunTimeError(number, path + ": " + what + ": " + std::strerror(err));
}

[[noreturn]] void Refused(const std::string& path) {
  throw RunTimeError(kSharingRefused, path + ": locked by another node");
}

double NowMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One non-blocking attempt at an OFD lock (or an unlock with F_UNLCK).
// Returns 0, or the errno of the refusal.
int TryLock(int fd, short type, uint64_t start, uint64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;
  while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool IsRefusal(int err) { return err == EAGAIN || err == EACCES; }

// Whether another open holds a lock that a read lock would conflict with.
bool HeldExclusively(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_pid = 0;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, Access access, Share share, int retryMs)
      : fd_(fd), path_(std::move(path)), access_(access), share_(share), retry_ms_(retryMs) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  uint64_t Size() override {
    OperationLock lock(*this, Readable() ? F_RDLCK : F_WRLCK, 0, 0);
    return SizeUnlocked();
  }

  std::string ReadAt(uint64_t offset, size_t n) override {
    if (!Readable()) throw RunTimeError(kAccessDenied, path_ + ": not open for reading");
    std::string data(n, '\0');
    if (n == 0) return data;
    OperationLock lock(*this, F_RDLCK, offset, n);
    size_t done = 0;
    while (done < n) {
      ssize_t got = ::pread(fd_, data.data() + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR) continue;
        Fail(errno, path_, "read");
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    data.resize(done);
    return data;
  }

  void WriteAt(uint64_t offset, std::string_view data) override {
    if (!Writable() || access_ == Access::kAppend) throw RunTimeError(kAccessDenied, path_ + ": not open for writing");
    if (data.empty()) return;
    OperationLock lock(*this, F_WRLCK, offset, data.size());
    WriteAllAt(offset, data);
  }

  void Append(std::string_view data) override {
    if (!Writable()) throw RunTimeError(kAccessDenied, path_ + ": not open for writing");
    if (data.empty()) return;
    OperationLock lock(*this, F_WRLCK, 0, 0);
    if (access_ != Access::kAppend) {
      WriteAllAt(SizeUnlocked(), data);
      return;
    }
    // O_APPEND: one write() puts the whole text at the end; a short write
    // (a full disk) continues at the new end.
    size_t done = 0;
    while (done < data.size()) {
      ssize_t put = ::write(fd_, data.data() + done, data.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(errno, path_, "write");
      }
      done += static_cast<size_t>(put);
    }
  }

  void Truncate(uint64_t size) override {
    if (!Writable()) throw RunTimeError(kAccessDenied, path_ + ": not open for writing");
    OperationLock lock(*this, F_WRLCK, 0, 0);
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) Fail(errno, path_, "truncate");
    }
  }

  void Sync() override {
    if (::fsync(fd_) != 0 && errno != EINVAL) Fail(errno, path_, "sync");
  }

  bool SetAttributes(const FileAttributes& attributes) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(errno, path_, "stat");
    bool kept = true;
    if (st.st_uid != attributes.owner || st.st_gid != attributes.group) {
      if (::fchown(fd_, attributes.owner, attributes.group) != 0) {
        kept = false;
        // The group at least, where the writer belongs to it.
        if (st.st_gid != attributes.group) (void)::fchown(fd_, static_cast<uid_t>(-1), attributes.group);
      }
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd_, static_cast<mode_t>(attributes.mode & 07777)) != 0) Fail(errno, path_, "chmod");
    return kept;
  }

 private:
  // The per-operation lock of a shared handle: taken (with the quiet retry)
  // on construction, released on destruction. Other handles take none.
  class OperationLock {
   public:
    OperationLock(PosixFile& file, short type, uint64_t start, uint64_t length)
        : file_(file), start_(start), length_(length) {
      if (file.share_ != Share::kShared) return;
      file.LockWithRetry(type, start, length);
      held_ = true;
    }
    ~OperationLock() {
      if (held_) TryLock(file_.fd_, F_UNLCK, start_, length_);
    }

   private:
    PosixFile& file_;
    uint64_t start_, length_;
    bool held_ = false;
  };

  void LockWithRetry(short type, uint64_t start, uint64_t length) {
    double deadline = NowMs() + retry_ms_;
    for (;;) {
      int err = TryLock(fd_, type, start, length);
      if (err == 0) return;
      if (!IsRefusal(err)) Fail(err, path_, "lock");
      if (NowMs() >= deadline) Refused(path_);
      ::poll(nullptr, 0, 5);
    }
  }

  uint64_t SizeUnlocked() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(errno, path_, "stat");
    return static_cast<uint64_t>(st.st_size);
  }

  void WriteAllAt(uint64_t offset, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
      ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(errno, path_, "write");
      }
      done += static_cast<size_t>(put);
    }
  }

  bool Readable() const { return access_ == Access::kRead || access_ == Access::kReadWrite; }
  bool Writable() const { return access_ != Access::kRead; }

  int fd_;
  std::string path_;
  Access access_;
  Share share_;
  int retry_ms_;
};

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, Access access, Share share) {
  if (path.empty() || path.find('\0') != std::string::npos) throw RunTimeError(kBadFileName, "bad file name");
  // Never blocking in open(): a FIFO, a terminal or another device put in
  // a file's place (a drop file, the configuration, a bulletin) would
  // otherwise hold the program there for ever. Only regular files are
  // taken; the flag is cleared again once that is known.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (access) {
    case Access::kRead:
      // A write lock needs a descriptor open for writing, even for a
      // read-only "deny write" open.
      flags |= share == Share::kExclusive ? O_RDWR : O_RDONLY;
      break;
    case Access::kWrite:
      flags |= O_WRONLY | O_CREAT;  // truncated only once the lock is held
      break;
    case Access::kReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
    case Access::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
  }
  // An exclusive open whose name went to another file while it waited for
  // the lock (the holder renamed a new file over it, or removed it) opens
  // again by name; a bounded number of times, as each round means another
  // node has just finished with the file.
  for (int round = 0;; ++round) {
    int fd;
    while ((fd = ::open(path.c_str(), flags, 0666)) < 0 && errno == EINTR) {
    }
    short exclusive_type = F_WRLCK;
    if (fd < 0 && access == Access::kRead && share == Share::kExclusive && (errno == EACCES || errno == EROFS)) {
      // A file we may only read: a read lock still keeps every writer out.
      while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0 && errno == EINTR) {
      }
      exclusive_type = F_RDLCK;
    }
    if (fd < 0) Fail(errno, path, "open");
    auto file = std::make_unique<PosixFile>(fd, path, access, share, lock_retry_ms_);

    struct stat st {};
    if (::fstat(fd, &st) != 0) Fail(errno, path, "stat");
    if (S_ISDIR(st.st_mode)) throw RunTimeError(kAccessDenied, path + ": is a directory");
    // A character device (such as /dev/null in a bulletin's place) only
    // takes what is written to it; nothing is ever read from one.
    const bool regular = S_ISREG(st.st_mode);
    const bool write_only = access == Access::kWrite || access == Access::kAppend;
    if (!regular && !(write_only && S_ISCHR(st.st_mode)))
      throw RunTimeError(kAccessDenied, path + ": not a regular file");
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);

    if (share == Share::kExclusive) {
      // Other nodes' exclusive sections are short: a refusal is retried
      // quietly for a moment before it becomes the sharing refusal.
      double deadline = NowMs() + lock_retry_ms_;
      for (;;) {
        int err = TryLock(fd, exclusive_type, 0, 0);
        if (err == 0) break;
        if (!IsRefusal(err)) Fail(err, path, "lock");
        if (NowMs() >= deadline) Refused(path);
        ::poll(nullptr, 0, 5);
      }
      struct stat named {};
      bool same = ::stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
      if (!same) {
        if (round >= 100) Refused(path);
        continue;
      }
    } else if (share == Share::kShared) {
      double deadline = NowMs() + lock_retry_ms_;
      while (HeldExclusively(fd)) {
        if (NowMs() >= deadline) Refused(path);
        ::poll(nullptr, 0, 5);
      }
    }
    if (access == Access::kWrite && regular) file->Truncate(0);
    return file;
  }
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string PosixFileSystem::FollowLinks(const std::string& path) {
  std::string name = path;
  // As many links as the system itself follows before it calls it a loop.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t length;
    while ((length = ::readlink(name.c_str(), target.data(), target.size())) >= static_cast<ssize_t>(target.size())) {
      target.resize(target.size() * 2);
    }
    if (length < 0) return name;
    target.resize(static_cast<size_t>(length));
    if (target.empty()) return name;
    if (target[0] == '/') {
      name = target;
    } else {
      // A relative target counts from the link's own directory.
      size_t slash = name.find_last_of('/');
      name = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + target;
    }
  }
  throw RunTimeError(kBadFileName, path + ": too many symbolic links");
}

std::optional<FileAttributes> PosixFileSystem::Attributes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  FileAttributes attributes;
  attributes.mode = static_cast<uint32_t>(st.st_mode & 07777);
  attributes.owner = st.st_uid;
  attributes.group = st.st_gid;
  attributes.links = static_cast<uint32_t>(st.st_nlink);
  attributes.regular = S_ISREG(st.st_mode);
  return attributes;
}

bool PosixFileSystem::IsDirectory(const std::string& path) { return DirectoryExists(path); }

std::vector<std::string> PosixFileSystem::ListEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (struct dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> PosixFileSystem::ListFiles(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) Fail(errno == ENOENT || errno == ENOTDIR ? ENOENT : errno, dir + "/.", "list");
  std::vector<std::string> names;
  const std::string prefix = dir.empty() ? std::string() : dir + (dir.back() == '/' ? "" : "/");
  while (struct dirent* entry = ::readdir(d)) {
    struct stat st {};
    if (::lstat((prefix + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void PosixFileSystem::MakeDirectory(const std::string& path) {
  if (path.empty()) throw RunTimeError(kBadFileName, "bad file name");
  if (::mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && DirectoryExists(path))) Fail(errno, path, "make directory");
}

std::string PosixFileSystem::CurrentDirectory() {
  std::string dir(256, '\0');
  while (::getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) Fail(errno, ".", "current directory");
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

bool PosixFileSystem::CreateNew(const std::string& path, std::string_view content) {
  if (path.empty() || path.find('\0') != std::string::npos) throw RunTimeError(kBadFileName, "bad file name");
  int fd;
  while ((fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666)) < 0 && errno == EINTR) {
  }
  if (fd < 0) {
    if (errno == EEXIST) return false;
    Fail(errno, path, "create");
  }
  size_t done = 0;
  while (done < content.size()) {
    ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(path.c_str());
      Fail(err, path, "write");
    }
    done += static_cast<size_t>(put);
  }
  ::close(fd);
  return true;
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) throw RunTimeError(kBadFileName, "bad file name");
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int err = errno;
    if (err == ENOENT && !PathExists(from)) Fail(err, from, "rename");
    Fail(err, to, "rename");
  }
  // Make the new name itself durable.
  int dir = ::open(ParentOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void PosixFileSystem::Remove(const std::string& path) {
  if (path.empty()) throw RunTimeError(kBadFileName, "bad file name");
  if (::unlink(path.c_str()) != 0) Fail(errno, path, "remove");
}

}  // namespace platform
