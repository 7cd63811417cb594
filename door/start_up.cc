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

constexpr uint8_t kStatusAttr = 0x70;  // black on white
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

// The record number a node number names: a whole number of digits from 1
// to 250. Anything else (0, a sign, a fraction, letters) names no record.
std::optional<int> TableNode(const std::string& nodeNumber) {
  if (nodeNumber.empty() || nodeNumber.size() > 3) return std::nullopt;
  for (char c : nodeNumber) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int node = std::stoi(nodeNumber);
  if (!IsTableNode(node)) return std::nullopt;
  return node;
}

// Reads the node's record of the node table. A node number that names no
// record, a missing table or one too short for the record gives the blank
// record: a local session needs none, a remote one then looks for its drop
// file in the current directory and has no serial port of its own. Other
// failures are the failure report (error stage 0).
void ReadNodeRecord() {
  DoorSession& s = Session;
  std::optional<int> node = TableNode(s.NodeNumber);
  if (!node) {
    s.Node = BlankNodeEntry();
    return;
  }
  platform::FileSystem& files = *platform::env().files;
  std::string path = files.ResolveDosName(platform::WithDirSeparator(s.Config.NodeTableDir) + kNodeTableFileName);
  const ErrorStage stage = s.ErrorStage;
  s.ErrorStage = ErrorStage::kNone;
  s.Node = Guarded([&] { return ReadNodeEntry(files, path, *node, SharedMode()); });
  s.ErrorStage = stage;
}

// The path of the node's drop file: the name of configuration line 6 in the
// directory of the node's record, or in the directory DROP= names, or the
// file DROP= names. BBS packages write a DORINFO file under the node's own
// name (DORINFO2.DEF on node 2) while line 6, one for all nodes, says
// DORINFO1.DEF, so for a DORINFO kind the node's own names count too: after
// the configured name on a single node, and before it in multi-node
// operation, where the configured name may be another node's file in a
// directory the nodes share. The configured path when none exists.
std::string FindDropFile(platform::FileSystem& files, const std::string& drop) {
  const DoorSession& s = Session;
  std::string dir = platform::WithDirSeparator(Trim(s.Node.DropFileDir));
  if (!drop.empty()) {
    // The command line's DROP=: the drop file itself, or the directory the
    // host writes it to (one that ends in a separator, or is one).
    std::string named = files.ResolveDosName(drop);
    bool isDirectory = drop.back() == '/' || drop.back() == '\\' || files.IsDirectory(named);
    if (!isDirectory) return named;
    dir = platform::WithDirSeparator(drop);
  }
  std::string configured = files.ResolveDosName(dir + s.Config.DropFileName);
  std::optional<int> node = TableNode(s.NodeNumber);
  if (DropFileKindOf(s.Config.DropFileName) != DropFileKind::kDorInfo || !node) return configured;
  std::vector<std::string> paths;
  if (!s.MultiNodeOn) paths.push_back(configured);
  for (const std::string& name : NodeDorInfoNames(*node)) paths.push_back(files.ResolveDosName(dir + name));
  if (s.MultiNodeOn) paths.push_back(configured);
  for (const std::string& path : paths) {
    if (files.Exists(path)) return path;
  }
  return configured;
}

// Ends the start-up on a drop file that its host did not write for this
// visit (the one the node's last visit read, or one older than that
// visit's end): its caller would play as whoever it names. Otherwise the
// node's record says this visit has taken it.
void TakeOnlyThisVisitsDropFile(platform::FileSystem& files, const std::vector<std::string>& lines) {
  const DoorSession& s = Session;
  std::optional<int> node = TableNode(s.NodeNumber);
  if (!node) return;
  const std::string nodeText = "node " + std::to_string(*node);
  switch (AgeOfDropFile(files, s.GameFileName, *node, s.DropFilePath, lines)) {
    case DropFileAge::kFresh:
      break;
    case DropFileAge::kReadBefore:
      EndAtStage(ErrorStage::kDropFileMissing, platform::kRaisedByDoor,
                 s.DropFilePath + " is an earlier visit's (" + nodeText +
                     "): the host writes this visit's drop file elsewhere");
    case DropFileAge::kOlderThanLastVisit:
      EndAtStage(ErrorStage::kDropFileMissing, platform::kRaisedByDoor,
                 s.DropFilePath + " is older than the last visit on " + nodeText +
                     ": the host writes this visit's drop file elsewhere");
  }
  std::string failed = RecordDropFileTaken(files, s.GameFileName, *node, s.DropFilePath, lines);
  if (!failed.empty()) {
    WriteDoorNote(DropRecordFileName(s.GameFileName, *node) + ", the record of the drop file " + nodeText +
                  " took, could not be written (" + failed + "); the next visit is not checked against this one");
  }
}

