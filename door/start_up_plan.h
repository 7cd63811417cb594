// Start-up decided apart from done: pure functions from what start-up has
// read (the command line, the configuration, the node's variable and
// record, the drop file's lines, what the disk says of a path) to what the
// session will be, or to the failure that ends it. ParaInitialize reads,
// calls them in turn and carries out what they decide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/command_line.h"
#include "door/door_session.h"
#include "door/drop_file.h"
#include "door/drop_file_record.h"
#include "door/error_stage.h"
#include "formats/config_file.h"
#include "formats/node_table.h"

// The session's fields that start-up settles, as they stand. Each planning
// step takes them as the last step left them and gives them back changed;
// a step that ends start-up gives them as they stood at the failure (the
// failure's screen reaches the caller on the link they name).
struct SessionSettings {
  std::string CommandLine;  // in capitals
  int16_t FossilMode = 0;
  bool SplitWipe = false;
  bool AliasChoice = false;
  bool Utf8Caller = false;
  bool LocalMode = false;
  DoorConfig Config;
  bool MultiNodeOn = false;
  std::string NodeNumber;
  NodeEntry Node;
  std::string DropFilePath;
  int16_t Door32CommType = -1;
  int Door32Handle = -1;
  std::string UserName;
  int16_t ColorMode = 0;
  std::string ConnectSpeed;
  ErrorStage Stage = ErrorStage::kNone;  // the stage in progress
};
SessionSettings SettingsOf(const DoorSession& session);
void ApplySettings(const SessionSettings& settings, DoorSession& session);

// A start-up that cannot go on: the stage whose screen it shows, the
// run-time error it is reported as (0: the stage's screen alone, the
// command line's help), and what is wrong.
struct StartUpStop {
  ErrorStage stage = ErrorStage::kNone;
  int number = 0;
  std::string cause;

  bool operator==(const StartUpStop&) const = default;
};

// What the disk says of a path (the configuration, the drop file).
struct PathState {
  bool exists = false;
  bool isDirectory = false;
};

// The record number a node number names: a whole number of digits from 1
// to 250. Anything else (0, a sign, a fraction, letters) names no record.
std::optional<int> TableNode(const std::string& nodeNumber);

// 1. The command line, and whether there is a configuration to read at
// `configPath` (the companion programs are asked for before it is read, so
// that the setup program can mend a configuration the door cannot read).
struct CommandLinePlan {
  SessionSettings session;
  CommandWords words;
  // "SETUP" or "EDIT": the companion program that runs in the door's place.
  std::string companion;
  std::optional<StartUpStop> stop;
};
CommandLinePlan PlanCommandLine(SessionSettings session, const std::string& commandLine, const std::string& configPath,
                                PathState config);

// 2. The configuration read, the node number (NODE=n, else the variable
// that configuration line 10 names, whose value is `nodeVariable`, else
// node 1) and the node's record to read.
struct NodePlan {
  SessionSettings session;
  // For the sysop, before the record is read; empty for none.
  std::string note;
  // The node table's record to read, in the table at `tablePath` (a DOS
  // name, not yet resolved); none gives the blank record.
  std::optional<int> record;
  std::string tablePath;
};
NodePlan PlanNode(SessionSettings session, const CommandWords& words, const DoorConfig& config,
                  const std::string& nodeVariable);
// The table's path and record for the node number the settings hold.
void PlanNodeRecord(NodePlan& plan);

// What the session is once start-up has read all it needs: its settings,
// the minutes granted (SetTimes), and the port to open; or the failure
// that ends it.
enum class PortPlan {
  kNone,                 // no caller's link: the session is local
  kCommPort,             // the caller's link (OpenCommPort: the socket, the FOSSIL stdio or the UART)
  kConsoleOnStandardIo,  // a local session the host put on standard input and output: the console goes there
};
// Which link the comm port is (OpenCommPort opens it).
struct LinkPlan {
  enum class Kind {
    kSocket,  // the telnet socket (raw with "RAW") on descriptor `socket`
    kFossil,  // the caller on standard input and output
    kUart,    // the serial device of the port at `uartPort`
  };
  Kind kind = Kind::kUart;
  int socket = -1;
  bool raw = false;
  int uartPort = 0;
};
// SOCKET=n, else a DOOR32.SYS of comm type 2 (its line 2 the socket) when
// the command line does not ask for FOSSIL (`fossilMode` 0), else FOSSIL,
// else the UART at the node record's port address (hexadecimal).
LinkPlan PlanLink(const CommandWords& words, int16_t fossilMode, int16_t door32CommType, int door32Handle,
                  const std::string& portAddress);

struct SessionPlan {
  SessionSettings session;
  std::optional<StartUpStop> stop;
  int minutes = 0;
  PortPlan port = PortPlan::kNone;
  LinkPlan link;  // for PortPlan::kCommPort
};

// 3. A local session ("LOCAL" on the command line): the sysop plays.
SessionPlan PlanLocalSession(SessionSettings session, const std::string& configPath);

// 4. Where the drop file is: the first of `candidates` that exists, else
// `fallback` (each a DOS name, not yet resolved). `dropIsDirectory` says
// whether the DROP= path of the command line is a directory on disk.
struct DropFileSearch {
  std::vector<std::string> candidates;
  std::string fallback;
};
DropFileSearch PlanDropFileSearch(const SessionSettings& session, const CommandWords& words, bool dropIsDirectory);

// 5. The drop file found at session.DropFilePath: read it (under the stage
// the settings give) or end.
struct DropFileReadPlan {
  SessionSettings session;
  std::optional<StartUpStop> stop;
};
DropFileReadPlan PlanDropFileRead(SessionSettings session, PathState dropFile);

// 6. The drop file's lines: what they say of the caller, or why start-up
// ends. When the drop file names another node than the settings held
// (DOOR32.SYS), `rereadNode` says so: its record is read before step 7.
struct DropFilePlan {
  SessionSettings session;
  std::optional<StartUpStop> stop;
  std::optional<DropFileInfo> info;
  bool rereadNode = false;
};
DropFilePlan PlanDropFile(SessionSettings session, const CommandWords& words, const std::vector<std::string>& lines);

// 7. The session of a caller from the drop file, `age` being how the drop
// file stands to the node's record (none when the node number names no
// record, so nothing is checked).
SessionPlan PlanSession(SessionSettings session, const CommandWords& words, const DropFileInfo& info,
                        std::optional<DropFileAge> age);
// The sysop's note when the node's record of the drop file taken could not
// be written (`failed` says why).
std::string DropRecordNote(const std::string& game, int node, const std::string& failed);
