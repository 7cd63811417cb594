#include "door/sharing_retry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door/failure_test_fixture.h"
#include "door/test_session.h"
#include "door/visit_log.h"
#include "platform/fake_env.h"
#include "platform/run_time_error.h"

namespace {

constexpr int kForever = 1000;

// Every way into the sharing retry: the loop itself, a guarded operation
// (whose last refusal goes to the error handler) and the appends for the
// sysop (which give up instead). Each counts its tries and the one-second
// waits between them.
TEST(SharingRetry, EveryWayInWaitsOutTheSameTwentyFiveRefusals) {
  enum class Way { kLoop, kGuarded, kSysopAppend };
  struct Case {
    const char* name;
    Way way;
    bool multiNode;
    int number;    // the failure of each refused try
    int refusals;  // tries that fail before one goes through
    int16_t retriesBefore;
    int tries;  // -1: not counted (the append's own opens)
    int waits;
    std::string outcome;
  } cases[] = {
      {"loop: held for three seconds", Way::kLoop, true, platform::kSharingRefused, 3, 0, 4, 3, "done"},
      {"loop: held for good", Way::kLoop, true, platform::kSharingRefused, kForever, 0, 26, 25, "thrown 70"},
      {"loop: single node", Way::kLoop, false, platform::kSharingRefused, kForever, 0, 1, 0, "thrown 70"},
      {"loop: not a refusal", Way::kLoop, true, platform::kFileNotFound, kForever, 0, 1, 0, "thrown 53"},
      {"loop: retries used up before", Way::kLoop, true, platform::kSharingRefused, kForever, 25, 1, 0, "thrown 70"},
      {"guarded: held for three seconds", Way::kGuarded, true, platform::kSharingRefused, 3, 0, 4, 3, "done"},
      // The handler's own wait comes before the report.
      {"guarded: held for good", Way::kGuarded, true, platform::kSharingRefused, kForever, 0, 26, 26, "ended 1"},
      {"guarded: single node", Way::kGuarded, false, platform::kSharingRefused, kForever, 0, 1, 0, "ended 1"},
      {"sysop's append: held for three seconds", Way::kSysopAppend, true, platform::kSharingRefused, 3, 0, -1, 3,
       "written"},
      {"sysop's append: held for good", Way::kSysopAppend, true, platform::kSharingRefused, kForever, 0, -1, 25,
       "not written"},
      {"sysop's append: single node, no lock to wait for", Way::kSysopAppend, false, platform::kSharingRefused,
       kForever, 0, -1, 0, "written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FakeEnv env;
    env.clock.Set("06-15-2026", 14 * 3600);
    StartTestSession({.remote = false, .multiNode = c.multiNode});
    Session.CurrentProc = "SavePlayer";
    int waits = 0;
    env.waiter.on_wait = [&](double) { ++waits; };
    const double start = env.clock.SecondsSinceMidnight();
    int tries = 0;
    std::string outcome;
    try {
      switch (c.way) {
        case Way::kLoop: {
          int16_t retries = c.retriesBefore;
          RetryWhileShared(retries, [&] {
            if (++tries <= c.refusals) throw platform::RunTimeError(c.number, "QUINTARA.DAT: held");
          });
          EXPECT_EQ(retries, c.refusals);
          outcome = "done";
          break;
        }
        case Way::kGuarded:
          Guarded([&] {
            if (++tries <= c.refusals) throw platform::RunTimeError(c.number, "QUINTARA.DAT: held");
          });
          EXPECT_EQ(Session.ShareRetries, 0) << "the next operation has all its retries";
          outcome = "done";
          break;
        case Way::kSysopAppend:
          env.files.HoldLock("QUINTARA.ERR", c.refusals);
          outcome = AppendForSysop("QUINTARA.ERR", "note\r\n") ? "written" : "not written";
          tries = -1;
          EXPECT_EQ(env.files.Has("QUINTARA.ERR"), outcome == "written");
          break;
      }
    } catch (const platform::RunTimeError& e) {
      outcome = "thrown " + std::to_string(e.number());
    } catch (const platform::ProgramExit& e) {
      outcome = "ended " + std::to_string(e.status);
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(tries, c.tries);
    EXPECT_EQ(waits, c.waits);
    EXPECT_DOUBLE_EQ(env.clock.SecondsSinceMidnight() - start, c.waits);
    // The waits never take the refused procedure's name from the report.
    EXPECT_EQ(c.outcome.rfind("ended", 0) == 0 ? Session.FailedProc : Session.CurrentProc, "SavePlayer");
  }
}

class SharingRetryTest : public DoorFailureTest {};

TEST_F(SharingRetryTest, TwentyFiveRetriesThenOneReport) {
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
TEST_F(SharingRetryTest, RetriesOfAnOperationCountAcrossItsInnerSteps) {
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

}  // namespace
