#include "platform/mem_file_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/run_time_error.h"
#include "platform/test_error_of.h"

namespace platform {
namespace {

TEST(MemFileSystemTest, AccessModes) {
  MemFileSystem fs;
  fs.AddDirectory("data");
  EXPECT_EQ(ErrorOf([&] { fs.Open("missing.dat", Access::kRead, Share::kNone); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { fs.Open("nodir/missing.dat", Access::kRead, Share::kNone); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { fs.Open("nodir/new.dat", Access::kReadWrite, Share::kNone); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { fs.Open("", Access::kRead, Share::kNone); }), kBadFileName);
  EXPECT_EQ(ErrorOf([&] { fs.Open("data", Access::kRead, Share::kNone); }), kAccessDenied);
  EXPECT_FALSE(fs.Has("missing.dat"));

  // kReadWrite and kAppend create an empty file; kWrite truncates.
  fs.Open("data/rw.dat", Access::kReadWrite, Share::kNone);
  EXPECT_TRUE(fs.Has("data/rw.dat"));
  EXPECT_EQ(fs.Get("data/rw.dat"), "");
  fs.Open("log.txt", Access::kAppend, Share::kNone)->Append("one\r\n");
  fs.Open("log.txt", Access::kAppend, Share::kNone)->Append("two\r\n");
  EXPECT_EQ(fs.Get("log.txt"), "one\r\ntwo\r\n");
  fs.Put("old.txt", "previous content");
  auto w = fs.Open("old.txt", Access::kWrite, Share::kNone);
  EXPECT_EQ(fs.Get("old.txt"), "");
  w->WriteAt(0, "new");
  EXPECT_EQ(fs.Get("old.txt"), "new");

  // A read-only handle refuses writes, a write-only one reads.
  fs.Put("ro.dat", "abc");
  auto r = fs.Open("ro.dat", Access::kRead, Share::kNone);
  EXPECT_EQ(ErrorOf([&] { r->WriteAt(0, "x"); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { r->Append("x"); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { r->Truncate(0); }), kAccessDenied);
  EXPECT_EQ(ErrorOf([&] { w->ReadAt(0, 1); }), kAccessDenied);
  EXPECT_EQ(fs.Get("ro.dat"), "abc");
}

TEST(MemFileSystemTest, ReadWriteAtOffsets) {
  MemFileSystem fs;
  auto f = fs.Open("rec.dat", Access::kReadWrite, Share::kNone);
  f->WriteAt(4, "EF");  // past the end: the gap fills with zero bytes
  EXPECT_EQ(fs.Get("rec.dat"), std::string("\0\0\0\0EF", 6));
  f->WriteAt(0, "ABCD");
  EXPECT_EQ(f->Size(), 6u);
  EXPECT_EQ(f->ReadAt(2, 3), "CDE");
  EXPECT_EQ(f->ReadAt(4, 100), "EF");
  EXPECT_EQ(f->ReadAt(6, 1), "");
  EXPECT_EQ(f->ReadAt(60, 1), "");
  f->Append("G");
  f->Truncate(3);
  EXPECT_EQ(fs.Get("rec.dat"), "ABC");
}

TEST(MemFileSystemTest, LockRules) {
  MemFileSystem fs;
  fs.Put("champ.chp", "1234");
  {
    auto excl = fs.Open("champ.chp", Access::kReadWrite, Share::kExclusive);
    EXPECT_EQ(ErrorOf([&] { fs.Open("champ.chp", Access::kRead, Share::kExclusive); }), kSharingRefused);
    EXPECT_EQ(ErrorOf([&] { fs.Open("champ.chp", Access::kRead, Share::kShared); }), kSharingRefused);
    // Single-node opens take no lock.
    EXPECT_EQ(fs.Open("champ.chp", Access::kRead, Share::kNone)->ReadAt(0, 4), "1234");
    excl->WriteAt(0, "9");
  }
  // Closed: the next exclusive open succeeds.
  EXPECT_EQ(fs.Open("champ.chp", Access::kRead, Share::kExclusive)->ReadAt(0, 4), "9234");

  // Shared opens coexist, and an exclusive open is allowed beside a shared
  // handle that stays open, whose operations are then refused until the
  // exclusive one closes.
  auto a = fs.Open("who.oln", Access::kReadWrite, Share::kShared);
  auto b = fs.Open("who.oln", Access::kReadWrite, Share::kShared);
  a->WriteAt(0, "node1");
  EXPECT_EQ(b->ReadAt(0, 5), "node1");
  EXPECT_EQ(fs.OpenCount("who.oln"), 2);
  {
    auto reset = fs.Open("who.oln", Access::kReadWrite, Share::kExclusive);
    EXPECT_EQ(ErrorOf([&] { a->ReadAt(0, 5); }), kSharingRefused);
    EXPECT_EQ(ErrorOf([&] { b->WriteAt(0, "x"); }), kSharingRefused);
    EXPECT_EQ(ErrorOf([&] { b->Size(); }), kSharingRefused);
    reset->Truncate(0);
  }
  EXPECT_EQ(a->Size(), 0u);
  a.reset();
  EXPECT_EQ(fs.OpenCount("who.oln"), 1);
}

TEST(MemFileSystemTest, HoldLockRefusesACountOfOpens) {
  MemFileSystem fs;
  fs.Put("champ.chp", "x");
  fs.HoldLock("champ.chp", 2);
  EXPECT_EQ(ErrorOf([&] { fs.Open("champ.chp", Access::kRead, Share::kShared); }), kSharingRefused);
  EXPECT_EQ(fs.Open("champ.chp", Access::kRead, Share::kNone)->ReadAt(0, 1), "x");  // not counted
  EXPECT_EQ(ErrorOf([&] { fs.Open("champ.chp", Access::kReadWrite, Share::kExclusive); }), kSharingRefused);
  EXPECT_EQ(ErrorOf([&] { fs.Open("champ.chp", Access::kRead, Share::kShared); }), 0);
}

// A small disk: each file takes whole blocks, so a file with room in its
// last block still grows while a new block (a new file) is refused with
// the full disk's error, and the refused write leaves its file as it was.
TEST(MemFileSystemTest, FullDiskRefusesANewBlockOnly) {
  MemFileSystem fs;
  fs.Put("QUINTARA.LOG", std::string(100, 'L'));
  fs.Put("filler", std::string(300, 'F'));
  fs.SetDiskSize(4, 128);  // 1 + 3 blocks: full
  EXPECT_EQ(fs.BlocksUsed(), 4u);
  struct Case {
    const char* what;
    std::function<void()> op;
    int number;
  } cases[] = {
      {"append into the log's last block", [&] { fs.Open("QUINTARA.LOG", Access::kAppend, Share::kNone)->Append(std::string(28, 'x')); }, 0},
      {"append one byte more", [&] { fs.Open("QUINTARA.LOG", Access::kAppend, Share::kNone)->Append("y"); }, kDiskFull},
      {"write past the end", [&] { fs.Open("QUINTARA.LOG", Access::kReadWrite, Share::kNone)->WriteAt(200, "z"); }, kDiskFull},
      {"overwrite in place", [&] { fs.Open("filler", Access::kReadWrite, Share::kNone)->WriteAt(0, "G"); }, 0},
      {"a new file's first byte", [&] { fs.Open("QUINTARA.ERR", Access::kAppend, Share::kNone)->Append("e"); }, kDiskFull},
      {"a new file made whole", [&] { fs.CreateNew("BUSY", "b"); }, kDiskFull},
      {"an empty new file", [&] { fs.CreateNew("EMPTY", ""); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.op), c.number) << c.what;
  EXPECT_EQ(fs.Get("QUINTARA.LOG"), std::string(100, 'L') + std::string(28, 'x'));
  EXPECT_EQ(fs.Get("QUINTARA.ERR"), "");
  EXPECT_FALSE(fs.Has("BUSY"));
  try {
    fs.Open("QUINTARA.LOG", Access::kAppend, Share::kNone)->Append("y");
  } catch (const RunTimeError& e) {
    EXPECT_EQ(std::string(e.what()), "QUINTARA.LOG: write: No space left on device");
  }
  // Room made is room to use.
  fs.Remove("filler");
  EXPECT_EQ(ErrorOf([&] { fs.Open("QUINTARA.ERR", Access::kAppend, Share::kNone)->Append("e"); }), 0);
}

TEST(MemFileSystemTest, FailWriteAfterFailsTheChosenWriteOnly) {
  MemFileSystem fs;
  fs.Put("a.dat", "aaaa");
  fs.Put("b.dat", "bbbb");
  auto f = fs.Open("a.dat", Access::kReadWrite, Share::kNone);
  fs.FailWriteAfter(3);
  f->WriteAt(0, "1");                                          // 1st
  f->Append("2");                                              // 2nd
  EXPECT_EQ(ErrorOf([&] { f->WriteAt(1, "XX"); }), kDiskMediaError);  // 3rd fails
  EXPECT_EQ(fs.Get("a.dat"), "1aaa2");
  f->Truncate(2);  // the injector is spent
  EXPECT_EQ(fs.Get("a.dat"), "1a");
  EXPECT_EQ(fs.writes(), 3);

  fs.FailWriteAfter(1);
  EXPECT_EQ(ErrorOf([&] { fs.Rename("b.dat", "a.dat"); }), kDiskMediaError);
  EXPECT_EQ(fs.Get("a.dat"), "1a");
  EXPECT_EQ(fs.Get("b.dat"), "bbbb");
  fs.FailWriteAfter(2);
  fs.FailWriteAfter(0);  // off
  f->Append("3");
  f->Append("4");
  EXPECT_EQ(fs.Get("a.dat"), "1a34");
}

TEST(MemFileSystemTest, RenameReplacesAndRemoveDeletes) {
  MemFileSystem fs;
  fs.Put("new.tmp", "fresh");
  fs.Put("target.dat", "stale");
  auto open = fs.Open("new.tmp", Access::kRead, Share::kNone);
  fs.Rename("new.tmp", "target.dat");
  EXPECT_FALSE(fs.Has("new.tmp"));
  EXPECT_EQ(fs.Get("target.dat"), "fresh");
  EXPECT_EQ(open->ReadAt(0, 5), "fresh");  // the handle follows its file
  EXPECT_EQ(ErrorOf([&] { fs.Rename("new.tmp", "x"); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { fs.Rename("target.dat", "nodir/x"); }), kPathNotFound);

  fs.Remove("target.dat");
  EXPECT_FALSE(fs.Exists("target.dat"));
  EXPECT_EQ(open->ReadAt(0, 5), "fresh");
  EXPECT_EQ(ErrorOf([&] { fs.Remove("target.dat"); }), kFileNotFound);
  EXPECT_EQ(fs.FileNames(), std::vector<std::string>{});
}

TEST(MemFileSystemTest, ExistsAndIsDirectory) {
  MemFileSystem fs;
  fs.Put("BBS/NODE1/DOOR.SYS", "x");
  fs.AddDirectory("empty");
  EXPECT_TRUE(fs.Exists("BBS/NODE1/DOOR.SYS"));
  EXPECT_TRUE(fs.Exists("./BBS/NODE1/DOOR.SYS"));
  EXPECT_FALSE(fs.Exists("BBS/NODE1"));
  EXPECT_TRUE(fs.IsDirectory("BBS/NODE1"));
  EXPECT_TRUE(fs.IsDirectory("BBS/NODE1/"));
  EXPECT_TRUE(fs.IsDirectory("empty"));
  EXPECT_FALSE(fs.IsDirectory("BBS/NODE1/DOOR.SYS"));
  EXPECT_FALSE(fs.IsDirectory("BB"));
}

TEST(MemFileSystemTest, ResolveDosName) {
  MemFileSystem fs;
  fs.Put("BBS/Node1/door.sys", "");
  fs.Put("BBS/Node1/DORINFO1.DEF", "");
  fs.Put("/srv/Bulletins/Quint.ans", "");
  fs.AddDirectory("Drops");
  struct Case {
    const char* name;
    const char* resolved;
  } cases[] = {
      {"BBS\\NODE1\\DOOR.SYS", "BBS/Node1/door.sys"},
      {"bbs/node1/dorinfo1.def", "BBS/Node1/DORINFO1.DEF"},
      {"BBS\\NODE1\\", "BBS/Node1/"},
      {"bbs\\node1\\NEW.TXT", "BBS/Node1/NEW.TXT"},  // new file: written name kept
      {"bbs\\node9\\DOOR.SYS", "BBS/node9/DOOR.SYS"},
      {"\\SRV\\BULLETINS\\QUINT.ANS", "/srv/Bulletins/Quint.ans"},
      {"drops", "Drops"},
      {".\\bbs\\NODE1\\door.SYS", "./BBS/Node1/door.sys"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fs.ResolveDosName(c.name), c.resolved) << c.name;
}

}  // namespace
}  // namespace platform
