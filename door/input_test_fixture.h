// The fixture of the door's input tests (the InputTest suite, whose tests
// stand beside the code they test: the line editor's, the time budget's,
// the sysop keys', the chat's and the key reading's): a caller connected
// with an hour left, on fresh fakes, and an exit sequence that a test can
// see run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door/door_session.h"
#include "door/test_session.h"
#include "door/time_budget.h"
#include "platform/fake_env.h"

namespace door_test {

class InputTest : public ::testing::Test {
 protected:
  static inline const std::string E = "\x1b";

  // Thrown by the test's exit sequence so a test can see that it ran.
  struct ExitRan {};

  void SetUp() override {
    env.FreshIo();
    env.screen.SetWindow(1, 23);
    typed = false;
    exits = 0;
    StartTestSession({.remote = true, .minutes = 60, .keepsStartDay = true});
    Hooks.ExitSequence = [this] {
      ++exits;
      throw ExitRan{};
    };
  }
  // Time left from now, already drawn (so the first update draws nothing).
  void Budget(int seconds) {
    Session.StartDate = env.clock.Date();
    SetTestTimeLeft(seconds);
  }
  void Local() {
    Session.LocalMode = true;
    Session.PortOpen = false;
  }
  platform::FakeEnv env;
  int exits = 0;
  bool typed = false;
};

}  // namespace door_test
