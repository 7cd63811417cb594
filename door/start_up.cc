#include "door/start_up.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "door/caller_line.h"
#include "door/command_line.h"
#include "door/door_session.h"
#include "door/drop_file.h"
#include "door/drop_file_record.h"
#include "door/error_trap.h"
#include "door/key_reading.h"
#include "door/line_editor.h"
#include "door/open_port.h"
#include "door/output.h"
#include "door/screen_display.h"
#include "door/sharing_retry.h"
#include "door/start_up_failure.h"
#include "door/start_up_plan.h"
#include "door/sysop_keys.h"
#include "door/time_budget.h"
#include "door/utilities.h"
#include "door/visit_end.h"
#include "door/visit_log.h"
#include "formats/config_file.h"
#include "formats/node_table.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/link.h"
#include "platform/run_time_error.h"
#include "platform/system.h"
#include "platform/text_screen.h"
#include "screens/screen_names.h"

namespace {

// The most the RIPscrip probe takes from a caller's answer; a terminal that
// keeps sending cannot hold start-up in the reading loop.
constexpr int kMaxRipAnswer = 4096;

platform::TextScreen& Screen() { return *platform::env().screen; }

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Runs the companion program ("SETUP" or "EDIT") in the door's place. The
// exec returns only when it failed; the sysop then reads why on the local
// console and the door ends with status 1.
[[noreturn]] void RunCompanion(const std::string& which) {
  std::string prefix = Session.ProgramPrefix.empty() ? std::string("ZV") : Session.ProgramPrefix;
  std::string message = platform::env().system->ExecSibling(Lower(prefix + "_" + which));
  platform::TextScreen& screen = Screen();
  screen.SetColor(7, 0);
  screen.Print(BlankControls(message));
  screen.NewLine();
  throw platform::ProgramExit{1};
}

// Ends start-up with the screen of the stage; ErrorTrap does not come back
// for these, but the program must end even if it did. A failure (any stage
// but the command line's help) is reported as error `number` for `cause`,
// and reaches the caller too where the session names the caller's link
// (EndStartUp).
[[noreturn]] void EndAtStage(ErrorStage stage, int number = 0, const std::string& cause = "") {
  Session.ErrorStage = stage;
  Session.FailureCause = cause;
  if (number == 0) {
    ErrorTrap();
  } else {
    ErrorTrap(number);
  }
  CloseCommPort();
}

// Carries out a step's failure: the session as it stood, then the end.
[[noreturn]] void EndAt(const SessionSettings& session, const StartUpStop& stop) {
  ApplySettings(session, Session);
  EndAtStage(stop.stage, stop.number, stop.cause);
}

// Reads the node's record the plan names into the session. A missing table
// or one too short for the record gives the blank record; other failures
// are the failure report (error stage 0).
void ReadNodeRecord(platform::FileSystem& files, const NodePlan& plan) {
  DoorSession& s = Session;
  ApplySettings(plan.session, s);
  if (!plan.record) return;
  const std::string path = files.ResolveDosName(plan.tablePath);
  const ErrorStage stage = s.ErrorStage;
  s.ErrorStage = ErrorStage::kNone;
  s.Node = Guarded([&] { return ReadNodeEntry(files, path, *plan.record, SharedMode()); });
  s.ErrorStage = stage;
}

// The first of the search's candidates that exists on disk, else its
// fallback.
std::string FindDropFile(platform::FileSystem& files, const DropFileSearch& search) {
  for (const std::string& candidate : search.candidates) {
    std::string path = files.ResolveDosName(candidate);
    if (files.Exists(path)) return path;
  }
  return files.ResolveDosName(search.fallback);
}

PathState StateOf(platform::FileSystem& files, const std::string& path) {
  PathState state;
  state.exists = files.Exists(path);
  state.isDirectory = !state.exists && files.IsDirectory(path);
  return state;
}

// Sets the session the plan settles, with its time budget, and opens its
// port; ends start-up on the plan's failure instead.
void CarryOut(const SessionPlan& plan) {
  if (plan.stop) EndAt(plan.session, *plan.stop);
  ApplySettings(plan.session, Session);
  SetTimes(plan.minutes);
  switch (plan.port) {
    case PortPlan::kNone:
      break;
    case PortPlan::kCommPort:
      OpenCommPort();
      break;
    case PortPlan::kConsoleOnStandardIo:
      if (Hooks.ConsoleOnStandardIo) Hooks.ConsoleOnStandardIo();
      break;
  }
}

// Text at (row, col) of the status rows, cut at column 80, never moving the
// cursor or scrolling.
void StatusText(int row, int col, const std::string& text) {
  if (col < 1) col = 1;
  if (col > platform::TextScreen::kCols) return;
  size_t room = static_cast<size_t>(platform::TextScreen::kCols - col + 1);
  Screen().WriteDirect(row, col, text.substr(0, room), kStatusLineAttr);
}

// Reads single letters until one of `keys` arrives; returns it.
char AskLetter(const char* keys) {
  for (;;) {
    std::string key = Upper(GetKey(kLetters));
    if (key.size() == 1 && std::string_view(keys).find(key[0]) != std::string_view::npos) return key[0];
  }
}

}  // namespace

