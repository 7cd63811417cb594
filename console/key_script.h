// Tests of the companion programs: a sysop who types one key each time a
// program sleeps waiting for one, so keys are never typed ahead of a
// WaitKey (which would throw them away). When the script runs out, the
// program's next wait for a key ends the run with KeyScript::Ended.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/fake_env.h"

class KeyScript {
 public:
  struct Ended {};

  explicit KeyScript(platform::FakeEnv& fake) : fake_(fake) {
    fake_.waiter.on_wait = [this](double seconds) {
      // Only waits for a key take the next key; a timed pause passes by.
      if (seconds < kKeyWaitSeconds) {
        pauses.push_back(fake_.screen);
        return;
      }
      // What the sysop sees while the program waits for the key.
      screens.push_back(fake_.screen);
      if (keys_.empty()) throw Ended{};
      fake_.keyboard.Push(keys_.front());
      keys_.pop_front();
    };
  }
  ~KeyScript() { fake_.waiter.on_wait = nullptr; }

  KeyScript& Text(const std::string& text) {
    for (unsigned char c : text) keys_.push_back({c, 0});
    return *this;
  }
  KeyScript& Char(int ch) {
    keys_.push_back({static_cast<uint8_t>(ch), 0});
    return *this;
  }
  // A key code as WaitKey returns it: characters, or minus a scan code.
  KeyScript& Key(int code) {
    if (code < 0) {
      keys_.push_back({0, static_cast<uint8_t>(-code)});
    } else {
      keys_.push_back({static_cast<uint8_t>(code), 0});
    }
    return *this;
  }
  KeyScript& Enter() { return Key(key::kEnter); }
  KeyScript& Esc() { return Key(key::kEsc); }
  KeyScript& Repeat(int code, int times) {
    for (int i = 0; i < times; ++i) Key(code);
    return *this;
  }
  bool Done() const { return keys_.empty(); }
  size_t Left() const { return keys_.size(); }

  // The screen at each wait for a key: screens[i] is what was shown when
  // key i (counted from 0) was asked for; the last one is the wait that
  // found the script empty, when there was one.
  std::vector<platform::TextScreen> screens;
  // The screen at the start of each timed pause.
  std::vector<platform::TextScreen> pauses;

 private:
  platform::FakeEnv& fake_;
  std::deque<platform::PcKey> keys_;
};
