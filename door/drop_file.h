// The drop files BBS packages write for a door: which kind a name is, and
// what the caller's particulars in it are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/config_file.h"

namespace platform {
class FileSystem;
enum class Share;
}  // namespace platform

// DropFileKind and DropFileKindOf, the kinds configuration line 6 can name,
// stand with the configuration's rules.
// The names BBS packages give node n's own DORINFO file, in the order the
// door looks for them: DORINFO1.DEF to DORINFO9.DEF for nodes 1 to 9; for
// nodes 10 to 35 a letter, DORINFOA.DEF (10) to DORINFOZ.DEF (35), then the
// number written out (DORINFO10.DEF); from node 36 on the number only
// (DORINFO36.DEF to DORINFO250.DEF). None outside nodes 1 to 250.
std::vector<std::string> NodeDorInfoNames(int node);

// A drop file holds at most this many lines.
constexpr size_t kMaxDropFileLines = 60;
// Larger files are not drop files; they are refused before being read.
constexpr uint64_t kMaxDropFileBytes = 1 << 20;

// What the door takes from a drop file.
struct DropFileInfo {
  std::string UserName;       // control characters blanked, trimmed, capitals
  int Minutes = 0;            // minutes granted, 0 to 32767
  int16_t ColorMode = 0;      // 1 colour, 0 not reported (the caller is asked)
  bool Local = false;         // the BBS reports a local session
  std::string ConnectSpeed;   // "Local" for a local session
  int16_t Door32CommType = -1;  // DOOR32.SYS: 0 local, 1 serial, 2 telnet
  int Door32Handle = -1;        // DOOR32.SYS line 2
  std::string Door32Node;       // DOOR32.SYS line 11, trimmed
};

// The particulars of a drop file of `kind` from its lines (numbered from 1
// in the file, index 0 here). Nothing when the file is unusable: more than
// 60 lines, too few lines for its kind, no caller's name, or (DOOR32.SYS)
// a field that is not a number or a comm type outside 0 to 2. `alias` is
// the "ALIAS" word of the command line.
std::optional<DropFileInfo> InterpretDropFile(DropFileKind kind, const std::vector<std::string>& lines,
                                              bool alias);

// A caller's name as the door keeps it: every control character (below 32,
// and 127) becomes a blank, then blanks are trimmed and letters put in
// capitals.
std::string CleanCallerName(std::string_view name);

// The lines of the drop file at `path` (already resolved). Throws
// platform::RunTimeError for a failed read and 255 for a file larger than
// kMaxDropFileBytes.
std::vector<std::string> ReadDropFileLines(platform::FileSystem& files, const std::string& path,
                                           platform::Share share);
