#include "platform/waiter.h"

#include "platform/clock.h"

namespace platform {

void FakeWaiter::Wait(double seconds) {
  ++waits;
  if (on_wait) on_wait(seconds);
  if (input_waiting && input_waiting()) return;
  if (seconds <= 0) return;
  clock_.Advance(seconds);
  waited += seconds;
}

}  // namespace platform
