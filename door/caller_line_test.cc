/*
 * Tests the caller's line against a FakeEnv, whose link is fed bytes or loses its carrier by hand
 * and whose screen, files and link are read back afterwards. The session, the type-ahead and the
 * half-read key sequence are program-wide, so they are reset before a test opens the port. The
 * fixture's tests read bytes, lose the carrier and close the port; the last test builds a new
 * environment for each pairing of a cut-off sequence with a way of hanging up.
 */
#include "door/caller_line.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <map>

#include "door/door_session.h"
#include "door/run_visit.h"
#include "platform/clock.h"
#include "platform/coding.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"

namespace {

class CallerLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetProgramState();
    env.screen.SetWindow(1, 23);
    Session.GameFileName = "QUINTARA";
    Session.PortOpen = true;
    Session.LocalMode = false;
    // Screen 21: the carrier-lost notice.
    std::string data = std::string("\x1bP") + '\x02' + '\x03' + "Carrier lost";
    // The header is 21 entries of 28 bytes, 588 in all. An entry starts with a position counted
    // from 1, so 589 is the first byte behind the header, and then a length. Only entry 21 has
    // one: 16, for ESC, P, row 2, column 3 and 12 characters of text.
    std::string library(21 * 28, ' ');
    for (int n = 1; n <= 21; ++n) {
      platform::PutUint32(library, (n - 1) * 28, static_cast<uint32_t>(21 * 28 + 1));
      platform::PutUint32(library, (n - 1) * 28 + 4, n == 21 ? static_cast<uint32_t>(data.size()) : 0);
    }
    env.files.Put("QUINTARA.SLB", library + data);
  }
  platform::FakeEnv env;
};

// Thrown by the exit hook, so that a test can tell an end through the hook from a ProgramExit.
struct ExitRan {};

TEST_F(CallerLineTest, SerialPortGivesOneByteAPerCall) {
  // The length is given because a C string would stop at the NUL, which must come back as one
  // character, unlike the empty text for no input.
  env.link.PushIncoming(std::string("\x1b[A\0", 4));
  EXPECT_EQ(SerialPort(), "\x1b");
  EXPECT_EQ(SerialPort(), "[");
  EXPECT_EQ(SerialPort(), "A");
  EXPECT_EQ(SerialPort(), std::string(1, '\0'));
  EXPECT_EQ(SerialPort(), "");
  EXPECT_EQ(Session.CurrentProc, "SerialPort$");

  // Nothing of the link is read without a caller.
  env.link.PushIncoming("x");
  Session.LocalMode = true;
  EXPECT_EQ(SerialPort(), "");
}

TEST_F(CallerLineTest, HeldCallerInputComesFirstAndCanBePurged) {
  env.link.PushIncoming("ab");
  HoldCallerInput();
  env.link.PushIncoming("c");
  EXPECT_EQ(SerialPort(), "a");
  EXPECT_EQ(SerialPort(), "b");
  EXPECT_EQ(SerialPort(), "c");
  env.link.PushIncoming("de");
  HoldCallerInput();
  env.link.PushIncoming("f");
  PurgeCallerInput();
  EXPECT_EQ(SerialPort(), "");
}

TEST_F(CallerLineTest, LostCarrierEndsTheVisitLocally) {
  int exits = 0;
  Hooks.ExitSequence = [&] {
    ++exits;
    throw ExitRan{};
  };
  CheckCarrier();  // carrier present
  EXPECT_EQ(exits, 0);

  env.link.DropCarrier();
  Session.CurrentProc = "PlayHand";
  EXPECT_THROW(RunVisit([&] { CheckCarrier(); }), ExitRan);
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(Session.LocalMode);
  EXPECT_EQ(Session.ExitReason, ExitReason::kCarrierDropped);
  EXPECT_EQ(env.screen.WindowBottom(), 25);
  EXPECT_EQ(env.screen.RowText(2, 3, 12), "Carrier lost");
  EXPECT_EQ(env.link.sent(), "");
  EXPECT_EQ(Session.CurrentProc, "PlayHand");

  // Already local: nothing more happens.
  CheckCarrier();
  // CheckCarrier returns on CarrierDropped before it looks at the line, which keeps the count at
  // 1.
  EXPECT_EQ(exits, 1);
}

