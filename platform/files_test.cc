#include "platform/files.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/mem_file_system.h"
#include "platform/run_time_error.h"
#include "platform/test_error_of.h"

namespace platform {
namespace {

TEST(FilesTest, ReadWholeFile) {
  MemFileSystem fs;
  std::string big(200000, 'q');
  big[199999] = '\x1a';
  fs.Put("QUINTARA.ANS", big);
  EXPECT_EQ(ReadWholeFile(fs, "QUINTARA.ANS", Share::kShared), big);
  fs.Put("empty", "");
  EXPECT_EQ(ReadWholeFile(fs, "empty", Share::kNone), "");
  EXPECT_EQ(ErrorOf([&] { ReadWholeFile(fs, "nothere", Share::kNone); }), kFileNotFound);
  EXPECT_EQ(fs.OpenCount("QUINTARA.ANS"), 0);
}

TEST(FilesTest, ReplaceWholeFileGoesThroughATemporary) {
  MemFileSystem fs;
  fs.Put("BULL.ASC", "old bulletin");
  ReplaceWholeFile(fs, "BULL.ASC", "new bulletin\r\n");
  EXPECT_EQ(fs.Get("BULL.ASC"), "new bulletin\r\n");
  EXPECT_EQ(fs.FileNames(), std::vector<std::string>{"BULL.ASC"});
  // Counted writes: the content, then the rename.
  EXPECT_EQ(fs.writes(), 2);

  ReplaceWholeFile(fs, "FRESH.TXT", "");
  EXPECT_TRUE(fs.Has("FRESH.TXT"));
  EXPECT_EQ(fs.Get("FRESH.TXT"), "");
}

TEST(FilesTest, ReplaceWholeFileFailureLeavesTheOldFileAndNoTemporary) {
  for (int failing : {1, 2}) {  // the content write, then the rename
    MemFileSystem fs;
    fs.Put("BULL.ASC", "old bulletin");
    fs.FailWriteAfter(failing);
    EXPECT_EQ(ErrorOf([&] { ReplaceWholeFile(fs, "BULL.ASC", "new"); }), kDiskMediaError) << failing;
    EXPECT_EQ(fs.Get("BULL.ASC"), "old bulletin") << failing;
    EXPECT_EQ(fs.FileNames(), std::vector<std::string>{"BULL.ASC"}) << failing;
  }
  // Another node writing a temporary of the same file, or anything at the
  // name a temporary once had: left alone, and this replace still done.
  MemFileSystem fs;
  fs.Put("BULL.ASC", "old");
  TemporaryFile other = fs.CreateTemporary("BULL.ASC");
  other.file->WriteAt(0, "theirs");
  auto planted = fs.Open("BULL.ASC.tmp", Access::kWrite, Share::kExclusive);
  planted->WriteAt(0, "planted");
  ReplaceWholeFile(fs, "BULL.ASC", "mine");
  EXPECT_EQ(fs.Get("BULL.ASC"), "mine");
  EXPECT_EQ(fs.Get(other.path), "theirs");
  EXPECT_EQ(fs.Get("BULL.ASC.tmp"), "planted");
  EXPECT_EQ(fs.FileNames(), (std::vector<std::string>{other.path, "BULL.ASC", "BULL.ASC.tmp"}));
}

TEST(FilesTest, TemporariesAreFreshHiddenNamesBesideTheFile) {
  MemFileSystem fs;
  fs.AddDirectory("text");
  TemporaryFile a = fs.CreateTemporary("text/BULL.ASC");
  TemporaryFile b = fs.CreateTemporary("text/BULL.ASC");
  EXPECT_NE(a.path, b.path);
  for (const std::string& path : {a.path, b.path}) {
    EXPECT_EQ(path.substr(0, 15), "text/.BULL.ASC.") << path;
    EXPECT_EQ(path.size(), 21u) << path;
  }
  // One a stopped program left (no handle holds it) goes with the next.
  a.file.reset();
  TemporaryFile c = fs.CreateTemporary("text/BULL.ASC");
  EXPECT_FALSE(fs.Has(a.path));
  EXPECT_TRUE(fs.Has(b.path));
}

TEST(FilesTest, Records) {
  MemFileSystem fs;
  auto f = fs.Open("REC.DAT", Access::kReadWrite, Share::kNone);
  EXPECT_EQ(RecordCount(*f, 4), 0u);
  WriteRecord(*f, 1, "AAAA");
  WriteRecord(*f, 3, "CCCC");
  EXPECT_EQ(fs.Get("REC.DAT"), std::string("AAAA\0\0\0\0CCCC", 12));
  WriteRecord(*f, 2, "BBBB");
  f->Append("DD");  // a torn last record does not count
  EXPECT_EQ(RecordCount(*f, 4), 3u);
  EXPECT_EQ(ReadRecord(*f, 1, 4), "AAAA");
  EXPECT_EQ(ReadRecord(*f, 3, 4), "CCCC");
  EXPECT_EQ(ReadRecord(*f, 4, 4), "");
  EXPECT_EQ(ReadRecord(*f, 0, 4), "");
  EXPECT_EQ(ErrorOf([&] { WriteRecord(*f, 0, "ZZZZ"); }), kBadRecordNumber);
}

TEST(FilesTest, WithDirSeparator) {
  struct Case {
    const char* dir;
    const char* with;
  } cases[] = {{"", ""}, {"C:\\BBS\\", "C:\\BBS\\"}, {"bbs/", "bbs/"}, {"bbs", "bbs/"}, {"/srv/node1", "/srv/node1/"}};
  for (const Case& c : cases) EXPECT_EQ(WithDirSeparator(c.dir), c.with) << c.dir;
}

}  // namespace
}  // namespace platform
