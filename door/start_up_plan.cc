#include "door/start_up_plan.h"

#include <cctype>

#include "door/time_budget.h"
#include "formats/text.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

StartUpStop Stop(ErrorStage stage, int number, const std::string& cause) { return StartUpStop{stage, number, cause}; }

// The leading hexadecimal number of a text (blanks skipped), 0 when none.
int HexValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    int digit = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : std::toupper(text[i]) - 'A' + 10;
    value = value * 16 + digit;
    if (value > 0xFFFF) return 0;
  }
  return value;
}

}  // namespace

SessionSettings SettingsOf(const DoorSession& s) {
  SessionSettings t;
  t.CommandLine = s.CommandLine;
  t.FossilMode = s.FossilMode;
  t.SplitWipe = s.SplitWipe;
  t.AliasChoice = s.AliasChoice;
  t.Utf8Caller = s.Utf8Caller;
  t.LocalMode = s.LocalMode;
  t.Config = s.Config;
  t.MultiNodeOn = s.MultiNodeOn;
  t.NodeNumber = s.NodeNumber;
  t.Node = s.Node;
  t.DropFilePath = s.DropFilePath;
  t.Door32CommType = s.Door32CommType;
  t.Door32Handle = s.Door32Handle;
  t.UserName = s.UserName;
  t.ColorMode = s.ColorMode;
  t.ConnectSpeed = s.ConnectSpeed;
  t.Stage = s.ErrorStage;
  return t;
}

void ApplySettings(const SessionSettings& t, DoorSession& s) {
  s.CommandLine = t.CommandLine;
  s.FossilMode = t.FossilMode;
  s.SplitWipe = t.SplitWipe;
  s.AliasChoice = t.AliasChoice;
  s.Utf8Caller = t.Utf8Caller;
  s.LocalMode = t.LocalMode;
  s.Config = t.Config;
  s.MultiNodeOn = t.MultiNodeOn;
  s.NodeNumber = t.NodeNumber;
  s.Node = t.Node;
  s.DropFilePath = t.DropFilePath;
  s.Door32CommType = t.Door32CommType;
  s.Door32Handle = t.Door32Handle;
  s.UserName = t.UserName;
  s.ColorMode = t.ColorMode;
  s.ConnectSpeed = t.ConnectSpeed;
  s.ErrorStage = t.Stage;
}

std::optional<int> TableNode(const std::string& nodeNumber) {
  if (nodeNumber.empty() || nodeNumber.size() > 3) return std::nullopt;
  for (char c : nodeNumber) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int node = std::stoi(nodeNumber);
  if (!IsTableNode(node)) return std::nullopt;
  return node;
}

CommandLinePlan PlanCommandLine(SessionSettings session, const std::string& commandLine, const std::string& configPath,
                                PathState config) {
  CommandLinePlan plan;
  session.CommandLine = Upper(commandLine);
  // Parsed as written: a DROP= path keeps its case.
  const CommandWords words = ParseCommandLine(commandLine);
  plan.words = words;
  session.FossilMode = words.Fossil ? -1 : 0;
  session.SplitWipe = words.Split;
  session.AliasChoice = words.Alias;
  session.Utf8Caller = words.Utf8;

  auto stop = [&](ErrorStage stage, int number = 0, const std::string& cause = "") {
    plan.stop = Stop(stage, number, cause);
    plan.session = session;
    return plan;
  };
  // The companion programs run only on the local console, never on a
  // caller's line.
  if (words.Setup || words.Edit) {
    const std::string which = words.Setup ? "SETUP" : "EDIT";
    if (words.CallerOnStandardIo()) {
      return stop(ErrorStage::kCommandLine, platform::kRaisedByDoor,
                  which + " on a caller's line: the companion programs run on the local console only");
    }
    session.LocalMode = true;
    session.Stage = ErrorStage::kCommandLine;
    plan.companion = which;
    plan.session = session;
    return plan;
  }
  if (words.Help) return stop(ErrorStage::kCommandLine);
  if (!words.BadDrop.empty()) {
    return stop(ErrorStage::kCommandLine, platform::kRaisedByDoor,
                words.BadDrop +
                    " names no drop file: DROP=path takes the drop file, or the directory the host "
                    "writes it to");
  }
  if (!words.BadNode.empty()) {
    // A node number the BBS got wrong must not become another node's: the
    // door would read that node's drop file and play as its caller.
    return stop(
        ErrorStage::kCommandLine, platform::kRaisedByDoor,
        words.BadNode + " names no node: NODE=n takes a node number from 1 to " + std::to_string(kNodeTableRecords));
  }
  // A directory in the file's place is no missing file: reading it is the
  // configuration's failure.
  if (!config.exists && !config.isDirectory) {
    // Only a sysop who plays locally gets the setup program for a missing
    // configuration; a caller's session cannot start without one.
    if (!words.Local) {
      return stop(ErrorStage::kConfiguration, platform::kFileNotFound,
                  configPath + " not found; a caller's session cannot start without it");
    }
    session.LocalMode = true;
    session.Stage = ErrorStage::kCommandLine;
    plan.companion = "SETUP";
    plan.session = session;
    return plan;
  }
  session.Stage = ErrorStage::kConfiguration;
  plan.session = session;
  return plan;
}

