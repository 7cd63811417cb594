#include "door/visit_log.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_session.h"
#include "door/failure_test_fixture.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

class VisitLogTest : public DoorFailureTest {};

TEST_F(VisitLogTest, LogHasThreeLinesPerVisit) {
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

TEST_F(VisitLogTest, SharedLogHeldByAnotherNodeIsRetried) {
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

// A note for the sysop is one whole line appended to the failure report;
// another node's append is waited for, and a note that cannot be written
// is dropped: it never ends the visit, in single- or multi-node operation.
TEST_F(VisitLogTest, DoorNoteIsOneLineAndNeverEndsTheVisit) {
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
