#include "door/door_session.h"

#include "door/error_trap.h"
#include "door/input.h"
#include "door/remote.h"

DoorSession Session;
DoorHooks Hooks;

void ResetDoorSession() {
  Session = DoorSession();
  Hooks = DoorHooks();
  ClearTypeAhead();
}

void RunExitSequence() {
  if (Hooks.ExitSequence) {
    // Copied: the sequence may replace the hooks while it runs.
    std::function<void()> sequence = Hooks.ExitSequence;
    sequence();
  } else {
    UserLogOff(Session.ExitReason);
  }
  // An exit sequence that came back still ends the program.
  CloseCommPort();
}

platform::Share ReadShare() { return Session.MultiNodeOn ? platform::Share::kShared : platform::Share::kNone; }
