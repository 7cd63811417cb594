#include "door/error_trap.h"

#include <exception>

#include "door/caller_line.h"
#include "door/door_session.h"
#include "door/error_stage.h"
#include "door/key_reading.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/start_up_failure.h"
#include "door/utilities.h"
#include "formats/file_names.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/link.h"
#include "platform/text_screen.h"

namespace {

// Guarded operations under way (they nest: a read inside a save). Not
// program state to reset: each GuardedOperation gives its count back as it
// ends (on an exception too).
int guardedDepth = 0;

std::string TimeOfDay() { return platform::TimeText(platform::env().clock->SecondsSinceMidnight()); }

// Appends text to one of the door's own files in one write, whole or not
// at all: a write that fails (a full disk) leaves the file as it was, and
// no empty file where there was none. In multi-node operation the file is
// locked for the append, so lines of several nodes never interleave.
void AppendOnce(const std::string& path, const std::string& text) {
  platform::FileSystem& files = *platform::env().files;
  const std::string real = files.FollowLinks(path);
  const bool existed = files.Exists(real);
  std::unique_ptr<platform::File> file = files.Open(path, platform::Access::kAppend, ExclusiveMode());
  try {
    file->Append(text);
  } catch (const platform::RunTimeError&) {
    // Still under the lock: an empty file is the one this open made.
    try {
      if (!existed && file->Size() == 0) files.Remove(real);
    } catch (const platform::RunTimeError&) {
    }
    throw;
  }
}

// The same under the error handler: a refusal goes through the sharing
// retry, any other failure is the end of the visit.
void AppendWhole(const std::string& path, const std::string& text) {
  Guarded([&] { AppendOnce(path, text); });
}

// The same for what the sysop is told while the program is ending (the
// failure report, a failed visit's lines, a note): another node's append is
// waited for, one second at a time up to 25 times in multi-node operation;
// any other failure leaves the file as it was and gives false, so that one
// file the disk cannot take never keeps the next from being written.
bool AppendForSysop(const std::string& path, const std::string& text) {
  DoorSession& s = Session;
  for (int retries = 0;; ++retries) {
    try {
      AppendOnce(path, text);
      return true;
    } catch (const platform::RunTimeError& e) {
      if (e.number() != platform::kSharingRefused || !s.MultiNodeOn || retries >= 25) return false;
    }
    std::string proc = s.CurrentProc;
    TimeDelay(1, false);
    s.CurrentProc = proc;
  }
}

void LocalDefaultColor() { platform::env().screen->SetColor(7, 0); }

}  // namespace

std::string ErrorMessage(int number) {
  switch (number) {
    case platform::kDeviceIoError:
      return "Comm Port I/O Error";
    case platform::kBadFileName:
      return "Bad file name specified";
    case platform::kFileNotFound:
      return "File not found";
    case platform::kSharingRefused:
      return "Permission denied";
    case platform::kPathNotFound:
      return "Path Not Found";
    case platform::kOutOfMemory:
      return "Out of memory";
    case platform::kBadFileNumber:
      return "Bad file name or number";
    case platform::kDiskFull:
      return "Disk full";
    case platform::kInputPastEnd:
      return "Input past end of file";
    case platform::kBadRecordNumber:
      return "Bad record number";
    case platform::kTooManyFiles:
      return "Too many files";
    case platform::kDeviceUnavailable:
      return "Device unavailable";
    case platform::kDiskNotReady:
      return "Disk not ready";
    case platform::kDiskMediaError:
      return "Disk-media error";
    case platform::kAccessDenied:
      return "Path/File access error";
    default:
      return "Unexplainable Error";
  }
}

