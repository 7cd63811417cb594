#include "door/drop_file.h"

#include <charconv>
#include <memory>

#include "formats/text.h"
#include "formats/config_file.h"
#include "formats/node_table.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

constexpr int kMaxMinutes = 32767;

// Line n (from 1), or an empty text past the end.
std::string Line(const std::vector<std::string>& lines, size_t n) {
  return n >= 1 && n <= lines.size() ? lines[n - 1] : std::string();
}

// A text taken from the drop file for the screen or the log: no control
// codes, no surrounding blanks.
std::string CleanText(std::string_view text) { return Trim(BlankControls(text)); }

int ClampMinutes(int64_t minutes) {
  if (minutes < 0) return 0;
  if (minutes > kMaxMinutes) return kMaxMinutes;
  return static_cast<int>(minutes);
}

int MinutesIn(const std::string& line) { return ClampMinutes(NumericValueRounded(line)); }

// Seconds rounded down to whole minutes, also for negative counts.
int64_t FloorMinutes(int64_t seconds) {
  int64_t minutes = seconds / 60;
  if (seconds % 60 < 0) --minutes;
  return minutes;
}

// A whole number written as digits with an optional sign, blanks around.
std::optional<int> PlainInteger(const std::string& line) {
  std::string text = Trim(line);
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (*first == '+') ++first;
  int value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

std::string CallInfoSpeed(const std::string& line) {
  static const char* const kSpeeds[8] = {"2400", "300", "1200", "9600", "19200", "LOCAL", "38400", "57400"};
  double code = NumericValue(line);
  for (int n = 0; n < 8; ++n) {
    if (code == n) return kSpeeds[n];
  }
  return "";
}

// The speed of a DORINFO line 5 ("38400 BAUD,N,8,1"): the text up to the
// first blank. A line without a blank is the speed as it stands.
std::string DorInfoSpeed(const std::string& line) {
  std::string text = CleanText(line);
  return Trim(text.substr(0, text.find(' ')));
}

// The lowest line count at which each kind holds every line the door reads
// (an alias line is optional).
size_t RequiredLines(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::kCallInfo: return 28;
    case DropFileKind::kSfDoors: return 10;
    case DropFileKind::kDoorSys: return 20;
    case DropFileKind::kChainTxt: return 20;
    case DropFileKind::kDorInfo: return 12;
    case DropFileKind::kDoor32: return 11;
    case DropFileKind::kUnknown: break;
  }
  return 0;
}

std::optional<DropFileInfo> Door32Info(const std::vector<std::string>& L, bool alias) {
  std::optional<int> comm = PlainInteger(Line(L, 1));
  std::optional<int> handle = PlainInteger(Line(L, 2));
  std::optional<int> minutes = PlainInteger(Line(L, 9));
  std::optional<int> emulation = PlainInteger(Line(L, 10));
  std::optional<int> node = PlainInteger(Line(L, 11));
  if (!comm || !handle || !minutes || !emulation || !node) return std::nullopt;
  if (*comm < 0 || *comm > 2 || *emulation < 0) return std::nullopt;
  // -1 is the handle of no socket, which a BBS writes when the caller is
  // on standard input and output; any other negative handle is garbage.
  if (*comm != 0 && *handle < -1) return std::nullopt;
  DropFileInfo info;
  info.Door32CommType = static_cast<int16_t>(*comm);
  info.Door32Handle = *handle;
  info.Door32Node = Trim(Line(L, 11));
  std::string name = Line(L, 6);
  if (alias && !CleanText(Line(L, 7)).empty()) name = Line(L, 7);
  info.UserName = name;
  info.Minutes = ClampMinutes(*minutes);
  info.ColorMode = *emulation >= 1 ? 1 : 0;
  info.Local = *comm == 0;
  info.ConnectSpeed = CleanText(Line(L, 3));
  return info;
}

}  // namespace

