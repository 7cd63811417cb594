#include "door/run_visit.h"

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/visit_end.h"
#include "door/visit_log.h"
#include "platform/env.h"
#include "platform/text_screen.h"
#include "screens/screen_names.h"

namespace {

// What the caller (or, once the carrier is gone, the sysop) reads before
// the exit sequence.
void ShowEnd(ExitReason reason) {
  switch (reason) {
    case ExitReason::kCarrierDropped:
      platform::env().screen->SetWindow(1, 25);
      DisplayScreen(screens::kCarrierLost, true);
      return;
    case ExitReason::kTimeLimit:
      DisplayScreen(screens::kTimeLimitReached, true);
      return;
    case ExitReason::kIdleTimeOut:
      Session.DisplayText.clear();
      DisplayAt(1, 1, 16, 0);
      DisplayAt("No input in ", 1, 1, 15, -1);
      DisplayHere("5", 4, -1);
      DisplayHere(" minutes! ", 15, -1);
      return;
    default:
      return;
  }
}

}  // namespace

void RunVisit(const std::function<void()>& visit) {
  bool ending = false;
  for (;;) {
    try {
      if (!ending) {
        visit();
        return;
      }
      // The operations of the exit sequence are new ones: a sharing
      // refusal the end cut short leaves them all their retries.
      Session.ShareRetries = 0;
      ShowEnd(Session.ExitReason);
      RunExitSequence();
    } catch (const VisitEnd&) {
      ending = true;
    }
  }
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
