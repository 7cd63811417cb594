// File attaches in binkd's BinkleyTerm-style outbound: a packet is sent by
// naming it, with binkd's "^" (remove the file once sent), in the attach
// list (".flo") of its destination, while holding the destination's busy
// flag (".bsy") as binkd itself does, so binkd never reads a list half
// written and no session with that board runs meanwhile.
#pragma once

#include <string>

#include "net/ftn_address.h"

namespace platform {
class FileSystem;
class Waiter;
}  // namespace platform

struct NetSettings;

enum class AttachResult {
  kAttached,  // the file written and named in the list
  kBusy,      // binkd held the board's busy flag all the while: nothing done
};

// Writes `content` to the file `path` (absolute: binkd reads the list from
// its own directory) and names it in the attach list of `to`. A file of
// that name already listed and not yet sent is replaced and listed once.
// The busy flag is waited for up to `waitSeconds`, a second at a time.
AttachResult AttachFile(platform::FileSystem& files, platform::Waiter& waiter, const NetSettings& settings,
                        const FtnAddress& to, const std::string& path, const std::string& content,
                        int waitSeconds = 10);
