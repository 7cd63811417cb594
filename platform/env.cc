#include "platform/env.h"

namespace platform {

namespace {
// The installed environment. Not program state to reset: main() installs
// the real layers for the whole run, and a FakeEnv installs itself for its
// lifetime and gives back the one it replaced.
Env empty_env;
Env* current = &empty_env;
}  // namespace

Env& env() { return *current; }

Env* SetEnv(Env* e) {
  Env* previous = current;
  current = e ? e : &empty_env;
  return previous;
}

}  // namespace platform
