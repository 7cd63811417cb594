#include "door/failure_report.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/failure_test_fixture.h"
#include "door/sharing_retry.h"
#include "door/visit_log.h"
#include "platform/fake_env.h"
#include "platform/files.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

class FailureReportTest : public DoorFailureTest {};

TEST_F(FailureReportTest, ReportMessages) {
  struct Case {
    int number;
    const char* message;
  } cases[] = {{57, "Comm Port I/O Error"},    {64, "Bad file name specified"},
               {53, "File not found"},         {70, "Permission denied"},
               {76, "Path Not Found"},         {255, "Unexplainable Error"},
               {62, "Input past end of file"}, {61, "Disk full"},
               {72, "Disk-media error"},       {71, "Disk not ready"},
               {75, "Path/File access error"}, {67, "Too many files"},
               {68, "Device unavailable"},     {52, "Bad file name or number"},
               {63, "Bad record number"},      {7, "Out of memory"},
               {1, "Unexplainable Error"}};
  for (const Case& c : cases) {
    SetUp();
    Session.CurrentProc = "ShuffleMonth";
    EXPECT_EQ(Ends([&] { ErrorTrap(c.number); }), 1);
    // Both screens cleared in black, then the two messages in white on the
    // last rows of the text window.
    std::string expected = "\x1b[40m\x1b[2J\x1b[1;1H";
    expected += std::string("\x1b[1;37m\x1b[40m\x1b[21;1H") + c.message + "\r\n";
    expected += "\x1b[1;37m\x1b[40m\x1b[22;1HPlease notify SYSOP of program failure in Quintarra\r\n";
    EXPECT_EQ(env.link.sent(), expected) << c.number;
    EXPECT_EQ(env.files.Get("QUINTARA.ERR"), "Quintarra ERROR " + std::to_string(c.number) +
                                                 " on 06-15-2026 at 14:07:31\r\nLast Precedure Was: ShuffleMonth\r\n");
    EXPECT_EQ(Session.FailedProc, "ShuffleMonth");
    EXPECT_TRUE(env.link.closed());
    // The two messages stand on the last rows of the text window.
    EXPECT_EQ(env.screen.RowText(21, 1, static_cast<int>(std::string(c.message).size())), c.message);
    EXPECT_EQ(env.screen.RowText(22, 1, 51), "Please notify SYSOP of program failure in Quintarra");
  }
}

TEST_F(FailureReportTest, OnlyOneReportPerRun) {
  Session.CurrentProc = "FindPlayer";
  Ends([] { ErrorTrap(53); });
  Session.CurrentProc = "SavePlayer";
  Ends([] { ErrorTrap(57); });
  EXPECT_EQ(env.files.Get("QUINTARA.ERR"),
            "Quintarra ERROR 53 on 06-15-2026 at 14:07:31\r\nLast Precedure Was: FindPlayer\r\n");
  EXPECT_EQ(Session.FailedProc, "FindPlayer");
}

TEST_F(FailureReportTest, FailureWhileWritingTheReportEndsWithoutASecondOne) {
  env.files.FailWriteAfter(1);
  EXPECT_EQ(Ends([] { ErrorTrap(53); }), 1);
  EXPECT_FALSE(env.files.Has("QUINTARA.ERR"));
  EXPECT_TRUE(env.link.closed());
}

// Every failure the platform can give, on a file or on the line, reaches
// the caller and the sysop under a name of its own.
TEST_F(FailureReportTest, EveryFailureOfThePlatformHasItsName) {
  for (int err = 1; err < 4096; ++err) {
    if (!platform::ErrnoHasEntry(err)) continue;
    for (platform::ObjectKind kind : {platform::ObjectKind::kFile, platform::ObjectKind::kLink}) {
      int number = platform::ErrorNumberOf(err, kind);
      EXPECT_NE(ErrorMessage(number), "Unexplainable Error") << err << " gives " << number;
    }
  }
  // The disk's input/output error is the disk's, the line's the port's.
  EXPECT_EQ(ErrorMessage(platform::ErrorNumberOf(EIO, platform::ObjectKind::kFile)), "Disk-media error");
  EXPECT_EQ(ErrorMessage(platform::ErrorNumberOf(EIO, platform::ObjectKind::kLink)), "Comm Port I/O Error");
}

