// Every way a visit ends below the game comes up to RunVisit on an unwound
// stack: the exit sequence runs once, after everything the ending code held
// was given back, with the reason the end recorded and what that end shows.
#include "door/run_visit.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/line_editor.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/test_session.h"
#include "door/time_budget.h"
#include "door/visit_end.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"

namespace {

class VisitEndTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(env); }
  void TearDown() override {
    platform::ResetProgramState();
    ::signal(SIGTERM, SIG_DFL);
  }

  // Starts a visit on `fake`, the fakes installed last.
  void Start(platform::FakeEnv& fake) {
    fake.clock.Set("06-15-2026", 12 * 3600.0);
    StartTestSession({.remote = true, .minutes = 60});
    fake.screen.SetWindow(1, 23);
    fake.files.Put("QUINTARA.SLB",
                   BuildTestLibrary({{21, Pos(2, 3) + "Carrier lost"}, {23, Pos(5, 5) + "TIME IS UP"}}));
    held = false;
    sequences.clear();
    Hooks.ExitSequence = [this, &fake] {
      sequences.push_back({Session.ExitReason, held, fake.link.sent()});
      throw platform::ProgramExit{0};
    };
  }

  // What the ending code holds while it runs (a lock, an open file): given
  // back on the way up.
  struct Holding {
    explicit Holding(bool& flag) : flag_(flag) { flag_ = true; }
    ~Holding() { flag_ = false; }
    bool& flag_;
  };

  struct Sequence {
    ExitReason reason;
    bool stillHeld;
    std::string sentBefore;
  };

  platform::FakeEnv env;
  bool held = false;
  std::vector<Sequence> sequences;
};

TEST_F(VisitEndTest, EveryEndRunsTheExitSequenceOnceFromTheTop) {
  struct Case {
    const char* name;
    std::function<void(platform::FakeEnv&)> end;  // runs while something is held
    ExitReason reason;
    int shownRow;  // the row the end shows its text on, 0 for none
    const char* shown;
  } cases[] = {
      {"carrier lost, found by output", [](platform::FakeEnv& e) {
         e.link.DropCarrier();
         DisplayAt("more", 3, 1, 7, 0);
       }, ExitReason::kCarrierDropped, 2, "Carrier lost"},
      {"carrier lost, found at a key wait", [](platform::FakeEnv& e) {
         e.link.DropCarrier();
         GetKey(kAnyKey);
       }, ExitReason::kCarrierDropped, 2, "Carrier lost"},
      {"a stop signal", [](platform::FakeEnv&) {
         platform::InstallStopSignalHandlers();
         ::raise(SIGTERM);
         DisplayAt("more", 3, 1, 7, 0);
       }, ExitReason::kCarrierDropped, 2, "Carrier lost"},
      {"the time limit", [](platform::FakeEnv& e) {
         SetTestTimeLeft(10);
         e.clock.Advance(11);
         UpdateTimeLeft(false, false);
       }, ExitReason::kTimeLimit, 5, "TIME IS UP"},
      {"the idle limit", [](platform::FakeEnv& e) {
         Session.LastActivity = SessionSecond();
         e.clock.Advance(300);
         CheckIdleLimit();
       }, ExitReason::kIdleTimeOut, 1, "No input in 5 minutes!"},
      {"the game's own end", [](platform::FakeEnv&) { EndVisit(ExitReason::kNormalExit); }, ExitReason::kNormalExit,
       0, ""},
  };
  // Each end also comes while a menu's screen is shown, a key of the menu
  // typed at the console: the end's screen is still shown whole.
  for (const Case& c : cases) for (bool duringMenu : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (duringMenu ? ", during a menu's screen" : ""));
    platform::FakeEnv fresh;
    Start(fresh);
    bool returned = false;
    EXPECT_THROW(RunVisit([&] {
                   Holding holding(held);
                   std::optional<MenuScreens> menu;
                   if (duringMenu) {
                     menu.emplace("1");
                     fresh.keyboard.PushText("11");
                   }
                   c.end(fresh);
                   returned = true;
                 }),
                 platform::ProgramExit);
    EXPECT_FALSE(Session.ScreenAbortable);
    EXPECT_FALSE(returned);
    ASSERT_EQ(sequences.size(), 1u);
    EXPECT_EQ(sequences[0].reason, c.reason);
    EXPECT_EQ(Session.ExitReason, c.reason);
    EXPECT_FALSE(sequences[0].stillHeld) << "the exit sequence ran inside the code that ended the visit";
    if (c.shownRow > 0) {
      EXPECT_NE(fresh.screen.RowText(c.shownRow).find(c.shown), std::string::npos) << fresh.screen.RowText(c.shownRow);
    }
    if (c.reason == ExitReason::kCarrierDropped) {
      EXPECT_TRUE(Session.LocalMode);
      EXPECT_EQ(sequences[0].sentBefore, "") << "sent to a caller who had gone";
    }
    platform::ResetProgramState();
    ::signal(SIGTERM, SIG_DFL);
  }
}

// A caller who hangs up while the exit sequence runs: the sequence's output
// finds the loss, and the sequence runs again from the top for it, once.
TEST_F(VisitEndTest, ALossDuringTheExitSequenceStartsItAgainForTheLoss) {
  Hooks.ExitSequence = [this] {
    sequences.push_back({Session.ExitReason, held, ""});
    if (Session.ExitReason == ExitReason::kNormalExit) {
      env.link.DropCarrier();
      DisplayAt("Updating ", 1, 1, 14, 0);
    }
    DisplayAt("Please Wait...", 5, 1, 7, 0);
    throw platform::ProgramExit{0};
  };
  EXPECT_THROW(RunVisit([] { EndVisit(ExitReason::kNormalExit); }), platform::ProgramExit);
  ASSERT_EQ(sequences.size(), 2u);
  EXPECT_EQ(sequences[0].reason, ExitReason::kNormalExit);
  EXPECT_EQ(sequences[1].reason, ExitReason::kCarrierDropped);
  EXPECT_EQ(env.link.sent().find("Please Wait"), std::string::npos);
  EXPECT_NE(env.screen.RowText(5).find("Please Wait..."), std::string::npos);
}

// A visit that is not ended returns as it is.
TEST_F(VisitEndTest, AVisitThatReturnsRunsNoExitSequence) {
  bool ran = false;
  RunVisit([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(sequences.empty());
}

}  // namespace
