/*
 * Reads the network's settings file into NetSettings, checks it, and writes settings back as text.
 * ParseNetSettings cuts the text into lines and feeds them to a Parser, whose Finish then makes
 * checks that need the whole file. The first fault ends the parse, with its message in the
 * caller's error string. LoadNetSettings adds the checks on the disk: that the file can be read
 * and that both directories exist.
 */
#include "net/net_settings.h"

#include <cctype>
#include <map>

#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// tolower takes the value of an unsigned char, so a byte above 127 is cast before the call.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// A word of the line and the rest after it.
std::pair<std::string_view, std::string_view> FirstWord(std::string_view text) {
  size_t end = text.find_first_of(" \t");
  if (end == std::string_view::npos) return {text, {}};
  return {text.substr(0, end), Trimmed(text.substr(end))};
}

// Takes the lines in order through Line, then Finish once. Settings are gathered in s_ and the
// line of each single setting in lines_, which serves to find repeats, to tell what is missing and
// to name a line in a message. After a false from Line the settings are half filled, and the
// caller stops without calling Finish.
class Parser {
 public:
  explicit Parser(std::string& error) : error_(error) {}

  bool Fail(int line, const std::string& what) {
    error_ = std::string(kNetSettingsFileName) + " line " + std::to_string(line) + ": " + what;
    return false;
  }
  bool Missing(const std::string& what) {
    error_ = std::string(kNetSettingsFileName) + ": " + what;
    return false;
  }

  bool Line(int n, std::string_view raw) {
    if (raw.size() > kNetSettingsMaxLine) return Fail(n, "longer than " + std::to_string(kNetSettingsMaxLine) + " characters");
    for (char c : raw) {
      auto u = static_cast<unsigned char>(c);
      // A tab passes because it separates words like a blank; bytes from 128 up pass too.
      if ((u < 32 && c != '\t') || u == 127) return Fail(n, "holds a control character");
    }
    std::string_view text = Trimmed(raw);
    // A comment needs its mark first on the line; in "BBS My Board ; north" the mark belongs to
    // the value.
    if (text.empty() || text[0] == ';' || text[0] == '#') return true;
    auto [word, value] = FirstWord(text);
    std::string key = Lower(word);
    if (value.empty()) return Fail(n, "\"" + std::string(word) + "\" has no value");
    // Member may stand on many lines, so it leaves before the test for repeats. MemberLine does
    // its own.
    if (key == "member") return MemberLine(n, value);
    static const char* const kSingle[] = {"network", "address", "bbs", "role", "hub", "outbound", "inbound", "zone"};
    bool known = false;
    for (const char* k : kSingle) known = known || key == k;
    if (!known) return Fail(n, "unknown setting \"" + std::string(word) + "\"");
    if (auto seen = lines_.find(key); seen != lines_.end()) {
      return Fail(n, "\"" + std::string(word) + "\" given again (first on line " + std::to_string(seen->second) + ")");
    }
    lines_[key] = n;
    if (key == "network") return NetworkLine(n, value);
    if (key == "address") return AddressLine(n, value, s_.address);
    if (key == "bbs") return BbsLine(n, value);
    if (key == "role") return RoleLine(n, value);
    if (key == "hub") return LinkLine(n, value, s_.hub);
    if (key == "outbound") return PathLine(n, value, s_.outbound, s_.outboundLine);
    if (key == "inbound") return PathLine(n, value, s_.inbound, s_.inboundLine);
    return ZoneLine(n, value);
  }

  std::optional<NetSettings> Finish() {
    // Hub, Member and Zone are not in this list: the first two depend on the role and the zone has
    // a default.
    for (const char* key : {"network", "address", "bbs", "role", "outbound", "inbound"}) {
      if (!lines_.count(key)) return Missed(std::string("no \"") + key + "\" setting");
    }
    // The role is known for certain only now, since its line may follow the Hub or Member lines.
    if (s_.role == NetRole::kMember) {
      if (!lines_.count("hub")) return Missed("a member needs a \"Hub\" setting");
      if (!memberLines_.empty()) return Failed(memberLines_.front(), "\"Member\" belongs to the hub's settings; this board is a member");
      if (s_.hub.address == s_.address) return Failed(s_.hub.line, "the hub's address is this board's own");
    } else {
      if (lines_.count("hub")) return Failed(lines_["hub"], "\"Hub\" belongs to a member's settings; this board is the hub");
      if (s_.members.empty()) return Missed("the hub needs at least one \"Member\" setting");
    }
    // Without a Zone line the board's own zone is the default, so its outbound for that zone gets
    // no suffix.
    if (!lines_.count("zone")) s_.defaultZone = s_.address.zone;
    return s_;
  }