std::vector<std::string> NodeDorInfoNames(int node) {
  if (!IsTableNode(node)) return {};
  std::vector<std::string> names;
  if (node >= 10 && node <= 35) names.push_back(std::string("DORINFO") + char('A' + (node - 10)) + ".DEF");
  names.push_back("DORINFO" + std::to_string(node) + ".DEF");
  return names;
}

std::string CleanCallerName(std::string_view name) { return Upper(Trim(BlankControls(name))); }

std::optional<DropFileInfo> InterpretDropFile(DropFileKind kind, const std::vector<std::string>& L, bool alias) {
  if (kind == DropFileKind::kUnknown) return std::nullopt;
  if (L.size() > kMaxDropFileLines || L.size() < RequiredLines(kind)) return std::nullopt;

  DropFileInfo info;
  switch (kind) {
    case DropFileKind::kCallInfo:
      info.UserName = Line(L, 1);
      info.Minutes = MinutesIn(Line(L, 5));
      info.ColorMode = Line(L, 6) == "COLOR" ? 1 : 0;
      info.Local = Line(L, 28) == "LOCAL";
      info.ConnectSpeed = CallInfoSpeed(Line(L, 2));
      break;
    case DropFileKind::kSfDoors:
      info.UserName = Line(L, 2);
      info.Minutes = MinutesIn(Line(L, 7));
      info.ColorMode = Upper(Trim(Line(L, 10))) == "TRUE" ? 1 : 0;
      info.Local = NumericValue(Line(L, 5)) == 0;
      info.ConnectSpeed = CleanText(Line(L, 5));
      break;
    case DropFileKind::kDoorSys: {
      info.UserName = Line(L, 10);
      if (alias && !CleanText(Line(L, 36)).empty()) info.UserName = Line(L, 36);
      info.Minutes = MinutesIn(Line(L, 19));
      info.ColorMode = Line(L, 20) == "GR" ? 1 : 0;
      // Local sessions are reported as port "COM0:"; some packages leave
      // out the colon.
      std::string port = Trim(Line(L, 1));
      info.Local = port == "COM0:" || port == "COM0";
      info.ConnectSpeed = CleanText(Line(L, 2));
      break;
    }
    case DropFileKind::kChainTxt:
      info.UserName = Line(L, 3);
      if (alias && !CleanText(Line(L, 2)).empty()) info.UserName = Line(L, 2);
      info.Minutes = ClampMinutes(FloorMinutes(NumericValueRounded(Line(L, 16))));
      info.ColorMode = NumericValue(Line(L, 14)) == 1 ? 1 : 0;
      info.Local = Line(L, 20) == "KB";
      info.ConnectSpeed = CleanText(Line(L, 20));
      break;
    case DropFileKind::kDorInfo:
      info.UserName = CleanText(Line(L, 7)) + " " + CleanText(Line(L, 8));
      info.Minutes = MinutesIn(Line(L, 12));
      info.ColorMode = Line(L, 10) != "0" ? 1 : 0;
      info.Local = Line(L, 4) == "COM0";
      info.ConnectSpeed = DorInfoSpeed(Line(L, 5));
      break;
    case DropFileKind::kDoor32: {
      std::optional<DropFileInfo> door32 = Door32Info(L, alias);
      if (!door32) return std::nullopt;
      info = *door32;
      break;
    }
    case DropFileKind::kUnknown:
      return std::nullopt;
  }
  info.UserName = CleanCallerName(info.UserName);
  // A caller without a name cannot be told from any other; the file is of
  // no use.
  if (info.UserName.empty()) return std::nullopt;
  if (info.Local) info.ConnectSpeed = "Local";
  return info;
}

std::vector<std::string> ReadDropFileLines(platform::FileSystem& files, const std::string& path,
                                           platform::Share share) {
  std::unique_ptr<platform::File> file = files.Open(path, platform::Access::kRead, share);
  uint64_t size = file->Size();
  if (size > kMaxDropFileBytes) {
    throw platform::RunTimeError(platform::kRaisedByDoor,
                                 path + ": " + std::to_string(size) + " bytes, more than a drop file has");
  }
  return TextFileLines(file->ReadAt(0, static_cast<size_t>(size)));
}
