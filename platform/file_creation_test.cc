// Every way a program changes a file, against every way someone who may
// write the directory can plant something at a name the program writes, and
// root writing under umask 077 in a directory of the BBS's user: on the
// in-memory file system and on the real one (as root, where the real one
// needs other users; skipped otherwise).
#include <gtest/gtest.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/mem_file_system.h"
#include "platform/posix_file_system.h"
#include "platform/run_time_error.h"

namespace platform {
namespace {

constexpr uint32_t kRoot = 0;
// The BBS's user, who owns the game directory and may plant links in it.
constexpr uint32_t kBbs = 65534;

class FileCreationTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (Real()) {
      char dir[] = "/tmp/quintara-create-XXXXXX";
      ASSERT_NE(mkdtemp(dir), nullptr);
      root_ = std::string(dir) + "/";
      ::chmod(dir, 0755);
      fs_ = std::make_unique<PosixFileSystem>(20);
    } else {
      root_ = "/q/";
      fs_ = std::make_unique<MemFileSystem>();
    }
    // Root's own file and directory, which nobody else may write.
    MakeDir("secret", kRoot, 0755);
    PutFile("secret/passwd", "root's file", kRoot, 0644);
  }
  void TearDown() override {
    fs_.reset();
    if (Real()) std::filesystem::remove_all(root_);
  }
  bool Real() const { return GetParam(); }
  bool Root() const { return !Real() || ::geteuid() == 0; }
  MemFileSystem& Mem() { return static_cast<MemFileSystem&>(*fs_); }
  std::string P(const std::string& rel) const { return root_ + rel; }
  // Other users' ids, where the test may not give files away: its own.
  uint32_t User(uint32_t uid) const { return Root() ? uid : ::geteuid(); }
  uint32_t Group(uint32_t uid) const { return Root() ? uid : ::getegid(); }