 private:
  std::optional<NetSettings> Missed(const std::string& what) {
    Missing(what);
    return std::nullopt;
  }
  std::optional<NetSettings> Failed(int line, const std::string& what) {
    Fail(line, what);
    return std::nullopt;
  }

  bool NetworkLine(int n, std::string_view value) {
    if (value.size() > kNetNameMax) return Fail(n, "the network's name is longer than " + std::to_string(kNetNameMax) + " characters");
    for (char c : value) {
      if (!IsNameCharacter(c)) return Fail(n, "the network's name takes letters, digits, \"-\" and \"_\" only");
    }
    s_.network = std::string(value);
    return true;
  }

  bool AddressLine(int n, std::string_view value, FtnAddress& out) {
    std::optional<FtnAddress> address = ParseFtnAddress(value);
    if (!address) return Fail(n, "\"" + std::string(value) + "\" is not an FTN address (zone:net/node or zone:net/node.point)");
    out = *address;
    return true;
  }

  bool BbsLine(int n, std::string_view value) {
    if (value.size() > kNetBbsNameMax) return Fail(n, "the BBS name is longer than " + std::to_string(kNetBbsNameMax) + " characters");
    s_.bbs = std::string(value);
    return true;
  }

  bool RoleLine(int n, std::string_view value) {
    std::string role = Lower(value);
    if (role == "hub") {
      s_.role = NetRole::kHub;
    } else if (role == "member") {
      s_.role = NetRole::kMember;
    } else {
      return Fail(n, "the role is \"hub\" or \"member\", not \"" + std::string(value) + "\"");
    }
    return true;
  }

  bool LinkLine(int n, std::string_view value, NetLink& out) {
    // Two cuts give three parts: "1:1/2 pw extra" yields the address, then "pw", then "extra", a
    // part that must be empty.
    auto [address, rest] = FirstWord(value);
    auto [password, extra] = FirstWord(rest);
    if (!AddressLine(n, address, out.address)) return false;
    if (password.empty()) return Fail(n, "the link's password is missing (an address, then the password)");
    if (!extra.empty()) return Fail(n, "the password is one word; \"" + std::string(extra) + "\" follows it");
    if (password.size() > kNetPasswordMax) return Fail(n, "the password is longer than " + std::to_string(kNetPasswordMax) + " characters");
    if (password == "-") return Fail(n, "\"-\" is binkd's word for no password; the link needs one");
    out.password = std::string(password);
    // Kept for messages written later, such as a repeated member or an address that turns out to
    // be the board's own.
    out.line = n;
    return true;
  }

  bool MemberLine(int n, std::string_view value) {
    if (s_.members.size() >= kNetMaxMembers) return Fail(n, "more than " + std::to_string(kNetMaxMembers) + " members");
    NetLink link;
    if (!LinkLine(n, value, link)) return false;
    for (const NetLink& other : s_.members) {
      if (other.address == link.address) {
        return Fail(n, FtnAddressText(link.address) + " is a member already (line " + std::to_string(other.line) + ")");
      }
    }
    // This works when the Address line came first; otherwise s_.address is still unset, and
    // ParseNetSettings repeats the test at the end.
    if (lines_.count("address") && link.address == s_.address) return Fail(n, "a member's address is this board's own");
    memberLines_.push_back(n);
    s_.members.push_back(link);
    return true;
  }

  bool PathLine(int n, std::string_view value, std::string& out, int& line) {
    // Whether the directory exists is left to LoadNetSettings, which uses the stored line in its
    // message.
    out = std::string(value);
    line = n;
    return true;
  }

  bool ZoneLine(int n, std::string_view value) {
    // The address parser does the range check: "2" becomes "2:0/0" and gives zone 2, while "0" and
    // "2:1/1" are refused.
    std::optional<FtnAddress> probe = ParseFtnAddress(std::string(value) + ":0/0");
    if (!probe) return Fail(n, "the zone is a number from 1 to 32767");
    s_.defaultZone = probe->zone;
    return true;
  }

  std::string& error_;
  NetSettings s_;
  std::map<std::string, int> lines_;
  std::vector<int> memberLines_;
};

}  // namespace

