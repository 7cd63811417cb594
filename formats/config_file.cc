#include "formats/config_file.h"

#include <array>

#include "formats/node_table.h"
#include "formats/text.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr size_t kSetupLineLimit = 80;
constexpr size_t kCommentLimit = 50;

std::string_view WithoutEofMarks(std::string_view data) {
  while (!data.empty() && data.back() == kCtrlZ) data.remove_suffix(1);
  return data;
}

// The setup program's reader: CR ends a line and the LF after it is skipped.
// A bare LF ends a line too, so a file edited with a Unix editor still
// loads line by line instead of as one long first line.
std::array<std::string, kConfigLineCount> SetupLines(std::string_view data) {
  std::array<std::string, kConfigLineCount> lines;
  data = WithoutEofMarks(data);
  size_t pos = 0;
  for (int n = 0; n < kConfigLineCount && pos < data.size(); ++n) {
    size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = data.size();
    std::string_view line = data.substr(pos, end - pos);
    lines[n] = BlankControls(line.substr(0, kSetupLineLimit));
    pos = end;
    if (pos < data.size() && data[pos] == '\r') ++pos;
    if (pos < data.size() && data[pos] == '\n') ++pos;
  }
  return lines;
}

}  // namespace

const int kConfigFieldWidths[kConfigLineCount] = {40, 40, 1, 1, 20, 12, 40, 40, 50, 20, 40, 1, 2, 2};

std::string& ConfigLine(DoorConfig& config, int line) {
  switch (line) {
    case 1: return config.BbsName;
    case 2: return config.SysopName;
    case 3: return config.MultiNode;
    case 4: return config.LogMode;
    case 5: return config.BbsType;
    case 6: return config.DropFileName;
    case 7: return config.AsciiBulletinPath;
    case 8: return config.AnsiBulletinPath;
    case 9: return config.CommentLine;
    case 10: return config.NodeEnvVar;
    case 11: return config.NodeTableDir;
    case 12: return config.HandsPerDay;
    case 13: return config.ExtraDaysPerDay;
    default: return config.PlayAheadDay;
  }
}

const std::string& ConfigLine(const DoorConfig& config, int line) {
  return ConfigLine(const_cast<DoorConfig&>(config), line);
}

std::vector<std::string> TextFileLines(std::string_view data) {
  std::vector<std::string> lines;
  data = WithoutEofMarks(data);
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.push_back(BlankControls(data.substr(pos)));
      break;
    }
    lines.push_back(BlankControls(data.substr(pos, end - pos)));
    pos = end;
    if (data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return lines;
}

namespace {

std::string LinesMissing(size_t lines) {
  return "the configuration holds " + std::to_string(lines) + " of its " + std::to_string(kConfigLineCount) + " lines";
}

}  // namespace

DoorConfig DoorConfigFromText(std::string_view data) {
  std::vector<std::string> lines = TextFileLines(data);
  if (lines.size() < 11) throw platform::RunTimeError(platform::kInputPastEnd, LinesMissing(lines.size()));
  DoorConfig config;
  for (int n = 1; n <= 11; ++n) ConfigLine(config, n) = Trim(lines[n - 1]);
  config.MultiNode = Upper(config.MultiNode);
  if (config.CommentLine.size() > kCommentLimit) config.CommentLine.resize(kCommentLimit);
  config.NodeEnvVar = Upper(config.NodeEnvVar);
  config.NodeTableDir = Upper(config.NodeTableDir);
  return config;
}

int HandsPerDayValue(std::string_view line) {
  int64_t value = NumericValueRounded(line);
  if (value < 1) return 1;
  if (value > 5) return 5;
  return static_cast<int>(value);
}

int64_t ExtraDaysValue(std::string_view line) { return NumericValueRounded(line); }

int PlayAheadDayValue(std::string_view line) {
  int64_t value = NumericValueRounded(line);
  if (value < 1 || value > 31) return 31;
  return static_cast<int>(value);
}

PlaySettings PlaySettingsFromText(std::string_view data) {
  std::vector<std::string> lines = TextFileLines(data);
  if (lines.size() < kConfigLineCount) throw platform::RunTimeError(platform::kInputPastEnd, LinesMissing(lines.size()));
  PlaySettings settings;
  settings.HandsPerDay = HandsPerDayValue(lines[11]);
  settings.ExtraDaysPerDay = ExtraDaysValue(lines[12]);
  settings.PlayAheadDay = PlayAheadDayValue(lines[13]);
  return settings;
}

PlaySettings ReadPlaySettings(platform::FileSystem& files, const std::string& path, platform::Share share) {
  return PlaySettingsFromText(platform::ReadWholeFile(files, path, share));
}

DropFileKind DropFileKindOf(std::string_view dropFileName) {
  std::string name = Upper(dropFileName);
  if (name == "CALLINFO.BBS") return DropFileKind::kCallInfo;
  if (name == "SFDOORS.DAT") return DropFileKind::kSfDoors;
  if (name == "DOOR.SYS") return DropFileKind::kDoorSys;
  if (name == "CHAIN.TXT") return DropFileKind::kChainTxt;
  if (name == "DOOR32.SYS") return DropFileKind::kDoor32;
  if (dropFileName.substr(0, 7) == "DORINFO") return DropFileKind::kDorInfo;
  return DropFileKind::kUnknown;
}

