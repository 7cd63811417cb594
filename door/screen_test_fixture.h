// The fixture of the drawing tests: a caller connected in colour on the
// fakes, the console's text window rows 1 to 23; Local() makes the session
// the sysop's.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "door/door_session.h"
#include "formats/test_screen_library.h"
#include "platform/fake_env.h"
#include "platform/program_state.h"

class ScreenTestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetProgramState();
    env.FreshIo();
    env.screen.SetWindow(1, 23);
    Session.GameFileName = "QUINTARA";
    Session.GameTitle = "Quintarra";
    Session.VersionText = "1.0";
    Session.ColorMode = 1;
    Session.LocalDisplay = 1;
    Session.PortOpen = true;
    Session.LocalMode = false;
  }
  void Local() {
    Session.LocalMode = true;
    Session.PortOpen = false;
  }
  void PutLibrary(const std::map<int, std::string>& screens) { env.files.Put("QUINTARA.SLB", BuildTestLibrary(screens)); }
  platform::FakeEnv env;
};