NodePlan PlanNode(SessionSettings session, const CommandWords& words, const DoorConfig& config,
                  const std::string& nodeVariable) {
  NodePlan plan;
  session.Config = config;
  session.Stage = ErrorStage::kNone;
  session.MultiNodeOn = config.MultiNode == "Y";
  session.LocalMode = words.Local;
  session.NodeNumber.clear();
  if (words.Node != 0) {
    session.NodeNumber = std::to_string(words.Node);
  } else if (!config.NodeEnvVar.empty()) {
    session.NodeNumber = Trim(BlankControls(nodeVariable));
  }
  const bool nodeGiven = !session.NodeNumber.empty();
  if (!nodeGiven) session.NodeNumber = "1";
  if (!nodeGiven && session.MultiNodeOn && !session.LocalMode) {
    // Every node that is not told its number takes node 1's drop file and
    // slot; the sysop reads here why a caller became another node's.
    plan.note =
        "no node number (NODE=n on the command line, or the variable of configuration line 10); "
        "this door takes node 1";
  }
  plan.session = session;
  PlanNodeRecord(plan);
  return plan;
}

void PlanNodeRecord(NodePlan& plan) {
  // A node number that names no record gives the blank record: a local
  // session needs none, a remote one then looks for its drop file in the
  // current directory and has no serial port of its own.
  plan.record = TableNode(plan.session.NodeNumber);
  plan.tablePath = platform::WithDirSeparator(plan.session.Config.NodeTableDir) + kNodeTableFileName;
  if (!plan.record) plan.session.Node = BlankNodeEntry();
}

SessionPlan PlanLocalSession(SessionSettings session, const std::string& configPath) {
  SessionPlan plan;
  session.UserName = session.AliasChoice ? "SYSOP" : CleanCallerName(session.Config.SysopName);
  if (!session.AliasChoice && !ConfigLineFault(2, session.Config.SysopName).empty()) {
    // A player without a name could not be told from any other: the
    // configuration lacks the sysop's name.
    plan.stop = Stop(ErrorStage::kConfiguration, platform::kRaisedByDoor,
                     "configuration line 2 (the sysop's name) in " + configPath +
                         " is empty: a local session needs it as the player's name");
    plan.session = session;
    return plan;
  }
  session.ConnectSpeed = "Local";
  plan.session = session;
  plan.minutes = kMaxSessionMinutes;
  plan.port = PortPlan::kNone;
  return plan;
}

DropFileSearch PlanDropFileSearch(const SessionSettings& session, const CommandWords& words, bool dropIsDirectory) {
  DropFileSearch search;
  std::string dir = platform::WithDirSeparator(Trim(session.Node.DropFileDir));
  const std::string& drop = words.Drop;
  if (!drop.empty()) {
    // The command line's DROP=: the drop file itself, or the directory the
    // host writes it to (one that ends in a separator, or is one).
    if (drop.back() != '/' && drop.back() != '\\' && !dropIsDirectory) {
      search.fallback = drop;
      return search;
    }
    dir = platform::WithDirSeparator(drop);
  }
  // BBS packages write a DORINFO file under the node's own name
  // (DORINFO2.DEF on node 2) while line 6, one for all nodes, says
  // DORINFO1.DEF, so for a DORINFO kind the node's own names count too:
  // after the configured name on a single node, and before it in multi-node
  // operation, where the configured name may be another node's file in a
  // directory the nodes share.
  search.fallback = dir + session.Config.DropFileName;
  std::optional<int> node = TableNode(session.NodeNumber);
  if (DropFileKindOf(session.Config.DropFileName) != DropFileKind::kDorInfo || !node) return search;
  if (!session.MultiNodeOn) search.candidates.push_back(search.fallback);
  for (const std::string& name : NodeDorInfoNames(*node)) search.candidates.push_back(dir + name);
  if (session.MultiNodeOn) search.candidates.push_back(search.fallback);
  return search;
}

DropFileReadPlan PlanDropFileRead(SessionSettings session, PathState dropFile) {
  DropFileReadPlan plan;
  const std::string& path = session.DropFilePath;
  // Line 6 by the rule zv_setup saves it by: nothing named is a missing
  // drop file, a name of no kind the door reads its configuration's error
  // (once the file is read).
  const bool dropFileNamed = ConfigLineFault(6, session.Config.DropFileName).empty();
  if (!dropFileNamed && session.Config.DropFileName.empty()) {
    plan.stop =
        Stop(ErrorStage::kDropFileMissing, platform::kFileNotFound, "no drop file named on configuration line 6");
  } else if (!dropFile.exists && dropFile.isDirectory) {
    plan.stop = Stop(ErrorStage::kDropFileMissing, platform::kAccessDenied, path + " is a directory");
  } else if (!dropFile.exists) {
    plan.stop = Stop(ErrorStage::kDropFileMissing, platform::kFileNotFound, path + " not found");
  } else {
    session.Stage = ErrorStage::kDropFileUnusable;
  }
  plan.session = session;
  return plan;
}

