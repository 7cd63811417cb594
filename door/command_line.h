// The words of the door's command line.
#pragma once

#include <string>
#include <string_view>

// What the command line asks for. The line is split at blanks and each
// piece compared in capitals (the path of DROP= keeps its case): a piece is one of the door's words, or
// several of them run together (LOCALFOSSIL holds LOCAL and FOSSIL). A
// piece that is anything else, such as a path or a name holding "edit" or
// "local", asks for nothing and is ignored.
struct CommandWords {
  bool Setup = false;   // SETUP: run the setup program instead of the door
  bool Edit = false;    // EDIT: run the record editor instead of the door
  bool Local = false;   // LOCAL: the sysop plays, no drop file, no port
  bool Fossil = false;  // FOSSIL: the caller is on standard input and output
  bool Split = false;   // SPLIT: the split wipe at the end of start-up
  bool Alias = false;   // ALIAS: the caller's alias; SYSOP in local mode
  bool Utf8 = false;    // UTF8: the caller's terminal speaks UTF-8
  bool Raw = false;     // RAW: the caller's socket carries bytes, not telnet
  bool Help = false;    // "?" and nothing else: the command-line help
  int Socket = -1;      // SOCKET=n: the telnet socket on descriptor n
  int Node = 0;         // NODE=n: the node number, 1 to 250; 0 when none
  // A NODE= word that names no node (NODE=0, NODE=251, NODE=X, NODE=, a
  // second NODE= naming another node), as written; empty when none. The
  // door refuses to start on it rather than guess a node.
  std::string BadNode;
  // DROP=path: the node's drop file, or the directory the host writes it
  // to, as written (its case kept); wins over the node table's directory.
  // Empty when none.
  std::string Drop;
  // A DROP= word that names nothing (DROP= alone, a second DROP= naming
  // another path), as written; empty when none.
  std::string BadDrop;

  // The BBS hands its caller to the door on standard input and output, so
  // they are not the sysop's console: FOSSIL without LOCAL.
  bool CallerOnStandardIo() const { return Fossil && !Local; }
};

CommandWords ParseCommandLine(std::string_view commandLine);
