// The web site of a game directory: the pages written from the league's
// files in the current directory into a directory the sysop names. Each
// page is written whole (a temporary file renamed over the old page, which
// keeps its owner and mode), so a visitor never gets half a page; the
// league's files are only read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class Clock;
class FileSystem;
class Waiter;
}  // namespace platform

struct WebSiteOptions {
  std::string outDir;      // where the pages go; made when only its last part is missing
  size_t top = 100;        // rows of each standings table
  size_t racers = 5;       // lines of the month's race
};
constexpr size_t kMaxTop = 10000;

struct WebSiteReport {
  bool ok = false;
  std::vector<std::string> lines;  // what was written, one line a page
  std::string error;               // why not everything was written
};

WebSiteReport WriteWebSite(platform::FileSystem& files, platform::Clock& clock, platform::Waiter& waiter,
                           const WebSiteOptions& options);
