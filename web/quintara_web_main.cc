// quintara-web: the league's standings as a small static web site, for the
// BBS's web server. Run in the game directory (or name it with --dir), by
// cron or after a visit:
//
//   quintara-web [--dir GAMEDIR] [--top N] OUTDIR
//
// writes OUTDIR/index.html (the standings, the champions and the month's
// race) and, when the board holds the network standings, OUTDIR/network.html.
// Exit status: 0 written; 1 not written or not all written (the reason on
// standard error; pages not written stay as they were); 2 a word it does
// not know.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/text.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/posix_file_system.h"
#include "platform/terminal_renderer.h"
#include "platform/waiter.h"
#include "web/web_site.h"

namespace {

int Usage() {
  std::fputs(
      "usage: quintara-web [--dir GAMEDIR] [--top N] OUTDIR\n"
      "  writes the standings of the game directory (the current one, or GAMEDIR)\n"
      "  as OUTDIR/index.html, and the network standings as OUTDIR/network.html\n"
      "  --top N   rows of each standings table, 1 to 10000 (100)\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string dir;
  WebSiteOptions options;
  options.outDir.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dir" && i + 1 < args.size()) {
      dir = args[++i];
    } else if (args[i] == "--top" && i + 1 < args.size()) {
      const std::string& n = args[++i];
      if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 5) return Usage();
      const int64_t top = NumericValueRounded(n);
      if (top < 1 || top > static_cast<int64_t>(kMaxTop)) return Usage();
      options.top = static_cast<size_t>(top);
    } else if (options.outDir.empty() && !args[i].empty() && args[i][0] != '-') {
      options.outDir = args[i];
    } else {
      return Usage();
    }
  }
  if (options.outDir.empty()) return Usage();
  // The output directory as the sysop named it, from where the command ran.
  std::error_code error;
  std::filesystem::path out = std::filesystem::absolute(options.outDir, error);
  if (!error && !dir.empty()) std::filesystem::current_path(dir, error);
  if (error) {
    std::fprintf(stderr, "quintara-web: %s: %s\n", dir.empty() ? options.outDir.c_str() : dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  options.outDir = out.lexically_normal().string();
  if (options.outDir.size() > 1 && options.outDir.back() == '/') options.outDir.pop_back();

  platform::PosixFileSystem files;
  platform::SystemClock clock;
  platform::NullKeyboard keyboard;
  platform::NullLink link;
  platform::Keyboard* keyboardRef = &keyboard;
  platform::Link* linkRef = &link;
  platform::TerminalRenderer* renderer = nullptr;
  platform::PollWaiter waiter(keyboardRef, linkRef, renderer);

  WebSiteReport report = WriteWebSite(files, clock, waiter, options);
  for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  if (!report.ok) {
    std::fprintf(stderr, "quintara-web: %s\n", report.error.c_str());
    return 1;
  }
  return 0;
}
