// Tests: the ways a sysop places a file that the programs rewrite whole (a
// bulletin, the configuration, the node table), on the real file system.
// Every writer of such a file runs through all of them: the file behind a
// symbolic link is written and the link stays; an existing file keeps its
// owner, group and permission bits when the writer's umask is 077; a file
// in a directory the writer may not create files in is rewritten in place;
// a file with two names gets the content under both; a new file is made.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "platform/run_time_error.h"

namespace platform {

// Runs `write(fs, path)` for each way of placing the file at `path` and
// checks what it leaves. `expected` is the content the writer writes.
class SysopFileCases {
 public:
  using Writer = std::function<void(FileSystem& fs, const std::string& path)>;

  // The owner and group a sysop gives a file in the owner case when the
  // test runs as root (otherwise the test's own), and the user a writer
  // runs as in the unwritable-directory case (root passes every permission
  // check, so it stands in for the BBS's user there).
  static constexpr uid_t kSysopUid = 4321;
  static constexpr gid_t kSysopGid = 4322;
  static constexpr uid_t kBbsUid = 65534;
  static constexpr gid_t kBbsGid = 65534;

  static void Run(const std::string& fileName, const std::string& expected, const Writer& write) {
    struct Case {
      const char* name;
      void (*check)(const std::string& root, const std::string& fileName, const std::string& expected, const Writer&);
    } cases[] = {
        {"symbolic link", &SymbolicLink},
        {"symbolic link to a file not made yet", &DanglingLink},
        {"owner, group and mode under umask 077", &OwnerAndMode},
        {"directory without write permission", &UnwritableDirectory},
        {"second hard link", &HardLink},
        {"new file", &NewFile},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      char dir[] = "/tmp/quintara-sysop-XXXXXX";
      ASSERT_NE(mkdtemp(dir), nullptr);
      std::string root = std::string(dir) + "/";
      ::chmod(dir, 0755);
      c.check(root, fileName, expected, write);
      std::filesystem::permissions(root, std::filesystem::perms::all, std::filesystem::perm_options::add);
      std::filesystem::remove_all(root);
    }
  }

  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Put(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  // Names in `dir` that are not in `keep` (a temporary left behind).
  static std::vector<std::string> Strays(const std::string& dir, const std::vector<std::string>& keep) {
    std::vector<std::string> strays;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      if (std::find(keep.begin(), keep.end(), name) == keep.end()) strays.push_back(name);
    }
    return strays;
  }

 public:
  // Runs `body` in a child process, as the BBS's user when the test runs as
  // root; the number it returns (at most 200), 255 when the child failed.
  static int AsBbsUser(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid < 0) return 255;
    if (pid == 0) {
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kBbsGid) != 0 || ::setuid(kBbsUid) != 0)) {
        _exit(255);
      }
      int result = body();
      _exit(result > 200 ? 200 : result);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 255;
    return WEXITSTATUS(status);
  }

 private:
  // Runs the writer with `mask` as the umask; the error number it raised,
  // 199 when it ended the program, 0 when neither.
  static int WriteWithUmask(const Writer& write, const std::string& path, mode_t mask) {
    mode_t before = ::umask(mask);
    int error = 0;
    try {
      PosixFileSystem fs(20);
      write(fs, path);
    } catch (const RunTimeError& e) {
      error = e.number();
    } catch (const ProgramExit&) {
      error = 199;  // ended through the program's error handler
    }
    ::umask(before);
    return error;
  }

  static void SymbolicLink(const std::string& root, const std::string& fileName, const std::string& expected,
                           const Writer& write) {
    std::filesystem::create_directories(root + "real");
    std::filesystem::create_directories(root + "text");
    Put(root + "real/" + fileName, "old content");
    std::filesystem::create_symlink("../real/" + fileName, root + "text/" + fileName);
    ASSERT_EQ(WriteWithUmask(write, root + "text/" + fileName, 022), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(root + "text/" + fileName));
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(root + "text/" + fileName, error).string(), "../real/" + fileName);
    EXPECT_EQ(Get(root + "real/" + fileName), expected);
    EXPECT_EQ(Strays(root + "real", {fileName}), std::vector<std::string>{});
    EXPECT_EQ(Strays(root + "text", {fileName}), std::vector<std::string>{});
  }

  static void DanglingLink(const std::string& root, const std::string& fileName, const std::string& expected,
                           const Writer& write) {
    std::filesystem::create_directories(root + "real");
    std::filesystem::create_symlink(root + "real/" + fileName, root + fileName);
    ASSERT_EQ(WriteWithUmask(write, root + fileName, 022), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(root + fileName));
    EXPECT_EQ(Get(root + "real/" + fileName), expected);
    EXPECT_EQ(Strays(root + "real", {fileName}), std::vector<std::string>{});
  }

  static void OwnerAndMode(const std::string& root, const std::string& fileName, const std::string& expected,
                           const Writer& write) {
    std::string path = root + fileName;
    Put(path, "old content");
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (uid == 0) {
      uid = kSysopUid;
      gid = kSysopGid;
      ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    ASSERT_EQ(WriteWithUmask(write, path, 077), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_uid, uid);
    EXPECT_EQ(st.st_gid, gid);
    EXPECT_EQ(Get(path), expected);
    EXPECT_EQ(Strays(root, {fileName}), std::vector<std::string>{});
  }

  static void UnwritableDirectory(const std::string& root, const std::string& fileName, const std::string& expected,
                                  const Writer& write) {
    std::string dir = root + "text";
    std::string path = dir + "/" + fileName;
    std::filesystem::create_directories(dir);
    Put(path, std::string(5000, 'o'));  // longer than the new content: cut to it
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    bool root_user = ::geteuid() == 0;
    if (root_user) {
      // Root-owned directory, the file the BBS user's.
      ASSERT_EQ(::chown(path.c_str(), kBbsUid, kBbsGid), 0);
      ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    } else {
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    }
    EXPECT_EQ(AsBbsUser([&] { return WriteWithUmask(write, path, 022); }), 0) << "the writer's run-time error";
    ::chmod(dir.c_str(), 0755);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Get(path), expected);
    EXPECT_EQ(Strays(dir, {fileName}), std::vector<std::string>{});
  }

  static void HardLink(const std::string& root, const std::string& fileName, const std::string& expected,
                       const Writer& write) {
    std::filesystem::create_directories(root + "bbs");
    Put(root + fileName, "old content");
    std::filesystem::create_hard_link(root + fileName, root + "bbs/" + fileName);
    ASSERT_EQ(WriteWithUmask(write, root + fileName, 022), 0);
    EXPECT_EQ(Get(root + fileName), expected);
    EXPECT_EQ(Get(root + "bbs/" + fileName), expected);
    EXPECT_EQ(Strays(root, {fileName, "bbs"}), std::vector<std::string>{});
  }

  static void NewFile(const std::string& root, const std::string& fileName, const std::string& expected,
                      const Writer& write) {
    ASSERT_EQ(WriteWithUmask(write, root + fileName, 027), 0);
    EXPECT_EQ(Get(root + fileName), expected);
    struct stat st {};
    ASSERT_EQ(::stat((root + fileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "a new file follows the umask";
    EXPECT_EQ(Strays(root, {fileName}), std::vector<std::string>{});
  }
};

}  // namespace platform
