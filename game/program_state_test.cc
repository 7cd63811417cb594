// ResetProgramState() gives a test a freshly started program: every piece of
// state kept for the program's run, in each module the game links, is put
// back, whichever test ran before. (The companion programs' console keeps
// its own: console/console_state_test.cc.)
#include "door/caller_line.h"
#include "door/local_keys.h"
#include "platform/program_state.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>

#include "door/door_session.h"
#include "door/key_reading.h"
#include "game/game_state.h"
#include "league/league_state.h"
#include "platform/fake_env.h"
#include "platform/test_program_state.h"
#include "platform/stop_signal.h"

namespace {

TEST(ProgramState, OneResetPutsBackEveryModulesState) {
  platform::ExpectOneResetPutsBack({
      {"the session record", [](platform::FakeEnv&) { Session.UserName = "LEFT OVER"; },
       [](platform::FakeEnv&) { return Session.UserName.empty(); }},
      {"the door's hooks", [](platform::FakeEnv&) { Hooks.ExitSequence = [] {}; },
       [](platform::FakeEnv&) { return !Hooks.ExitSequence; }},
      {"the league's state", [](platform::FakeEnv&) { League.Today = 17; },
       [](platform::FakeEnv&) { return League.Today == LeagueState{}.Today; }},
      {"the game's state", [](platform::FakeEnv&) { Game.MakeUpMode = 2; },
       [](platform::FakeEnv&) { return Game.MakeUpMode == 0; }},
      {"caller bytes held back", [](platform::FakeEnv&) { UnreadCallerByte('x'); },
       [](platform::FakeEnv&) { return !CallerInputHeld(); }},
      {"local keys held back during a pause",
       [](platform::FakeEnv& fake) {
         fake.keyboard.PushChar('k');
         TimeDelay(1, false);
       },
       [](platform::FakeEnv&) { return !LocalKey().has_value(); }},
      {"a caller's CR waiting for the NUL of telnet's CR NUL",
       [](platform::FakeEnv& fake) {
         Session.PortOpen = true;
         fake.link.PushIncoming("\r");
         CallerKey();
       },
       [](platform::FakeEnv& fake) {
         // In a fresh program a NUL is a key of its own.
         Session.PortOpen = true;
         fake.link.PushIncoming(std::string(1, '\0'));
         return CallerKey() == std::string(1, '\0');
       }},
      {"a stop signal seen",
       [](platform::FakeEnv&) {
         platform::InstallStopSignalHandlers();
         raise(SIGTERM);
         // The test program itself stops on these again.
         for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) ::signal(signal_number, SIG_DFL);
       },
       [](platform::FakeEnv&) { return platform::StopSignalled() == 0; }},
  });
}

}  // namespace
