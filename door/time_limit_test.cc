// The session's time limit at midnight: in multi-node operation every visit
// is over by 23:59:55 of the day it started, whatever it is doing then.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/line_editor.h"
#include "door/run_visit.h"
#include "door/start_up.h"
#include "door/time_budget.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

namespace {

constexpr double kLatestEnd = 23 * 3600 + 59 * 60 + 55;  // 23:59:55

// Where the visit is when its time runs out.
enum class Stage {
  kStartUp,  // at a start-up question, nobody answering
  kGame,     // the game waiting for a key
  kChat,     // the sysop chatting with the caller
};

struct Case {
  const char* name;
  double start;                // time of day on 06-30-2026 the visit starts
  Stage stage;
  int minutes;                 // granted (start-up runs in local mode: 99)
  std::vector<double> f1At;    // the sysop's F1, pressed once the clock reaches each
  double passTo;               // >= 0: a wait the door makes unseen ends at this time of 07-01
  const char* prompt;          // start-up: the question the visit waits at
  double endsAt;               // on the scale of 06-30 (86400 is the next midnight)
  bool monochrome = false;     // the console asks for no colour: the colour question
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class TimeLimitTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    platform::ResetProgramState();
    Session.GameTitle = "Quintarra";
    Session.VersionText = "1.3";
    Session.GameFileName = "QUINTARA";
    Session.ProgramPrefix = "ZV";
    std::map<int, std::string> screens;
    for (int n : {1, 3, 9, 22, 23}) screens[n] = Pos(1, 1) + "SCREEN " + std::to_string(n);
    fake.files.Put("QUINTARA.SLB", BuildTestLibrary(screens));
    std::string cfg;
    for (const char* line : {"Lantern Cove BBS", "Ada Q. Sysop", "Y", "LOG", "Synchronet", "DOOR.SYS",
                             "BULLETIN.ASC", "BULLETIN.ANS", "A comment", "", "", "3", "2", "20"}) {
      cfg += std::string(line) + "\r\n";
    }
    fake.files.Put("QUINTARA.CFG", cfg);
    fake.system.command_line = "LOCAL";
  }

  // The clock on the scale of the day the visit started.
  double SessionClock() {
    double days = fake.clock.Date() == "06-30-2026" ? 0 : 1;
    return fake.clock.SecondsSinceMidnight() + 86400 * days;
  }

  platform::FakeEnv fake;
};

TEST_P(TimeLimitTest, EveryMultiNodeVisitEndsBeforeMidnight) {
  const Case& c = GetParam();
  fake.clock.Set("06-30-2026", c.start);
  if (c.monochrome) fake.system.env["NO_COLOR"] = "1";
  size_t f1Pressed = 0;
  bool passed = false;
  bool chatStarted = false;
  bool promptSeen = c.prompt == nullptr;
  int mostMinutesShown = -1000;
  bool row25Touched = false;
  int waits = 0;
  fake.waiter.on_wait = [&](double) {
    std::string shown = fake.screen.RowText(24, 77, 4);
    if (shown.find_first_not_of(' ') != std::string::npos) mostMinutesShown = std::max(mostMinutesShown, std::stoi(shown));
    if (fake.screen.At(25, 1).ch != ' ' && fake.screen.At(25, 1).ch != 0) row25Touched = true;
    if (c.prompt) {
      for (int row = 1; row <= 23; ++row) {
        if (fake.screen.RowText(row).find(c.prompt) != std::string::npos) promptSeen = true;
      }
    }
    while (f1Pressed < c.f1At.size() && SessionClock() >= c.f1At[f1Pressed]) {
      fake.keyboard.PushScan(platform::scan::kF1);
      ++f1Pressed;
    }
    if (c.stage == Stage::kChat && !chatStarted) {
      fake.keyboard.PushScan(platform::scan::kF7);
      chatStarted = true;
    }
    if (c.passTo >= 0 && !passed) {
      fake.clock.Advance(86400 + c.passTo - SessionClock());
      passed = true;
    }
    if (++waits > 20000) {
      throw std::runtime_error("the visit is still running at " + fake.clock.Date() + " " +
                               platform::TimeText(fake.clock.SecondsSinceMidnight()));
    }
  };

  int status = -1;
  try {
    RunVisit([&] {
      if (c.stage == Stage::kStartUp) {
        StartUp();
      } else {
        Session.Config.LogMode = "LOG";
        Session.MultiNodeOn = true;
        Session.LocalMode = true;
        Session.SessionStage = 2;
        SetTimes(c.minutes);
        SysopLines();
        for (;;) GetKey(kAnyKey);
      }
    });
  } catch (const platform::ProgramExit& e) {
    status = e.status;
  }

  EXPECT_EQ(status, 0);
  EXPECT_EQ(Session.ExitReason, ExitReason::kTimeLimit);
  // Over at its end, to the second: a visit whose wait outlasted its time
  // is over at the first look after the wait.
  EXPECT_LE(SessionClock(), c.endsAt + (c.passTo >= 0 ? 1.0 : 0.01));
  EXPECT_GE(SessionClock(), c.endsAt - 1.0);
  EXPECT_EQ(f1Pressed, c.f1At.size());
  EXPECT_LE(Session.EndTime, kLatestEnd);
  EXPECT_TRUE(promptSeen) << c.prompt;
  EXPECT_EQ(fake.screen.RowText(1, 1, 9), "SCREEN 23");
  EXPECT_NE(fake.files.Get("QUINTARA.LOG").find("Time Limit Exceeded"), std::string::npos);
  // The time left never reads as the next day's minutes, and its field stays
  // on row 24.
  EXPECT_LE(mostMinutesShown, 99);
  EXPECT_FALSE(row25Touched);
  // A caller who stops taking what the door sends is given up from here on.
  fake.clock.Advance(1);
  EXPECT_TRUE(SessionTimeOver());
}

const Case kCases[] = {
    {"StartAt235900AtTheTimeQuestion", 86340, Stage::kStartUp, 99, {}, -1, "SCREEN 3", kLatestEnd},
    {"StartAt235930AtPressAnyKey", 86370, Stage::kStartUp, 99, {}, -1, "Press Any Key", kLatestEnd},
    {"StartAt235930AtTheColourQuestion", 86370, Stage::kStartUp, 99, {}, -1, "SCREEN 9", kLatestEnd, true},
    {"StartAt235958WithNoTimeLeft", 86398, Stage::kStartUp, 99, {}, -1, nullptr, 86398},
    {"F1TwiceAt235740", 86070, Stage::kGame, 5, {86260, 86260}, -1, nullptr, kLatestEnd},
    {"F1At235740AndAgainAt235950", 86070, Stage::kGame, 5, {86260, 86390}, -1, nullptr, kLatestEnd},
    {"ClockPassesMidnightUnseen", 86340, Stage::kGame, 99, {}, 30, nullptr, 86400 + 30},
    {"ChatAt235920", 86360, Stage::kChat, 99, {}, -1, "SCREEN 22", kLatestEnd},
};

INSTANTIATE_TEST_SUITE_P(Midnight, TimeLimitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
