#include "formats/share_mode.h"

platform::Share SharedMode(bool multiNode) { return multiNode ? platform::Share::kShared : platform::Share::kNone; }

platform::Share ExclusiveMode(bool multiNode) { return multiNode ? platform::Share::kExclusive : platform::Share::kNone; }
