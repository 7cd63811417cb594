#include "door/error_trap.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <map>
#include <memory>

#include "door/door_session.h"
#include "door/failure_report.h"
#include "door/sharing_retry.h"
#include "door/visit_log.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace {

class ErrorTrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetProgramState();
    env.FreshIo();
    env.screen.SetWindow(1, 23);
    if (env.files.Has("QUINTARA.ERR")) env.files.Remove("QUINTARA.ERR");
    Session.GameFileName = "QUINTARA";
    Session.GameTitle = "Quintarra";
    Session.ColorMode = 1;
    Session.PortOpen = true;
    env.clock.Set("06-15-2026", 14 * 3600 + 7 * 60 + 31);
  }
  // Runs `body`, which must end the program; returns the exit status.
  template <class F>
  int Ends(F body) {
    try {
      body();
    } catch (const platform::ProgramExit& e) {
      return e.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  platform::FakeEnv env;
};

TEST_F(ErrorTrapTest, ExitReasonTexts) {
  const char* texts[] = {"",
                         "",
                         "Already Played Today",
                         "Quit Before Playing",
                         "Normal Exit",
                         "None ANSI - Aborted Game",
                         "Selected No, To Time Adjustment",
                         "No-Input Time-Out",
                         "Carrier Dropped",
                         "Time Limit Exceeded",
                         "Forced Off By Sysop",
                         ""};
  for (int reason = 0; reason <= 11; ++reason) {
    EXPECT_EQ(ExitReasonText(static_cast<ExitReason>(reason)), texts[reason]) << reason;
  }
}

TEST_F(ErrorTrapTest, LogHasThreeLinesPerVisit) {
  Session.LogInLine = "IN: JOHN DOE 13:50 06-15-2026 Local Color";
  const std::string visit = std::string(58, '=') + "\r\n" + Session.LogInLine + "\r\nOUT: 14:07 Normal Exit\r\n";
  struct Case {
    const char* logMode;
    bool written;
  } cases[] = {{"LOG", true}, {"log", true}, {" Log ", true}, {"NOLOG", false}, {"", false}};
  for (const Case& c : cases) {
    if (env.files.Has("QUINTARA.LOG")) env.files.Remove("QUINTARA.LOG");
    Session.Config.LogMode = c.logMode;
    UserLogOff(ExitReason::kNormalExit);
    EXPECT_EQ(env.files.Has("QUINTARA.LOG"), c.written) << c.logMode;
    if (c.written) {
      EXPECT_EQ(env.files.Get("QUINTARA.LOG"), visit) << c.logMode;
    }
  }
  EXPECT_EQ(Session.CurrentProc, "UserLogOff");

  // Appended, never truncated; one write per visit.
  Session.Config.LogMode = "LOG";
  UserLogOff(ExitReason::kNormalExit);
  int writes = env.files.writes();
  UserLogOff(ExitReason::kCarrierDropped);
  EXPECT_EQ(env.files.writes() - writes, 1);
  EXPECT_EQ(env.files.Get("QUINTARA.LOG"),
            visit + std::string(58, '=') + "\r\n" + Session.LogInLine + "\r\nOUT: 14:07 Carrier Dropped\r\n");
}

TEST_F(ErrorTrapTest, SharedLogHeldByAnotherNodeIsRetried) {
  Session.Config.LogMode = "LOG";
  Session.MultiNodeOn = true;
  env.files.HoldLock("QUINTARA.LOG", 3);
  double start = env.clock.SecondsSinceMidnight();
  UserLogOff(ExitReason::kNormalExit);
  EXPECT_DOUBLE_EQ(env.clock.SecondsSinceMidnight() - start, 3.0);
  EXPECT_EQ(Session.ShareRetries, 0);
  EXPECT_FALSE(env.files.Has("QUINTARA.ERR"));
  EXPECT_NE(env.files.Get("QUINTARA.LOG").find("OUT: 14:07 Normal Exit"), std::string::npos);
}

TEST_F(ErrorTrapTest, TwentyFiveRetriesThenOneReport) {
  Session.MultiNodeOn = true;
  env.files.Put("QUINTARA.DAT", "x");
  env.files.HoldLock("QUINTARA.DAT", 100);
  Session.CurrentProc = "SavePlayer";
  int opens = 0;
  double start = env.clock.SecondsSinceMidnight();
  int status = Ends([&] {
    Guarded([&] {
      ++opens;
      env.files.Open("QUINTARA.DAT", platform::Access::kReadWrite, platform::Share::kShared);
    });
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(opens, 26);
  EXPECT_DOUBLE_EQ(env.clock.SecondsSinceMidnight() - start, 25.0 + 1.0);
  EXPECT_EQ(env.files.Get("QUINTARA.ERR"),
            "Quintarra ERROR 70 on 06-15-2026 at 14:07:57\r\nLast Precedure Was: SavePlayer\r\n"
            "QUINTARA.DAT: locked by another node\r\n");
}

// An operation whose own inner steps go through (a file read and closed
// inside it) and which is then refused for good still ends after its 25
// waits: only the outermost operation gives the retries back.
TEST_F(ErrorTrapTest, RetriesOfAnOperationCountAcrossItsInnerSteps) {
  Session.MultiNodeOn = true;
  env.files.Put("QUINTARA.DAT", "x");
  env.files.Put("QUINTARA.CHP", "y");
  env.files.HoldLock("QUINTARA.DAT", 1000);
  Session.CurrentProc = "SavePlayer";
  int tries = 0;
  int status = Ends([&] {
    Guarded([&] {
      ++tries;
      Guarded([&] { env.files.Open("QUINTARA.CHP", platform::Access::kRead, platform::Share::kShared); });
      env.files.Open("QUINTARA.DAT", platform::Access::kReadWrite, platform::Share::kShared);
    });
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tries, 26);
  EXPECT_NE(env.files.Get("QUINTARA.ERR").find("ERROR 70"), std::string::npos);
}

TEST_F(ErrorTrapTest, SharingRefusalInSingleNodeIsReportedAtOnce) {
  double start = env.clock.SecondsSinceMidnight();
  Session.CurrentProc = "UpdateChamps";
  Ends([] { ErrorTrap(70); });
  EXPECT_DOUBLE_EQ(env.clock.SecondsSinceMidnight(), start);
  EXPECT_EQ(env.files.Get("QUINTARA.ERR"),
            "Quintarra ERROR 70 on 06-15-2026 at 14:07:31\r\nLast Precedure Was: UpdateChamps\r\n");
}

TEST_F(ErrorTrapTest, StartUpStagesShowTheirScreens) {
  std::map<int, std::string> screens;
  for (int n : {10, 11, 13, 15, 16, 17}) screens[n] = Pos(2, 1) + "screen " + std::to_string(n);
  // Each screen is a failure: status 1, and the report gets the stage as a
  // third line, since the screen alone may reach nobody.
  struct Case {
    int stage;
    const char* shown;
    const char* stageLine;
  } cases[] = {{1, "screen 10", "Start-Up Stage 1 (Command Line)"},
               {2, "screen 13", "Start-Up Stage 2 (Configuration File)"},
               {3, "screen 15", "Start-Up Stage 3 (Drop File Missing)"},
               {4, "screen 16", "Start-Up Stage 4 (Drop File Unusable)"},
               {8, "screen 17", "Start-Up Stage 8 (Time Setting And Link)"},
               {10, "screen 11", "Start-Up Stage 10 (Unknown Drop File Kind)"},
               {5, "         ", "Start-Up Stage 5 (Start-Up)"}};
  for (const Case& c : cases) {
    SetUp();
    env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
    env.screen.WriteDirect(5, 1, "old text", 0x1F);
    Session.ErrorStage = static_cast<ErrorStage>(c.stage);
    Session.CurrentProc = "ParaInitialize";
    EXPECT_EQ(Ends([] { ErrorTrap(platform::RunTimeError(53, "DOOR.SYS: open: No such file or directory")); }), 1);
    EXPECT_EQ(env.screen.RowText(2, 1, 9), c.shown) << c.stage;
    EXPECT_EQ(env.screen.RowText(5, 1, 8), "        ") << c.stage;
    EXPECT_EQ(env.screen.Attr(), 0x07);
    EXPECT_EQ(env.files.Get("QUINTARA.ERR"), "Quintarra ERROR 53 on 06-15-2026 at 14:07:31\r\n"
                                             "Last Precedure Was: ParaInitialize\r\n" +
                                                 std::string(c.stageLine) +
                                                 ": DOOR.SYS: open: No such file or directory\r\n")
        << c.stage;
    EXPECT_TRUE(env.link.closed());
  }
  // Entered directly, without an error: the door's own refusal (255), but
  // the command line's help is no failure at all.
  SetUp();
  env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
  Session.ErrorStage = ErrorStage::kDropFileMissing;
  EXPECT_EQ(Ends([] { ErrorTrap(); }), 1);
  EXPECT_EQ(env.screen.RowText(2, 1, 9), "screen 15");
  EXPECT_EQ(env.files.Get("QUINTARA.ERR").substr(0, 20), "Quintarra ERROR 255 ");
  SetUp();
  env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
  Session.ErrorStage = ErrorStage::kCommandLine;
  EXPECT_EQ(Ends([] { ErrorTrap(); }), 0);
  EXPECT_EQ(env.screen.RowText(2, 1, 9), "screen 10");
  EXPECT_FALSE(env.files.Has("QUINTARA.ERR"));
}

TEST_F(ErrorTrapTest, StageScreenThatCannotBeReadStillEnds) {
  env.files.Put("QUINTARA.SLB", BuildTestLibrary({{13, Pos(1, 1) + "config"}}));
  env.files.HoldLock("QUINTARA.SLB", 1000);
  Session.ErrorStage = ErrorStage::kConfiguration;
  EXPECT_EQ(Ends([] { ErrorTrap(62); }), 1);
  EXPECT_NE(env.files.Get("QUINTARA.ERR").find("Start-Up Stage 2 (Configuration File)"), std::string::npos);
}

TEST_F(ErrorTrapTest, ReportMessages) {
  struct Case {
    int number;
    const char* message;
  } cases[] = {{57, "Comm Port I/O Error"},    {64, "Bad file name specified"}, {53, "File not found"},
               {70, "Permission denied"},      {76, "Path Not Found"},          {255, "Unexplainable Error"},
               {62, "Input past end of file"}, {61, "Disk full"},               {72, "Disk-media error"},
               {71, "Disk not ready"},         {75, "Path/File access error"},  {67, "Too many files"},
               {68, "Device unavailable"},     {52, "Bad file name or number"}, {63, "Bad record number"},
               {7, "Out of memory"},           {1, "Unexplainable Error"}};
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

TEST_F(ErrorTrapTest, OnlyOneReportPerRun) {
  Session.CurrentProc = "FindPlayer";
  Ends([] { ErrorTrap(53); });
  Session.CurrentProc = "SavePlayer";
  Ends([] { ErrorTrap(57); });
  EXPECT_EQ(env.files.Get("QUINTARA.ERR"),
            "Quintarra ERROR 53 on 06-15-2026 at 14:07:31\r\nLast Precedure Was: FindPlayer\r\n");
  EXPECT_EQ(Session.FailedProc, "FindPlayer");
}

TEST_F(ErrorTrapTest, FailureWhileWritingTheReportEndsWithoutASecondOne) {
  env.files.FailWriteAfter(1);
  EXPECT_EQ(Ends([] { ErrorTrap(53); }), 1);
  EXPECT_FALSE(env.files.Has("QUINTARA.ERR"));
  EXPECT_TRUE(env.link.closed());
}

// Every failure the platform can give, on a file or on the line, reaches
// the caller and the sysop under a name of its own.
TEST_F(ErrorTrapTest, EveryFailureOfThePlatformHasItsName) {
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
TEST_F(ErrorTrapTest, FullDiskReportsAndLogsWhatItCanTake) {
  const std::string in = "IN: ALICE TESTER 14:00 06-15-2026 38400 Color";
  const std::string rule = std::string(58, '=') + "\r\n";
  const std::string oldLog = rule + "IN: BOB 13:00 06-15-2026 38400 Color\r\nOUT: 13:05 Quit Before Playing\r\n";
  const std::string oldReport = "Quintarra ERROR 53 on 06-14-2026 at 10:00:00\r\nLast Precedure Was: FindPlayer\r\n";
  const std::string report = "Quintarra ERROR 61 on 06-15-2026 at 14:07:31\r\nLast Precedure Was: SavePlayer\r\n"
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

TEST_F(ErrorTrapTest, CallerWhoHungUpDoesNotStopTheReport) {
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

namespace {

// A note for the sysop is one whole line appended to the failure report;
// another node's append is waited for, and a note that cannot be written
// is dropped: it never ends the visit, in single- or multi-node operation.
TEST_F(ErrorTrapTest, DoorNoteIsOneLineAndNeverEndsTheVisit) {
  const std::string note = "Quintarra NOTE on 06-15-2026 at 14:07:31: this door takes node 1\r\n";
  struct Case {
    const char* why;
    bool multiNode;
    int refusals;      // opens another node refuses first
    bool failedWrite;  // the write itself fails
    std::string before;
    std::string after;
    double waited;
  } cases[] = {
      {"appended", false, 0, false, "", note, 0},
      {"after an earlier report", true, 0, false, "earlier\r\n", "earlier\r\n" + note, 0},
      {"another node appends", true, 3, false, "", note, 3},
      {"another node never lets go", true, 100, false, "", "", 25},
      {"the write fails", false, 0, true, "", "", 0},
      {"the write fails, several nodes", true, 0, true, "", "", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Session.MultiNodeOn = c.multiNode;
    Session.CurrentProc = "ParaInitialize";
    if (!c.before.empty()) env.files.Put("QUINTARA.ERR", c.before);
    env.files.HoldLock("QUINTARA.ERR", c.refusals);
    env.files.FailWriteAfter(c.failedWrite ? 1 : 0);
    double waited = 0;
    env.waiter.on_wait = [&](double seconds) { waited += seconds; };
    WriteDoorNote("this door takes node 1");
    env.files.FailWriteAfter(0);
    env.files.HoldLock("QUINTARA.ERR", 0);
    EXPECT_EQ(env.files.Get("QUINTARA.ERR"), c.after) << c.why;
    EXPECT_EQ(waited, c.waited) << c.why;
    EXPECT_EQ(Session.CurrentProc, "ParaInitialize") << c.why;
    EXPECT_TRUE(env.screen.RowText(1).find_first_not_of(' ') == std::string::npos) << c.why;
  }
}

}  // namespace
