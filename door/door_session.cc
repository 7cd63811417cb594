#include "door/door_session.h"

DoorSession Session;
DoorHooks Hooks;

void ResetDoorSession() {
  Session = DoorSession();
  Hooks = DoorHooks();
}
