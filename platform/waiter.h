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

// Every wait first sends what waits to be shown (Flush): nothing the
// program has drawn is kept from the caller while it waits, whichever wait
// it is.
class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns after `seconds`, or earlier when the keyboard or the link has
  // input, or when the caller's line turned out to be gone as the text
  // gathered for it was written.
  void Wait(double seconds);
  // Returns after `seconds` whatever input arrives meanwhile (or earlier
  // when a signal stops the program): the pause of a retry, which reads no
  // keys and must not be cut short by keys it leaves waiting.
  void Sleep(double seconds);
  // Writes what the link has gathered for the caller and brings the
  // sysop's terminal up to date; false when the caller's line was lost as it
  // was written. Waits do it first; so does whatever stops the program from
  // running on (an exec) or is about to keep it busy for a while.
  bool Flush();

 protected:
  // `link` and `renderer` are where the program keeps its current link and
  // sysop's terminal (either may be null, or point at null).
  Waiter(Link* const* link, TerminalRenderer* const* renderer) : flush_link_(link), flush_renderer_(renderer) {}
  virtual void WaitForInput(double seconds) = 0;
  virtual void SleepThrough(double seconds) = 0;

 private:
  Link* const* flush_link_;
  TerminalRenderer* const* flush_renderer_;
};

// Sleeps in poll() on the keyboard's and the link's descriptors.
class PollWaiter : public Waiter {
 public:
  PollWaiter(Keyboard*& keyboard, Link*& link, TerminalRenderer*& renderer)
      : Waiter(&link, &renderer), keyboard_(keyboard), link_(link) {}

 protected:
  void WaitForInput(double seconds) override;
  void SleepThrough(double seconds) override;

 private:
  Keyboard*& keyboard_;
  Link*& link_;
};

// Tests: a wait advances the fake clock by its full length (input that is
// already queued ends it at once; a sleep it does not), after giving the
// hook a chance to queue keys or change the world. Given where the link is
// kept, its waits flush it like the real ones.
class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeClock& clock, Link* const* link = nullptr) : Waiter(link, nullptr), clock_(clock) {}
  // Called at the start of each wait, after the flush, with its length (a
  // wait its flush ends, the line lost, neither calls it nor counts).
  std::function<void(double)> on_wait;
  // Makes Wait() return without advancing the clock when this says input
  // is waiting.
  std::function<bool()> input_waiting;
  int waits = 0;
  double waited = 0;

 protected:
  void WaitForInput(double seconds) override;
  void SleepThrough(double seconds) override;

 private:
  void Pass(double seconds);

  FakeClock& clock_;
};

}  // namespace platform
