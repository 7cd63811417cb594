// Tests: the run-time error number an operation raises, 0 when it succeeds.
#pragma once

#include <functional>

#include "platform/run_time_error.h"

namespace platform {

inline int ErrorOf(const std::function<void()>& op) {
  try {
    op();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace platform
