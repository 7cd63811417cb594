// How the door opens a file that the nodes of a multi-node board share. In
// multi-node operation a file read or updated record by record is opened
// shared, so other nodes keep their own handles on it, and a file one node
// must have to itself for a while (an append that must not interleave, a
// month's close) is opened exclusive; a single node takes no lock at all.
#pragma once

#include "platform/files.h"

// Share::kShared in multi-node operation, Share::kNone otherwise.
platform::Share SharedMode(bool multiNode);
// Share::kExclusive in multi-node operation, Share::kNone otherwise.
platform::Share ExclusiveMode(bool multiNode);
