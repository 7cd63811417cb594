// Every platform layer as an in-memory fake, installed for the lifetime of
// the object. Tests build one per case.
#pragma once

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/mem_file_system.h"
#include "platform/system.h"
#include "platform/text_screen.h"
#include "platform/waiter.h"

namespace platform {

struct FakeEnv {
  Env env;
  TextScreen screen;
  FakeKeyboard keyboard;
  FakeLink link;
  FakeClock clock;
  // Its waits flush whatever link env.link points at, as the real waits do.
  FakeWaiter waiter{clock, &env.link};
  MemFileSystem files;
  FakeSystem system;

  FakeEnv() {
    env.screen = &screen;
    env.keyboard = &keyboard;
    env.link = &link;
    env.clock = &clock;
    env.waiter = &waiter;
    env.files = &files;
    env.system = &system;
    waiter.input_waiting = [this] { return !keyboard.Empty() || link.DataWaiting(); };
    previous_ = SetEnv(&env);
  }
  ~FakeEnv() { SetEnv(previous_); }

  // The caller's and the console's side as new: a blank screen, no key
  // typed, nothing sent or waiting on the link, no wait hook; the files,
  // the clock and the system stay. For a fixture that runs several cases.
  void FreshIo() {
    screen = TextScreen();
    keyboard.Clear();
    link.TakeSent();
    link.Purge();
    waiter.on_wait = nullptr;
  }
  FakeEnv(const FakeEnv&) = delete;
  FakeEnv& operator=(const FakeEnv&) = delete;

 private:
  Env* previous_ = nullptr;
};

}  // namespace platform
