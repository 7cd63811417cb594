#include "platform/posix_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/run_time_error.h"
#include "platform/waiter.h"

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
  RunTimeError error = SystemError(err, ObjectKind::kFile, path + ": " + what);
  if (err == ENOENT && !DirectoryExists(ParentOf(path))) throw RunTimeError(kPathNotFound, error.what());
  throw error;
}

[[noreturn]] void Refused(const std::string& path) {
  throw RunTimeError(kSharingRefused, path + ": locked by another node");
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

// A descriptor, closed with its owner.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

int OpenAtRetrying(int dir, const char* name, int flags, mode_t mode = 0) {
  int fd;
  while ((fd = ::openat(dir, name, flags, mode)) < 0 && errno == EINTR) {
  }
  return fd;
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Where a name that is written to lies: its directory, held open (so that
// nothing can swap it for a link afterwards), and its last component, which
// no link stands at unless the caller asked not to follow one there.
struct Place {
  Fd dir;
  std::string dirName;  // the directory's name as reached ("" the current one)
  std::string leaf;
  std::string Name() const { return Joined(dirName, leaf); }
};

// A directory entered by name, never through a link.
Fd EnterDirectory(const Fd& dir, const std::string& name, const std::string& shown) {
  int fd = OpenAtRetrying(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT) throw RunTimeError(kPathNotFound, shown + ": path not found");
    // A link that appeared since the entry was looked at.
    if (err == ELOOP) throw RunTimeError(kAccessDenied, shown + ": became a symbolic link while it was used");
    Fail(err, shown, "open directory");
  }
  return Fd(fd);
}

Fd Duplicate(const Fd& fd) {
  int copy = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) Fail(errno, ".", "duplicate");
  return Fd(copy);
}

FileAttributes AttributesOfStat(const struct stat& st) {
  FileAttributes attributes;
  attributes.mode = static_cast<uint32_t>(st.st_mode & 07777);
  attributes.owner = st.st_uid;
  attributes.group = st.st_gid;
  attributes.links = static_cast<uint32_t>(st.st_nlink);
  attributes.regular = S_ISREG(st.st_mode);
  return attributes;
}

// The umask of the process, which the system gives no way to read without
// setting it.
uint32_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "Umask:") == 0) return static_cast<uint32_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

Place Locate(const Fd* start, const std::string& startName, const std::string& path, bool followLeaf, int& hops);

