// Whole-file replacement on the real file system: what the file the sysop
// placed keeps, and what the program's own files keep.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/posix_file_system.h"
#include "platform/test_error_of.h"
#include "platform/test_sysop_file.h"

namespace platform {
namespace {

TEST(ReplaceSysopFile, KeepsWhatTheSysopPlaced) {
  SysopFileCases::Run("SCORES.ANS", "new bulletin\r\n",
                      [](FileSystem& fs, const std::string& path) { ReplaceSysopFile(fs, path, "new bulletin\r\n"); });
}

// Each test works in a directory of its own under /tmp. root_ ends in a slash, so the tests append
// bare file names to it.
class ReplaceOnDisk : public testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/quintara-replace-XXXXXX";
    // mkdtemp fills in the X's in place, which is why dir is a writable array and is copied to
    // root_ only afterwards.
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = std::string(dir) + "/";
  }
  void TearDown() override {
    // A test may have taken the write permission off the directory. An ordinary user could not
    // remove the entries without getting it back first.
    std::filesystem::permissions(root_, std::filesystem::perms::all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(root_);
  }
  std::string root_;
  PosixFileSystem fs_{20};
};

// The league's own files stay crash-safe: always a temporary and a rename,
// through a link to the file behind it, passing on the mode and owner.
TEST_F(ReplaceOnDisk, TheProgramsOwnFilesGoThroughATemporaryKeepingModeAndOwner) {
  std::string data = root_ + "QUINTARA.DAT";
  SysopFileCases::Put(data, "old players");
  // Only root may give a file away. Any other user keeps the present ids, so the chown below still
  // succeeds and the checks still run.
  uid_t uid = ::geteuid() == 0 ? SysopFileCases::kSysopUid : ::geteuid();
  gid_t gid = ::geteuid() == 0 ? SysopFileCases::kSysopGid : ::getegid();
  ASSERT_EQ(::chown(data.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(data.c_str(), 0660), 0);
  struct stat before {};
  ASSERT_EQ(::stat(data.c_str(), &before), 0);
  // Under this mask a newly created file would lose its group bits, 0660 becoming 0600. Finding
  // 0660 afterwards shows that the mode was passed on and not left to the creation defaults.
  mode_t mask = ::umask(077);
  ReplaceWholeFile(fs_, data, "new players");
  ::umask(mask);
  struct stat after {};
  ASSERT_EQ(::stat(data.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  EXPECT_EQ(after.st_uid, uid);
  EXPECT_EQ(after.st_gid, gid);
  EXPECT_EQ(SysopFileCases::Get(data), "new players");

  std::filesystem::create_directories(root_ + "disk");
  SysopFileCases::Put(root_ + "disk/QUINTARA.HND", "old hands");
  std::filesystem::create_symlink(root_ + "disk/QUINTARA.HND", root_ + "QUINTARA.HND");
  ReplaceWholeFile(fs_, root_ + "QUINTARA.HND", "new hands");
  // A rename onto the link's own name would have put a regular file here and left the old text in
  // disk/.
  EXPECT_TRUE(std::filesystem::is_symlink(root_ + "QUINTARA.HND"));
  EXPECT_EQ(SysopFileCases::Get(root_ + "disk/QUINTARA.HND"), "new hands");
  EXPECT_EQ(SysopFileCases::Strays(root_ + "disk", {"QUINTARA.HND"}), std::vector<std::string>{});
}

TEST_F(ReplaceOnDisk, TheProgramsOwnFilesAreNeverRewrittenInPlace) {
  std::string path = root_ + "QUINTARA.RES";
  SysopFileCases::Put(path, "old summary");
  // Root passes permission checks, so the work is done as the BBS user, who owns the file but may
  // not create names in root's 0755 directory. For an ordinary user, 0555 on the directory has the
  // same effect.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), SysopFileCases::kBbsUid, SysopFileCases::kBbsGid), 0);
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  } else {
    ASSERT_EQ(::chmod(root_.c_str(), 0555), 0);
  }
  // The temporary cannot be created here. The refusal has to reach the caller as 75 instead of
  // leading to a write into the file itself.
  EXPECT_EQ(SysopFileCases::AsBbsUser([&] { return ErrorOf([&] { ReplaceWholeFile(fs_, path, "new summary"); }); }),
            kAccessDenied);
  EXPECT_EQ(SysopFileCases::Get(path), "old summary");
}

TEST_F(ReplaceOnDisk, ADeviceIsWrittenNeverReplaced) {
  std::string device = root_ + "null";
  // Making a device node takes a privilege that ordinary users lack, so for them the test is
  // skipped, not failed.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device nodes here";
  ReplaceSysopFile(fs_, device, "bulletin nobody keeps");
  struct stat st {};
  // lstat looks at the name itself. Had a rename replaced the node, the mode would show a regular
  // file.
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(SysopFileCases::Strays(root_, {"null"}), std::vector<std::string>{});
}

// The links point at each other, so following either ends in ELOOP, which ErrorNumberOf turns into
// 64.
TEST_F(ReplaceOnDisk, ALoopOfLinksIsABadName) {
  std::filesystem::create_symlink(root_ + "b", root_ + "a");
  std::filesystem::create_symlink(root_ + "a", root_ + "b");
  EXPECT_EQ(ErrorOf([&] { ReplaceSysopFile(fs_, root_ + "a", "x"); }), kBadFileName);
}

}  // namespace
}  // namespace platform
