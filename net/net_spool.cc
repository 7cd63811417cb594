#include "net/net_spool.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "net/net_settings.h"
#include "net/net_text.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

std::optional<PacketKind> KindNamed(std::string_view name) {
  for (PacketKind kind : kPacketKinds) {
    if (name == PacketKindName(kind)) return kind;
  }
  return std::nullopt;
}

std::string MonthField(const std::string& month) { return month.empty() ? "-" : month; }

}  // namespace

std::string NetHandsPath(const NetMonth& month) {
  return std::string(net_path::kHands) + "/" + NetMonthText(month) + ".hnd";
}

std::string NetSheetPath(const FtnAddress& board, const NetMonth& month) {
  return std::string(net_path::kSheets) + "/" + FtnAddressFileKey(board) + "." + NetMonthText(month) + ".qnp";
}

void MakeSpool(platform::FileSystem& files) {
  for (const char* dir :
       {net_path::kSpool, net_path::kHands, net_path::kSheets, net_path::kOut, net_path::kQueue, net_path::kBad}) {
    if (!files.IsDirectory(dir)) files.MakeDirectory(dir);
  }
}

NetLock::NetLock(platform::FileSystem& files, platform::Waiter& waiter) {
  MakeSpool(files);
  file_ = NetRetried(waiter, [&] { return files.Open(net_path::kLock, platform::Access::kReadWrite, platform::Share::kExclusive); });
}

NetLock::~NetLock() = default;

uint64_t NetClockSequence(platform::Clock& clock) {
  platform::ClockReading now = platform::ReadClock(clock);
  std::optional<NetMonth> month = MonthOfDate(now.date);
  if (!month) return 0;
  const int day = (now.date[3] - '0') * 10 + (now.date[4] - '0');
  const int64_t days = platform::DayNumber(month->year, month->month, day);
  return static_cast<uint64_t>(days) * 86400000u + static_cast<uint64_t>(now.seconds * 1000.0);
}

std::string NetNow(platform::Clock& clock) {
  platform::ClockReading now = platform::ReadClock(clock);
  return now.date + " " + platform::TimeText(now.seconds);
}

void NetLog(platform::FileSystem& files, platform::Clock& clock, const std::string& text) {
  std::unique_ptr<platform::File> log = files.Open(net_path::kLog, platform::Access::kAppend, platform::Share::kNone);
  if (log->Size() >= kMaxNetLogBytes) {
    log.reset();
    files.Rename(net_path::kLog, net_path::kOldLog);
    log = files.Open(net_path::kLog, platform::Access::kAppend, platform::Share::kNone);
  }
  log->Append(NetNow(clock) + " " + text + "\r\n");
}

std::string NetStateSequenceLine(uint64_t sequence) { return "Sequence: " + std::to_string(sequence) + "\r\n"; }

std::string NetStateSeenLine(const NetStateKey& key, const NetState::Seen& seen) {
  const auto& [kind, from, month] = key;
  return std::string("Seen: ") + PacketKindName(kind) + "\t" + FtnAddressText(from) + "\t" + MonthField(month) + "\t" +
         std::to_string(seen.sequence) + "\t" + seen.when + "\t" + seen.note + "\r\n";
}

std::string NetStateSentLine(const NetStateKey& key, const std::string& digest) {
  const auto& [kind, to, month] = key;
  return std::string("Sent: ") + PacketKindName(kind) + "\t" + FtnAddressText(to) + "\t" + MonthField(month) + "\t" +
         (digest.empty() ? "-" : digest) + "\r\n";
}

std::string NetStateNoteLine(const FtnAddress& from, const std::string& note) {
  return "Note: " + FtnAddressText(from) + "\t" + note + "\r\n";
}

void JournalNetState(platform::FileSystem& files, const std::string& lines) {
  std::unique_ptr<platform::File> state = files.Open(net_path::kState, platform::Access::kAppend, platform::Share::kNone);
  state->Append(lines);
}

std::string EncodeNetState(const NetState& s) {
  std::string out = NetStateSequenceLine(s.sequence);
  for (const auto& [key, seen] : s.seen) out += NetStateSeenLine(key, seen);
  for (const auto& [key, digest] : s.sent) out += NetStateSentLine(key, digest);
  if (!s.merged.empty()) out += "Merged: " + s.merged + "\r\n";
  for (const auto& [from, note] : s.notes) out += NetStateNoteLine(from, note);
  if (!s.quiet.empty()) out += "Quiet: " + s.quiet + "\r\n";
  return out;
}

