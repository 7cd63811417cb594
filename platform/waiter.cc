#include "platform/waiter.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/stop_signal.h"
#include "platform/terminal_renderer.h"

namespace platform {

namespace {

// poll()'s timeout for a wait of `seconds`: never shorter than the wait.
int TimeoutMs(double seconds) {
  double ms = std::ceil(seconds * 1000.0);
  return ms <= 0 ? 0 : ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

bool Waiter::Flush() {
  // The caller's text first: the sysop's terminal may be slow to take its
  // picture.
  bool sent = !(flush_link_ && *flush_link_) || (*flush_link_)->Flush();
  if (flush_renderer_ && *flush_renderer_) (*flush_renderer_)->Flush();
  return sent;
}

void Waiter::Wait(double seconds) {
  // A line lost while its text was written is news the program must see
  // at once, like input.
  if (!Flush()) return;
  WaitForInput(seconds);
}

void Waiter::Sleep(double seconds) {
  Flush();
  SleepThrough(seconds);
}

void PollWaiter::WaitForInput(double seconds) {
  // Input already buffered in user space would not wake poll().
  if (keyboard_ && keyboard_->HasBuffered()) return;
  if (link_ && link_->DataWaiting()) return;

  struct pollfd fds[2];
  nfds_t count = 0;
  for (int fd : {keyboard_ ? keyboard_->Fd() : -1, link_ ? link_->Fd() : -1}) {
    if (fd < 0) continue;
    fds[count].fd = fd;
    fds[count].events = POLLIN;
    fds[count].revents = 0;
    ++count;
  }
  // A signal (the caller hanging up) ends the wait early; the caller looks
  // at the clock and the carrier and waits again as needed.
  ::poll(count ? fds : nullptr, count, TimeoutMs(seconds));
}

void PollWaiter::SleepThrough(double seconds) {
  SystemClock clock;
  Deadline end(clock, seconds);
  // A signal ends poll() early: sleep on to the deadline, unless it is one
  // that stops the program.
  for (double left = end.Left(); left > 0 && !StopSignalled(); left = end.Left()) {
    ::poll(nullptr, 0, TimeoutMs(left));
  }
}

void FakeWaiter::WaitForInput(double seconds) {
  ++waits;
  if (on_wait) on_wait(seconds);
  if (input_waiting && input_waiting()) return;
  Pass(seconds);
}

void FakeWaiter::SleepThrough(double seconds) {
  ++waits;
  if (on_wait) on_wait(seconds);
  Pass(seconds);
}

void FakeWaiter::Pass(double seconds) {
  if (seconds <= 0) return;
  // A real wait never returns before its clock has moved: a wait shorter
  // than a microsecond (the time left of a pause that its last wait ended
  // a rounding error short of) takes one, so that a loop waiting out what
  // is left ends instead of adding nothing to the clock forever.
  constexpr double kShortestWait = 1e-6;
  seconds = std::max(seconds, kShortestWait);
  clock_.Advance(seconds);
  waited += seconds;
}

}  // namespace platform
