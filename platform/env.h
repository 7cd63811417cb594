// The platform a program runs on: every layer the door library, the game
// and the companion programs reach the operating system through. main()
// installs the real layers; tests install fakes (platform/fake_env.h).
#pragma once

namespace platform {

class TextScreen;
class Keyboard;
class Link;
class Clock;
class Waiter;
class FileSystem;
class System;
class TerminalRenderer;

struct Env {
  TextScreen* screen = nullptr;
  Keyboard* keyboard = nullptr;
  Link* link = nullptr;
  Clock* clock = nullptr;
  Waiter* waiter = nullptr;
  FileSystem* files = nullptr;
  System* system = nullptr;
  TerminalRenderer* renderer = nullptr;  // the sysop's terminal, when attached
};

// The installed environment.
Env& env();
// Installs `e` and returns the one it replaces.
Env* SetEnv(Env* e);

}  // namespace platform
