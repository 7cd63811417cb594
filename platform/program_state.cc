#include "platform/program_state.h"

#include <vector>

namespace platform {

namespace {

// Filled while the program's objects are constructed, before main: built
// on first use so that it exists whichever file registers first.
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

StateReset::StateReset(void (*reset)()) { Resets().push_back(reset); }

void ResetProgramState() {
  for (void (*reset)() : Resets()) reset();
}

}  // namespace platform