std::string NetSettingsFileName(std::string_view game) { return GameFile(game, kNetSettingsExtension); }

// Gives a pointer into these settings, valid while they live unchanged; null for an address this
// board has no link with. A member knows the hub alone, so another member's address gives null
// there.
const NetLink* NetSettings::Peer(const FtnAddress& address) const {
  if (role == NetRole::kMember) return hub.address == address ? &hub : nullptr;
  for (const NetLink& member : members) {
    if (member.address == address) return &member;
  }
  return nullptr;
}

std::optional<NetSettings> ParseNetSettings(std::string_view text, std::string& error) {
  error.clear();
  Parser parser(error);
  if (text.size() > kNetSettingsMaxBytes) {
    parser.Missing("larger than " + std::to_string(kNetSettingsMaxBytes) + " bytes");
    return std::nullopt;
  }
  int n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // Takes off the CR of a CRLF line end; left in place, it would be refused as a control
    // character.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The old end-of-file mark of DOS editors ends the file.
    if (end == std::string_view::npos && line == "\x1a") break;
    // Lines count from 1, and blank and comment lines count too, so the number in a message
    // matches an editor's.
    if (!parser.Line(++n, line)) return std::nullopt;
    // The last line had no line end; npos + 1 would wrap to 0 and read the text again.
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  std::optional<NetSettings> settings = parser.Finish();
  // A member line written before the Address line is checked here.
  if (settings) {
    for (const NetLink& member : settings->members) {
      if (member.address == settings->address) {
        parser.Fail(member.line, "a member's address is this board's own");
        return std::nullopt;
      }
    }
  }
  return settings;
}

std::string NetSettingsText(const NetSettings& s) {
  std::string out;
  // Pads the key to 9 columns: "BBS" gets 6 blanks, "Outbound" 1. A key longer than 9 would make
  // the unsigned subtraction wrap.
  auto line = [&](const std::string& key, const std::string& value) { out += key + std::string(9 - key.size(), ' ') + value + "\r\n"; };
  line("Network", s.network);
  line("Address", FtnAddressText(s.address));
  line("BBS", s.bbs);
  line("Role", s.IsHub() ? "hub" : "member");
  if (s.IsHub()) {
    for (const NetLink& m : s.members) line("Member", FtnAddressText(m.address) + " " + m.password);
  } else {
    line("Hub", FtnAddressText(s.hub.address) + " " + s.hub.password);
  }
  line("Outbound", s.outbound);
  line("Inbound", s.inbound);
  // Left out when it equals the address's zone, since Finish fills in the same value on reading.
  if (s.defaultZone != s.address.zone) line("Zone", std::to_string(s.defaultZone));
  return out;
}

NetSettingsLoad LoadNetSettings(platform::FileSystem& files) {
  NetSettingsLoad load;
  if (!files.Exists(kNetSettingsFileName)) {
    if (files.IsDirectory(kNetSettingsFileName)) {
      load.state = NetSettingsLoad::State::kInvalid;
      load.error = std::string(kNetSettingsFileName) + ": is a directory";
    }
    return load;
  }
  // From here each early return reports an invalid file; the state turns valid at the very end,
  // once both directories are found.
  load.state = NetSettingsLoad::State::kInvalid;
  std::string text;
  try {
    std::unique_ptr<platform::File> file = files.Open(kNetSettingsFileName, platform::Access::kRead, platform::Share::kNone);
    // Asks for one byte past the limit, so that ParseNetSettings sees an oversized file as too
    // large and refuses it instead of reading a cut one.
    text = file->ReadAt(0, kNetSettingsMaxBytes + 1);
  } catch (const platform::RunTimeError& e) {
    load.error = std::string(kNetSettingsFileName) + ": cannot be read (" + e.what() + ")";
    return load;
  }
  std::optional<NetSettings> settings = ParseNetSettings(text, load.error);
  if (!settings) return load;
  if (!files.IsDirectory(settings->outbound)) {
    load.error = std::string(kNetSettingsFileName) + " line " + std::to_string(settings->outboundLine) +
                 ": the outbound " + settings->outbound + " is not a directory";
    return load;
  }
  if (!files.IsDirectory(settings->inbound)) {
    load.error = std::string(kNetSettingsFileName) + " line " + std::to_string(settings->inboundLine) +
                 ": the inbound " + settings->inbound + " is not a directory";
    return load;
  }
  load.state = NetSettingsLoad::State::kValid;
  load.settings = *settings;
  return load;
}
