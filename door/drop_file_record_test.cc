#include "door/drop_file_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(DropFileRecord, NamesAndText) {
  EXPECT_EQ(DropRecordFileName("QUINTARA", 1), "QUINTARA.N1");
  EXPECT_EQ(DropRecordFileName("QUINTARA", 250), "QUINTARA.N250");
  DropFileStamp stamp{"/srv/bbs/node1/DOOR.SYS", 1781870400123456789, 0x0123456789abcdefull};
  const std::string text = "/srv/bbs/node1/DOOR.SYS\r\n1781870400123456789\r\n0123456789abcdef\r\n";
  EXPECT_EQ(EncodeDropRecord(stamp), text);
  std::optional<DropFileStamp> back = DecodeDropRecord(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->path, stamp.path);
  EXPECT_EQ(back->modified, stamp.modified);
  EXPECT_EQ(back->hash, stamp.hash);
  // Texts that are no record: nothing, never a record of other numbers.
  for (const char* bad : {"", "DOOR.SYS\r\n", "DOOR.SYS\r\n12\r\n", "\r\n12\r\n0123456789abcdef\r\n",
                          "DOOR.SYS\r\n-12\r\n0123456789abcdef\r\n", "DOOR.SYS\r\n12x\r\n0123456789abcdef\r\n",
                          "DOOR.SYS\r\n12\r\n0123456789abcdeg\r\n", "DOOR.SYS\r\n12\r\n123\r\n",
                          "DOOR.SYS\r\n12\r\n0123456789abcdef\r\nmore\r\n"}) {
    EXPECT_FALSE(DecodeDropRecord(bad)) << bad;
  }
  // The hash tells lines apart, and where one ends.
  EXPECT_NE(DropFileHash({"ab", "c"}), DropFileHash({"a", "bc"}));
  EXPECT_NE(DropFileHash({"Wanda Tester"}), DropFileHash({"Bob Player"}));
  EXPECT_EQ(DropFileHash({"x", "y"}), DropFileHash({"x", "y"}));
}

// A drop file against the node's record: the very file the last visit read
// (the same lines and the same time) is refused, and so is one changed
// before that visit ended; everything else is this visit's.
TEST(DropFileRecord, AgeOfADropFile) {
  const DropFileStamp last{"/bbs/node1/DOOR.SYS", 1000, 77};
  struct Case {
    const char* why;
    DropFileStamp file;
    const DropFileStamp* record;  // the node's record, none for a first visit
    std::optional<int64_t> ended;
    DropFileAge age;
  };
  const std::vector<Case> cases = {
      {"no record: the node's first visit", {"/bbs/node1/DOOR.SYS", 1000, 77}, nullptr, std::nullopt,
       DropFileAge::kFresh},
      {"the very file again", {"/bbs/node1/DOOR.SYS", 1000, 77}, &last, 2000, DropFileAge::kReadBefore},
      {"the very file, reached by another path", {"/bbs/NODE1/door.sys", 1000, 77}, &last, 2000,
       DropFileAge::kReadBefore},
      {"the very file, the record's own time unknown", {"/bbs/node1/DOOR.SYS", 1000, 77}, &last, std::nullopt,
       DropFileAge::kReadBefore},
      {"the same lines written anew after the visit", {"/bbs/node1/DOOR.SYS", 2500, 77}, &last, 2000,
       DropFileAge::kFresh},
      {"other lines written after the visit", {"/bbs/node1/DOOR.SYS", 2500, 78}, &last, 2000, DropFileAge::kFresh},
      {"written the moment the visit ended", {"/bbs/node1/DOOR.SYS", 2000, 78}, &last, 2000, DropFileAge::kFresh},
      {"other lines written during the last visit", {"/bbs/node1/DOOR.SYS", 1500, 78}, &last, 2000,
       DropFileAge::kOlderThanLastVisit},
      {"an older file elsewhere", {"/bbs/node1/temp/DOOR.SYS", 10, 99}, &last, 2000,
       DropFileAge::kOlderThanLastVisit},
      {"the same lines, older than the file read", {"/bbs/node1/DOOR.SYS", 500, 77}, &last, 2000,
       DropFileAge::kOlderThanLastVisit},
  };
  for (const Case& c : cases) {
    std::optional<DropFileStamp> record;
    if (c.record) record = *c.record;
    EXPECT_EQ(JudgeDropFile(c.file, record, c.ended), c.age) << c.why;
  }
}

}  // namespace
