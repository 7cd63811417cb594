#include "door/visit_log.h"

#include <cstdint>
#include <memory>

#include "door/door_session.h"
#include "door/sharing_retry.h"
#include "door/utilities.h"
#include "formats/file_names.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"

namespace {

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

bool LogOn() { return Upper(Trim(Session.Config.LogMode)) == "LOG"; }

// The rule and the "IN: " line that open a visit's lines.
std::string VisitHead(const std::string& in) { return std::string(58, '=') + "\r\n" + in + "\r\n"; }

std::string OutLine(const std::string& out) { return "OUT: " + TimeOfDay().substr(0, 5) + " " + out + "\r\n"; }

}  // namespace

bool AppendForSysop(const std::string& path, const std::string& text) {
  int16_t retries = 0;
  try {
    RetryWhileShared(retries, [&] { AppendOnce(path, text); });
    return true;
  } catch (const platform::RunTimeError&) {
    return false;
  }
}

void UserLogOff(ExitReason reason) {
  ProcScope proc("UserLogOff");
  if (!LogOn()) return;
  // Under the error handler: a refusal goes through the sharing retry, any
  // other failure is the end of the visit.
  const std::string text = VisitHead(Session.LogInLine) + OutLine(ExitReasonText(reason));
  Guarded([&] { AppendOnce(LogFileName(Session.GameFileName), text); });
  Session.VisitLogged = true;
}

void LogFailedVisit(const std::string& out) {
  DoorSession& s = Session;
  if (s.VisitLogged || !LogOn()) return;
  s.VisitLogged = true;
  std::string in = s.LogInLine;
  if (in.empty()) {
    platform::Clock& clock = *platform::env().clock;
    in = "IN: " + (s.UserName.empty() ? std::string("UNKNOWN") : s.UserName) + " " + TimeOfDay().substr(0, 5) + " " +
         clock.Date() + " " + (s.ConnectSpeed.empty() ? std::string("Unknown") : s.ConnectSpeed) + " " +
         (s.ColorMode == 1 ? "Color" : "Mono");
  }
  AppendForSysop(LogFileName(s.GameFileName), VisitHead(in) + OutLine(out));
}

void WriteDoorNote(const std::string& text) {
  DoorSession& s = Session;
  std::string note =
      s.GameTitle + " NOTE on " + platform::env().clock->Date() + " at " + TimeOfDay() + ": " + text + "\r\n";
  // The note is for the sysop: a visit never ends because it could not be
  // written.
  AppendForSysop(ReportFileName(s.GameFileName), note);
}
