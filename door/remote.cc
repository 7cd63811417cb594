#include "door/remote.h"

#include <deque>

#include "door/door_session.h"
#include "door/drop_file_record.h"
#include "door/output.h"
#include "door/visit_end.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"
#include "platform/text_screen.h"

namespace {

// Caller bytes taken off the link during a pause, oldest first. Bounded: a
// caller who floods the line during a pause loses the excess.
std::deque<char> heldFromCaller;
constexpr size_t kMaxHeld = 4096;
const platform::StateReset kResetHeldFromCaller([] { heldFromCaller.clear(); });

// The caller's side of the visit is gone: the BBS (or the sysop) stopped
// the door with a signal, the link lost its carrier, or, in a local
// session, the console's terminal hung up (its keyboard reached the end of
// its input) or there is no keyboard at all, so nobody is left to answer.
bool LineGone() {
  DoorSession& s = Session;
  if (platform::StopSignalled() != 0) return true;
  if (CallerConnected()) {
    platform::Link* link = platform::env().link;
    return link != nullptr && link->CarrierLost();
  }
  if (s.LocalMode && !s.PortOpen) {
    platform::Keyboard* keyboard = platform::env().keyboard;
    return keyboard != nullptr && keyboard->Closed();
  }
  return false;
}

}  // namespace

bool NoticeCarrierLoss() {
  DoorSession& s = Session;
  if (s.CarrierDropped) return true;
  if (!LineGone()) return false;
  s.CarrierDropped = true;
  // From here on nothing is sent: the rest of the visit is shown locally.
  s.LocalMode = true;
  return true;
}

void CheckCarrier() {
  if (Session.CarrierDropped || !NoticeCarrierLoss()) return;
  EndVisit(ExitReason::kCarrierDropped);
}

std::string SerialPort() {
  ProcScope proc("SerialPort$");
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

void CloseCommPort() {
  ProcScope proc("CloseCommPort");
  if (Session.PortOpen) {
    if (platform::Link* link = platform::env().link) link->Close();
    Session.PortOpen = false;
  }
  // A visit that took its caller from a drop file leaves the time it ended
  // in the node's record of that file.
  if (platform::FileSystem* files = platform::env().files) MarkVisitEnded(*files);
  throw platform::ProgramExit{Session.ExitStatus};
}