// A full disk: the report and the log each take what they can. A file
// with room in its last block still takes its lines, a new file does not;
// what could not be written leaves no empty or half-written file, and the
// log says what failed when the report could not.
TEST_F(FailureReportTest, FullDiskReportsAndLogsWhatItCanTake) {
  const std::string in = "IN: ALICE TESTER 14:00 06-15-2026 38400 Color";
  const std::string rule = std::string(58, '=') + "\r\n";
  const std::string oldLog = rule + "IN: BOB 13:00 06-15-2026 38400 Color\r\nOUT: 13:05 Quit Before Playing\r\n";
  const std::string oldReport = "Quintarra ERROR 53 on 06-14-2026 at 10:00:00\r\nLast Precedure Was: FindPlayer\r\n";
  const std::string report =
      "Quintarra ERROR 61 on 06-15-2026 at 14:07:31\r\nLast Precedure Was: SavePlayer\r\n"
      "QUINTARA.DAT: write: No space left on device\r\n";
  const std::string seeReport = rule + in + "\r\nOUT: 14:07 Ended By Error 61 (See QUINTARA.ERR)\r\n";
  const std::string noReport = rule + in +
                               "\r\nOUT: 14:07 Ended By Error 61 (Disk full: QUINTARA.DAT: write: No space left on "
                               "device; QUINTARA.ERR could not be written)\r\n";
  struct Case {
    const char* disk;
    bool reportThere;  // QUINTARA.ERR exists, with room in its last block
    bool logThere;     // QUINTARA.LOG exists, with room in its last block
    uint64_t freeBlocks;
    bool multiNode;
    std::string report;  // afterwards; "-" for no file
    std::string log;
  } cases[] = {
      {"room in the log only", false, true, 0, false, "-", oldLog + noReport},
      {"room in the log only, several nodes", false, true, 0, true, "-", oldLog + noReport},
      {"room in both", true, true, 0, false, oldReport + report, oldLog + seeReport},
      {"a block free for the report", false, true, 1, false, report, oldLog + seeReport},
      {"no log yet, no room", true, false, 0, false, oldReport + report, "-"},
      {"no room anywhere", false, false, 0, false, "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk);
    SetUp();
    env.files = platform::MemFileSystem();
    Session.Config.LogMode = "LOG";
    Session.LogInLine = in;
    Session.MultiNodeOn = c.multiNode;
    Session.CurrentProc = "SavePlayer";
    if (c.reportThere) env.files.Put("QUINTARA.ERR", oldReport);
    if (c.logThere) env.files.Put("QUINTARA.LOG", oldLog);
    env.files.Put("QUINTARA.DAT", std::string(300, 'P'));
    const uint64_t blocks = env.files.BlocksUsed() + c.freeBlocks;
    env.files.SetDiskSize(blocks, 1024);
    std::unique_ptr<platform::File> players =
        env.files.Open("QUINTARA.DAT", platform::Access::kReadWrite, platform::Share::kNone);
    EXPECT_EQ(Ends([&] { Guarded([&] { players->WriteAt(300, std::string(4000, 'N')); }); }), 1);
    EXPECT_EQ(env.files.Has("QUINTARA.ERR") ? env.files.Get("QUINTARA.ERR") : "-", c.report);
    EXPECT_EQ(env.files.Has("QUINTARA.LOG") ? env.files.Get("QUINTARA.LOG") : "-", c.log);
    EXPECT_EQ(env.files.Get("QUINTARA.DAT"), std::string(300, 'P'));
    EXPECT_EQ(env.screen.RowText(21, 1, 9), "Disk full");
    EXPECT_TRUE(env.link.closed());
  }
}

TEST_F(FailureReportTest, CallerWhoHungUpDoesNotStopTheReport) {
  bool exitSequence = false;
  Hooks.ExitSequence = [&] {
    exitSequence = true;
    throw platform::ProgramExit{0};
  };
  env.link.DropCarrier();
  Session.CurrentProc = "OnLineLogIn";
  Ends([] { ErrorTrap(76); });
  EXPECT_FALSE(exitSequence);
  EXPECT_EQ(env.files.Get("QUINTARA.ERR"),
            "Quintarra ERROR 76 on 06-15-2026 at 14:07:31\r\nLast Precedure Was: OnLineLogIn\r\n");
}

}  // namespace