DropFilePlan PlanDropFile(SessionSettings session, const CommandWords& words, const std::vector<std::string>& lines) {
  DropFilePlan plan;
  const std::string& path = session.DropFilePath;
  auto stop = [&](ErrorStage stage, const std::string& cause) {
    plan.stop = Stop(stage, platform::kRaisedByDoor, cause);
    plan.session = session;
    return plan;
  };
  if (lines.size() > kMaxDropFileLines) {
    return stop(ErrorStage::kDropFileUnusable,
                path + ": " + std::to_string(lines.size()) + " lines, more than a drop file has");
  }
  if (!ConfigLineFault(6, session.Config.DropFileName).empty()) {
    return stop(ErrorStage::kUnknownDropFile,
                "configuration line 6 names no known drop file: " + session.Config.DropFileName);
  }
  const DropFileKind kind = DropFileKindOf(session.Config.DropFileName);
  plan.info = InterpretDropFile(kind, lines, session.AliasChoice);
  if (!plan.info) {
    return stop(ErrorStage::kDropFileUnusable, path + ": not a " + session.Config.DropFileName + " drop file");
  }
  session.Door32CommType = plan.info->Door32CommType;
  session.Door32Handle = plan.info->Door32Handle;
  if (kind == DropFileKind::kDoor32 && words.Node == 0 && session.Config.NodeEnvVar.empty() &&
      plan.info->Door32Node != session.NodeNumber) {
    // The BBS names the node in the drop file itself.
    session.NodeNumber = plan.info->Door32Node;
    plan.rereadNode = true;
  }
  plan.session = session;
  return plan;
}

SessionPlan PlanSession(SessionSettings session, const CommandWords& words, const DropFileInfo& info,
                        std::optional<DropFileAge> age) {
  SessionPlan plan;
  // A drop file that its host did not write for this visit (the one the
  // node's last visit read, or one older than that visit's end) would have
  // its caller play as whoever it names.
  if (age && *age != DropFileAge::kFresh) {
    std::optional<int> node = TableNode(session.NodeNumber);
    const std::string nodeText = "node " + (node ? std::to_string(*node) : session.NodeNumber);
    const std::string& path = session.DropFilePath;
    const std::string cause =
        *age == DropFileAge::kReadBefore
            ? path + " is an earlier visit's (" + nodeText + "): the host writes this visit's drop file elsewhere"
            : path + " is older than the last visit on " + nodeText +
                  ": the host writes this visit's drop file elsewhere";
    plan.stop = Stop(ErrorStage::kDropFileMissing, platform::kRaisedByDoor, cause);
    plan.session = session;
    return plan;
  }
  session.UserName = Upper(Trim(info.UserName));
  session.ColorMode = info.ColorMode;
  session.LocalMode = info.Local;
  session.ConnectSpeed = info.ConnectSpeed;
  plan.minutes = info.Minutes;
  if (!session.LocalMode) {
    plan.port = PortPlan::kCommPort;
    plan.link =
        PlanLink(words, session.FossilMode, session.Door32CommType, session.Door32Handle, session.Node.PortAddress);
  } else if (words.CallerOnStandardIo()) {
    // The BBS put the session's own person on standard input and output
    // (the sysop's local log-in through a stdio door): the console goes
    // there, as in local mode on a terminal.
    plan.port = PortPlan::kConsoleOnStandardIo;
  }
  plan.session = session;
  return plan;
}

LinkPlan PlanLink(const CommandWords& words, int16_t fossilMode, int16_t door32CommType, int door32Handle,
                  const std::string& portAddress) {
  LinkPlan link;
  link.raw = words.Raw;
  link.socket = words.Socket;
  if (link.socket < 0 && door32CommType == 2 && fossilMode == 0) link.socket = door32Handle;
  if (words.Socket >= 0 || (door32CommType == 2 && fossilMode == 0)) {
    link.kind = LinkPlan::Kind::kSocket;
  } else if (fossilMode != 0) {
    link.kind = LinkPlan::Kind::kFossil;
  } else {
    // The IRQ has no meaning for a Linux serial device; the record's is
    // read for the record only.
    link.kind = LinkPlan::Kind::kUart;
    link.uartPort = HexValue(portAddress);
  }
  return link;
}

std::string DropRecordNote(const std::string& game, int node, const std::string& failed) {
  return DropRecordFileName(game, node) + ", the record of the drop file node " + std::to_string(node) +
         " took, could not be written (" + failed + "); the next visit is not checked against this one";
}
