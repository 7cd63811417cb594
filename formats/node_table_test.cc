#include "formats/node_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"
#include "platform/mem_file_system.h"
#include "platform/run_time_error.h"
#include "platform/test_sysop_file.h"

namespace {

const std::string k40(40, ' ');

std::string Record(const std::string& address, const std::string& irq, const std::string& dir) {
  std::string r = address + irq + dir;
  r.resize(46, ' ');
  return r;
}

TEST(NodeTableTest, NewTableBytes) {
  std::string table = NewNodeTableBytes();
  ASSERT_EQ(table.size(), 250u * 46u);
  EXPECT_EQ(table.substr(0, 46), "03F84 " + k40);
  EXPECT_EQ(table.substr(46, 46), "02F83 " + k40);
  EXPECT_EQ(table.substr(92, 46), "03E84 " + k40);
  EXPECT_EQ(table.substr(138, 46), "02E83 " + k40);
  for (int node = 5; node <= 250; ++node) {
    ASSERT_EQ(table.substr(static_cast<size_t>(node - 1) * 46, 46), "00000 " + k40) << node;
  }
  platform::MemFileSystem files;
  CreateNodeTable(files, "DOORINFO.DAT");
  EXPECT_EQ(files.Get("DOORINFO.DAT"), table);
  NodeEntry fourth = ReadNodeEntry(files, "DOORINFO.DAT", 4, platform::Share::kNone);
  EXPECT_EQ(fourth.PortAddress, "02E8");
  EXPECT_EQ(fourth.PortIrq, "3 ");
  EXPECT_EQ(fourth.DropFileDir, k40);
}

TEST(NodeTableTest, CreatingKeepsTheFileTheSysopPlaced) {
  platform::SysopFileCases::Run("DOORINFO.DAT", NewNodeTableBytes(),
                                [](platform::FileSystem& fs, const std::string& path) { CreateNodeTable(fs, path); });
}

TEST(NodeTableTest, EncodePadsAndCutsEveryField) {
  struct Case {
    NodeEntry entry;
    std::string bytes;
  } cases[] = {
      {{"03F8", "4 ", "C:\\WC30\\WCWORK\\NODE1\\"}, Record("03F8", "4 ", "C:\\WC30\\WCWORK\\NODE1\\")},
      {{"3F8", "4", ""}, Record("3F8 ", "4 ", "")},
      {{"03F8XX", "123", std::string(50, 'd')}, Record("03F8", "12", std::string(40, 'd'))},
      {{"", "", ""}, std::string(46, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeNodeEntry(c.entry), c.bytes);
    NodeEntry back = DecodeNodeEntry(c.bytes);
    EXPECT_EQ(EncodeNodeEntry(back), c.bytes);
    EXPECT_EQ(back.PortAddress.size(), 4u);
    EXPECT_EQ(back.PortIrq.size(), 2u);
    EXPECT_EQ(back.DropFileDir.size(), 40u);
  }
  // Bytes are kept as they are, those of other code pages included; control
  // codes read as blanks.
  std::string binary(46, '\0');
  binary[0] = '\xff';
  NodeEntry odd = DecodeNodeEntry(binary);
  EXPECT_EQ(odd.PortAddress, "\xff   ");
  EXPECT_EQ(EncodeNodeEntry(odd), "\xff" + std::string(45, ' '));
}

TEST(NodeTableTest, ShortRecordsAndUnknownNodesGiveTheBlankEntry) {
  NodeEntry blank = BlankNodeEntry();
  EXPECT_EQ(EncodeNodeEntry(blank), std::string(46, ' '));
  EXPECT_EQ(EncodeNodeEntry(DecodeNodeEntry("03F84 ")), std::string(46, ' '));

  platform::MemFileSystem files;
  std::string table = NewNodeTableBytes();
  files.Put("FULL.DAT", table);
  files.Put("SHORT.DAT", table.substr(0, 3 * 46 + 20));  // node 4 is cut short
  files.Put("EMPTY.DAT", "");
  struct Case {
    const char* path;
    int node;
    std::string bytes;
  } cases[] = {
      {"FULL.DAT", 1, "03F84 " + k40},   {"FULL.DAT", 250, "00000 " + k40},
      {"FULL.DAT", 0, std::string(46, ' ')},   {"FULL.DAT", -3, std::string(46, ' ')},
      {"FULL.DAT", 251, std::string(46, ' ')}, {"SHORT.DAT", 3, "03E84 " + k40},
      {"SHORT.DAT", 4, std::string(46, ' ')},  {"SHORT.DAT", 200, std::string(46, ' ')},
      {"EMPTY.DAT", 1, std::string(46, ' ')},  {"MISSING.DAT", 1, std::string(46, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeNodeEntry(ReadNodeEntry(files, c.path, c.node, platform::Share::kShared)), c.bytes)
        << c.path << " node " << c.node;
  }
  // Reading never creates the file.
  EXPECT_FALSE(files.Has("MISSING.DAT"));
}

TEST(NodeTableTest, MissingDirectoryIsAnError) {
  platform::MemFileSystem files;
  try {
    ReadNodeEntry(files, "NOWHERE/DOORINFO.DAT", 1, platform::Share::kNone);
    ADD_FAILURE() << "no error for a missing directory";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.number(), platform::kPathNotFound);
  }
}

TEST(NodeTableTest, WriteOneRecord) {
  platform::MemFileSystem files;
  CreateNodeTable(files, "DOORINFO.DAT");
  NodeEntry entry{"02F8", "3 ", "C:\\PCB\\NODE7\\"};
  WriteNodeEntry(files, "DOORINFO.DAT", 7, entry, platform::Share::kExclusive);
  std::string expected = NewNodeTableBytes();
  expected.replace(6 * 46, 46, Record("02F8", "3 ", "C:\\PCB\\NODE7\\"));
  EXPECT_EQ(files.Get("DOORINFO.DAT"), expected);

  // A table shorter than the record is filled with default records first.
  files.Put("SHORT.DAT", NewNodeTableBytes().substr(0, 2 * 46));
  WriteNodeEntry(files, "SHORT.DAT", 5, entry, platform::Share::kNone);
  EXPECT_EQ(files.Get("SHORT.DAT"), NewNodeTableBytes().substr(0, 4 * 46) + EncodeNodeEntry(entry));

  EXPECT_THROW(WriteNodeEntry(files, "DOORINFO.DAT", 0, entry, platform::Share::kNone), std::out_of_range);
  EXPECT_THROW(WriteNodeEntry(files, "DOORINFO.DAT", 251, entry, platform::Share::kNone), std::out_of_range);
  EXPECT_EQ(files.Get("DOORINFO.DAT"), expected);
}

TEST(NodeTableTest, DemoTableIsTheDefaultTable) {
  std::ifstream in(std::string(QUINTARA_SOURCE_DIR) + "/demo/DOORINFO.DAT", std::ios::binary);
  ASSERT_TRUE(in) << "demo/DOORINFO.DAT is missing";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), NewNodeTableBytes());
}

}  // namespace