void DetectRipTerminal() {
  DoorSession& s = Session;
  SendToCaller(std::string(1, '\x1b') + "[!");
  TimeDelay(1, false);
  std::string answer;
  for (int n = 0; n < kMaxRipAnswer; ++n) {
    std::string c = SerialPort();
    if (c.empty()) break;
    answer += c;
  }
  size_t at = Upper(answer).find("RIPSCRIP");
  if (at != std::string::npos) {
    std::string digits = answer.substr(at + 8);
    if (digits.size() == 6) {
      // Whatever the terminal sent is shown on the console: no control codes.
      digits = BlankControls(digits);
      s.RipVersion = "v" + digits.substr(0, 2) + "." + digits.substr(2, 2) + "." + digits.substr(4, 2);
    }
    platform::TextScreen& screen = Screen();
    screen.Print("RIPTerm " + s.RipVersion + " Detected...");
    screen.NewLine();
    TimeDelay(1, false);
    s.DisplayText = std::string("!|w0000270N02|1K|#|#|#") + '\r';
    DisplayHere(-1, -1);
  }
  PurgeCallerInput();
}

void ParaInitialize() {
  DoorSession& s = Session;
  ProcScope proc("ParaInitialize");
  platform::Env& env = platform::env();
  platform::FileSystem& files = *env.files;

  const std::string configPath = ConfigFileName(s.GameFileName);
  CommandLinePlan start =
      PlanCommandLine(SettingsOf(s), env.system->CommandLine(), configPath, StateOf(files, configPath));
  const CommandWords& words = start.words;
  if (start.stop) EndAt(start.session, *start.stop);
  ApplySettings(start.session, s);
  if (!start.companion.empty()) RunCompanion(start.companion);

  const DoorConfig config = Guarded([&] {
    std::string text = platform::ReadWholeFile(files, configPath, platform::Share::kNone);
    try {
      // The game reads lines 12 to 14 once start-up is over; a file without
      // them is the configuration's failure, here.
      PlaySettingsFromText(text);
      return DoorConfigFromText(text);
    } catch (const platform::RunTimeError& e) {
      // What is wrong with the text, said of the file.
      throw platform::RunTimeError(e.number(), configPath + ": " + e.what());
    }
  });
  const std::string nodeVariable = config.NodeEnvVar.empty() ? "" : env.system->GetEnv(config.NodeEnvVar);
  NodePlan node = PlanNode(SettingsOf(s), words, config, nodeVariable);
  ApplySettings(node.session, s);
  if (!node.note.empty()) WriteDoorNote(node.note);
  ReadNodeRecord(files, node);

  if (s.LocalMode) return CarryOut(PlanLocalSession(SettingsOf(s), configPath));

  bool dropIsDirectory = !words.Drop.empty() && files.IsDirectory(files.ResolveDosName(words.Drop));
  s.DropFilePath = FindDropFile(files, PlanDropFileSearch(SettingsOf(s), words, dropIsDirectory));
  DropFileReadPlan read = PlanDropFileRead(SettingsOf(s), StateOf(files, s.DropFilePath));
  if (read.stop) EndAt(read.session, *read.stop);
  ApplySettings(read.session, s);
  const std::vector<std::string> lines =
      Guarded([&] { return ReadDropFileLines(files, s.DropFilePath, SharedMode()); });

  DropFilePlan drop = PlanDropFile(SettingsOf(s), words, lines);
  if (drop.stop) EndAt(drop.session, *drop.stop);
  if (drop.rereadNode) {
    NodePlan again{drop.session, "", std::nullopt, ""};
    PlanNodeRecord(again);
    ReadNodeRecord(files, again);
  } else {
    ApplySettings(drop.session, s);
  }

  // The node's record of the drop file it took last says whether this one
  // was written for this visit; once it is, the record says this visit has
  // taken it.
  std::optional<int> tableNode = TableNode(s.NodeNumber);
  std::optional<DropFileAge> age;
  if (tableNode) age = AgeOfDropFile(files, s.GameFileName, *tableNode, s.DropFilePath, lines);
  SessionPlan session = PlanSession(SettingsOf(s), words, *drop.info, age);
  if (tableNode && !session.stop) {
    std::string failed = RecordDropFileTaken(files, s.GameFileName, *tableNode, s.DropFilePath, lines);
    if (!failed.empty()) WriteDoorNote(DropRecordNote(s.GameFileName, *tableNode, failed));
  }
  CarryOut(session);
}

