#include "door/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a command line asks for, as letters: S setup, E edit, L local,
// F fossil, P split, A alias, U UTF-8, R raw, ? help.
std::string Flags(const CommandWords& c) {
  std::string flags;
  if (c.Setup) flags += 'S';
  if (c.Edit) flags += 'E';
  if (c.Local) flags += 'L';
  if (c.Fossil) flags += 'F';
  if (c.Split) flags += 'P';
  if (c.Alias) flags += 'A';
  if (c.Utf8) flags += 'U';
  if (c.Raw) flags += 'R';
  if (c.Help) flags += '?';
  return flags;
}

// A piece of the command line between blanks is one of the door's words,
// several of them run together, or nothing the door acts on: a path, a
// name, a word with anything else in it.
TEST(CommandLine, PiecesAreTheDoorsWordsAloneOrRunTogether) {
  struct Case {
    const char* line;
    const char* flags;
    int socket;
    int node;
  } cases[] = {
      {"", "", -1, 0},
      {"LOCAL", "L", -1, 0},
      {"local alias", "LA", -1, 0},
      {"  Local\tAlias  ", "LA", -1, 0},
      {"?", "?", -1, 0},
      {"? LOCAL", "L", -1, 0},
      // Words run together.
      {"LOCALFOSSIL", "LF", -1, 0},
      {"localfossil", "LF", -1, 0},
      {"FOSSILUTF8", "FU", -1, 0},
      {"SPLITALIASLOCAL", "LPA", -1, 0},
      {"RAWUTF8 SOCKET=5", "UR", 5, 0},
      {"SETUPEDIT", "SE", -1, 0},
      {"LOCALLOCAL", "L", -1, 0},
      {"FOSSILUTF8 NODE=3", "FU", -1, 3},
      // Anything else in a piece: none of its words count.
      {"LOCALFOSSILX", "", -1, 0},
      {"XLOCAL", "", -1, 0},
      {"LOCAL-FOSSIL", "", -1, 0},
      {"EDITOR", "", -1, 0},
      {"SETUPS -LOCAL", "", -1, 0},
      {"UTF8x ALIASED xSPLITx", "", -1, 0},
      {"LOCAL?", "", -1, 0},
      {"FOSSIL /home/edith/drop/node1/DOOR.SYS", "F", -1, 0},
      {"FOSSIL /srv/bbs/local/node1", "F", -1, 0},
      {"/srv/LOCAL/setup/FOSSIL.d SPLIT", "P", -1, 0},
      {"/srv/bbs/edit", "", -1, 0},
      {"LOCALSOCKET=5", "", -1, 0},
      {"FOSSILNODE=3", "", -1, 0},
      // Words with a value stand alone.
      {"SOCKET=7 FOSSIL", "F", 7, 0},
      {"NODE=12 RAW", "R", -1, 12},
      {"FOSSILDROP=/x", "", -1, 0},
  };
  for (const Case& c : cases) {
    CommandWords words = ParseCommandLine(c.line);
    EXPECT_EQ(Flags(words), c.flags) << c.line;
    EXPECT_EQ(words.Socket, c.socket) << c.line;
    EXPECT_EQ(words.Node, c.node) << c.line;
    EXPECT_EQ(words.BadNode, "") << c.line;
  }
}

// DROP=path names the node's drop file or its directory as written, in any
// case of the word itself; one that names nothing is refused rather than
// guessed at.
TEST(CommandLine, DropWord) {
  struct Case {
    const char* line;
    const char* drop;
    const char* bad;
  } cases[] = {
      {"FOSSIL", "", ""},
      {"FOSSIL DROP=/sbbs/node1/temp/", "/sbbs/node1/temp/", ""},
      {"drop=/Srv/BBS/Node1/Door.Sys NODE=1", "/Srv/BBS/Node1/Door.Sys", ""},
      {"DROP=C:\\BBS\\NODE2", "C:\\BBS\\NODE2", ""},
      {"DROP=node3 DROP=node3", "node3", ""},
      {"DROP=", "", "DROP="},
      {"DROP=/a DROP=/b", "/a", "DROP=/b"},
      {"DROP=/a drop=", "/a", "drop="},
      {"XDROP=/a", "", ""},
  };
  for (const Case& c : cases) {
    CommandWords words = ParseCommandLine(c.line);
    EXPECT_EQ(words.Drop, c.drop) << c.line;
    EXPECT_EQ(words.BadDrop, c.bad) << c.line;
  }
}

}  // namespace
