// The real door on a full disk (a small tmpfs, filled once the caller is
// at the main menu): the log's last block still has room for a visit's
// lines, a new file has none. A caller who quits is logged as ever; one who
// hangs up leaves a visit that could not be saved: it ends with status 1,
// is logged with what failed, and leaves no empty failure report behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/caller_harness.h"

namespace {

// Mounts a tmpfs of `size` over the game directory, its files copied onto
// it; unmounted again before the directory is removed.
class SmallDisk {
 public:
  SmallDisk(const std::string& dir, const char* size) : dir_(dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.is_regular_file()) files[entry.path().filename().string()] = e2e::ReadFile(entry.path().string());
    }
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    if (!mounted_) return;
    for (const auto& [name, bytes] : files) e2e::WriteFile(dir + "/" + name, bytes);
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

  // Fills every block that is left.
  void Fill() const {
    std::ofstream filler(dir_ + "/filler", std::ios::binary);
    const std::string block(4096, 'F');
    while (filler.write(block.data(), block.size())) {
    }
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

struct Row {
  const char* how;
  const char* keys;  // at the menu; empty: the caller hangs up
  int status;
  const char* reasonStart;
  const char* reasonEnd;
};

TEST(FullDisk, AVisitIsLoggedWhereTheLogHasRoomAndNoEmptyReportIsLeft) {
  const Row rows[] = {
      {"the caller quits", "7Y", 0, "Quit Before Playing", ""},
      {"the caller hangs up, the visit cannot be saved", "", 1, "Ended By Error 61 (Disk full: ",
       "; QUINTARA.ERR could not be written)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    e2e::Visit visit;
    // An earlier visit's lines: the log's block has room for more.
    visit.dir.Write("QUINTARA.LOG", std::string(58, '=') + "\r\nIN: BOB PLAYER 09:00 01-01-2026 38400 Color\r\n" +
                                        "OUT: 09:05 Quit Before Playing\r\n");
    SmallDisk disk(visit.dir.path, "256k");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    visit.UseDropFile("DOOR.SYS", e2e::DoorSys("WANDA TESTER", 30));
    visit.Start();
    visit.ThroughStartUp();
    disk.Fill();
    if (*row.keys != '\0') {
      ASSERT_TRUE(visit.Answer(std::string(1, row.keys[0]), e2e::kQuitQuestionText));
      visit.caller->Send(row.keys + 1);
    } else {
      visit.caller->HangUp();
    }
    EXPECT_EQ(visit.Ended(10), row.status) << visit.caller->ScreenText();

    std::vector<std::string> reasons = e2e::OutReasons(visit.dir);
    ASSERT_EQ(reasons.size(), 2u) << visit.dir.Read("QUINTARA.LOG");
    const std::string& reason = reasons[1];
    EXPECT_EQ(reason.rfind(row.reasonStart, 0), 0u) << reason;
    const std::string end = row.reasonEnd;
    EXPECT_TRUE(reason.size() >= end.size() && reason.compare(reason.size() - end.size(), end.size(), end) == 0)
        << reason;
    EXPECT_EQ(visit.dir.LogLines()[4].rfind("IN: WANDA TESTER ", 0), 0u) << visit.dir.Read("QUINTARA.LOG");
    // No report at all rather than an empty one the sysop cannot read.
    EXPECT_FALSE(visit.dir.Exists("QUINTARA.ERR")) << visit.dir.Read("QUINTARA.ERR");
  }
}

}  // namespace