namespace {

// The door upper-cases line 3 as it reads it.
bool IsYesOrNo(std::string_view value) {
  const std::string v = Upper(value);
  return v.empty() || v == "Y" || v == "N";
}

// Empty, or a whole number of digits from `least` to `most`.
bool EmptyOrWhole(std::string_view value, int least, int most) {
  if (value.empty()) return true;
  if (value.size() > 9) return false;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
  }
  const int n = std::stoi(std::string(value));
  return n >= least && n <= most;
}

struct LineRule {
  int line;
  bool (*takes)(std::string_view trimmed);
  const char* reason;
};

// Every rule of the lines, in line order; a line may have more than one.
const LineRule kLineRules[] = {
    {2, [](std::string_view v) { return !Trim(BlankControls(v)).empty(); }, "The Sysop's Name Cannot Be Empty"},
    {3, IsYesOrNo, "Multi-Node Takes Y Or N"},
    {4, IsYesOrNo, "The Log Takes Y Or N"},
    {6, [](std::string_view v) { return !v.empty(); }, "No Drop File Named"},
    {6, [](std::string_view v) { return v.empty() || DropFileKindOf(v) != DropFileKind::kUnknown; },
     "Not A Drop File The Door Reads"},
    {7, [](std::string_view v) { return !MarksOlderLayout(v); }, "LOG Or NOLOG Cannot Be The Bulletin Path"},
    {12, [](std::string_view v) { return EmptyOrWhole(v, 1, 5); }, "Hands Per Day Takes 1 To 5"},
    {13, [](std::string_view v) { return EmptyOrWhole(v, 0, 99); }, "Extra Days Take 0 To 99"},
    {14, [](std::string_view v) { return EmptyOrWhole(v, 1, 31); }, "The Play-Ahead Day Takes 1 To 31"},
};

}  // namespace

std::string ConfigLineFault(int line, std::string_view value) {
  const std::string trimmed = Trim(value);
  for (const LineRule& rule : kLineRules) {
    if (rule.line == line && !rule.takes(trimmed)) return rule.reason;
  }
  return std::string();
}

ConfigFault FirstConfigFault(const DoorConfig& config) {
  for (int n = 1; n <= kConfigLineCount; ++n) {
    std::string reason = ConfigLineFault(n, ConfigLine(config, n));
    if (!reason.empty()) return {n, reason};
  }
  if (int line = LineReadBackOtherwise(config)) return {line, "Would Not Read Back As Saved"};
  return {};
}

bool MarksOlderLayout(std::string_view line7) {
  std::string value = Upper(Trim(line7));
  return value == "LOG" || value == "NOLOG";
}

int LineReadBackOtherwise(const DoorConfig& config) {
  if (MarksOlderLayout(config.AsciiBulletinPath)) return 7;
  const DoorConfig back = SetupConfigFromText(SetupConfigText(config));
  for (int n = 1; n <= kConfigLineCount; ++n) {
    std::string saved = Trim(ConfigLine(config, n));
    // Line 4 is saved as LOG or NOLOG and loaded as Y or N.
    if (n == 4) saved = Upper(saved) == "Y" ? "Y" : "N";
    if (ConfigLine(back, n) != saved) return n;
  }
  return 0;
}

DoorConfig SetupConfigFromText(std::string_view data) { return SetupConfigFromText(data, nullptr); }

DoorConfig SetupConfigFromText(std::string_view data, std::vector<int>* cutLines) {
  std::array<std::string, kConfigLineCount> lines = SetupLines(data);
  if (MarksOlderLayout(lines[6])) {
    // The older layout: its lines 1 and 6 are no longer kept, the log
    // setting moves from line 7 to line 4, and lines 10 and 11 are new.
    const int kFrom[9] = {3, 4, 2, 7, 10, 5, 8, 9, 11};
    std::array<std::string, kConfigLineCount> old = lines;
    for (int n = 0; n < 9; ++n) lines[n] = old[kFrom[n] - 1];
    lines[9].clear();
    lines[10].clear();
  }
  DoorConfig config;
  for (int n = 1; n <= kConfigLineCount; ++n) ConfigLine(config, n) = Trim(lines[n - 1]);
  config.LogMode = Upper(config.LogMode) == "LOG" ? "Y" : "N";
  // A hand-edited value longer than its entry field is cut to the field.
  for (int n = 1; n <= kConfigLineCount; ++n) {
    std::string& value = ConfigLine(config, n);
    size_t width = static_cast<size_t>(kConfigFieldWidths[n - 1]);
    if (value.size() > width) {
      value.resize(width);
      if (cutLines) cutLines->push_back(n);
    }
  }
  return config;
}

std::optional<DoorConfig> LoadSetupConfig(platform::FileSystem& files, const std::string& path) {
  if (!files.Exists(path)) return std::nullopt;
  return SetupConfigFromText(platform::ReadWholeFile(files, path, platform::Share::kNone));
}

std::string SetupConfigText(const DoorConfig& config) {
  std::string text;
  for (int n = 1; n <= kConfigLineCount; ++n) {
    std::string value = Trim(ConfigLine(config, n));
    if (n == 4) value = Upper(value) == "Y" ? "LOG" : "NOLOG";
    text += value;
    text += "\r\n";
  }
  return text;
}

void SaveSetupConfig(platform::FileSystem& files, const std::string& path, const DoorConfig& config) {
  platform::ReplaceSysopFile(files, path, SetupConfigText(config));
}

std::string SetupNodeTableDir(std::string_view line11) {
  std::string dir = Trim(line11);
  size_t at = Upper(dir).find(kNodeTableFileName);
  if (at != std::string::npos) dir.resize(at);
  return platform::WithDirSeparator(dir);
}
