#include "door/failure_report.h"

#include "door/door_session.h"
#include "door/error_stage.h"
#include "door/utilities.h"
#include "door/visit_log.h"
#include "formats/file_names.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/run_time_error.h"

namespace {

// The report's file name: the game's, or the door's own before the game
// named itself.
std::string ReportName() {
  const std::string& game = Session.GameFileName;
  return ReportFileName(game.empty() ? kGameFileName : game);
}

// The log's "OUT: " reason of a visit that ended in a failure report.
std::string FailureLogText(int number) {
  return "Ended By Error " + std::to_string(number) + " (See " + ReportName() + ")";
}

// The same where the report could not be written (a full disk): the log
// names the failure and its `cause` itself.
std::string FailureLogTextWithoutReport(int number, const std::string& cause) {
  std::string text = "Ended By Error " + std::to_string(number) + " (" + ErrorMessage(number);
  std::string why = BlankControls(cause);
  if (!why.empty()) text += ": " + why;
  return text + "; " + ReportName() + " could not be written)";
}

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

std::string NotifyText() { return "Please notify SYSOP of program failure in " + Session.GameTitle; }

bool WriteFailureReport(int number, const std::string& extra) {
  DoorSession& s = Session;
  std::string report = s.GameTitle + " ERROR" + NumberText(number) + " on " + platform::env().clock->Date() + " at " +
                       TimeOfDay() + "\r\n";
  report += "Last Precedure Was: " + s.FailedProc + "\r\n";
  if (!extra.empty()) report += extra + "\r\n";
  s.ShareRetries = 0;
  return AppendForSysop(ReportName(), report);
}

void LogFailure(int number, bool reported) {
  // Where the report could not be written, the log says what failed.
  LogFailedVisit(reported ? FailureLogText(number) : FailureLogTextWithoutReport(number, Session.FailureCause));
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
  LogFailure(number, reported);
  s.ErrorStage = stage;
}