void SysopLines() {
  DoorSession& s = Session;
  ProcScope proc("SysopLines");
  platform::TextScreen& screen = Screen();
  screen.SetWindow(1, 25);
  screen.Clear();
  screen.SetWindow(24, 25);
  screen.SetColor(0, 7);
  screen.Clear();

  int32_t seconds = s.SecondsLeft;
  s.MinutesLeft = static_cast<int16_t>(seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60));

  std::string baud = "Baud: " + s.ConnectSpeed;
  if (s.FossilMode != 0) baud += " F";
  if (!s.NodeNumber.empty()) baud += " / Node " + s.NodeNumber;
  StatusText(24, 2, baud);
  std::string title = s.GameTitle + " " + s.VersionText;
  StatusText(24, (79 - static_cast<int>(title.size())) / 2, title);
  StatusText(24, 72, "Time:");

  const size_t kNameField = 19;
  std::string name = s.UserName.substr(0, kNameField);
  // The field shows 19 characters: the name, a blank and asterisks. A
  // longer name is cut and closed at once.
  std::string filler;
  if (s.UserName.size() <= kNameField) {
    size_t stars = std::max<size_t>(kNameField - s.UserName.size(), 1) - 1;
    filler = " " + std::string(stars, '*');
  }
  StatusText(25, 2, "User: [" + name + filler + "]");
  StatusText(25, 31, "[F1]=TimeUp");
  StatusText(25, 45, "[F2]=TimeDn");
  StatusText(25, 59, "[F7]=Chat");
  StatusText(25, 71, "[F10]=BBS");

  screen.SetWindow(1, 23);
  screen.SetCursor(1, 1);
  screen.ShowCursor(true);
}

void StartUp() {
  DoorSession& s = Session;
  ProcScope proc("StartUp");
  platform::Env& env = platform::env();
  env.screen->Clear();
  s.SessionStage = 1;
  s.PortOpen = false;

  s.LocalErase = std::string{'\x1d', ' ', '\x1d'};
  s.RemoteErase = std::string{'\b', ' ', '\b'};

  // The console's "adapter": monochrome when the sysop asks for no colour.
  s.LocalDisplay = env.system->GetEnv("NO_COLOR").empty() ? 1 : 2;
  s.DesqviewPresent = false;

  ParaInitialize();

  if (s.LocalMode) s.ColorMode = s.LocalDisplay;
  if (!s.MultiNodeOn) s.TimeAdjust = 0;
  RequireScreenLibrary();

  if (!s.LocalMode) DetectRipTerminal();

  SysopLines();
  if (s.LocalMode) {
    s.KeyboardFlag = false;
    ToggleKeyBoard();
  }
  env.screen->SetColor(7, 0);
  s.CurFg = 7;
  s.CurBg = 0;

  std::string now = TimeOfDay().substr(0, 5);
  s.LogInLine = "IN: " + s.UserName + " " + now + " " + env.clock->Date() + " " + s.ConnectSpeed + " " +
                (s.ColorMode == 1 ? "Color" : "Mono");

  DisplayScreen(screens::kOpeningScreen, true);

  if (s.TimeAdjust > 0) {
    DisplayScreen(screens::kTimeAdjustment, false);
    if (AskLetter("YN") == 'N') {
      EndVisit(ExitReason::kRefusedTimeAdjustment);
    }
  }
  if (s.ColorMode != 1) {
    DisplayScreen(screens::kColourQuestion, false);
    char answer = AskLetter("CMA");
    if (answer == 'A') {
      EndVisit(ExitReason::kNoAnsi);
    }
    s.ColorMode = answer == 'C' ? 1 : 2;
  } else if (s.TimeAdjust == 0) {
    DisplayAt("* ", 23, 26, 14, -1);
    DisplayHere("Press ", 15, -1);
    DisplayHere("Any Key ", 14, -1);
    DisplayHere("to continue", 15, -1);
    DisplayHere(" *", 14, -1);
    GetKey(kAnyKey);
  }

  s.ErrorStage = ErrorStage::kNone;
  if (s.SplitWipe) ScrollBox();
}
