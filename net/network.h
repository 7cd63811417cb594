// One board's side of the network: tossing what binkd received, sending
// what is due, and the state a sysop asks for. Every operation runs under
// the network's lock (net/net_spool.h), which it takes itself.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/net_month.h"
#include "net/net_notice.h"
#include "net/net_settings.h"
#include "net/net_spool.h"
#include "net/net_standings.h"
#include "net/net_table.h"
#include "net/packet.h"
#include "net/score_sheet.h"

namespace platform {
class FileSystem;
class Clock;
class Waiter;
}  // namespace platform

// What a run did, line by line, for the sysop's terminal (the log has the
// same lines with their time).
struct NetReport {
  std::vector<std::string> lines;
  int taken = 0;     // packets accepted
  int repeated = 0;  // packets already had (an older or the same sequence)
  int refused = 0;   // files moved to network/bad/
  int sent = 0;      // packets attached for binkd
  int waiting = 0;   // packets that could not be attached (binkd busy)
  int left = 0;      // entries of the inbound left unread (not files, or files that could not be read)
};

class Network {
 public:
  // `gameDir` is the game directory's absolute path: binkd finds the
  // packets to send by the names the attach lists give.
  Network(const NetSettings& settings, std::string gameDir, platform::FileSystem& files, platform::Clock& clock,
          platform::Waiter& waiter);

  // Takes every packet of ours in binkd's inbound, or moves it to
  // network/bad/ with its reason in the log.
  NetReport Toss();
  // The hub: the month's and the next month's hands to every member that
  // lacks them, its own players' sheet, the merge and the standings to
  // every member when they changed. A member: its sheet for the month to
  // the hub when it changed.
  NetReport Send();
  // The board's state in lines of text: members and the last packet from
  // each, this month's hands source, the standings, what waits in the
  // outbound.
  std::vector<std::string> Status();

  // The network's hands for `month`, when they are here and whole; a hub
  // without them shuffles them first.
  std::optional<std::string> HandsFor(const NetMonth& month);
  // Records a sheet of this board's players for `month` (the door's roll-
  // over and month close, and Send): the hub keeps it for the next merge, a
  // member sends it to the hub when it changed. Nothing for a month whose
  // hands were not the network's.
  void SendSheet(const NetMonth& month, const std::vector<NetPlayer>& players, NetReport& report);
  // The network's hands for `month` for the door's month start: the hub's
  // (shuffled when it has none yet), a member's when they have arrived.
  // Unlike HandsFor it never reads the league's files, which the door's
  // roll-over holds.
  std::optional<std::string> HandsForMonthStart(const NetMonth& month);

  // Gets every line of a run's report as it is said, before the run ends
  // (zv_net prints each at once).
  void SetReporter(std::function<void(const std::string&)> reporter) { reporter_ = std::move(reporter); }

  // How long a packet waits for binkd's busy flag of its board before it is
  // queued in network/queue/ for the next run (10 s unless told).
  void SetAttachWait(int seconds) { attachWait_ = seconds; }

  // The hub's merge of the sheets it holds for `month`, as Send makes it
  // (without sending): the hub's own part of the table; nothing when it
  // holds no sheet.
  std::optional<NetStandings> MergeMonth(const NetMonth& month);

  // Today's month by the board's clock.
  NetMonth ThisMonth() const;

