// QUINTARA.CFG: the site's 14-line configuration file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileSystem;
enum class Share;
}  // namespace platform

struct DoorConfig {
  std::string BbsName;            // line 1
  std::string SysopName;          // line 2
  std::string MultiNode;          // line 3, "Y" = multi-node
  std::string LogMode;            // line 4, "LOG" / "NOLOG"
  std::string BbsType;            // line 5
  std::string DropFileName;       // line 6
  std::string AsciiBulletinPath;  // line 7
  std::string AnsiBulletinPath;   // line 8
  std::string CommentLine;        // line 9
  std::string NodeEnvVar;         // line 10
  std::string NodeTableDir;       // line 11
  std::string HandsPerDay;        // line 12
  std::string ExtraDaysPerDay;    // line 13
  std::string PlayAheadDay;       // line 14
};

constexpr int kConfigLineCount = 14;
// The file's name: the game file name (formats/file_names.h) and ".CFG", in
// the current directory.
constexpr std::string_view kConfigFileExtension = ".CFG";
std::string ConfigFileName(std::string_view game);

// The widths of the setup program's entry fields for lines 1 to 14
// (index 0 is line 1).
extern const int kConfigFieldWidths[kConfigLineCount];

// A line of the record by its number, 1 to 14.
std::string& ConfigLine(DoorConfig& config, int line);
const std::string& ConfigLine(const DoorConfig& config, int line);

// The lines of a text file as the door reads them: CR LF, a bare CR or a
// bare LF ends a line; a last line without a line end is taken whole;
// Ctrl-Z (26) at the end of the data is the old end-of-file mark and is
// dropped. Lines keep their length (no limit); any other control code in
// them reads as a blank (BlankControls), so no value taken from the file
// carries one to a screen, a bulletin or the log.
std::vector<std::string> TextFileLines(std::string_view data);

// ---- What the door and the setup program require of the lines ----

enum class DropFileKind { kUnknown, kCallInfo, kSfDoors, kDoorSys, kChainTxt, kDorInfo, kDoor32 };

// The kind of drop file configuration line 6 names: "CALLINFO.BBS",
// "SFDOORS.DAT", "DOOR.SYS", "CHAIN.TXT" and "DOOR32.SYS" in any case; a
// name whose first seven characters are "DORINFO" in capitals.
DropFileKind DropFileKindOf(std::string_view dropFileName);

// Why line `line` (1 to 14) cannot hold `value`, or "" when it can. The
// value is the line as the setup program edits it (line 4 as "Y" or "N").
// One table of rules: the lines the door refuses to start with (line 2, the
// sysop's name, empty: no local game; line 6 naming no drop file the door
// reads: no caller's visit), and the lines whose value the door would take
// otherwise than the form shows it (lines 3 and 4 other than Y or N, line 7
// LOG or NOLOG, which marks the older layout, lines 12 to 14 other than
// empty or a whole number of digits in the range the door uses). The door
// asks it for the lines it refuses on; the setup program for every line
// before it saves.
std::string ConfigLineFault(int line, std::string_view value);

// The first line that the setup program must not save as it stands, and
// why (line 0 when there is none): a line ConfigLineFault refuses, or one
// that would read back otherwise than it is saved (LineReadBackOtherwise).
struct ConfigFault {
  int line = 0;
  std::string reason;
};
ConfigFault FirstConfigFault(const DoorConfig& config);

// ---- The door's reading ----

// Lines 1 to 11 as the door takes them: every value trimmed, line 3 also
// upper-cased, line 9 cut to 50 characters, lines 10 and 11 upper-cased.
// Lines 12 to 14 stay empty. Throws platform::RunTimeError 62 (input past
// end of file) when the data holds fewer than 11 lines.
DoorConfig DoorConfigFromText(std::string_view data);

// Lines 12 to 14 as numbers with the door's bounds.
struct PlaySettings {
  int HandsPerDay = 1;          // 1 to 5
  int64_t ExtraDaysPerDay = 0;  // no bounds
  int PlayAheadDay = 31;        // 1 to 31
};
int HandsPerDayValue(std::string_view line);     // below 1 -> 1, above 5 -> 5
int64_t ExtraDaysValue(std::string_view line);   // the rounded value as it is
int PlayAheadDayValue(std::string_view line);    // below 1 or above 31 -> 31
// Throws platform::RunTimeError 62 when the data holds fewer than 14 lines.
PlaySettings PlaySettingsFromText(std::string_view data);
// Reads lines 12 to 14 of the file, opened with `share` (SharedMode of
// formats/share_mode.h: shared in multi-node operation). Throws platform::RunTimeError: 53 when missing, 62 when
// shorter than 14 lines, and the file system's errors.
PlaySettings ReadPlaySettings(platform::FileSystem& files, const std::string& path, platform::Share share);

// ---- The setup program's load and save ----

// The 14 values the setup program edits, from the file's bytes: a line ends
// at CR (an LF right after it is skipped; a bare LF also ends a line), the
// last line may lack its end, a trailing Ctrl-Z is dropped, missing lines
// are empty, at most 80 characters of a line are read (the rest of that line
// is ignored), other control codes read as blanks. An older-layout file is rearranged, line 4 becomes "Y" or
// "N", values are trimmed and cut to their entry field width.
DoorConfig SetupConfigFromText(std::string_view data);
// The same, also listing (in `cutLines`, when given) the numbers of the
// lines whose value was longer than its field and has been cut.
DoorConfig SetupConfigFromText(std::string_view data, std::vector<int>* cutLines);
// The file loaded for editing, or nothing when it does not exist.
std::optional<DoorConfig> LoadSetupConfig(platform::FileSystem& files, const std::string& path);
// The file's bytes as the setup program writes them: 14 trimmed values,
// line 4 "Y" as "LOG" and anything else as "NOLOG", each line ending in
// CR LF.
std::string SetupConfigText(const DoorConfig& config);
// The number of a line whose value the setup program would read back
// otherwise than it saves it (0 when there is none): a plain-text bulletin
// path of "LOG" or "NOLOG" (line 7) marks the older layout and would have
// the file rearranged; any other line is found by loading what a save
// writes and comparing the values (line 4 as its Y or N).
int LineReadBackOtherwise(const DoorConfig& config);
// Whether line 7 holds a value that marks the older layout.
bool MarksOlderLayout(std::string_view line7);
// Writes the whole file at once (never left half written); a file the sysop
// placed keeps its links, owner, group and permission bits.
void SaveSetupConfig(platform::FileSystem& files, const std::string& path, const DoorConfig& config);

// Line 11 as the setup program stores it: trimmed, cut before
// "DOORINFO.DAT" (in any case) when it holds that name, and given a
// directory separator when it is not empty and has none. The letters stay as
// the sysop typed them; the door upper-cases the line as it reads it and
// finds the directory whatever its case.
std::string SetupNodeTableDir(std::string_view line11);
