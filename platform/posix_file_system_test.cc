#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/link.h"
#include "platform/run_time_error.h"
#include "platform/test_error_of.h"
#include "platform/waiter.h"

namespace platform {
namespace {

class PosixFileSystemTest : public testing::Test {
 protected:
  // mkdtemp fills in the X's in place, so the name has to be a writable array; the slash added
  // after it lets P() simply join strings.
  void SetUp() override {
    char dir[] = "/tmp/quintara-posix-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = std::string(dir) + "/";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string P(const std::string& rel) const { return root_ + rel; }
  void Put(const std::string& rel, const std::string& content) { std::ofstream(P(rel), std::ios::binary) << content; }
  std::string Get(const std::string& rel) {
    std::ifstream in(P(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string root_;
  // Refused locks are retried for only 20 ms here, which keeps the tests that expect a refusal
  // quick.
  PosixFileSystem fs_{20};
};

// A child process that opens `path` with `share`, reports on `ready`, and
// holds it until a byte arrives on `release` (then waits `lingerMs`).
struct Child {
  pid_t pid = -1;
  int ready = -1, release = -1;
  bool released = false;

  // Returns once the child has the file open, because the read at the end blocks until the status
  // byte comes.
  void Start(const std::string& path, Access access, Share share, int lingerMs = 0) {
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(up[0]);
      // With this copy of the write end closed, the child's read meets end of file if the parent
      // dies.
      close(down[1]);
      char status = 'k';
      try {
        PosixFileSystem fs;
        auto file = fs.Open(path, access, share);
        (void)!write(up[1], &status, 1);
        char c;
        (void)!read(down[0], &c, 1);
        // The file is still open during this pause, since it is closed at the end of the try
        // block.
        if (lingerMs > 0) poll(nullptr, 0, lingerMs);
      } catch (...) {
        status = 'e';
        (void)!write(up[1], &status, 1);
      }
      _exit(0);
    }
    // Without this close the read below would wait for ever on a child that died before reporting.
    close(up[1]);
    close(down[0]);
    ready = up[0];
    release = down[1];
    char c = 0;
    ASSERT_EQ(read(ready, &c, 1), 1);
    ASSERT_EQ(c, 'k');
  }
  // Sends the byte once only: a second write, after the child has gone, would raise SIGPIPE.
  void Release() {
    if (released) return;
    released = true;
    char c = 'x';
    (void)!write(release, &c, 1);
  }
  // Waiting for the exit guarantees that the child's lock is gone on return. Clearing pid makes
  // the destructor's call do nothing after an explicit one.
  void Finish() {
    if (pid <= 0) return;
    Release();
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready);
    close(release);
    pid = -1;
  }
  ~Child() { Finish(); }
};

TEST_F(PosixFileSystemTest, AnotherProcessHoldingTheFileExclusively) {
  Put("QUINTARA.CHP", "champs");
  Child child;
  child.Start(P("QUINTARA.CHP"), Access::kReadWrite, Share::kExclusive);
  EXPECT_EQ(ErrorOf([&] { fs_.Open(P("QUINTARA.CHP"), Access::kReadWrite, Share::kExclusive); }), kSharingRefused);
  EXPECT_EQ(ErrorOf([&] { fs_.Open(P("QUINTARA.CHP"), Access::kRead, Share::kExclusive); }), kSharingRefused);
  EXPECT_EQ(ErrorOf([&] { fs_.Open(P("QUINTARA.CHP"), Access::kRead, Share::kShared); }), kSharingRefused);
  EXPECT_EQ(ErrorOf([&] { fs_.Open(P("QUINTARA.CHP"), Access::kWrite, Share::kExclusive); }), kSharingRefused);
  // None of the refused opens, the kWrite one included, may have touched the content.
  EXPECT_EQ(Get("QUINTARA.CHP"), "champs");
  // Single-node opens take no lock.
  EXPECT_EQ(fs_.Open(P("QUINTARA.CHP"), Access::kRead, Share::kNone)->ReadAt(0, 6), "champs");
  child.Finish();
  EXPECT_EQ(fs_.Open(P("QUINTARA.CHP"), Access::kRead, Share::kExclusive)->ReadAt(0, 6), "champs");
}

TEST_F(PosixFileSystemTest, SharedHandlesCoexistWithAnotherProcess) {
  Put("QUINTARA.OLN", "0123456789");
  Child child;
  child.Start(P("QUINTARA.OLN"), Access::kReadWrite, Share::kShared);
  auto mine = fs_.Open(P("QUINTARA.OLN"), Access::kReadWrite, Share::kShared);
  mine->WriteAt(2, "ab");
  EXPECT_EQ(mine->ReadAt(0, 10), "01ab456789");
  // An exclusive open beside the child's open shared handle succeeds.
  mine.reset();
  EXPECT_EQ(ErrorOf([&] { fs_.Open(P("QUINTARA.OLN"), Access::kReadWrite, Share::kExclusive); }), 0);
}

TEST_F(PosixFileSystemTest, RefusedOperationLockIsRetriedQuietly) {
  Put("QUINTARA.DAT", "record");
  PosixFileSystem patient(5000);
  // Opened before the child starts, since a shared open would be refused while the child holds the
  // file; the idle handle keeps no lock that could stop the child.
  auto reader = patient.Open(P("QUINTARA.DAT"), Access::kRead, Share::kShared);
  Child child;
  // The child releases 50 ms after it is told to; the read waits for it.
  child.Start(P("QUINTARA.DAT"), Access::kReadWrite, Share::kExclusive, 50);
  child.Release();
  EXPECT_EQ(reader->ReadAt(0, 6), "record");
}

// A waiter that keeps count of the pauses it is asked for, and a link that
// keeps what it is given until it is flushed.
class CountingWaiter : public Waiter {
 public:
  explicit CountingWaiter(Link* const* link) : Waiter(link, nullptr) {}
  int sleeps = 0;

 protected:
  void WaitForInput(double seconds) override { SleepThrough(seconds); }
  void SleepThrough(double seconds) override {
    ++sleeps;
    ::poll(nullptr, 0, static_cast<int>(seconds * 1000.0 + 1.0));
  }
};
class KeepingLink : public NullLink {
 public:
  void Gather(std::string_view text) override { kept.append(text); }
  bool Flush() override {
    written += kept;
    kept.clear();
    return true;
  }
  std::string kept, written;
};

// Each way a refused lock is waited for pauses through the program's
// waiter, which sends what the program has drawn before it waits.
TEST_F(PosixFileSystemTest, RefusedLocksAreWaitedForThroughTheProgramsWaiter) {
  struct Case {
    const char* name;
    // The wait; none: an operation on a shared handle opened before.
    std::function<void(PosixFileSystem&, const std::string&)> wait;
  };
  const Case cases[] = {
      {"an exclusive open",
       [](PosixFileSystem& fs, const std::string& path) { fs.Open(path, Access::kReadWrite, Share::kExclusive); }},
      {"a shared open", [](PosixFileSystem& fs, const std::string& path) { fs.Open(path, Access::kRead, Share::kShared); }},
      {"an operation on a shared handle", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("QUINTARA.DAT", "record");
    KeepingLink link;
    Link* current = &link;
    CountingWaiter waiter(&current);
    PosixFileSystem fs(5000);
    fs.SetWaiter(&waiter);
    std::unique_ptr<File> reader;
    if (!c.wait) reader = fs.Open(P("QUINTARA.DAT"), Access::kRead, Share::kShared);
    Child child;
    // The child lets go 50 ms after it is told to.
    child.Start(P("QUINTARA.DAT"), Access::kReadWrite, Share::kExclusive, 50);
    child.Release();
    link.Gather("Saving your game");
    if (c.wait) {
      c.wait(fs, P("QUINTARA.DAT"));
    } else {
      EXPECT_EQ(reader->ReadAt(0, 6), "record");
    }
    EXPECT_GT(waiter.sleeps, 0);
    EXPECT_EQ(link.written, "Saving your game");
    EXPECT_EQ(link.kept, "");
  }
}

TEST_F(PosixFileSystemTest, ErrnoMapping) {
  Put("plain.txt", "x");
  std::filesystem::create_directories(P("dir"));
  struct Case {
    std::string path;
    Access access;
    int error;
  } cases[] = {
      {P("plain.txt/inner.txt"), Access::kRead, kPathNotFound},       // ENOTDIR
      {P("plain.txt/inner.txt"), Access::kReadWrite, kPathNotFound},
      {P(std::string(300, 'n')), Access::kReadWrite, kBadFileName},  // ENAMETOOLONG
      {P("dir"), Access::kWrite, kAccessDenied},                      // EISDIR
      {P("dir"), Access::kRead, kAccessDenied},
      {"/proc/self/no-such-entry", Access::kRead, kFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { fs_.Open(c.path, c.access, Share::kNone); }), c.error) << c.path;
  EXPECT_EQ(ErrorOf([&] { fs_.Remove(P("dir")); }), kAccessDenied);
  if (geteuid() != 0) {  // root reads and writes anything
    ASSERT_EQ(chmod(P("plain.txt").c_str(), 0444), 0);
    EXPECT_EQ(ErrorOf([&] { fs_.Open(P("plain.txt"), Access::kReadWrite, Share::kNone); }), kAccessDenied);
    // A read-only file can still be held "deny write".
    EXPECT_EQ(fs_.Open(P("plain.txt"), Access::kRead, Share::kExclusive)->ReadAt(0, 1), "x");
  }
}

// On a real full disk (a small tmpfs, where root may mount one) a write
// that runs out of room fails as a full disk and takes back what it had
// written: no half line in a log, no half record in a league file. A file
// with room in its last block still takes a short line.
TEST_F(PosixFileSystemTest, FullDiskLeavesNoPartOfAFailedWrite) {
  const std::string disk = P("disk");
  std::filesystem::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string log = disk + "/QUINTARA.LOG";
  const std::string players = disk + "/QUINTARA.DAT";
  Put("disk/QUINTARA.LOG", std::string(100, 'L'));
  Put("disk/QUINTARA.DAT", std::string(1000, 'P'));
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    std::string block(4096, 'F');
    while (filler.write(block.data(), block.size())) {
    }
  }
  std::filesystem::resize_file(disk + "/filler", std::filesystem::file_size(disk + "/filler") / 4096 * 4096);

  EXPECT_EQ(ErrorOf([&] { fs_.Open(log, Access::kAppend, Share::kExclusive)->Append(std::string(50, 'a')); }), 0);
  EXPECT_EQ(ErrorOf([&] { fs_.Open(log, Access::kAppend, Share::kExclusive)->Append(std::string(8000, 'b')); }),
            kDiskFull);
  EXPECT_EQ(Get("disk/QUINTARA.LOG"), std::string(100, 'L') + std::string(50, 'a'));
  EXPECT_EQ(ErrorOf([&] { fs_.Open(players, Access::kReadWrite, Share::kShared)->WriteAt(1000, std::string(8000, 'n')); }),
            kDiskFull);
  EXPECT_EQ(Get("disk/QUINTARA.DAT"), std::string(1000, 'P'));
  EXPECT_EQ(ErrorOf([&] { fs_.Open(disk + "/QUINTARA.ERR", Access::kAppend, Share::kNone)->Append("report"); }),
            kDiskFull);
  EXPECT_EQ(Get("disk/QUINTARA.ERR"), "");
  try {
    fs_.Open(log, Access::kAppend, Share::kNone)->Append(std::string(8000, 'c'));
  } catch (const RunTimeError& e) {
    EXPECT_EQ(std::string(e.what()), log + ": write: No space left on device");
  }
}

TEST_F(PosixFileSystemTest, OnlyRegularFilesAreOpenedAndOpenNeverWaits) {
  // A FIFO nobody writes would hold a reading open() for ever, one nobody
  // reads a writing one; a device reads without end.
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0644), 0);
  // Opening a FIFO for writing without blocking fails by itself when nobody reads it. With a
  // reader present it would succeed, so here the file's type has to be the ground for refusal.
  ASSERT_EQ(mkfifo(P("read fifo").c_str(), 0644), 0);
  int reader = ::open(P("read fifo").c_str(), O_RDONLY | O_NONBLOCK);  // a writer's open would succeed
  ASSERT_GE(reader, 0);
  ASSERT_EQ(symlink("/dev/zero", P("zero").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", P("null").c_str()), 0);
  std::filesystem::create_directories(P("dir"));
  for (const char* name : {"fifo", "read fifo", "zero", "null", "dir"}) {
    for (Access access : {Access::kRead, Access::kWrite, Access::kReadWrite, Access::kAppend}) {
      // A device may be written to (/dev/null in a bulletin's place), never
      // read from.
      bool device = std::string(name) == "null" || std::string(name) == "zero";
      bool taken = device && (access == Access::kWrite || access == Access::kAppend);
      // Of the 60 combinations 12 succeed: two devices, two write-only accesses and three sharing
      // modes. Append runs on the opened file, so a taken device must also accept the write.
      for (Share share : {Share::kNone, Share::kShared, Share::kExclusive}) {
        EXPECT_EQ(ErrorOf([&] { fs_.Open(P(name), access, share)->Append("x"); }), taken ? 0 : kAccessDenied)
            << name << " access " << static_cast<int>(access) << " share " << static_cast<int>(share);
      }
    }
  }
  ::close(reader);
  // A regular file behind a link is still taken.
  Put("plain.txt", "x");
  ASSERT_EQ(symlink(P("plain.txt").c_str(), P("link").c_str()), 0);
  EXPECT_EQ(fs_.Open(P("link"), Access::kRead, Share::kNone)->ReadAt(0, 1), "x");
}

TEST_F(PosixFileSystemTest, AppendsFromManyProcessesNeverInterleave) {
  const int kProcesses = 4, kLines = 200;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PosixFileSystem fs;
      // Each process writes its own letter, 302 bytes a line, so a mixed line shows.
      std::string line = std::string(300, static_cast<char>('A' + p)) + "\r\n";
      for (int i = 0; i < kLines; ++i) {
        try {
          // The temporary file object lives to the end of this statement, so the lock covers the
          // append and is released before the next round.
          fs.Open(P("QUINTARA.LOG"), Access::kAppend, Share::kExclusive)->Append(line);
        } catch (const RunTimeError&) {
          --i;  // refused while another process appends: try again
        }
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  std::string log = Get("QUINTARA.LOG");
  // 4 processes times 200 lines times 302 bytes gives 241600; a lost or overwritten line would
  // make the log shorter.
  ASSERT_EQ(log.size(), size_t(kProcesses * kLines * 302));
  for (size_t at = 0; at < log.size(); at += 302) {
    ASSERT_EQ(log.substr(at, 300), std::string(300, log[at])) << at;
    ASSERT_EQ(log.substr(at + 300, 2), "\r\n") << at;
  }
}

TEST_F(PosixFileSystemTest, DescriptorsDoNotLeakIntoExecutedPrograms) {
  Put("f", "x");
  // fcntl with F_GETFD fails on a closed descriptor, so this lists the open ones below 1024.
  auto openFds = [] {
    std::set<int> fds;
    for (int fd = 0; fd < 1024; ++fd)
      if (fcntl(fd, F_GETFD) >= 0) fds.insert(fd);
    return fds;
  };
  std::set<int> before = openFds();
  auto a = fs_.Open(P("f"), Access::kRead, Share::kNone);
  auto b = fs_.Open(P("f"), Access::kRead, Share::kExclusive);
  auto c = fs_.Open(P("g"), Access::kAppend, Share::kShared);
  std::set<int> after = openFds();
  int added = 0;
  for (int fd : after) {
    if (before.count(fd)) continue;
    ++added;
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
  }
  // One descriptor per open file, whatever the sharing mode: locking leaves no extra one open.
  EXPECT_EQ(added, 3);
  a.reset();
  b.reset();
  c.reset();
  EXPECT_EQ(openFds(), before);
}

}  // namespace
}  // namespace platform