// Text at (row, col) of the status rows, cut at column 80, never moving the
// cursor or scrolling.
void StatusText(int row, int col, const std::string& text) {
  if (col < 1) col = 1;
  if (col > platform::TextScreen::kCols) return;
  size_t room = static_cast<size_t>(platform::TextScreen::kCols - col + 1);
  Screen().WriteDirect(row, col, text.substr(0, room), kStatusAttr);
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

  const std::string commandLine = env.system->CommandLine();
  s.CommandLine = Upper(commandLine);
  // Parsed as written: a DROP= path keeps its case.
  const CommandWords words = ParseCommandLine(commandLine);
  s.FossilMode = words.Fossil ? -1 : 0;
  s.SplitWipe = words.Split;
  s.AliasChoice = words.Alias;
  s.Utf8Caller = words.Utf8;

  // The companion programs are asked for before the configuration is read,
  // so that the setup program can mend a configuration the door cannot
  // read. They run only on the local console, never on a caller's line.
  if (words.Setup || words.Edit) {
    if (words.CallerOnStandardIo()) {
      EndAtStage(ErrorStage::kCommandLine, platform::kRaisedByDoor,
                 std::string(words.Setup ? "SETUP" : "EDIT") +
                     " on a caller's line: the companion programs run on the local console only");
    }
    s.LocalMode = true;
    s.ErrorStage = ErrorStage::kCommandLine;
    RunCompanion(words.Setup ? "SETUP" : "EDIT");
  }
  if (words.Help) EndAtStage(ErrorStage::kCommandLine);
  if (!words.BadDrop.empty()) {
    EndAtStage(ErrorStage::kCommandLine, platform::kRaisedByDoor,
               words.BadDrop + " names no drop file: DROP=path takes the drop file, or the directory the host writes "
                               "it to");
  }
  if (!words.BadNode.empty()) {
    // A node number the BBS got wrong must not become another node's: the
    // door would read that node's drop file and play as its caller.
    // The failure report names the word as the cause.
    EndAtStage(
        ErrorStage::kCommandLine, platform::kRaisedByDoor,
        words.BadNode + " names no node: NODE=n takes a node number from 1 to " + std::to_string(kNodeTableRecords));
  }

  std::string configPath = ConfigFileName(s.GameFileName);
  // A directory in the file's place is no missing file: reading it below is
  // the configuration's failure.
  if (!files.Exists(configPath) && !files.IsDirectory(configPath)) {
    // Only a sysop who plays locally gets the setup program for a missing
    // configuration; a caller's session cannot start without one.
    if (!words.Local) {
      EndAtStage(ErrorStage::kConfiguration, platform::kFileNotFound,
                 configPath + " not found; a caller's session cannot start without it");
    }
    s.LocalMode = true;
    s.ErrorStage = ErrorStage::kCommandLine;
    RunCompanion("SETUP");
  }
  s.ErrorStage = ErrorStage::kConfiguration;
  s.Config = Guarded([&] {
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
  s.ErrorStage = ErrorStage::kNone;
  s.MultiNodeOn = s.Config.MultiNode == "Y";
  s.LocalMode = words.Local;

  // The node number: NODE=n on the command line, else the variable that
  // configuration line 10 names, else node 1.
  s.NodeNumber.clear();
  if (words.Node != 0) {
    s.NodeNumber = std::to_string(words.Node);
  } else if (!s.Config.NodeEnvVar.empty()) {
    s.NodeNumber = Trim(BlankControls(env.system->GetEnv(s.Config.NodeEnvVar)));
  }
  const bool nodeGiven = !s.NodeNumber.empty();
  if (!nodeGiven) s.NodeNumber = "1";
  if (!nodeGiven && s.MultiNodeOn && !s.LocalMode) {
    // Every node that is not told its number takes node 1's drop file and
    // slot; the sysop reads here why a caller became another node's.
    WriteDoorNote("no node number (NODE=n on the command line, or the variable of configuration line 10); "
                  "this door takes node 1");
  }
  ReadNodeRecord();

  if (s.LocalMode) {
    s.UserName = s.AliasChoice ? "SYSOP" : CleanCallerName(s.Config.SysopName);
    if (!s.AliasChoice && !ConfigLineFault(2, s.Config.SysopName).empty()) {
      // A player without a name could not be told from any other: the
      // configuration lacks the sysop's name.
      EndAtStage(ErrorStage::kConfiguration, platform::kRaisedByDoor,
                 "configuration line 2 (the sysop's name) in " + ConfigFileName(s.GameFileName) +
                     " is empty: a local session needs it as the player's name");
    }
    s.ConnectSpeed = "Local";
    SetTimes(kMaxSessionMinutes);
    return;
  }

  s.DropFilePath = FindDropFile(files, words.Drop);
  // Line 6 by the rule zv_setup saves it by: nothing named is a missing
  // drop file, a name of no kind the door reads its configuration's error.
  const bool dropFileNamed = ConfigLineFault(6, s.Config.DropFileName).empty();
  if (!dropFileNamed && s.Config.DropFileName.empty()) {
    EndAtStage(ErrorStage::kDropFileMissing, platform::kFileNotFound, "no drop file named on configuration line 6");
  }
  if (!files.Exists(s.DropFilePath)) {
    if (files.IsDirectory(s.DropFilePath)) {
      EndAtStage(ErrorStage::kDropFileMissing, platform::kAccessDenied, s.DropFilePath + " is a directory");
    }
    EndAtStage(ErrorStage::kDropFileMissing, platform::kFileNotFound, s.DropFilePath + " not found");
  }

  s.ErrorStage = ErrorStage::kDropFileUnusable;
  std::vector<std::string> lines =
      Guarded([&] { return ReadDropFileLines(files, s.DropFilePath, SharedMode()); });
  if (lines.size() > kMaxDropFileLines) {
    EndAtStage(ErrorStage::kDropFileUnusable, platform::kRaisedByDoor,
               s.DropFilePath + ": " + std::to_string(lines.size()) + " lines, more than a drop file has");
  }

  DropFileKind kind = DropFileKindOf(s.Config.DropFileName);
  if (!dropFileNamed) {
    EndAtStage(ErrorStage::kUnknownDropFile, platform::kRaisedByDoor,
               "configuration line 6 names no known drop file: " + s.Config.DropFileName);
  }
  std::optional<DropFileInfo> info = InterpretDropFile(kind, lines, s.AliasChoice);
  if (!info) {
    EndAtStage(ErrorStage::kDropFileUnusable, platform::kRaisedByDoor,
               s.DropFilePath + ": not a " + s.Config.DropFileName + " drop file");
  }

  s.Door32CommType = info->Door32CommType;
  s.Door32Handle = info->Door32Handle;
  if (kind == DropFileKind::kDoor32 && words.Node == 0 && s.Config.NodeEnvVar.empty() &&
      info->Door32Node != s.NodeNumber) {
    // The BBS names the node in the drop file itself.
    s.NodeNumber = info->Door32Node;
    ReadNodeRecord();
  }
  TakeOnlyThisVisitsDropFile(files, lines);
  s.UserName = info->UserName;
  SetTimes(info->Minutes);
  s.ColorMode = info->ColorMode;
  s.LocalMode = info->Local;
  s.ConnectSpeed = info->ConnectSpeed;

  s.UserName = Upper(Trim(s.UserName));
  if (!s.LocalMode) {
    OpenCommPort();
  } else if (words.CallerOnStandardIo() && Hooks.ConsoleOnStandardIo) {
    // The BBS put the session's own person on standard input and output
    // (the sysop's local log-in through a stdio door): the console goes
    // there, as in local mode on a terminal.
    Hooks.ConsoleOnStandardIo();
  }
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

void ToggleKeyBoard() {
  DoorSession& s = Session;
  ProcScope proc("ToggleKeyBoard");
  s.KeyboardFlag = !s.KeyboardFlag;
  std::string indicator = s.KeyboardFlag ? "KeyBrd" : "      ";

  platform::TextScreen& screen = Screen();
  int fg = s.CurFg, bg = s.CurBg;
  int row = screen.CursorRow(), col = screen.CursorCol();
  screen.WriteDirect(24, 64, indicator, kStatusAttr);
  screen.SetWindow(1, 23);
  screen.SetCursor(row, col);
  screen.ShowCursor(true);

  // The caller's cursor and colours are set again as well.
  s.DisplayText.clear();
  DisplayAt(row, col, fg, bg);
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

  std::string now = platform::TimeText(env.clock->SecondsSinceMidnight()).substr(0, 5);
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