TEST_F(CallerLineTest, LostCarrierWithoutTheGameLogsAndEnds) {
  Session.Config.LogMode = "LOG";
  Session.LogInLine = "IN: X";
  env.link.DropCarrier();
  try {
    RunVisit([] { CheckCarrier(); });
    FAIL() << "the program should end";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_NE(env.files.Get("QUINTARA.LOG").find("Carrier Dropped\r\n"), std::string::npos);
  EXPECT_TRUE(env.link.closed());
}

TEST_F(CallerLineTest, ClosedPortIsNeverChecked) {
  Session.PortOpen = false;
  env.link.DropCarrier();
  CheckCarrier();
  // A noticed loss would have set LocalMode.
  EXPECT_FALSE(Session.LocalMode);
}

TEST_F(CallerLineTest, CloseCommPortEndsTheProgram) {
  struct Case {
    bool portOpen;
    bool closed;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    // A link of its own for each case, so the first case's close cannot show in the second.
    platform::FakeEnv fresh;
    Session.PortOpen = c.portOpen;
    try {
      CloseCommPort();
      FAIL() << "CloseCommPort returned";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(fresh.link.closed(), c.closed);
    EXPECT_FALSE(Session.PortOpen);
    EXPECT_EQ(Session.CurrentProc, "CloseCommPort");
  }
}

// An exit sequence that comes back still ends the program.
TEST_F(CallerLineTest, ExitSequenceThatReturnsStillEnds) {
  bool ran = false;
  Hooks.ExitSequence = [&] { ran = true; };
  EXPECT_THROW(RunExitSequence(), platform::ProgramExit);
  EXPECT_TRUE(ran);
}

}  // namespace

// A caller who hangs up while the door waits for the rest of a sequence
// (an arrow's, a terminal's reply) sends nothing more: the wait ends at
// once (a lone ESC is the ESC key, anything longer no key), and the next
// carrier check ends the visit.
TEST(CallerLineGone, AHangUpInTheMiddleOfASequenceEndsTheWaitAtOnce) {
  const char* const sequences[] = {"\x1b", "\x1b[", "\x1b[1;", "\x1b]0;title", "\x1bP1$r"};
  enum class Gone { kCarrier, kStopSignal };
  for (const char* sequence : sequences) {
    for (Gone gone : {Gone::kCarrier, Gone::kStopSignal}) {
      SCOPED_TRACE(std::string(sequence + 1) + (gone == Gone::kCarrier ? ", carrier lost" : ", stop signal"));
      platform::ResetProgramState();
      platform::FakeEnv env;
      Session.PortOpen = true;
      Session.LocalMode = false;
      env.link.PushIncoming(sequence);
      if (gone == Gone::kCarrier) {
        env.link.DropCarrier();
      } else {
        // Without the handler, SIGTERM's default action would end the test process.
        platform::InstallStopSignalHandlers();
        ::raise(SIGTERM);
      }
      platform::Stopwatch wait(env.clock);
      EXPECT_EQ(CallerKey(), std::string(sequence) == "\x1b" ? "\x1b" : "");
      // Waiting out kEscapeWait would take 0.5 seconds; CallerByteWithin asks LineGone before it
      // sleeps.
      EXPECT_LT(wait.Elapsed(), 0.01);
      // CallerKey gives up without marking the loss, so it is still there to be noticed.
      EXPECT_TRUE(NoticeCarrierLoss());
      platform::ResetProgramState();
      ::signal(SIGTERM, SIG_DFL);
    }
  }
}
