// The door session: the one global record that every door-library routine
// and the game read and write.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door/error_stage.h"
#include "door/exit_reason.h"
#include "formats/config_file.h"
#include "formats/node_table.h"
#include "formats/share_mode.h"
#include "platform/files.h"

struct DoorSession {
  // Identity, set by the game before StartUp.
  std::string GameTitle;
  std::string VersionText;
  std::string CopyrightText;
  std::string GameFileName;   // "QUINTARA"
  std::string ProgramPrefix;  // "ZV"
  int16_t TimeUsedRow = 0, TimeUsedCol = 0;
  int16_t TimeLeftRow = 0, TimeLeftCol = 0;
  int16_t TimeFieldFg = 0, TimeFieldBg = 0;

  // Configuration and caller, set by ParaInitialize.
  DoorConfig Config;  // lines 1 to 11 (lines 12 to 14 are read by the game)
  NodeEntry Node;
  bool MultiNodeOn = false;
  std::string UserName;
  std::string ConnectSpeed;
  std::string NodeNumber;
  bool LocalMode = false;
  // The caller's side is gone (a lost carrier, a stop signal, a local
  // console that hung up) and the visit ends on that account: nothing more
  // is sent, and the carrier check does not start the end a second time.
  bool CarrierDropped = false;
  int16_t ColorMode = 0;   // 1 colour, 2 monochrome, 0 not reported
  int16_t FossilMode = 0;  // -1 requested; then the driver's status word
  bool SplitWipe = false;
  bool PortOpen = false;
  bool AliasChoice = false;  // "ALIAS" on the command line
  std::string CommandLine;   // in capitals
  std::string DropFilePath;
  bool Utf8Caller = false;   // "UTF8" on the command line
  // From a DOOR32.SYS drop file: comm type (0 local, 1 serial, 2 telnet
  // socket) and the handle of line 2; -1 when the drop file is another kind.
  int16_t Door32CommType = -1;
  int Door32Handle = -1;

  // Console and terminal.
  int16_t LocalDisplay = 1;  // 2 monochrome, 1 colour
  std::string RipVersion;
  bool DesqviewPresent = false;
  int16_t CurFg = 7, CurBg = 0;
  std::string LocalErase;   // 29, 32, 29
  std::string RemoteErase;  // 8, 32, 8
  bool KeyboardFlag = false;

  // Time, set by SetTimes and kept by the input routines.
  int32_t SecondsLeft = 0;
  int32_t StartTime = 0;
  // The date of the day the session started ("MM-DD-YYYY"): StartTime and
  // EndTime count from its midnight, and the visit keeps its day, month and
  // year even when it runs past midnight. Empty until SetTimes.
  std::string StartDate;
  int32_t EndTime = 0;
  int32_t TimeAdjust = 0;
  int16_t MinutesLeft = 0;
  int16_t LastShownMinutes = 0;
  int32_t LastActivity = 0;
  bool WarnPending = false;
  bool ShowTimeFields = false;

  // Text, keys and bookkeeping.
  std::string DisplayText;
  std::string LastKey;
  bool ScreenAbortable = false;
  std::string AbortKeys;
  std::string CurrentProc;
  // The procedures running now, outermost first (ProcScope): the failure
  // report names the innermost.
  std::vector<const char*> RunningProcs;
  ::ErrorStage ErrorStage = ::ErrorStage::kNone;
  int16_t ShareRetries = 0;
  bool ErrorReported = false;
  std::string FailedProc;
  // What failed, in the words of the failed operation (the file and the
  // system's reason) or of the start-up step that refused to go on: the
  // failure report gives it for a start-up failure.
  std::string FailureCause;
  // The program's exit status: 1 once a failure was reported.
  int16_t ExitStatus = 0;
  // The visit's lines are in the log (UserLogOff wrote them).
  bool VisitLogged = false;
  ::ExitReason ExitReason = ::ExitReason::kNone;
  int16_t SessionStage = 0;
  std::string LogInLine;
};

extern DoorSession Session;

// Names a procedure while it runs. On entry the name goes onto RunningProcs
// and, for the door library's procedures, into CurrentProc (the helpers
// that leave CurrentProc as it is, and the game's and the league's own
// procedures, are named for the report only); on the way out it leaves
// RunningProcs again.
// The failure report names the innermost procedure still running when a
// failure happens: the one whose operation failed, never a helper (a text
// formatter, a colour change) that had already returned.
class ProcScope {
 public:
  enum Naming { kSetsCurrentProc, kReportOnly };
  explicit ProcScope(const char* name, Naming naming = kSetsCurrentProc);
  ~ProcScope();
  ProcScope(const ProcScope&) = delete;
  ProcScope& operator=(const ProcScope&) = delete;

 private:
  size_t depth_;
};

// What the failure report names: the innermost running procedure, else
// the procedure entered last.
std::string FailingProc();

// Where the door library hands over to the game. The game installs these at
// start; until then the defaults end the program without the game's steps.
struct DoorHooks {
  // The game's exit sequence: saves, logs (UserLogOff with
  // Session.ExitReason) and ends the program. Must not return.
  std::function<void()> ExitSequence;
  // The game's message box wipe, used by TimeWarning.
  std::function<void()> ClearMessageBox;
  // Installed by the program: makes the door's standard input and output
  // the local console (drawn on, keys read from), whatever they are. Called
  // when the drop file reports a local session although the command line
  // had handed a caller over on them: whoever sits there is the session.
  std::function<void()> ConsoleOnStandardIo;
  // Installed by the program: the caller's link is open on these
  // descriptors (in, out), so that whatever else reaches the same end (the
  // program's standard error, a console on that terminal) stops being the
  // sysop's. Called by OpenCommPort for every link it opens.
  std::function<void(int, int)> CallerLinkOpened;
};

extern DoorHooks Hooks;

// The sharing modes of formats/share_mode.h for this session's operation
// (Session.MultiNodeOn).
platform::Share SharedMode();
platform::Share ExclusiveMode();
