#include "door/error_trap.h"

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/error_stage.h"
#include "door/failure_report.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/sharing_retry.h"
#include "door/start_up_failure.h"
#include "formats/text.h"
#include "platform/env.h"
#include "platform/text_screen.h"

namespace {

void LocalDefaultColor() { platform::env().screen->SetColor(7, 0); }

// Clears the local screen and ends: after start-up the failure report; for
// a start-up stage its failure with the stage's screen; for the command
// line's help (the one stage screen that is no failure) that screen alone.
[[noreturn]] void EndForStage(int number) {
  DoorSession& s = Session;
  LocalDefaultColor();
  platform::env().screen->Clear();
  if (s.ErrorStage == ErrorStage::kNone) ErrorReport(number);
  int screen = StageScreen(s.ErrorStage);
  if (s.ErrorStage != ErrorStage::kCommandLine || number != 0) EndStartUp({number, screen, {}, s.FailureCause});
  // A failure to show it has an error number, and so ends above as a
  // start-up failure.
  DisplayScreen(screen, false);
  LocalDefaultColor();
  CloseCommPort();
}

void TrapGuardedFailure(const platform::RunTimeError& error) { ErrorTrap(error); }

const GuardedFailureHandler kInstalled(&TrapGuardedFailure);

}  // namespace

void ErrorTrap(int number) {
  if (number == platform::kSharingRefused && Session.MultiNodeOn) {
    // Another node holds the file: wait a second and let the operation try
    // again, within its retries.
    WaitForOtherNode();
    ++Session.ShareRetries;
    if (Session.ShareRetries <= kSharingRetries) return;
    ErrorReport(number);
  }
  EndForStage(number);
}

void ErrorTrap(const platform::RunTimeError& error) {
  Session.FailureCause = error.what();
  ErrorTrap(error.number());
}

void ErrorTrap() { EndForStage(0); }

void ErrorReport(int number) {
  DoorSession& s = Session;
  // A failure while start-up runs is a start-up failure: the caller, whose
  // link may not be open yet, reads it too.
  if (s.SessionStage == 1 && !s.ErrorReported) {
    EndStartUp({number, 0, {ErrorMessage(number), NotifyText()}, s.FailureCause});
  }
  s.ExitStatus = 1;
  if (s.ErrorReported) CloseCommPort();
  s.ErrorReported = true;
  s.FailedProc = FailingProc();

  // A caller who has just hung up (or a door being stopped) gets nothing
  // more, and the report is still written (the carrier check would run the
  // exit sequence instead).
  NoticeCarrierLoss();
  // Both screens blanked in black and the two lines put at the foot of the
  // text window: empty lines scrolled through the console's 23 rows would
  // leave rows of the old picture on the caller's taller screen.
  DisplayAt("", 1, 1, 16, 0);
  DisplayAt(ErrorMessage(number), 21, 1, 15, 0, EchoMode::kLineEnd);
  DisplayAt(NotifyText(), 22, 1, 15, 0, EchoMode::kLineEnd);

  // The report says what failed, where the failure knows it (the file and
  // the system's reason). The visit is logged as well, unless its lines are
  // there already, whether or not the report could be written: on a full
  // disk the log's last block may still take them.
  const bool reported = WriteFailureReport(number, BlankControls(s.FailureCause));
  LogFailure(number, reported);
  CloseCommPort();
}
