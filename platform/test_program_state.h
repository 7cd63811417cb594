// Tests: that ResetProgramState() puts back each piece of state a module
// keeps for the program's run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/fake_env.h"
#include "platform/program_state.h"

namespace platform {

// A piece of state: how a test leaves it, and whether it is as a freshly
// started program has it.
struct StateCase {
  const char* what;
  std::function<void(FakeEnv&)> dirty;
  std::function<bool(FakeEnv&)> fresh;
};

// Each case on fresh fakes: the state made dirty, one reset, then fresh.
inline void ExpectOneResetPutsBack(const std::vector<StateCase>& cases) {
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeEnv fake;
    ResetProgramState();
    c.dirty(fake);
    ResetProgramState();
    EXPECT_TRUE(c.fresh(fake));
    ResetProgramState();
  }
}

}  // namespace platform