namespace {

// The visit's lines in the log, for a visit that ends in a failure report
// before its own lines were written. Before start-up has made the "IN: "
// line, one is made of what is known; before the configuration is read
// nothing says whether to log.
void LogFailedVisit(int number, bool reported) {
  DoorSession& s = Session;
  if (s.VisitLogged || Upper(Trim(s.Config.LogMode)) != "LOG") return;
  s.VisitLogged = true;
  std::string in = s.LogInLine;
  if (in.empty()) {
    platform::Clock& clock = *platform::env().clock;
    in = "IN: " + (s.UserName.empty() ? std::string("UNKNOWN") : s.UserName) + " " + TimeOfDay().substr(0, 5) + " " +
         clock.Date() + " " + (s.ConnectSpeed.empty() ? std::string("Unknown") : s.ConnectSpeed) + " " +
         (s.ColorMode == 1 ? "Color" : "Mono");
  }
  std::string text = std::string(58, '=') + "\r\n" + in + "\r\n";
  // Where the report could not be written, the log says what failed.
  std::string out = FailureLogText(number);
  if (!reported) out = FailureLogTextWithoutReport(number, s.FailureCause);
  text += "OUT: " + TimeOfDay().substr(0, 5) + " " + out + "\r\n";
  AppendForSysop(LogFileName(s.GameFileName), text);
}

// The two lines of the failure report, and `extra` as a third when given.
// False when the report could not be written (the file is as it was).
bool WriteFailureReport(int number, const std::string& extra) {
  DoorSession& s = Session;
  std::string report = s.GameTitle + " ERROR" + NumberText(number) + " on " + platform::env().clock->Date() +
                       " at " + TimeOfDay() + "\r\n";
  report += "Last Precedure Was: " + s.FailedProc + "\r\n";
  if (!extra.empty()) report += extra + "\r\n";
  // The report gets sharing retries of its own, even when the failure it
  // reports is a file that stayed held through all of them.
  s.ShareRetries = 0;
  return AppendForSysop(ReportFileName(s.GameFileName), report);
}

std::string NotifyText() { return "Please notify SYSOP of program failure in " + Session.GameTitle; }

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

}  // namespace

GuardedOperation::GuardedOperation() : exceptions_(std::uncaught_exceptions()) { ++guardedDepth; }

GuardedOperation::~GuardedOperation() {
  --guardedDepth;
  if (guardedDepth == 0 && std::uncaught_exceptions() == exceptions_) Session.ShareRetries = 0;
}

std::string FailureLogText(int number) {
  const std::string& game = Session.GameFileName;
  return "Ended By Error " + std::to_string(number) + " (See " + ReportFileName(game.empty() ? kGameFileName : game) + ")";
}

std::string FailureLogTextWithoutReport(int number, const std::string& cause) {
  const std::string& game = Session.GameFileName;
  std::string text = "Ended By Error " + std::to_string(number) + " (" + ErrorMessage(number);
  std::string why = BlankControls(cause);
  if (!why.empty()) text += ": " + why;
  return text + "; " + ReportFileName(game.empty() ? kGameFileName : game) + " could not be written)";
}

void ReportStartUpFailure(int number, const std::string& cause) {
  DoorSession& s = Session;
  if (s.ErrorReported) return;
  // A stage ended without a run-time error is the door's own refusal.
  if (number == 0) number = platform::kRaisedByDoor;
  s.ErrorReported = true;
  s.ExitStatus = 1;
  s.FailedProc = FailingProc();
  std::string why = BlankControls(cause.empty() ? s.FailureCause : cause);
  std::string line =
      "Start-Up Stage " + std::to_string(static_cast<int>(s.ErrorStage)) + " (" + StageText(s.ErrorStage) + ")";
  if (!why.empty()) line += ": " + why;
  // The report and the log belong to no stage: a failure writing them is
  // the end, not another stage screen.
  const ErrorStage stage = s.ErrorStage;
  s.ErrorStage = ErrorStage::kNone;
  bool reported = WriteFailureReport(number, line);
  LogFailedVisit(number, reported);
  s.ErrorStage = stage;
}

void UserLogOff(ExitReason reason) {
  ProcScope proc("UserLogOff");
  if (Upper(Trim(Session.Config.LogMode)) != "LOG") return;
  std::string text = std::string(58, '=') + "\r\n";
  text += Session.LogInLine + "\r\n";
  text += "OUT: " + TimeOfDay().substr(0, 5) + " " + ExitReasonText(reason) + "\r\n";
  AppendWhole(LogFileName(Session.GameFileName), text);
  Session.VisitLogged = true;
}

void ErrorTrap(int number) {
  if (number == platform::kSharingRefused && Session.MultiNodeOn) {
    // Another node holds the file: wait a second and let the operation try
    // again, up to 25 times. The pause must not take the place of the
    // failed procedure's name, which a report gives.
    // A caller who hangs up meanwhile ends the visit from the pause: the
    // refused operation is given up on the way out.
    std::string failing = Session.CurrentProc;
    TimeDelay(1, false);
    Session.CurrentProc = failing;
    ++Session.ShareRetries;
    if (Session.ShareRetries <= 25) return;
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
  LogFailedVisit(number, reported);
  CloseCommPort();
}

void WriteDoorNote(const std::string& text) {
  DoorSession& s = Session;
  std::string note =
      s.GameTitle + " NOTE on " + platform::env().clock->Date() + " at " + TimeOfDay() + ": " + text + "\r\n";
  // The note is for the sysop: a visit never ends because it could not be
  // written.
  AppendForSysop(ReportFileName(s.GameFileName), note);
}
