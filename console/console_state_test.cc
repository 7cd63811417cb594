// ResetProgramState() gives a companion program's test a freshly started
// program: the state the console toolkit keeps is put back too.
#include <gtest/gtest.h>

#include <functional>

#include "console/console.h"
#include "console/screen_drawing.h"
#include "platform/fake_env.h"
#include "platform/test_program_state.h"
#include "platform/program_state.h"

namespace {

TEST(ProgramState, OneResetPutsBackTheConsolesState) {
  platform::ExpectOneResetPutsBack({
      {"the screen library's failure hook", [](platform::FakeEnv&) { ScreenLibraryFailure = [](const LibraryProblem&) {}; },
       [](platform::FakeEnv&) { return !ScreenLibraryFailure; }},
      {"keys held back during a pause",
       [](platform::FakeEnv& fake) {
         // At a second the pause's steps can be added to (as in the
         // console's own tests).
         fake.clock.Set("06-15-2026", 1000.0);
         fake.keyboard.PushChar('k');
         PauseTicks(54);
       },
       [](platform::FakeEnv& fake) {
         // A fresh program reads the key typed now, not the one held back.
         fake.keyboard.PushChar('n');
         return ReadKey() == 'n';
       }},
  });
}

}  // namespace