 private:
  void TossFile(const std::string& name, NetReport& report, bool& merge);
  void Refuse(const std::string& name, const std::string& why, NetReport& report);
  // A line of the report (and for the reporter); Say logs it too.
  void Tell(NetReport& report, const std::string& line);
  void Say(NetReport& report, const std::string& line);
  // Adds lines to network/state at once (net/net_spool.h).
  void Journal(const std::string& lines);
  // What a name of the inbound that is no regular file stands for.
  std::string WhatIsIt(const std::string& path);
  std::string Packet(PacketKind kind, const NetMonth& month, const NetLink& to, std::string_view payload);
  // A packet to make and attach; `digest` is what state_.sent keeps of it.
  struct Outgoing {
    PacketKind kind;
    NetMonth month;
    std::string_view payload;
    std::string digest;
  };
  bool Attach(PacketKind kind, const NetMonth& month, const NetLink& to, std::string_view payload,
              const std::string& digest, NetReport& report);
  // Every packet for one board under one hold of binkd's busy flag; all of
  // them wait in network/queue/ when binkd is busy with the board.
  bool AttachAll(const NetLink& to, const std::vector<Outgoing>& packets, NetReport& report);
  struct MonthHands {
    NetMonth month;
    std::string hands;
    std::string digest;
  };
  std::optional<std::string> HubHands(const NetMonth& month, NetReport* report, bool adopt = true);
  void FlushQueue(NetReport& report);
  std::optional<std::string> Hands(const NetMonth& month, bool adopt);
  // The hub: this month's and the next month's hands, shuffled when missing.
  std::vector<MonthHands> HandsToSend(NetReport& report);
  void MergeAndSend(const std::vector<MonthHands>& hands, NetReport& report);
  struct MergedTable {
    NetTable table;
    std::string digest;  // of what it is made of: the boards, their names and sheets
    std::map<FtnAddress, std::string> checksums;  // of each sheet ranked
  };
  std::optional<MergedTable> Merge(const NetMonth& month, size_t topRows, bool ranks);
  NetStandings PartFor(const MergedTable& merged, const NetLink& link, const NetMonth& month);
  // A board's sheet of `month` as the hub keeps it: its packet's checksum
  // checked again (its value in `checksum`), or, with `checked`, the very
  // packet whose checksum was checked.
  std::optional<ScoreSheet> StoredSheet(const NetLink& link, const NetMonth& month, std::string* checksum,
                                        const std::string* checked);
  // The sequence of the sheet the hub keeps of `board` for `month`; 0 when
  // it keeps none.
  uint64_t KeptSheetSequence(const FtnAddress& board, const NetMonth& month);
  // A board's notice that a packet of this board's was refused as old: the
  // sysop is told, and a sequence that went back counts on above the
  // board's newest with the packet sent again.
  void TakeRefusal(const FtnAddress& from, const NetRefusal& refusal, NetReport& report);
  // The name the table gives the board at `address`, whose sheet calls it
  // `sheetName`: the hub's own from its settings; a member's from the hub's
  // register (network/boards), in which the first name a member's sheets
  // gave stands. A name another board has is refused (said in `report`) and
  // the board stands in the table as its address.
  std::string BoardNameOf(const FtnAddress& address, const std::string& sheetName, NetReport* report);
  void LoadNames();
  void SaveNames();
  // Tells each board whose packets this toss refused as old.
  void SendNotices(NetReport& report);
  // The digest of the network's hands for `month` here, read once a run.
  std::optional<std::string> NetworkHandsDigest(const NetMonth& month);
  NetLink Self() const;
  // This board and, on the hub, its members: the order that breaks ties.
  std::vector<NetLink> Boards() const;
  void SendOwnSheet(NetReport& report);
  void SheetLocked(const NetMonth& month, const std::vector<NetPlayer>& players, NetReport& report);
  // network/out/<board>/: each board's packets in a directory of their own.
  std::string OutDirectory(const FtnAddress& to) const;
  std::string OutPath(PacketKind kind, const NetMonth& month, const FtnAddress& to) const;

  const NetSettings& settings_;
  std::string gameDir_;
  platform::FileSystem& files_;
  platform::Clock& clock_;
  platform::Waiter& waiter_;
  NetState state_;
  std::map<std::string, std::string> handsDigests_;
  std::map<FtnAddress, std::vector<NetRefusal>> refusals_;  // of this toss, by the board to tell
  std::map<FtnAddress, std::string> names_;                 // the hub's register of its members' names
  bool namesChanged_ = false;
  std::function<void(const std::string&)> reporter_;
  int attachWait_ = 10;
};

// The payload digest a month mark and a score sheet give for hands.
std::string HandsDigest(std::string_view hands);

// Why the board a standings packet of header `h` is for refuses its
// payload; nothing when it takes it (the standings in `out`). The hub asks
// it before it sends a member its part, the member when one arrives.
std::optional<std::string> StandingsRefusal(std::string_view payload, const PacketHeader& h,
                                            std::optional<NetStandings>* out = nullptr);
