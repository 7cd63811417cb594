// File attaches in binkd's BinkleyTerm-style outbound: a packet is sent by
// naming it, with binkd's "^" (remove the file once sent), in the attach
// list (".flo") of its destination, while holding the destination's busy
// flag (".bsy") as binkd itself does, so binkd never reads a list half
// written and no session with that board runs meanwhile.
#pragma once

#include <string>
#include <vector>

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

// A file to attach: its path (absolute: binkd reads the list from its own
// directory) and its content.
struct OutboundFile {
  std::string path;
  std::string content;
};

// Writes each file (making its directory where missing) and names it in
// the attach list of `to`, all under one
// hold of the busy flag. A file of that name already listed and not yet
// sent is replaced and listed once. The busy flag is waited for up to
// `waitSeconds`, a second at a time.
AttachResult AttachFiles(platform::FileSystem& files, platform::Waiter& waiter, const NetSettings& settings,
                         const FtnAddress& to, const std::vector<OutboundFile>& attach, int waitSeconds = 10);
// One file.
AttachResult AttachFile(platform::FileSystem& files, platform::Waiter& waiter, const NetSettings& settings,
                        const FtnAddress& to, const std::string& path, const std::string& content,
                        int waitSeconds = 10);
