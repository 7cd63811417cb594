// The one way to pass time: sleep until input arrives or a deadline passes.
// Nothing in the programs busy-waits.
#pragma once

#include <functional>

namespace platform {

class Clock;
class FakeClock;
class Keyboard;
class Link;
class TerminalRenderer;

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns after `seconds`, or earlier when the keyboard or the link has
  // input. The real waiter first brings the sysop's terminal up to date.
  virtual void Wait(double seconds) = 0;
  // Returns after `seconds` whatever input arrives meanwhile (or earlier
  // when a signal stops the program): the pause of a retry, which reads no
  // keys and must not be cut short by keys it leaves waiting.
  virtual void Sleep(double seconds) = 0;
};

// Sleeps in poll() on the keyboard's and the link's descriptors.
class PollWaiter : public Waiter {
 public:
  PollWaiter(Keyboard*& keyboard, Link*& link, TerminalRenderer*& renderer)
      : keyboard_(keyboard), link_(link), renderer_(renderer) {}
  void Wait(double seconds) override;
  void Sleep(double seconds) override;

 private:
  Keyboard*& keyboard_;
  Link*& link_;
  TerminalRenderer*& renderer_;
};

// Tests: a wait advances the fake clock by its full length (input that is
// already queued ends it at once; a sleep it does not), after giving the
// hook a chance to queue keys or change the world.
class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock) : clock_(clock) {}
  void Wait(double seconds) override;
  void Sleep(double seconds) override;
  // Called at the start of each wait with its length.
  std::function<void(double)> on_wait;
  // Makes Wait() return without advancing the clock when this says input
  // is waiting.
  std::function<bool()> input_waiting;
  int waits = 0;
  double waited = 0;

 private:
  void Pass(double seconds);

  FakeClock& clock_;
};

}  // namespace platform
