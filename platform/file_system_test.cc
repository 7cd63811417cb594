// Behaviour both file systems share: the in-memory one the tests use must
// act as the real one does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/mem_file_system.h"
#include "platform/posix_file_system.h"
#include "platform/run_time_error.h"
#include "platform/test_error_of.h"

namespace platform {
namespace {

class FileSystemTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      char dir[] = "/tmp/quintara-fs-XXXXXX";
      ASSERT_NE(mkdtemp(dir), nullptr);
      root_ = std::string(dir) + "/";
      fs_ = std::make_unique<PosixFileSystem>(20);
    } else {
      fs_ = std::make_unique<MemFileSystem>();
    }
  }
  void TearDown() override {
    fs_.reset();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  bool Real() const { return GetParam(); }
  std::string P(const std::string& rel) const { return root_ + rel; }
  void Put(const std::string& rel, const std::string& content) {
    if (Real()) {
      std::ofstream(P(rel), std::ios::binary) << content;
    } else {
      static_cast<MemFileSystem&>(*fs_).Put(rel, content);
    }
  }
  std::string Get(const std::string& rel) {
    if (!Real()) return static_cast<MemFileSystem&>(*fs_).Get(rel);
    std::ifstream in(P(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void MakeDir(const std::string& rel) {
    if (Real()) {
      std::filesystem::create_directories(P(rel));
    } else {
      static_cast<MemFileSystem&>(*fs_).AddDirectory(rel);
    }
  }
  std::unique_ptr<File> Open(const std::string& rel, Access a, Share s) { return fs_->Open(P(rel), a, s); }

  std::string root_;
  std::unique_ptr<FileSystem> fs_;
};

TEST_P(FileSystemTest, OpenErrors) {
  MakeDir("data");
  struct Case {
    const char* rel;
    Access access;
    int error;
  } cases[] = {
      {"missing.dat", Access::kRead, kFileNotFound},
      {"nodir/missing.dat", Access::kRead, kPathNotFound},
      {"nodir/new.dat", Access::kReadWrite, kPathNotFound},
      {"nodir/new.dat", Access::kAppend, kPathNotFound},
      {"data", Access::kRead, kAccessDenied},
      {"data", Access::kReadWrite, kAccessDenied},
  };
  for (const Case& c : cases) {
    for (Share share : {Share::kNone, Share::kShared, Share::kExclusive})
      EXPECT_EQ(ErrorOf([&] { Open(c.rel, c.access, share); }), c.error) << c.rel << " " << int(share);
  }
  EXPECT_EQ(ErrorOf([&] { fs_->Open("", Access::kRead, Share::kNone); }), kBadFileName);
  EXPECT_FALSE(fs_->Exists(P("missing.dat")));
}

TEST_P(FileSystemTest, AccessModes) {
  Open("rw.dat", Access::kReadWrite, Share::kShared);
  EXPECT_TRUE(fs_->Exists(P("rw.dat")));
  EXPECT_EQ(Get("rw.dat"), "");
  Open("log.txt", Access::kAppend, Share::kExclusive)->Append("one\r\n");
  Open("log.txt", Access::kAppend, Share::kShared)->Append("two\r\n");
  Open("log.txt", Access::kReadWrite, Share::kShared)->Append("three\r\n");
  EXPECT_EQ(Get("log.txt"), "one\r\ntwo\r\nthree\r\n");

  Put("old.txt", "previous content");
  for (Share share : {Share::kNone, Share::kShared, Share::kExclusive}) {
    auto w = Open("old.txt", Access::kWrite, share);
    EXPECT_EQ(Get("old.txt"), "");
    w->WriteAt(0, "new");
    EXPECT_EQ(w->Size(), 3u);
    EXPECT_EQ(ErrorOf([&] { w->ReadAt(0, 1); }), kAccessDenied);
  }
  EXPECT_EQ(Get("old.txt"), "new");

  auto r = Open("old.txt", Access::kRead, Share::kShared);
  EXPECT_EQ(ErrorOf([&] { r->WriteAt(0, "x"); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { r->Append("x"); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { r->Truncate(0); }), kAccessDenied);
  auto a = Open("old.txt", Access::kAppend, Share::kNone);
  EXPECT_EQ(ErrorOf([&] { a->WriteAt(0, "x"); }), kAccessDenied);
  EXPECT_EQ(Get("old.txt"), "new");
}

TEST_P(FileSystemTest, ReadWriteAtOffsets) {
  auto f = Open("rec.dat", Access::kReadWrite, Share::kShared);
  f->WriteAt(4, "EF");
  EXPECT_EQ(Get("rec.dat"), std::string("\0\0\0\0EF", 6));
  f->WriteAt(0, "ABCD");
  EXPECT_EQ(f->Size(), 6u);
  EXPECT_EQ(f->ReadAt(2, 3), "CDE");
  EXPECT_EQ(f->ReadAt(4, 100), "EF");
  EXPECT_EQ(f->ReadAt(6, 1), "");
  EXPECT_EQ(f->ReadAt(600, 1), "");
  f->Truncate(3);
  f->Sync();
  EXPECT_EQ(Get("rec.dat"), "ABC");
}

TEST_P(FileSystemTest, LockRules) {
  Put("champ.chp", "1234");
  {
    auto excl = Open("champ.chp", Access::kReadWrite, Share::kExclusive);
    EXPECT_EQ(ErrorOf([&] { Open("champ.chp", Access::kRead, Share::kExclusive); }), kSharingRefused);
    EXPECT_EQ(ErrorOf([&] { Open("champ.chp", Access::kReadWrite, Share::kShared); }), kSharingRefused);
    // A refused open for writing leaves the holder's content alone.
    EXPECT_EQ(ErrorOf([&] { Open("champ.chp", Access::kWrite, Share::kExclusive); }), kSharingRefused);
    EXPECT_EQ(Open("champ.chp", Access::kRead, Share::kNone)->ReadAt(0, 4), "1234");
    excl->WriteAt(0, "9");
    EXPECT_EQ(excl->ReadAt(0, 4), "9234");
  }
  EXPECT_EQ(Open("champ.chp", Access::kRead, Share::kExclusive)->ReadAt(0, 4), "9234");

  auto a = Open("who.oln", Access::kReadWrite, Share::kShared);
  auto b = Open("who.oln", Access::kReadWrite, Share::kShared);
  a->WriteAt(0, "node1");
  EXPECT_EQ(b->ReadAt(0, 5), "node1");
  {
    auto reset = Open("who.oln", Access::kReadWrite, Share::kExclusive);
    EXPECT_EQ(ErrorOf([&] { a->ReadAt(0, 5); }), kSharingRefused);
    EXPECT_EQ(ErrorOf([&] { b->WriteAt(0, "x"); }), kSharingRefused);
    EXPECT_EQ(ErrorOf([&] { b->Append("x"); }), kSharingRefused);
    EXPECT_EQ(ErrorOf([&] { b->Size(); }), kSharingRefused);
    reset->Truncate(0);
  }
  EXPECT_EQ(a->Size(), 0u);
  b->WriteAt(0, "node2");
  EXPECT_EQ(a->ReadAt(0, 5), "node2");
}

TEST_P(FileSystemTest, RenameAndRemove) {
  Put("new.tmp", "fresh");
  Put("target.dat", "stale");
  auto open = Open("new.tmp", Access::kRead, Share::kNone);
  fs_->Rename(P("new.tmp"), P("target.dat"));
  EXPECT_FALSE(fs_->Exists(P("new.tmp")));
  EXPECT_EQ(Get("target.dat"), "fresh");
  EXPECT_EQ(open->ReadAt(0, 5), "fresh");
  EXPECT_EQ(ErrorOf([&] { fs_->Rename(P("new.tmp"), P("x")); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { fs_->Rename(P("target.dat"), P("nodir/x")); }), kPathNotFound);

  fs_->Remove(P("target.dat"));
  EXPECT_FALSE(fs_->Exists(P("target.dat")));
  EXPECT_EQ(open->ReadAt(0, 5), "fresh");
  EXPECT_EQ(ErrorOf([&] { fs_->Remove(P("target.dat")); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { fs_->Remove(P("nodir/target.dat")); }), kPathNotFound);
}

TEST_P(FileSystemTest, ReplaceWholeFile) {
  Put("BULL.ASC", "old bulletin");
  ReplaceWholeFile(*fs_, P("BULL.ASC"), "new\r\n");
  EXPECT_EQ(Get("BULL.ASC"), "new\r\n");
  EXPECT_FALSE(fs_->Exists(P("BULL.ASC.tmp")));
  EXPECT_EQ(ReadWholeFile(*fs_, P("BULL.ASC"), Share::kShared), "new\r\n");
}

// A file's time of change grows with every change of its content, whether
// written in place or replaced whole; a directory or a missing file has
// none.
TEST_P(FileSystemTest, ModifiedTimeGrowsWithEveryChange) {
  Put("a.txt", "one");
  std::optional<int64_t> first = fs_->ModifiedTime(P("a.txt"));
  ASSERT_TRUE(first);
  if (Real()) {
    // The file system's clock is coarser than a nanosecond: step past it.
    std::filesystem::last_write_time(P("a.txt"), std::filesystem::last_write_time(P("a.txt")) - std::chrono::seconds(2));
    first = fs_->ModifiedTime(P("a.txt"));
  }
  Open("a.txt", Access::kAppend, Share::kNone)->Append("two");
  std::optional<int64_t> second = fs_->ModifiedTime(P("a.txt"));
  ASSERT_TRUE(second);
  EXPECT_GT(*second, *first);
  if (Real()) {
    std::filesystem::last_write_time(P("a.txt"), std::filesystem::last_write_time(P("a.txt")) - std::chrono::seconds(2));
    second = fs_->ModifiedTime(P("a.txt"));
  }
  ReplaceWholeFile(*fs_, P("a.txt"), "three");
  std::optional<int64_t> third = fs_->ModifiedTime(P("a.txt"));
  ASSERT_TRUE(third);
  EXPECT_GT(*third, *second);
  MakeDir("d");
  EXPECT_FALSE(fs_->ModifiedTime(P("d")));
  EXPECT_FALSE(fs_->ModifiedTime(P("missing.txt")));
}

TEST_P(FileSystemTest, ExistsAndIsDirectory) {
  MakeDir("BBS/NODE1");
  Put("BBS/NODE1/DOOR.SYS", "x");
  EXPECT_TRUE(fs_->Exists(P("BBS/NODE1/DOOR.SYS")));
  EXPECT_FALSE(fs_->Exists(P("BBS/NODE1")));
  EXPECT_FALSE(fs_->Exists(P("BBS/NODE1/door.sys")));  // names are exact until resolved
  EXPECT_TRUE(fs_->IsDirectory(P("BBS/NODE1")));
  EXPECT_TRUE(fs_->IsDirectory(P("BBS/NODE1/")));
  EXPECT_FALSE(fs_->IsDirectory(P("BBS/NODE1/DOOR.SYS")));
  EXPECT_FALSE(fs_->IsDirectory(P("BB")));
}

// Directories: the regular files of one listed in name order, a directory
// made once, and a file created only where nothing has its name.
TEST_P(FileSystemTest, ListMakeDirectoryAndCreateNew) {
  MakeDir("spool/sub");
  Put("spool/b.txt", "b");
  Put("spool/a.txt", "a");
  EXPECT_EQ(fs_->ListFiles(P("spool")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(ErrorOf([&] { fs_->ListFiles(P("none")); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { fs_->ListFiles(P("spool/a.txt")); }), kPathNotFound);

  fs_->MakeDirectory(P("made"));
  EXPECT_TRUE(fs_->IsDirectory(P("made")));
  fs_->MakeDirectory(P("made"));  // already there: left alone
  EXPECT_EQ(fs_->ListFiles(P("made")), std::vector<std::string>{});
  EXPECT_EQ(ErrorOf([&] { fs_->MakeDirectory(P("no/such")); }), kPathNotFound);
  EXPECT_NE(ErrorOf([&] { fs_->MakeDirectory(P("spool/a.txt")); }), 0);

  EXPECT_TRUE(fs_->CreateNew(P("made/flag.bsy"), "123"));
  EXPECT_EQ(Get("made/flag.bsy"), "123");
  EXPECT_FALSE(fs_->CreateNew(P("made/flag.bsy"), "456"));
  EXPECT_EQ(Get("made/flag.bsy"), "123");
  EXPECT_FALSE(fs_->CreateNew(P("spool/sub"), "x"));
  EXPECT_EQ(ErrorOf([&] { fs_->CreateNew(P("no/flag"), "x"); }), kPathNotFound);
}

TEST_P(FileSystemTest, ListEntries) {
  MakeDir("spool/sub");
  MakeDir("spool/Empty");
  Put("spool/b.txt", "b");
  Put("spool/a.txt", "a");
  Put("spool/sub/deeper.txt", "d");
  EXPECT_EQ(fs_->ListEntries(P("spool")), (std::vector<std::string>{"Empty", "a.txt", "b.txt", "sub"}));
  EXPECT_EQ(fs_->ListEntries(P("spool/")), (std::vector<std::string>{"Empty", "a.txt", "b.txt", "sub"}));
  EXPECT_EQ(fs_->ListEntries(P("spool/Empty")), std::vector<std::string>{});
  EXPECT_EQ(fs_->ListEntries(P("none")), std::vector<std::string>{});
  EXPECT_EQ(fs_->ListEntries(P("spool/a.txt")), std::vector<std::string>{});
}

TEST_P(FileSystemTest, ResolveDosName) {
  MakeDir("BBS/Node1");
  MakeDir("Drops");
  Put("BBS/Node1/door.sys", "");
  Put("BBS/Node1/DORINFO1.DEF", "");
  MakeDir("Deep/Level1/Level2");
  Put("Deep/Level1/Level2/leaf.dat", "");
  // Entries that differ only in case.
  MakeDir("Twin");
  Put("Twin/DATA.TXT", "");
  Put("Twin/data.txt", "");
  MakeDir("Mixed/nodes");
  Put("Mixed/NODES", "");
  Put("Mixed/nodes/node1.cfg", "");
  MakeDir("Long/DATA");
  MakeDir("Long/Data/Sub");
  Put("Long/Data/Sub/x.txt", "");
  struct Case {
    std::string name;
    std::string resolved;
    bool exists;
  } cases[] = {
      {"BBS\\NODE1\\DOOR.SYS", "BBS/Node1/door.sys", true},
      {"bbs/node1/dorinfo1.def", "BBS/Node1/DORINFO1.DEF", true},
      {"BBS\\NODE1\\", "BBS/Node1/", true},
      {"bbs\\node1\\NEW.TXT", "BBS/Node1/NEW.TXT", false},  // a new file keeps its name
      {"bbs\\node9\\DOOR.SYS", "BBS/node9/DOOR.SYS", false},
      {"drops", "Drops", true},
      {"DROPS\\..\\bbs\\Node1\\DOOR.sys", "Drops/../BBS/Node1/door.sys", true},
      // Several components, every one in another case; a directory as the
      // last component.
      {"DEEP\\LEVEL1\\LEVEL2\\LEAF.DAT", "Deep/Level1/Level2/leaf.dat", true},
      {"deep\\level1", "Deep/Level1", true},
      {"deep\\LEVEL1\\level2\\", "Deep/Level1/Level2/", true},
      // Twins: the name as written wins, otherwise the first in name order.
      {"twin\\data.txt", "Twin/data.txt", true},
      {"TWIN\\DATA.TXT", "Twin/DATA.TXT", true},
      {"twin\\Data.Txt", "Twin/DATA.TXT", true},
      // A file and a directory: the directory where the name goes on.
      {"mixed\\Nodes", "Mixed/NODES", true},
      {"mixed\\Nodes\\NODE1.CFG", "Mixed/nodes/node1.cfg", true},
      {"mixed\\Nodes\\", "Mixed/nodes/", true},
      {"mixed\\Nodes\\NEW.CFG", "Mixed/nodes/NEW.CFG", false},
      // Two directories: the one under which the rest reaches furthest.
      {"long\\data\\sub\\X.TXT", "Long/Data/Sub/x.txt", true},
      {"long\\data\\sub\\NEW.TXT", "Long/Data/Sub/NEW.TXT", false},
      {"long\\data\\NEW.TXT", "Long/DATA/NEW.TXT", false},
      // Nothing below a missing component is matched.
      {"deep\\missing\\level2\\LEAF.DAT", "Deep/missing/level2/LEAF.DAT", false},
      {"NODIR\\..\\bbs\\node1\\door.sys", "NODIR/../bbs/node1/door.sys", false},
      {"bbs\\node1\\door.sys\\x", "BBS/Node1/door.sys/x", false},
      // Dot components and doubled separators stand as written.
      {".\\bbs\\.\\NODE1\\door.sys", "./BBS/./Node1/door.sys", true},
      {"deep\\level1\\..\\LEVEL1\\level2", "Deep/Level1/../Level1/Level2", true},
      {"DEEP\\\\LEVEL1", "Deep//Level1", true},
      {"", "", true},
  };
  std::string root = root_;
  std::replace(root.begin(), root.end(), '/', '\\');
  for (const Case& c : cases) {
    EXPECT_EQ(fs_->ResolveDosName(root + c.name), root_ + c.resolved) << c.name;
    EXPECT_EQ(fs_->Exists(root_ + c.resolved) || fs_->IsDirectory(root_ + c.resolved), c.exists) << c.resolved;
  }
}

INSTANTIATE_TEST_SUITE_P(MemAndPosix, FileSystemTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Posix" : "Mem"; });

}  // namespace
}  // namespace platform
