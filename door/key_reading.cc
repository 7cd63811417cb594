#include "door/key_reading.h"

#include <string>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/local_keys.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/link.h"

namespace {

// Takes waiting input into the type-ahead, so the wait that follows sleeps
// until new input or its deadline instead of returning at once for input
// nobody reads during it.
void HoldWaitingInput() {
  HoldLocalKeys();
  HoldCallerInput();
}

}  // namespace

void PauseKeepingKeys(double seconds) {
  // Never a wait of 0 in a loop: a deadline reached exactly gets a moment.
  if (seconds < 0.001) seconds = 0.001;
  HoldWaitingInput();
  WaitForInputOrLoss(seconds);
}

void WaitForKey(double seconds) {
  if (seconds < 0.001) seconds = 0.001;
  HoldWaitingInput();
  if (LocalKeysHeld() || CallerInputHeld()) return;
  WaitForInputOrLoss(seconds);
}

void TimeDelay(double seconds, bool keyAbort) {
  ProcScope proc("TimeDelay");
  if (keyAbort) FlushKeys();
  platform::Deadline end(*platform::env().clock, seconds);
  for (;;) {
    // A caller who hangs up during a pause ends the visit now, not once
    // the pause is over.
    CheckCarrier();
    double left = end.Left();
    if (left <= 0) return;
    if (keyAbort) {
      std::string key = LocalCharKey();
      std::string remote = CallerKey();
      if (!remote.empty()) key = remote;
      if (!key.empty()) {
        Session.LastKey = key;
        return;
      }
    }
    PauseKeepingKeys(left > 1.0 ? 1.0 : left);
  }
}

void DropTypedKeys() {
  DropLocalKeys();
  DropCallerKeys();
}

void ReadingPause(double drainSeconds, double readSeconds) {
  platform::Clock& clock = *platform::env().clock;
  platform::Link* link = platform::env().link;
  platform::Deadline drained(clock, drainSeconds);
  while (CallerConnected() && link != nullptr && link->OutputPending() && !drained.Passed()) {
    if (NoticeCarrierLoss()) return;
    PauseKeepingKeys(0.05);
  }
  platform::Deadline read(clock, readSeconds);
  for (;;) {
    if (NoticeCarrierLoss()) return;
    if (LocalKey() || !CallerKey().empty()) return;
    double left = read.Left();
    if (left <= 0) return;
    WaitForKey(left > 1.0 ? 1.0 : left);
  }
}

void FlushKeys() {
  for (;;) {
    Session.LastKey.clear();
    CheckCarrier();
    bool any = LocalKey().has_value();
    if (!CallerKey().empty()) any = true;
    if (!any) break;
  }
  Session.LastKey.clear();
}
