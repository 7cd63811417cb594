#include "door/remote.h"

#include <deque>

#include "door/door_session.h"
#include "door/output.h"
#include "platform/env.h"
#include "platform/link.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"

namespace {

// Caller bytes taken off the link during a pause, oldest first. Bounded: a
// caller who floods the line during a pause loses the excess.
std::deque<char> heldFromCaller;
constexpr size_t kMaxHeld = 4096;

}  // namespace

void CheckCarrier() {
  DoorSession& s = Session;
  if (s.LocalMode || !s.PortOpen) return;
  platform::Link* link = platform::env().link;
  if (link == nullptr || !link->CarrierLost()) return;
  // From here on nothing is sent: the rest of the visit is shown locally.
  s.LocalMode = true;
  platform::env().screen->SetWindow(1, 25);
  DisplayScreen(21, true);
  s.ExitReason = 8;
  RunExitSequence();
}

std::string SerialPort() {
  Session.CurrentProc = "SerialPort$";
  if (!CallerConnected()) return "";
  if (!heldFromCaller.empty()) {
    char c = heldFromCaller.front();
    heldFromCaller.pop_front();
    return std::string(1, c);
  }
  platform::Link* link = platform::env().link;
  if (link == nullptr || !link->DataWaiting()) return "";
  return std::string(1, static_cast<char>(link->ReadByte()));
}

void HoldCallerInput() {
  platform::Link* link = platform::env().link;
  if (link == nullptr) return;
  if (!CallerConnected()) {
    // Nothing of the link is used without a caller; what it still holds
    // would only keep waking the waits.
    if (link->DataWaiting()) link->Purge();
    return;
  }
  while (link->DataWaiting()) {
    char c = static_cast<char>(link->ReadByte());
    if (heldFromCaller.size() < kMaxHeld) heldFromCaller.push_back(c);
  }
}

void PurgeCallerInput() {
  heldFromCaller.clear();
  if (platform::Link* link = platform::env().link) link->Purge();
}

bool CallerInputHeld() { return !heldFromCaller.empty(); }

void UnreadCallerByte(char c) { heldFromCaller.push_front(c); }

void ClearHeldCallerInput() { heldFromCaller.clear(); }

void CloseCommPort() {
  Session.CurrentProc = "CloseCommPort";
  if (Session.PortOpen) {
    if (platform::Link* link = platform::env().link) link->Close();
    Session.PortOpen = false;
  }
  throw platform::ProgramExit{0};
}