NetState DecodeNetState(std::string_view text) {
  NetState s;
  ForEachNetLine(text, [&](int, std::string_view line) {
    if (std::optional<std::string_view> v = NetValue(line, "Sequence")) {
      // The highest stands: a line torn short never numbers back.
      if (std::optional<int64_t> n = NetNumber(*v, 0, INT64_MAX)) s.sequence = std::max(s.sequence, static_cast<uint64_t>(*n));
      return true;
    }
    if (std::optional<std::string_view> v = NetValue(line, "Quiet")) {
      s.quiet = std::string(*v);
      return true;
    }
    if (std::optional<std::string_view> v = NetValue(line, "Merged")) {
      s.merged = std::string(*v);
      return true;
    }
    if (std::optional<std::string_view> v = NetValue(line, "Note")) {
      std::optional<std::vector<std::string_view>> f = TabFields(*v, 2);
      std::optional<FtnAddress> from = f ? ParseFtnAddress((*f)[0]) : std::nullopt;
      if (from) s.notes[*from] = std::string((*f)[1]);
      return true;
    }
    bool seen = NetValue(line, "Seen").has_value();
    std::optional<std::string_view> v = seen ? NetValue(line, "Seen") : NetValue(line, "Sent");
    if (!v) return true;
    std::optional<std::vector<std::string_view>> f = TabFields(*v, seen ? 6 : 4);
    if (!f) return true;
    std::optional<PacketKind> kind = KindNamed((*f)[0]);
    std::optional<FtnAddress> address = ParseFtnAddress((*f)[1]);
    std::string month((*f)[2] == "-" ? std::string_view() : (*f)[2]);
    if (!kind || !address || (!month.empty() && !ParseNetMonth(month))) return true;
    auto key = std::make_tuple(*kind, *address, month);
    if (seen) {
      std::optional<uint64_t> seq = NetSequence((*f)[3]);
      if (seq) s.seen[key] = NetState::Seen{*seq, std::string((*f)[4]), std::string((*f)[5])};
    } else if ((*f)[3] == "-" || (*f)[3].empty()) {
      s.sent.erase(key);
    } else {
      s.sent[key] = std::string((*f)[3]);
    }
    return true;
  });
  return s;
}

NetState LoadNetState(platform::FileSystem& files) {
  if (!files.Exists(net_path::kState)) return NetState{};
  return DecodeNetState(platform::ReadWholeFile(files, net_path::kState, platform::Share::kNone));
}

void SaveNetState(platform::FileSystem& files, const NetState& state) {
  platform::ReplaceWholeFile(files, net_path::kState, EncodeNetState(state));
}

std::string BoardNameKey(std::string_view name) {
  std::string key;
  for (char c : CleanNetName(name, 255)) {
    if (c == ' ' && !key.empty() && key.back() == ' ') continue;
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return key;
}

std::map<FtnAddress, std::string> ReadBoardNames(platform::FileSystem& files) {
  std::map<FtnAddress, std::string> names;
  if (!files.Exists(net_path::kBoards)) return names;
  std::set<std::string> keys;
  ForEachNetLine(platform::ReadWholeFile(files, net_path::kBoards, platform::Share::kNone), [&](int, std::string_view line) {
    std::optional<std::vector<std::string_view>> f = TabFields(line, 2);
    std::optional<FtnAddress> address = f ? ParseFtnAddress((*f)[0]) : std::nullopt;
    if (!address || names.count(*address)) return true;
    std::string name = CleanNetName((*f)[1], kNetBbsNameMax);
    if (name.empty() || !keys.insert(BoardNameKey(name)).second) return true;
    names[*address] = std::move(name);
    return true;
  });
  return names;
}

void WriteBoardNames(platform::FileSystem& files, const std::map<FtnAddress, std::string>& names) {
  std::string text;
  for (const auto& [address, name] : names) text += FtnAddressText(address) + "\t" + name + "\r\n";
  platform::ReplaceWholeFile(files, net_path::kBoards, text);
}

std::vector<MonthMark> ReadMonthMarks(platform::FileSystem& files) {
  std::vector<MonthMark> marks;
  if (!files.Exists(net_path::kMonth)) return marks;
  std::string text = platform::ReadWholeFile(files, net_path::kMonth, platform::Share::kNone);
  ForEachNetLine(text, [&](int, std::string_view line) {
    std::optional<NetMonth> month = ParseNetMonth(line.substr(0, 7));
    if (!month) return true;
    std::string_view rest = line.substr(7);
    if (rest == " local") {
      marks.push_back(MonthMark{*month, false, ""});
    } else if (rest.size() == 9 + 64 && rest.substr(0, 9) == " network ") {
      marks.push_back(MonthMark{*month, true, std::string(rest.substr(9))});
    }
    return true;
  });
  std::stable_sort(marks.begin(), marks.end(), [](const MonthMark& a, const MonthMark& b) { return a.month > b.month; });
  return marks;
}

std::optional<MonthMark> MonthMarkFor(platform::FileSystem& files, const NetMonth& month) {
  for (const MonthMark& mark : ReadMonthMarks(files)) {
    if (mark.month == month) return mark;
  }
  return std::nullopt;
}

void WriteMonthMark(platform::FileSystem& files, const MonthMark& mark) {
  std::vector<MonthMark> marks{mark};
  for (const MonthMark& old : ReadMonthMarks(files)) {
    if (old.month != mark.month && marks.size() < 2 && old.month < mark.month) marks.push_back(old);
  }
  std::string text;
  for (const MonthMark& m : marks) {
    text += NetMonthText(m.month) + (m.network ? " network " + m.digest : std::string(" local")) + "\r\n";
  }
  platform::ReplaceWholeFile(files, net_path::kMonth, text);
}
