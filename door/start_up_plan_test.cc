/*
 * Runs the start-up planning functions with no real disk, node table or session behind them, and
 * checks what they decide. A row of test data describes one way in: the command line,
 * configuration changes, paths present, drop file lines and drop file age. The steps are chained
 * in start-up's order, each taking the settings the last one gave back, and the outcome is
 * flattened into one line of text that is compared with the row's expected text. Two further tests
 * cover what that text cannot show: the settings a failed step hands back, and the copying of
 * settings into a session and out again.
 */
#include "door/start_up_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "formats/test_drop_file.h"
#include "platform/run_time_error.h"

namespace {

// The configuration the setup program saves for a single-node board with
// DOOR.SYS, with `set` (line -> text) in place of its lines.
DoorConfig ConfigWith(const std::map<int, std::string>& set = {}) {
  DoorConfig c{"The Board", "Orla Fenwick", "N", "LOG", "Wildcat", "DOOR.SYS", "", "", "", "", "", "3", "2", "20"};
  std::string* fields[] = {&c.BbsName,      &c.SysopName,         &c.MultiNode,        &c.LogMode,     &c.BbsType,
                           &c.DropFileName, &c.AsciiBulletinPath, &c.AnsiBulletinPath, &c.CommentLine, &c.NodeEnvVar,
                           &c.NodeTableDir, &c.HandsPerDay,       &c.ExtraDaysPerDay,  &c.PlayAheadDay};
  // Line numbers count from 1 and must lie between 1 and 14, because nothing checks the index.
  // {{6, "DOOR32.SYS"}} replaces only the drop file's name and leaves the other thirteen values
  // alone.
  for (const auto& [line, text] : set) *fields[line - 1] = text;
  return c;
}

std::vector<std::string> Door32Lines(const std::string& commType, const std::string& handle, const std::string& node) {
  return {commType, handle, "115200", "Lantern", "1", "Wanda Tester", "Wanderer", "30", "50", "1", node};
}

std::vector<std::string> DorInfoLines() {
  std::vector<std::string> lines(13);
  lines[3] = "COM1";
  lines[4] = "38400 BAUD,N,8,1";
  lines[6] = "john";
  lines[7] = "smith";
  lines[9] = "0";  // no ANSI: the caller is asked
  lines[11] = "40";
  return lines;
}

// One way into start-up: what it reads, and what the disk says.
struct Way {
  // Names the row in a failure's trace. The rows use designated initializers, which must follow
  // the order of declaration here, so moving a field means reordering the rows that set it.
  const char* name;
  std::string commandLine;
  // Changes for ConfigWith, keyed by configuration line number counted from 1.
  std::map<int, std::string> config = {};
  bool configExists = true;
  std::string nodeVariable = "";
  // The record the node table gives for any node it is asked for.
  NodeEntry record = {"02E8", "3 ", ""};
  // Paths (as the plan names them) that are files, and directories, on disk.
  std::vector<std::string> files = {"DOOR.SYS"};
  // Kept apart from `files`: a path listed only here is reported as a directory that does not
  // exist as a file.
  std::vector<std::string> directories = {};
  std::vector<std::string> lines = DoorSysLines();
  DropFileAge age = DropFileAge::kFresh;
  // The plan, as Describe gives it.
  std::string plan;
};

// An exact comparison, capitals included: "/bbs/node2/door.sys" in a list does not answer for
// "/bbs/node2/DOOR.SYS". A row must therefore spell its paths just as the plan builds them.
bool Has(const std::vector<std::string>& list, const std::string& path) {
  return std::find(list.begin(), list.end(), path) != list.end();
}

// Describe calls this only for the ports that are not a comm port; for a comm port it prints the
// link itself, which says more.
std::string PortName(PortPlan port) {
  switch (port) {
    case PortPlan::kNone:
      return "none";
    case PortPlan::kCommPort:
      return "comm port";
    case PortPlan::kConsoleOnStandardIo:
      return "console on stdio";
  }
  // Reached only by a value outside the enumeration. It prints as a mismatch in the comparison and
  // keeps the function from ending without a result.
  return "?";
}

// The %X conversion takes an unsigned argument, hence the cast. 744 gives "2E8", without the
// leading zero that the record's "02E8" has.
std::string HexOf(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

// A UART's address is printed both ways, as in "uart 744=0x2E8", so that a record's hexadecimal
// text read as decimal is plain to see. "raw" is added for a socket only.
std::string LinkName(const LinkPlan& link) {
  switch (link.kind) {
    case LinkPlan::Kind::kSocket:
      return "socket " + std::to_string(link.socket) + (link.raw ? " raw" : "");
    case LinkPlan::Kind::kFossil:
      return "fossil";
    case LinkPlan::Kind::kUart:
      return "uart " + std::to_string(link.uartPort) + "=0x" + HexOf(link.uartPort);
  }
  return "?";
}

// Gives "stop stage/number: cause", or just "stop 1/0" for the help screen, which has no cause.
// The stage is printed as its number, so renumbering ErrorStage changes the expected texts.
std::string StopText(const StartUpStop& stop) {
  return "stop " + std::to_string(static_cast<int>(stop.stage)) + "/" + std::to_string(stop.number) +
         (stop.cause.empty() ? "" : ": " + stop.cause);
}

// A stop hides everything else, the settings included, which is why
// AFailureKeepsTheSessionAsItStood looks at those directly. The table reads come before the notes
// in the text, whatever order they arose in.
std::string Describe(const SessionPlan& plan, const std::string& notes, const std::string& tables) {
  if (plan.stop) return StopText(*plan.stop);
  const SessionSettings& s = plan.session;
  // The std::string around the first choice is needed: without it the line would add two character
  // pointers, which does not compile. A blank port address prints as its four spaces, so "port="
  // is then followed by five, the last being the separator.
  return "session " + std::string(s.LocalMode ? "local" : "remote") + " user=" + s.UserName + " node=" + s.NodeNumber +
         " port=" + s.Node.PortAddress + " drop=" + s.DropFilePath + " minutes=" + std::to_string(plan.minutes) +
         " link=" + (plan.port == PortPlan::kCommPort ? LinkName(plan.link) : PortName(plan.port)) +
         " fossil=" + std::to_string(s.FossilMode) + " door32=" + std::to_string(s.Door32CommType) + "/" +
         std::to_string(s.Door32Handle) + " colour=" + std::to_string(s.ColorMode) + " speed=" + s.ConnectSpeed +
         " multinode=" + (s.MultiNodeOn ? "Y" : "N") + tables + notes;
}

// Every step in turn, as ParaInitialize takes them, with the disk of `way`.
std::string PlanOf(const Way& way) {
  // Only a name for the messages to quote; no file is opened.
  const std::string configPath = "QUINTARA.CFG";
  SessionSettings fresh;
  CommandLinePlan start = PlanCommandLine(fresh, way.commandLine, configPath, {way.configExists, false});
  // The stop is looked at before the companion, so "SETUP FOSSIL" shows up as the stop it must be
  // and not as a setup run.
  if (start.stop) return StopText(*start.stop);
  if (!start.companion.empty()) {
    return "companion " + start.companion + (start.session.LocalMode ? " local" : " remote") +
           " stage=" + std::to_string(static_cast<int>(start.session.Stage));
  }
  // An EXPECT, not an ASSERT, since googletest's ASSERT macros work only in functions that return
  // void. The stage must already be the configuration's here, because a failure while reading it
  // is shown under the stage in progress.
  EXPECT_EQ(start.session.Stage, ErrorStage::kConfiguration);

  std::string tables;
  std::string notes;
  NodePlan node = PlanNode(start.session, start.words, ConfigWith(way.config), way.nodeVariable);
  if (!node.note.empty()) notes += " note=" + node.note;
  // Stands in for reading the node table. The table and record asked for go into the text, so a
  // read of the wrong record fails the test even though the same record is given for any number.
  // With no record to read, Node stays as PlanNode left it.
  if (node.record) {
    tables += " table=" + node.tablePath + "#" + std::to_string(*node.record);
    node.session.Node = way.record;
  }
  // A local session leaves here, after its node's record is read but before any drop file is
  // looked for; hence its plan has a port and an empty "drop=".
  if (node.session.LocalMode) return Describe(PlanLocalSession(node.session, configPath), notes, tables);

  const std::string& drop = start.words.Drop;
  DropFileSearch search = PlanDropFileSearch(node.session, start.words, !drop.empty() && Has(way.directories, drop));
  // The fallback goes in first and stays if no candidate exists, so the failure that follows has a
  // path to name, as in "DOOR.SYS not found".
  node.session.DropFilePath = search.fallback;
  // The first match wins, so the order of the candidates matters. In MultiNodeTable both
  // DORINFO1.DEF and DORINFO2.DEF exist, and node 2 must get DORINFO2.DEF; in SingleNodeDorInfo
  // the same two files must give DORINFO1.DEF.
  for (const std::string& candidate : search.candidates) {
    if (Has(way.files, candidate)) {
      node.session.DropFilePath = candidate;
      break;
    }
  }
  // A reference into node.session, which holds because the next call takes a copy of the settings.
  // Moving them into the call instead could empty the path while it is still in use.
  const std::string& path = node.session.DropFilePath;
  // A directory arrives as {false, true} when `files` does not list it, so the step must test for
  // a directory before it tests for a missing file: DropFileADirectory expects 3/75, not 3/53.
  DropFileReadPlan read = PlanDropFileRead(node.session, {Has(way.files, path), Has(way.directories, path)});
  if (read.stop) return StopText(*read.stop);
  EXPECT_EQ(read.session.Stage, ErrorStage::kDropFileUnusable);

  DropFilePlan dropFile = PlanDropFile(read.session, start.words, way.lines);
  if (dropFile.stop) return StopText(*dropFile.stop);
  if (dropFile.rereadNode) {
    NodePlan again{dropFile.session, "", std::nullopt, ""};
    // Works from the node number already in the settings and fills in the record and table path
    // that were left empty above.
    PlanNodeRecord(again);
    if (again.record) {
      tables += " table=" + again.tablePath + "#" + std::to_string(*again.record);
      again.session.Node = way.record;
    }
    dropFile.session = again.session;
  }
  std::optional<DropFileAge> age;
  // With a node such as "A" no age is passed, even when the row says kReadBefore, and the session
  // must then go ahead. For a node from 1 to 250 the same age ends start-up.
  if (TableNode(dropFile.session.NodeNumber)) age = way.age;
  // The stop check above has to come first: `info` is dereferenced here, and a stopped plan need
  // not hold one.
  return Describe(PlanSession(dropFile.session, start.words, *dropFile.info, age), notes, tables);
}

TEST(StartUpPlan, EveryWayIn) {
  // What the default record and default DOOR.SYS lines give. A row that changes the node, the port
  // address or the drop file's path has to spell these out itself.
  const std::string kDoorSysCaller = "user=WANDA TESTER node=1 port=02E8 drop=DOOR.SYS minutes=45";
  const std::string kTable = " table=DOORINFO.DAT#1";
  // Rows differ from the defaults only in what they set, so neighbours show which source wins.
  // SOCKET=5 with FOSSIL gives socket 5, while FOSSIL with a DOOR32.SYS of comm type 2 and handle
  // 7 gives the FOSSIL link; without FOSSIL the same file gives socket 7.
  const Way ways[] = {
      // Sessions.
      {.name = "Local",
       .commandLine = "LOCAL",
       .plan = "session local user=ORLA FENWICK node=1 port=02E8 drop= minutes=99 link=none fossil=0 door32=-1/-1 "
               "colour=0 speed=Local multinode=N" +
               kTable},
      {.name = "LocalAlias",
       .commandLine = "LOCAL ALIAS",
       .plan = "session local user=SYSOP node=1 port=02E8 drop= minutes=99 link=none fossil=0 door32=-1/-1 colour=0 "
               "speed=Local multinode=N" +
               kTable},
      {.name = "SerialCaller",
       .commandLine = "",
       .plan = "session remote " + kDoorSysCaller +
               " link=uart 744=0x2E8 fossil=0 door32=-1/-1 colour=1 speed=38400 multinode=N" + kTable},
      {.name = "Fossil",
       .commandLine = "FOSSIL",
       .plan = "session remote " + kDoorSysCaller +
               " link=fossil fossil=-1 door32=-1/-1 colour=1 speed=38400 multinode=N" + kTable},
      {.name = "Socket",
       .commandLine = "SOCKET=5 RAW",
       .plan = "session remote " + kDoorSysCaller +
               " link=socket 5 raw fossil=0 door32=-1/-1 colour=1 speed=38400 multinode=N" + kTable},
      {.name = "SocketWithFossil",
       .commandLine = "SOCKET=5 FOSSIL",
       .plan = "session remote " + kDoorSysCaller +
               " link=socket 5 fossil=-1 door32=-1/-1 colour=1 speed=38400 multinode=N" + kTable},
      {.name = "Door32SocketWithFossil",
       .commandLine = "FOSSIL",
       .config = {{6, "DOOR32.SYS"}},
       .files = {"DOOR32.SYS"},
       .lines = Door32Lines("2", "7", "1"),
       .plan = "session remote user=WANDA TESTER node=1 port=02E8 drop=DOOR32.SYS minutes=50 link=fossil "
               "fossil=-1 door32=2/7 colour=1 speed=115200 multinode=N" +
               kTable},
      {.name = "LocalLogInOnStdio",
       .commandLine = "FOSSIL",
       .lines = DoorSysLines({.port = "COM0:", .speed = "0"}),
       .plan = "session local " + kDoorSysCaller +
               " link=console on stdio fossil=-1 door32=-1/-1 colour=1 speed=Local multinode=N" + kTable},
      {.name = "Door32Socket",
       .commandLine = "",
       .config = {{6, "DOOR32.SYS"}},
       .files = {"DOOR32.SYS"},
       .lines = Door32Lines("2", "7", "3"),
       .plan = "session remote user=WANDA TESTER node=3 port=02E8 drop=DOOR32.SYS minutes=50 link=socket 7 "
               "fossil=0 door32=2/7 colour=1 speed=115200 multinode=N" +
               kTable + " table=DOORINFO.DAT#3"},
      {.name = "Door32NodeGivenOnTheCommandLine",
       .commandLine = "NODE=2",
       .config = {{6, "DOOR32.SYS"}},
       .files = {"DOOR32.SYS"},
       .lines = Door32Lines("2", "7", "3"),
       .plan = "session remote user=WANDA TESTER node=2 port=02E8 drop=DOOR32.SYS minutes=50 link=socket 7 "
               "fossil=0 door32=2/7 colour=1 speed=115200 multinode=N table=DOORINFO.DAT#2"},
      {.name = "DropFileNamed",
       .commandLine = "DROP=/bbs/node2/door.sys",
       .files = {"/bbs/node2/door.sys"},
       .plan =
           "session remote user=WANDA TESTER node=1 port=02E8 drop=/bbs/node2/door.sys minutes=45 link=uart 744=0x2E8 "
           "fossil=0 door32=-1/-1 colour=1 speed=38400 multinode=N" +
           kTable},
      {.name = "DropDirectoryNamed",
       .commandLine = "DROP=/bbs/node2",
       .files = {"/bbs/node2/DOOR.SYS"},
       .directories = {"/bbs/node2"},
       .plan =
           "session remote user=WANDA TESTER node=1 port=02E8 drop=/bbs/node2/DOOR.SYS minutes=45 link=uart 744=0x2E8 "
           "fossil=0 door32=-1/-1 colour=1 speed=38400 multinode=N" +
           kTable},
      {.name = "MultiNodeTable",
       .commandLine = "NODE=2",
       .config = {{3, "Y"}, {6, "DORINFO1.DEF"}, {11, "/bbs"}},
       .record = {"03F8", "4 ", "/bbs/node2"},
       .files = {"/bbs/node2/DORINFO1.DEF", "/bbs/node2/DORINFO2.DEF"},
       .lines = DorInfoLines(),
       .plan = "session remote user=JOHN SMITH node=2 port=03F8 drop=/bbs/node2/DORINFO2.DEF minutes=40 link=uart "
               "1016=0x3F8 "
               "fossil=0 door32=-1/-1 colour=0 speed=38400 multinode=Y table=/bbs/DOORINFO.DAT#2"},
      {.name = "SingleNodeDorInfo",
       .commandLine = "NODE=2",
       .config = {{6, "DORINFO1.DEF"}},
       .record = {"03F8", "4 ", "/bbs/node2"},
       .files = {"/bbs/node2/DORINFO1.DEF", "/bbs/node2/DORINFO2.DEF"},
       .lines = DorInfoLines(),
       .plan = "session remote user=JOHN SMITH node=2 port=03F8 drop=/bbs/node2/DORINFO1.DEF minutes=40 link=uart "
               "1016=0x3F8 "
               "fossil=0 door32=-1/-1 colour=0 speed=38400 multinode=N table=DOORINFO.DAT#2"},
      {.name = "NodeFromTheVariable",
       .commandLine = "",
       .config = {{10, "NODE"}},
       .nodeVariable = " 7 ",
       .plan =
           "session remote user=WANDA TESTER node=7 port=02E8 drop=DOOR.SYS minutes=45 link=uart 744=0x2E8 fossil=0 "
           "door32=-1/-1 colour=1 speed=38400 multinode=N table=DOORINFO.DAT#7"},
      {.name = "NodeNamingNoRecord",
       .commandLine = "",
       .config = {{10, "NODE"}},
       .nodeVariable = "A",
       .plan = "session remote user=WANDA TESTER node=A port=     drop=DOOR.SYS minutes=45 link=uart 0=0x0 fossil=0 "
               "door32=-1/-1 colour=1 speed=38400 multinode=N"},
      {.name = "MultiNodeWithoutANodeNumber",
       .commandLine = "",
       .config = {{3, "Y"}},
       .plan = "session remote " + kDoorSysCaller +
               " link=uart 744=0x2E8 fossil=0 door32=-1/-1 colour=1 speed=38400 "
               "multinode=Y" +
               kTable +
               " note=no node number (NODE=n on the command line, or the variable of "
               "configuration line 10); this door takes node 1"},

      // The companion programs.
      {.name = "Setup", .commandLine = "SETUP", .plan = "companion SETUP local stage=1"},
      {.name = "Edit", .commandLine = "EDIT", .configExists = false, .plan = "companion EDIT local stage=1"},
      {.name = "LocalWithoutAConfiguration",
       .commandLine = "LOCAL",
       .configExists = false,
       .plan = "companion SETUP local stage=1"},

      // Every failure.
      {.name = "SetupOnACallersLine",
       .commandLine = "SETUP FOSSIL",
       .plan = "stop 1/255: SETUP on a caller's line: the companion programs run on the local console only"},
      {.name = "Help", .commandLine = "?", .plan = "stop 1/0"},
      {.name = "DropWordNamingNothing",
       .commandLine = "DROP=",
       .plan = "stop 1/255: DROP= names no drop file: DROP=path takes the drop file, or the directory the host "
               "writes it to"},
      {.name = "NodeWordNamingNoNode",
       .commandLine = "NODE=251",
       .plan = "stop 1/255: NODE=251 names no node: NODE=n takes a node number "
               "from 1 to 250"},
      {.name = "NoConfiguration",
       .commandLine = "",
       .configExists = false,
       .plan = "stop 2/53: QUINTARA.CFG not found; a caller's session cannot start without it"},
      {.name = "LocalWithoutTheSysopsName",
       .commandLine = "LOCAL",
       .config = {{2, ""}},
       .plan = "stop 2/255: configuration line 2 (the sysop's name) in QUINTARA.CFG is empty: a local session "
               "needs it as the player's name"},
      {.name = "NoDropFileNamed",
       .commandLine = "",
       .config = {{6, ""}},
       .plan = "stop 3/53: no drop file named on configuration line 6"},
      {.name = "DropFileMissing", .commandLine = "", .files = {}, .plan = "stop 3/53: DOOR.SYS not found"},
      {.name = "DropFileADirectory",
       .commandLine = "",
       .files = {},
       .directories = {"DOOR.SYS"},
       .plan = "stop 3/75: DOOR.SYS is a directory"},
      {.name = "DropFileTooLong",
       .commandLine = "",
       .lines = std::vector<std::string>(61, "x"),
       .plan = "stop 4/255: DOOR.SYS: 61 lines, more than a drop file has"},
      {.name = "UnknownDropFile",
       .commandLine = "",
       .config = {{6, "USERINFO.TXT"}},
       .files = {"USERINFO.TXT"},
       .plan = "stop 10/255: configuration line 6 names no known drop file: USERINFO.TXT"},
      {.name = "DropFileUnusable",
       .commandLine = "",
       .lines = {"COM1:"},
       .plan = "stop 4/255: DOOR.SYS: not a DOOR.SYS drop file"},
      {.name = "DropFileAnEarlierVisits",
       .commandLine = "",
       .age = DropFileAge::kReadBefore,
       .plan = "stop 3/255: DOOR.SYS is an earlier visit's (node 1): the host writes this visit's drop file "
               "elsewhere"},
      {.name = "DropFileOlderThanTheLastVisit",
       .commandLine = "",
       .age = DropFileAge::kOlderThanLastVisit,
       .plan = "stop 3/255: DOOR.SYS is older than the last visit on node 1: the host writes this visit's drop "
               "file elsewhere"},
      {.name = "DropFileAgeUncheckedWithoutARecord",
       .commandLine = "",
       .config = {{10, "NODE"}},
       .nodeVariable = "A",
       .age = DropFileAge::kReadBefore,
       .plan = "session remote user=WANDA TESTER node=A port=     drop=DOOR.SYS minutes=45 link=uart 0=0x0 fossil=0 "
               "door32=-1/-1 colour=1 speed=38400 multinode=N"},
  };
  for (const Way& way : ways) {
    // Adds the row's name to a failure, since all rows share the one comparison below. That
    // comparison does not end the loop, so one run shows each row that differs.
    SCOPED_TRACE(way.name);
    EXPECT_EQ(PlanOf(way), way.plan);
  }
}

// A step that ends start-up gives the session as it stood at the failure:
// the failure's screen reaches the caller on the link it names (the
// command line's FOSSIL or SOCKET=n, a DOOR32.SYS socket).
TEST(StartUpPlan, AFailureKeepsTheSessionAsItStood) {
  SessionSettings fresh;
  CommandLinePlan start = PlanCommandLine(fresh, "SOCKET=5 FOSSIL UTF8", "QUINTARA.CFG", {true, false});
  // An ASSERT, because the later steps build on these settings and would only repeat the failure.
  ASSERT_FALSE(start.stop);
  EXPECT_EQ(start.session.CommandLine, "SOCKET=5 FOSSIL UTF8");
  EXPECT_EQ(start.session.FossilMode, -1);
  EXPECT_TRUE(start.session.Utf8Caller);

  NodePlan node = PlanNode(start.session, start.words, ConfigWith({{3, "Y"}}), "");
  EXPECT_TRUE(node.session.MultiNodeOn);
  // PlanNode clears the configuration's stage, so a failure after it is not shown as one of the
  // configuration.
  EXPECT_EQ(node.session.Stage, ErrorStage::kNone);
  // Set by hand in place of the search. The settings are passed by value below, so the same
  // node.session serves both the failing read and the good one.
  node.session.DropFilePath = "DOOR.SYS";
  DropFileReadPlan missing = PlanDropFileRead(node.session, {false, false});
  ASSERT_TRUE(missing.stop);
  EXPECT_EQ(missing.session.DropFilePath, "DOOR.SYS");
  EXPECT_EQ(missing.session.CommandLine, "SOCKET=5 FOSSIL UTF8");
  EXPECT_FALSE(missing.session.LocalMode);

  DropFileReadPlan read = PlanDropFileRead(node.session, {true, false});
  ASSERT_FALSE(read.stop);
  // Changes the configured name but not the path, which stays DOOR.SYS: the configured name
  // decides how the lines are read.
  read.session.Config.DropFileName = "DOOR32.SYS";
  DropFilePlan door32 = PlanDropFile(read.session, start.words, Door32Lines("2", "9", "1"));
  ASSERT_FALSE(door32.stop);
  // The age alone ends this session; the lines themselves were accepted in the step before.
  SessionPlan stale = PlanSession(door32.session, start.words, *door32.info, DropFileAge::kReadBefore);
  ASSERT_TRUE(stale.stop);
  // Type and handle come from the drop file and must survive the stop, since they name the socket
  // on which the failure's screen is shown. The user's name, from the same file, must not be in
  // the settings yet.
  EXPECT_EQ(stale.session.Door32CommType, 2);
  EXPECT_EQ(stale.session.Door32Handle, 9);
  EXPECT_EQ(stale.session.UserName, "") << "no caller is taken from a stale drop file";
}

// The settings go into the session and come back whole.
TEST(StartUpPlan, SettingsRoundTripThroughTheSession) {
  // The values set here differ from SessionSettings' defaults, so a field that is dropped on the
  // way shows. A new field needs a line here and a check below, as well as its copy in both
  // directions.
  SessionSettings t;
  t.CommandLine = "LOCAL";
  t.FossilMode = -1;
  t.SplitWipe = t.AliasChoice = t.Utf8Caller = t.LocalMode = t.MultiNodeOn = true;
  t.Config = ConfigWith({{1, "Elsewhere"}});
  t.NodeNumber = "12";
  t.Node = {"03F8", "4 ", "/bbs"};
  t.DropFilePath = "/bbs/DOOR.SYS";
  t.Door32CommType = 2;
  t.Door32Handle = 9;
  t.UserName = "WANDA";
  t.ColorMode = 2;
  t.ConnectSpeed = "Local";
  t.Stage = ErrorStage::kDropFileUnusable;
  DoorSession session;
  // `back` is built from the session alone, so a field comes through only if ApplySettings writes
  // it and SettingsOf reads it from the same place.
  ApplySettings(t, session);
  SessionSettings back = SettingsOf(session);
  EXPECT_EQ(back.CommandLine, t.CommandLine);
  EXPECT_EQ(back.FossilMode, t.FossilMode);
  EXPECT_TRUE(back.SplitWipe && back.AliasChoice && back.Utf8Caller && back.LocalMode && back.MultiNodeOn);
  EXPECT_EQ(back.Config.BbsName, "Elsewhere");
  EXPECT_EQ(back.NodeNumber, "12");
  EXPECT_EQ(back.Node.DropFileDir, "/bbs");
  EXPECT_EQ(back.DropFilePath, t.DropFilePath);
  EXPECT_EQ(back.Door32CommType, 2);
  EXPECT_EQ(back.Door32Handle, 9);
  EXPECT_EQ(back.UserName, "WANDA");
  EXPECT_EQ(back.ColorMode, 2);
  EXPECT_EQ(back.ConnectSpeed, "Local");
  EXPECT_EQ(back.Stage, ErrorStage::kDropFileUnusable);
}

}  // namespace
