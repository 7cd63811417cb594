#include "platform/env.h"

namespace platform {

namespace {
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