// The place a symbolic link at `name` in `at` leads to, when the program
// may follow it (MayFollowLink); 75 otherwise.
Place FollowLink(const Place& at, const std::string& name, int& hops) {
  const std::string shown = Joined(at.dirName, name);
  // As many links as the system itself follows before it calls it a loop.
  if (++hops > 40) throw RunTimeError(kBadFileName, shown + ": too many symbolic links");
  // The link itself, held: its owner and its text are those of one link.
  Fd link(OpenAtRetrying(at.dir.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (link.get() < 0) Fail(errno, shown, "open");
  struct stat st {};
  if (::fstat(link.get(), &st) != 0) Fail(errno, shown, "stat");
  std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  ssize_t length;
  while ((length = ::readlinkat(link.get(), "", text.data(), text.size())) >= static_cast<ssize_t>(text.size())) {
    text.resize(text.size() * 2);
  }
  if (length < 0) Fail(errno, shown, "read link");
  text.resize(static_cast<size_t>(length));
  if (text.empty()) throw RunTimeError(kFileNotFound, shown + ": an empty symbolic link");
  Place target = Locate(&at.dir, at.dirName, text, true, hops);
  struct stat behind {};
  if (::fstatat(target.dir.get(), target.leaf.c_str(), &behind, AT_SYMLINK_NOFOLLOW) != 0 &&
      ::fstat(target.dir.get(), &behind) != 0) {
    Fail(errno, target.Name(), "stat");
  }
  if (!MayFollowLink(st.st_uid, ::geteuid(), behind.st_uid)) {
    throw RunTimeError(kAccessDenied, shown + ": a symbolic link of user " + std::to_string(st.st_uid) + " to " +
                                          text + ", which is user " + std::to_string(behind.st_uid) +
                                          "'s: not followed");
  }
  return target;
}

// Resolves `path` (relative to `start` when given, else to the current
// directory) one component at a time, following links only as FollowLink
// allows, the last one only with `followLeaf`.
Place Locate(const Fd* start, const std::string& startName, const std::string& path, bool followLeaf, int& hops) {
  if (path.empty() || path.find('\0') != std::string::npos) throw RunTimeError(kBadFileName, "bad file name");
  std::vector<std::string> parts;
  for (size_t at = 0; at <= path.size();) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    at = slash + 1;
  }
  Place place;
  if (path[0] == '/') {
    place.dir = Fd(OpenAtRetrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    place.dirName = "/";
  } else if (start) {
    place.dir = Duplicate(*start);
    place.dirName = startName;
  } else {
    place.dir = Fd(OpenAtRetrying(AT_FDCWD, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  if (place.dir.get() < 0) Fail(errno, path, "open directory");
  if (parts.empty()) {
    place.leaf = ".";
    return place;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    if (last) {
      place.leaf = part;
      if (!followLeaf || part == "..") return place;
    }
    const std::string shown = Joined(place.dirName, part);
    if (part == "..") {
      place.dir = EnterDirectory(place.dir, part, shown);
      place.dirName = shown;
      continue;
    }
    struct stat st {};
    if (::fstatat(place.dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && last) return place;
      if (errno == ENOENT) throw RunTimeError(kPathNotFound, shown + ": path not found");
      Fail(errno, shown, "stat");
    }
    if (S_ISLNK(st.st_mode)) {
      Place target = FollowLink(place, part, hops);
      if (last) return target;
      place.dir = EnterDirectory(target.dir, target.leaf, target.Name());
      place.dirName = target.Name();
      continue;
    }
    if (last) return place;
    place.dir = EnterDirectory(place.dir, part, shown);
    place.dirName = shown;
  }
  return place;
}

Place Locate(const std::string& path, bool followLeaf) {
  int hops = 0;
  return Locate(nullptr, std::string(), path, followLeaf, hops);
}

// The regular files of the place's directory, for the choice of a new
// file's attributes; none when the directory cannot be read.
// The directory's regular files whose names `wanted` takes.
template <class Wanted>
std::vector<DirectoryFile> FilesOf(const Place& place, Wanted&& wanted) {
  std::vector<DirectoryFile> files;
  int fd = OpenAtRetrying(place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return files;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return files;
  }
  while (struct dirent* entry = ::readdir(d)) {
    if (!wanted(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    DirectoryFile file;
    file.name = entry->d_name;
    file.attributes = AttributesOfStat(st);
    file.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    files.push_back(std::move(file));
  }
  ::closedir(d);
  return files;
}

FileAttributes DirectoryAttributes(const Place& place) {
  struct stat st {};
  if (::fstat(place.dir.get(), &st) != 0) Fail(errno, place.dirName.empty() ? "." : place.dirName, "stat");
  return AttributesOfStat(st);
}

FileAttributes NewFileAttributesAt(const Place& place) {
  // The files of the new one's stem first: where one of them decides, the
  // rest of a large directory (binkd's outbound) is not looked at.
  std::vector<DirectoryFile> files = FilesOf(place, [&](const char* name) { return SameStem(name, place.leaf); });
  if (std::none_of(files.begin(), files.end(), [&](const DirectoryFile& f) { return IsKinOf(f, place.leaf); })) {
    files = FilesOf(place, [](const char*) { return true; });
  }
  return NewFileAttributes(place.leaf, DirectoryAttributes(place), files, CurrentUmask());
}

// Gives the open file these permission bits, owner and group; false when
// the owner or the group could not be given (the permission bits are set
// in any case).
bool GiveAttributes(int fd, const FileAttributes& attributes, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) Fail(errno, path, "stat");
  bool kept = true;
  if (st.st_uid != attributes.owner || st.st_gid != attributes.group) {
    if (::fchown(fd, attributes.owner, attributes.group) != 0) {
      kept = false;
      // The group at least, where the writer belongs to it.
      if (st.st_gid != attributes.group) (void)::fchown(fd, static_cast<uid_t>(-1), attributes.group);
    }
  }
  // After the owner: a change of owner clears the set-id bits.
  if (::fchmod(fd, static_cast<mode_t>(attributes.mode & 07777)) != 0) Fail(errno, path, "chmod");
  return kept;
}

bool TemporaryNameOf(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Removes the temporaries beside a file that a killed program left: old,
// regular, and held by nobody.
void RemoveAbandonedTemporaries(const Place& place, const std::string& prefix, int seconds) {
  int fd = OpenAtRetrying(place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  std::vector<std::string> names;
  while (struct dirent* entry = ::readdir(d)) {
    if (TemporaryNameOf(entry->d_name, prefix)) names.emplace_back(entry->d_name);
  }
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now.tv_sec - st.st_mtim.tv_sec < seconds) continue;
    Fd temp(OpenAtRetrying(fd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (temp.get() < 0 || TryLock(temp.get(), F_WRLCK, 0, 0) != 0) continue;
    (void)::unlinkat(fd, name.c_str(), 0);
  }
  ::closedir(d);
}

std::string RandomSuffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno, "/dev/urandom", "random");
    }
    got += static_cast<size_t>(n);
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
  return suffix;
}

// How a refused lock is retried: for `ms`, a short pause at a time, taken
// through the program's waiter when it has one (so that what the program
// has drawn goes out before it waits, as before any wait).
struct LockRetry {
  int ms;
  Waiter* waiter;
  void Pause() const {
    if (waiter != nullptr) {
      waiter->Sleep(0.005);
    } else {
      ::poll(nullptr, 0, 5);
    }
  }
};

// Takes a lock of `type` on the whole file; other nodes' exclusive sections
// are short, so a refusal is retried quietly for a moment before it becomes
// the sharing refusal.
void LockWhole(int fd, short type, const std::string& path, const LockRetry& retry) {
  SystemClock clock;
  Deadline deadline(clock, retry.ms / 1000.0);
  for (;;) {
    int err = TryLock(fd, type, 0, 0);
    if (err == 0) return;
    if (!IsRefusal(err)) Fail(err, path, "lock");
    if (deadline.Passed()) Refused(path);
    retry.Pause();
  }
}

void WaitWhileHeldExclusively(int fd, const std::string& path, const LockRetry& retry) {
  SystemClock clock;
  Deadline deadline(clock, retry.ms / 1000.0);
  while (HeldExclusively(fd)) {
    if (deadline.Passed()) Refused(path);
    retry.Pause();
  }
}

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string path, Access access, Share share, LockRetry retry)
      : fd_(fd), path_(std::move(path)), access_(access), share_(share), retry_(retry) {}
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
    const uint64_t before = SizeUnlocked();
    size_t done = 0;
    while (done < data.size()) {
      ssize_t put = ::write(fd_, data.data() + done, data.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        DropPartialWrite(before, before + done);
        Fail(err, path_, "write");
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

  bool SetAttributes(const FileAttributes& attributes) override { return GiveAttributes(fd_, attributes, path_); }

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
    SystemClock clock;
    Deadline deadline(clock, retry_.ms / 1000.0);
    for (;;) {
      int err = TryLock(fd_, type, start, length);
      if (err == 0) return;
      if (!IsRefusal(err)) Fail(err, path_, "lock");
      if (deadline.Passed()) Refused(path_);
      retry_.Pause();
    }
  }

  uint64_t SizeUnlocked() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(errno, path_, "stat");
    return static_cast<uint64_t>(st.st_size);
  }

  void WriteAllAt(uint64_t offset, std::string_view data) {
    const uint64_t before = SizeUnlocked();
    size_t done = 0;
    while (done < data.size()) {
      ssize_t put = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        DropPartialWrite(before, std::max(before, offset + done));
        Fail(err, path_, "write");
      }
      done += static_cast<size_t>(put);
    }
  }

  // A write that failed half-way (a full disk) takes back what it added
  // past the file's old end, so no half line or half record stays behind;
  // unless the file has grown further since, by another writer.
  void DropPartialWrite(uint64_t before, uint64_t grownTo) {
    if (grownTo <= before) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) != grownTo) return;
    while (::ftruncate(fd_, static_cast<off_t>(before)) != 0 && errno == EINTR) {
    }
  }

  bool Readable() const { return access_ == Access::kRead || access_ == Access::kReadWrite; }
  bool Writable() const { return access_ != Access::kRead; }

  int fd_;
  std::string path_;
  Access access_;
  Share share_;
  LockRetry retry_;
};

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, Access access, Share share) {
  if (path.empty() || path.find('\0') != std::string::npos) throw RunTimeError(kBadFileName, "bad file name");
  if (access != Access::kRead) return OpenForWriting(path, access, share);
  // Never blocking in open(): a FIFO, a terminal or another device put in
  // a file's place (a drop file, the configuration, a bulletin) would
  // otherwise hold the program there for ever. Only regular files are
  // taken; the flag is cleared again once that is known.
  // A write lock needs a descriptor open for writing, even for a read-only
  // "deny write" open.
  const int flags = O_CLOEXEC | O_NONBLOCK | (share == Share::kExclusive ? O_RDWR : O_RDONLY);
  // An exclusive open whose name went to another file while it waited for
  // the lock (the holder renamed a new file over it, or removed it) opens
  // again by name; a bounded number of times, as each round means another
  // node has just finished with the file.
  for (int round = 0;; ++round) {
    int fd;
    while ((fd = ::open(path.c_str(), flags)) < 0 && errno == EINTR) {
    }
    short exclusive_type = F_WRLCK;
    if (fd < 0 && share == Share::kExclusive && (errno == EACCES || errno == EROFS)) {
      // A file we may only read: a read lock still keeps every writer out.
      while ((fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0 && errno == EINTR) {
      }
      exclusive_type = F_RDLCK;
    }
    if (fd < 0) Fail(errno, path, "open");
    auto file = std::make_unique<PosixFile>(fd, path, access, share, LockRetry{lock_retry_ms_, waiter_});
    struct stat st {};
    if (::fstat(fd, &st) != 0) Fail(errno, path, "stat");
    if (S_ISDIR(st.st_mode)) throw RunTimeError(kAccessDenied, path + ": is a directory");
    // Nothing is ever read from a device.
    if (!S_ISREG(st.st_mode)) throw RunTimeError(kAccessDenied, path + ": not a regular file");
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    if (share == Share::kExclusive) {
      LockWhole(fd, exclusive_type, path, LockRetry{lock_retry_ms_, waiter_});
      struct stat named {};
      bool same = ::stat(path.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
      if (!same) {
        if (round >= 100) Refused(path);
        continue;
      }
    } else if (share == Share::kShared) {
      WaitWhileHeldExclusively(fd, path, LockRetry{lock_retry_ms_, waiter_});
    }
    return file;
  }
}

// Every open that may write: the name resolved by Locate (links followed
// only where they may be), the file opened without following a link, and
// a missing one created exclusively and given a new file's attributes.
std::unique_ptr<File> PosixFileSystem::OpenForWriting(const std::string& path, Access access, Share share) {
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  switch (access) {
    case Access::kRead:
    case Access::kReadWrite:
      flags |= O_RDWR;
      break;
    case Access::kWrite:
      flags |= O_WRONLY;  // truncated only once the lock is held
      break;
    case Access::kAppend:
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  for (int round = 0;; ++round) {
    Place place = Locate(path, true);
    int fd = OpenAtRetrying(place.dir.get(), place.leaf.c_str(), flags);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
      fd = OpenAtRetrying(place.dir.get(), place.leaf.c_str(), flags | O_CREAT | O_EXCL, 0666);
      created = fd >= 0;
    }
    // Made, or made a link, by someone else since it was looked at: looked
    // at again.
    if (fd < 0 && (errno == EEXIST || errno == ELOOP) && round < 100) continue;
    if (fd < 0) Fail(errno, path, "open");
    auto file = std::make_unique<PosixFile>(fd, path, access, share, LockRetry{lock_retry_ms_, waiter_});
    if (created) GiveAttributes(fd, NewFileAttributesAt(place), path);

    struct stat st {};
    if (::fstat(fd, &st) != 0) Fail(errno, path, "stat");
    if (S_ISDIR(st.st_mode)) throw RunTimeError(kAccessDenied, path + ": is a directory");
    // A character device (such as /dev/null in a bulletin's place) only
    // takes what is written to it.
    const bool regular = S_ISREG(st.st_mode);
    const bool write_only = access == Access::kWrite || access == Access::kAppend;
    if (!regular && !(write_only && S_ISCHR(st.st_mode)))
      throw RunTimeError(kAccessDenied, path + ": not a regular file");
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);

    if (share == Share::kExclusive) {
      LockWhole(fd, F_WRLCK, path, LockRetry{lock_retry_ms_, waiter_});
      struct stat named {};
      bool same = ::fstatat(place.dir.get(), place.leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                  named.st_dev == st.st_dev && named.st_ino == st.st_ino;
      if (!same) {
        if (round >= 100) Refused(path);
        continue;
      }
    } else if (share == Share::kShared) {
      WaitWhileHeldExclusively(fd, path, LockRetry{lock_retry_ms_, waiter_});
    }
    if (access == Access::kWrite && regular) file->Truncate(0);
    return file;
  }
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string PosixFileSystem::FollowLinks(const std::string& path) { return Locate(path, true).Name(); }

std::optional<FileAttributes> PosixFileSystem::Attributes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return AttributesOfStat(st);
}

std::optional<int64_t> PosixFileSystem::ModifiedTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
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
  Place place = Locate(path, false);
  if (::mkdirat(place.dir.get(), place.leaf.c_str(), 0700) != 0) {
    int err = errno;
    struct stat st {};
    if (err == EEXIST && ::fstatat(place.dir.get(), place.leaf.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode)) return;
    Fail(err, path, "make directory");
  }
  Fd made(OpenAtRetrying(place.dir.get(), place.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (made.get() < 0) Fail(errno, path, "open directory");
  GiveAttributes(made.get(), NewDirectoryAttributes(DirectoryAttributes(place)), path);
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
  Place place = Locate(path, false);
  int fd = OpenAtRetrying(place.dir.get(), place.leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    Fail(errno, path, "create");
  }
  Fd file(fd);
  try {
    GiveAttributes(fd, NewFileAttributesAt(place), path);
    size_t done = 0;
    while (done < content.size()) {
      ssize_t put = ::write(fd, content.data() + done, content.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        Fail(errno, path, "write");
      }
      done += static_cast<size_t>(put);
    }
  } catch (const RunTimeError&) {
    (void)::unlinkat(place.dir.get(), place.leaf.c_str(), 0);
    throw;
  }
  return true;
}

TemporaryFile PosixFileSystem::CreateTemporary(const std::string& beside) {
  Place place = Locate(beside, false);
  // Hidden, and as long as any name allows.
  const std::string prefix = "." + place.leaf.substr(0, 200) + ".";
  RemoveAbandonedTemporaries(place, prefix, kAbandonedTemporarySeconds);
  std::string name;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    name = prefix + RandomSuffix();
    fd = OpenAtRetrying(place.dir.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) Fail(errno, Joined(place.dirName, name), "create");
  }
  TemporaryFile temp;
  temp.path = Joined(place.dirName, name);
  temp.file = std::make_unique<PosixFile>(fd, temp.path, Access::kReadWrite, Share::kNone, LockRetry{lock_retry_ms_, waiter_});
  try {
    // Held while it is written, so that nobody takes it for abandoned.
    (void)TryLock(fd, F_WRLCK, 0, 0);
    struct stat st {};
    const bool replaces =
        ::fstatat(place.dir.get(), place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    temp.attributesKept = GiveAttributes(fd, replaces ? AttributesOfStat(st) : NewFileAttributesAt(place), temp.path);
  } catch (const RunTimeError&) {
    temp.file.reset();
    (void)::unlinkat(place.dir.get(), name.c_str(), 0);
    throw;
  }
  return temp;
}

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) throw RunTimeError(kBadFileName, "bad file name");
  Place source = Locate(from, false);
  Place target = Locate(to, false);
  if (::renameat(source.dir.get(), source.leaf.c_str(), target.dir.get(), target.leaf.c_str()) != 0) {
    int err = errno;
    struct stat st {};
    if (err == ENOENT && ::fstatat(source.dir.get(), source.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Fail(err, from, "rename");
    }
    Fail(err, to, "rename");
  }
  // Make the new name itself durable.
  Fd dir(OpenAtRetrying(target.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

void PosixFileSystem::Remove(const std::string& path) {
  if (path.empty()) throw RunTimeError(kBadFileName, "bad file name");
  Place place = Locate(path, false);
  if (::unlinkat(place.dir.get(), place.leaf.c_str(), 0) != 0) Fail(errno, path, "remove");
}

}  // namespace platform
