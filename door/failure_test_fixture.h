// Tests: a session whose failures and logs are checked in the door's own
// files, on the fake platform.
#pragma once

#include <gtest/gtest.h>

#include "door/door_session.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"

class DoorFailureTest : public ::testing::Test {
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
