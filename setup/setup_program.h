// ZV_SETUP: the sysop's form for the door's configuration file QUINTARA.CFG
// and the node table DOORINFO.DAT, on the local console.
#pragma once

#include <string>

#include "formats/config_file.h"
#include "formats/node_table.h"

// Runs the setup program on the installed platform until the sysop saves
// (exit status 0) or quits without saving (0). A file that cannot be
// written, a node table that cannot be created or opened, or a screen
// library that cannot be read ends it with the failure: platform::
// RunTimeError, or platform::ProgramExit after the library's own message.
int RunSetupProgram();

// ---- The after-edit rules, on the values being edited ----

// Field 5: a BBS type number 1 to 18 fills lines 5, 6 and (for some) 10
// from the BBS type table; returns whether it did.
bool ApplyBbsType(DoorConfig& config);
// Field 6: a leading digit 1 to 5 picks a drop-file name; returns whether
// it did.
bool ApplyDropFileNumber(DoorConfig& config);
// Field 7: with line 8 empty, a bulletin path with a dot gives line 8 the
// same path cut after its first dot; returns whether it did.
bool ApplyAnsiBulletinFromAscii(DoorConfig& config);

// ---- The node table editor ----

// A node's line in the list: 62 characters, the port at offset 8, the IRQ
// at 16 and the directory at 21.
std::string NodeLine(int node, const NodeEntry& entry);
// The drop-file directory offered for a node whose directory is still
// blank: by the BBS type of line 5 ("Wildcat", "PCBoard"), else nothing.
std::string DefaultNodeDir(const std::string& bbsType, int node);