  void MakeDir(const std::string& rel, uint32_t owner, uint32_t mode) {
    if (!Real()) return Mem().SetAttributesOf(P(rel), mode, owner, owner);
    std::filesystem::create_directories(P(rel));
    ASSERT_EQ(::chmod(P(rel).c_str(), mode), 0);
    if (Root()) { ASSERT_EQ(::chown(P(rel).c_str(), owner, owner), 0); }
  }
  void PutFile(const std::string& rel, const std::string& content, uint32_t owner, uint32_t mode) {
    if (!Real()) {
      Mem().Put(P(rel), content);
      return Mem().SetAttributesOf(P(rel), mode, owner, owner);
    }
    std::ofstream(P(rel), std::ios::binary) << content;
    ASSERT_EQ(::chmod(P(rel).c_str(), mode), 0);
    if (Root()) { ASSERT_EQ(::chown(P(rel).c_str(), owner, owner), 0); }
  }
  void PlantLink(const std::string& rel, const std::string& target, uint32_t owner) {
    if (!Real()) return Mem().AddLink(P(rel), target, owner);
    ASSERT_EQ(::symlink(target.c_str(), P(rel).c_str()), 0);
    if (Root()) { ASSERT_EQ(::lchown(P(rel).c_str(), owner, owner), 0); }
  }
  bool IsLink(const std::string& rel) {
    if (!Real()) return Mem().IsLink(P(rel));
    return std::filesystem::is_symlink(P(rel));
  }
  bool Has(const std::string& rel) {
    if (!Real()) return Mem().Has(P(rel)) || Mem().IsLink(P(rel));
    struct stat st {};
    return ::lstat(P(rel).c_str(), &st) == 0;
  }
  std::string Get(const std::string& rel) {
    if (!Real()) {
      // Through the links, as a reader.
      try {
        return ReadWholeFile(*fs_, P(rel), Share::kNone);
      } catch (const RunTimeError&) {
        return std::string();
      }
    }
    std::ifstream in(P(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  FileAttributes AttributesOf(const std::string& rel) {
    if (!Real()) return Mem().AttributesOf(P(rel)).value_or(FileAttributes{});
    struct stat st {};
    EXPECT_EQ(::lstat(P(rel).c_str(), &st), 0) << rel;
    return FileAttributes{static_cast<uint32_t>(st.st_mode & 07777), st.st_uid, st.st_gid, 1, S_ISREG(st.st_mode)};
  }
  // Runs `write` as root with `mask` as the umask; the run-time error it
  // raised, 0 when none.
  int WriteAsRoot(uint32_t mask, const std::function<void(FileSystem&)>& write) {
    mode_t before = 0;
    if (Real()) {
      before = ::umask(mask);
    } else {
      Mem().SetUser(kRoot, kRoot, mask);
    }
    int error = 0;
    try {
      write(*fs_);
    } catch (const RunTimeError& e) {
      error = e.number();
    }
    if (Real()) ::umask(before);
    return error;
  }
  // Whether `uid` may open the file for reading and writing.
  bool UserMayOpen(uint32_t uid, const std::string& rel) {
    if (!Real()) {
      Mem().SetUser(uid, uid, 022);
      bool opened = true;
      try {
        fs_->Open(P(rel), Access::kReadWrite, Share::kNone);
      } catch (const RunTimeError&) {
        opened = false;
      }
      Mem().SetUser(kRoot, kRoot, 022);
      return opened;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) _exit(2);
      try {
        PosixFileSystem fs(20);
        fs.Open(P(rel), Access::kReadWrite, Share::kNone);
      } catch (const RunTimeError&) {
        _exit(1);
      }
      _exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string root_;
  std::unique_ptr<FileSystem> fs_;
};

// The ways a program writes a whole file: what each writes into `path`.
struct Way {
  const char* name;
  std::function<void(FileSystem&, const std::string&)> write;
  bool follows;   // a link at the name itself may be followed
  bool replaces;  // gives a new file in the old one's place
};

const std::vector<Way>& Ways() {
  static const std::vector<Way> ways = {
      {"OpenToWrite",
       [](FileSystem& fs, const std::string& p) { fs.Open(p, Access::kWrite, Share::kExclusive)->WriteAt(0, "new"); },
       true, false},
      {"OpenToReadAndWrite",
       [](FileSystem& fs, const std::string& p) {
         auto file = fs.Open(p, Access::kReadWrite, Share::kShared);
         file->WriteAt(0, "new");
         file->Truncate(3);
       },
       true, false},
      {"OpenToAppend",
       [](FileSystem& fs, const std::string& p) {
         auto file = fs.Open(p, Access::kAppend, Share::kExclusive);
         file->Truncate(0);
         file->Append("new");
       },
       true, false},
      {"CreateNew",
       [](FileSystem& fs, const std::string& p) {
         if (!fs.CreateNew(p, "new")) throw RunTimeError(kAccessDenied, p + ": exists");
       },
       false, false},
      {"ReplaceWholeFile", [](FileSystem& fs, const std::string& p) { ReplaceWholeFile(fs, p, "new"); }, true, true},
      {"ReplaceSysopFile", [](FileSystem& fs, const std::string& p) { ReplaceSysopFile(fs, p, "new"); }, true, true},
  };
  return ways;
}

// Someone planted a link at the name a temporary file had before names were
// fresh: it is never written through, nor removed.
TEST_P(FileCreationTest, ALinkAtTheOldTemporaryNameIsNeverWritten) {
  MakeDir("game", User(kBbs), 0755);
  for (const Way& way : Ways()) {
    SCOPED_TRACE(way.name);
    const std::string file = std::string("game/") + way.name + ".CFG";
    if (way.replaces) PutFile(file, "old", User(kBbs), 0644);
    PlantLink(file + ".tmp", P("secret/passwd"), User(kBbs));
    EXPECT_EQ(WriteAsRoot(077, [&](FileSystem& fs) { way.write(fs, P(file)); }), 0);
    EXPECT_EQ(Get(file), "new");
    EXPECT_TRUE(IsLink(file + ".tmp"));
    EXPECT_EQ(Get("secret/passwd"), "root's file");
  }
}

// A link at the name itself, or at a directory on the way to it, is
// followed only where whoever made it could write what it leads to.
TEST_P(FileCreationTest, ALinkIsFollowedOnlyWhereItsMakerCouldWriteWhatItLeadsTo) {
  if (!Root()) GTEST_SKIP() << "needs root to make links of other users";
  PutFile("secret/E.CFG", "old", kRoot, 0644);
  struct Situation {
    const char* name;
    uint32_t linkOwner;
    std::string link, text, written;  // in the game directory; the link's text
    bool followed;
  };
  const std::vector<Situation> situations = {
      {"the BBS user's link to root's file", kBbs, "A.CFG", P("secret/passwd"), "A.CFG", false},
      {"the BBS user's link to a new file in root's directory", kBbs, "B.CFG", P("secret/cron"), "B.CFG", false},
      {"the BBS user's link for a directory of root's", kBbs, "net", P("secret"), "net/passwd", false},
      {"the BBS user's link to a file of its own", kBbs, "C.CFG", "elsewhere/C.CFG", "C.CFG", true},
      {"the BBS user's link to a new file in its own directory", kBbs, "D.CFG", "elsewhere/D.CFG", "D.CFG", true},
      {"the BBS user's link for a directory of its own", kBbs, "mine", "elsewhere", "mine/F.CFG", true},
      {"root's link to root's file", kRoot, "E.CFG", P("secret/E.CFG"), "E.CFG", true},
  };
  int n = 0;
  for (const Way& way : Ways()) {
    for (const Situation& s : situations) {
      SCOPED_TRACE(std::string(way.name) + ", " + s.name);
      const bool atTheName = s.link == s.written;
      if (atTheName && !way.follows) continue;
      const std::string dir = "game" + std::to_string(++n) + "/";
      MakeDir(dir + "elsewhere", kBbs, 0755);
      MakeDir(dir, kBbs, 0755);
      PutFile(dir + "elsewhere/C.CFG", "old", kBbs, 0644);
      PlantLink(dir + s.link, s.text, s.linkOwner);
      const int error = WriteAsRoot(022, [&](FileSystem& fs) { way.write(fs, P(dir + s.written)); });
      EXPECT_EQ(error, s.followed ? 0 : kAccessDenied);
      EXPECT_TRUE(IsLink(dir + s.link));
      if (s.followed) { EXPECT_EQ(Get(dir + s.written), "new"); }
      EXPECT_EQ(Get("secret/passwd"), "root's file");
      EXPECT_FALSE(Has("secret/cron"));
    }
  }
  EXPECT_EQ(Get("secret/E.CFG"), "new");
}

// Root under umask 077 in a directory of the BBS's user: a new file is the
// directory's (or like its files), a replaced one keeps what it had, and
// the BBS's user may open every one.
TEST_P(FileCreationTest, RootUnderUmask077LeavesFilesTheDirectorysUserCanOpen) {
  if (!Root()) GTEST_SKIP() << "needs root to write in a directory of another user";
  struct Situation {
    const char* name;
    std::string sibling;     // a league file already there ("" none)
    uint32_t siblingMode;
    bool existing;           // the file itself is there, the BBS user's, 0640
    uint32_t mode;           // the mode the file must have
  };
  const std::vector<Situation> situations = {
      {"a new file in an empty directory", "", 0, false, 0600},
      {"a new file beside the league's files", "X.CHP", 0660, false, 0660},
      {"a new file beside another program's file", "notes.txt", 0664, false, 0664},
      {"a file replaced", "X.CHP", 0660, true, 0640},
  };
  int n = 0;
  for (const Way& way : Ways()) {
    for (const Situation& s : situations) {
      SCOPED_TRACE(std::string(way.name) + ", " + s.name);
      if (s.existing && way.name == std::string("CreateNew")) continue;
      const std::string dir = "game" + std::to_string(++n);
      MakeDir(dir, kBbs, 0755);
      if (!s.sibling.empty()) PutFile(dir + "/" + s.sibling, "league", kBbs, s.siblingMode);
      const std::string file = dir + "/X.DAT";
      if (s.existing) PutFile(file, "old", kBbs, 0640);
      ASSERT_EQ(WriteAsRoot(077, [&](FileSystem& fs) { way.write(fs, P(file)); }), 0);
      FileAttributes a = AttributesOf(file);
      EXPECT_EQ(a.owner, kBbs);
      EXPECT_EQ(a.group, kBbs);
      EXPECT_EQ(a.mode, s.mode);
      EXPECT_TRUE(UserMayOpen(kBbs, file));
    }
  }
}

// The other ways a name is changed: a directory made, a file renamed or
// removed, through a link planted for a directory of root's.
TEST_P(FileCreationTest, DirectoriesRenamesAndRemovesKeepToTheSameRules) {
  if (!Root()) GTEST_SKIP() << "needs root to make links and directories of other users";
  MakeDir("game", kBbs, 0750);
  PutFile("game/queued", "packet", kBbs, 0644);
  PlantLink("game/network", P("secret"), kBbs);
  struct Case {
    const char* name;
    std::function<void(FileSystem&)> act;
  } cases[] = {
      {"MakeDirectory", [&](FileSystem& fs) { fs.MakeDirectory(P("game/network/hands")); }},
      {"Rename", [&](FileSystem& fs) { fs.Rename(P("game/queued"), P("game/network/passwd")); }},
      {"Remove", [&](FileSystem& fs) { fs.Remove(P("game/network/passwd")); }},
      {"CreateTemporary", [&](FileSystem& fs) { fs.CreateTemporary(P("game/network/passwd")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteAsRoot(077, c.act), kAccessDenied);
    EXPECT_EQ(Get("secret/passwd"), "root's file");
    EXPECT_FALSE(Has("secret/hands"));
    EXPECT_TRUE(Has("game/queued"));
  }
  // A directory made as root under umask 077 is like its parent.
  ASSERT_EQ(WriteAsRoot(077, [&](FileSystem& fs) { fs.MakeDirectory(P("game/spool")); }), 0);
  FileAttributes a = AttributesOf("game/spool");
  EXPECT_EQ(a.owner, kBbs);
  EXPECT_EQ(a.group, kBbs);
  EXPECT_EQ(a.mode, 0750u);
  // Renaming or removing a link acts on the link, never on what it leads to.
  PlantLink("game/old.tmp", P("secret/passwd"), kBbs);
  ASSERT_EQ(WriteAsRoot(077, [&](FileSystem& fs) { fs.Remove(P("game/old.tmp")); }), 0);
  EXPECT_FALSE(Has("game/old.tmp"));
  PlantLink("game/target", P("secret/passwd"), kBbs);
  ASSERT_EQ(WriteAsRoot(077, [&](FileSystem& fs) { fs.Rename(P("game/queued"), P("game/target")); }), 0);
  EXPECT_FALSE(IsLink("game/target"));
  EXPECT_EQ(Get("game/target"), "packet");
  EXPECT_EQ(Get("secret/passwd"), "root's file");
}

INSTANTIATE_TEST_SUITE_P(MemAndPosix, FileCreationTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Posix" : "Mem"; });

}  // namespace
}  // namespace platform
