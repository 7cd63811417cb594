// The network settings QUINTARA.NET: one setting a line, in the game
// directory beside QUINTARA.CFG. No file means no network: nothing of the
// network runs and the door behaves as it does without one.
//
//   ; a comment (also "#"); blank lines are ignored
//   Network  QLEAGUE              the network's name, as every board spells it
//   Address  21:1/101             this board's FTN address
//   BBS      The Crystal Cave     this board's name in the network table
//   Role     member               "hub" or "member"
//   Hub      21:1/100 secret      a member's hub and the link's password
//   Member   21:1/102 secret      the hub's members, one line each
//   Outbound /var/spool/ftn/outb  binkd's outbound (its domain's main one)
//   Inbound  /var/spool/ftn/inb   binkd's secure inbound
//   Zone     21                   optional: the zone of binkd's main outbound
//                                 (its domain's default zone); this board's
//                                 zone when absent
//
// Setting names are matched in any case. A file that breaks any rule is
// refused whole, with the line that breaks it: never a half-configured
// network.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_names.h"
#include "net/ftn_address.h"

namespace platform {
class FileSystem;
}

// The file's name: the game file name (formats/file_names.h) and ".NET";
// every program reads the settings of the door's game file name.
constexpr std::string_view kNetSettingsExtension = ".NET";
std::string NetSettingsFileName(std::string_view game);
inline const std::string kNetSettingsFileName = NetSettingsFileName(kGameFileName);
constexpr size_t kNetSettingsMaxBytes = 64 * 1024;
constexpr size_t kNetSettingsMaxLine = 255;
constexpr size_t kNetNameMax = 16;
constexpr size_t kNetBbsNameMax = 30;
constexpr size_t kNetPasswordMax = 40;
constexpr size_t kNetMaxMembers = 1000;

enum class NetRole { kHub, kMember };

// The other end of a link: its address and the password of the link (the
// binkd session password, which also keys the packets' checksums).
struct NetLink {
  FtnAddress address;
  std::string password;
  int line = 0;
  bool operator==(const NetLink&) const = default;
};

struct NetSettings {
  std::string network;
  FtnAddress address;
  std::string bbs;
  NetRole role = NetRole::kMember;
  NetLink hub;                   // a member's hub
  std::vector<NetLink> members;  // the hub's members, in file order
  std::string outbound;
  std::string inbound;
  int defaultZone = 0;
  int outboundLine = 0;
  int inboundLine = 0;
  bool operator==(const NetSettings&) const = default;

  bool IsHub() const { return role == NetRole::kHub; }
  // The configured board at `address` that this board exchanges packets
  // with (the hub for a member, a member for the hub); nullptr otherwise.
  const NetLink* Peer(const FtnAddress& address) const;
};

// The settings from the file's text, or nothing with `error` saying why:
// "QUINTARA.NET line 4: ..." for a line that breaks a rule, "QUINTARA.NET:
// ..." for a setting that is missing.
std::optional<NetSettings> ParseNetSettings(std::string_view text, std::string& error);
// The settings as text, in the order above (zv_setup writes them so).
std::string NetSettingsText(const NetSettings& settings);

// What a program finds in the game directory.
struct NetSettingsLoad {
  enum class State { kAbsent, kValid, kInvalid } state = State::kAbsent;
  NetSettings settings;
  std::string error;
};
// Reads QUINTARA.NET from the current directory. Valid settings whose
// outbound or inbound is not a directory are invalid, naming their line.
NetSettingsLoad LoadNetSettings(platform::FileSystem& files);
