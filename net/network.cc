#include "net/network.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "formats/hands_record.h"
#include "net/league_reader.h"
#include "net/net_notice.h"
#include "net/net_table.h"
#include "net/net_text.h"
#include "net/outbound.h"
#include "net/digest.h"
#include "platform/clock.h"
#include "platform/coding.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

using platform::RunTimeError;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The names the network gives its packets in the outbound; binkd keeps
// them on the way, adding ".1" and so on (or changing the extension) when
// the inbound holds the name already.
bool IsPacketName(const std::string& name) {
  std::string lower = Lower(name);
  return lower.size() > 3 && lower[0] == 'q' && (lower[1] == 'h' || lower[1] == 's' || lower[1] == 't' || lower[1] == 'n') &&
         lower[2] == '_';
}

char KindLetter(PacketKind kind) {
  switch (kind) {
    case PacketKind::kHands:
      return 'h';
    case PacketKind::kScores:
      return 's';
    case PacketKind::kStandings:
      return 't';
    case PacketKind::kNotice:
      return 'n';
  }
  return 'x';
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string Quoted(std::string_view text, size_t width = 40) { return "\"" + CleanNetName(text, width) + "\""; }

// A name from binkd's inbound as it is shown and kept: outside text, its
// control codes blanked by the one rule of every outside text.
std::string Shown(std::string_view name) { return platform::BlankControls(name); }

// Copies a file in pieces (a refused file may be as large as anything binkd
// took), for a move between file systems.
void CopyFile(platform::FileSystem& files, const std::string& from, const std::string& to) {
  std::unique_ptr<platform::File> in = files.Open(from, platform::Access::kRead, platform::Share::kNone);
  std::unique_ptr<platform::File> out = files.Open(to, platform::Access::kWrite, platform::Share::kNone);
  for (uint64_t at = 0;;) {
    std::string piece = in->ReadAt(at, 1 << 16);
    if (piece.empty()) break;
    out->Append(piece);
    at += piece.size();
  }
  out->Sync();
}

std::string EncodeChampion(const NetChampion& c) {
  return NetMonthText(c.month) + "\t" + std::to_string(c.row.score) + "\t" + std::to_string(c.row.days) + "\t" +
         std::to_string(c.row.wins) + "\t" + FtnAddressText(c.row.board) + "\t" + c.board + "\t" + c.row.name;
}

}  // namespace

std::optional<std::string> StandingsRefusal(std::string_view payload, const PacketHeader& h, std::optional<NetStandings>* out) {
  std::string error;
  std::optional<NetStandings> standings = DecodeStandings(payload, error);
  if (!standings) return "the " + error;
  if (standings->network != h.network || standings->month != h.month || standings->hub != h.from) {
    return std::string("the standings inside are not the ones the packet names");
  }
  if (standings->forBoard && *standings->forBoard != h.to) {
    return "the standings inside are made for the board " + FtnAddressText(*standings->forBoard) + ", not this one";
  }
  if (out) *out = std::move(standings);
  return std::nullopt;
}

std::string HandsDigest(std::string_view hands) { return Sha256Hex(hands); }

Network::Network(const NetSettings& settings, std::string gameDir, platform::FileSystem& files, platform::Clock& clock,
                 platform::Waiter& waiter)
    : settings_(settings), gameDir_(std::move(gameDir)), files_(files), clock_(clock), waiter_(waiter) {}

NetMonth Network::ThisMonth() const {
  std::optional<NetMonth> month = MonthOfDate(clock_.Date());
  return month ? *month : NetMonth{2000, 1};
}

void Network::Tell(NetReport& report, const std::string& line) {
  report.lines.push_back(line);
  if (reporter_) reporter_(line);
}

void Network::Say(NetReport& report, const std::string& line) {
  NetLog(files_, clock_, line);
  Tell(report, line);
}

void Network::Journal(const std::string& lines) { JournalNetState(files_, lines); }

std::string Network::OutDirectory(const FtnAddress& to) const {
  return Joined(Joined(gameDir_, net_path::kOut), FtnAddressFileKey(to));
}

std::string Network::OutPath(PacketKind kind, const NetMonth& month, const FtnAddress& to) const {
  std::string name = std::string("q") + KindLetter(kind) + "_" + NetMonthText(month) + "_" +
                     FtnAddressFileKey(settings_.address) + "_" + FtnAddressFileKey(to) + ".qnp";
  return Joined(OutDirectory(to), name);
}

std::string Network::Packet(PacketKind kind, const NetMonth& month, const NetLink& to, std::string_view payload) {
  PacketHeader h;
  h.kind = kind;
  h.network = settings_.network;
  h.month = month;
  h.from = settings_.address;
  h.to = to.address;
  // One above the last, and never below the clock's: a board whose state
  // was lost or restored does not number back.
  h.sequence = state_.sequence = std::max(state_.sequence + 1, NetClockSequence(clock_));
  return EncodePacket(h, payload, to.password);
}

bool Network::Attach(PacketKind kind, const NetMonth& month, const NetLink& to, std::string_view payload,
                     const std::string& digest, NetReport& report) {
  return AttachAll(to, {Outgoing{kind, month, payload, digest}}, report);
}

bool Network::AttachAll(const NetLink& to, const std::vector<Outgoing>& packets, NetReport& report) {
  std::vector<OutboundFile> files;
  std::vector<std::string> what;
  for (const Outgoing& p : packets) {
    files.push_back(OutboundFile{OutPath(p.kind, p.month, to.address), Packet(p.kind, p.month, to, p.payload)});
    what.push_back(std::string(PacketKindName(p.kind)) + " #" + std::to_string(state_.sequence) + " for " +
                   NetMonthText(p.month));
    std::string monthKey = p.kind == PacketKind::kStandings ? std::string() : NetMonthText(p.month);
    // Counted as sent either way: a queued packet goes with the next run.
    if (p.kind != PacketKind::kNotice) state_.sent[{p.kind, to.address, monthKey}] = p.digest;
  }
  if (AttachFiles(files_, waiter_, settings_, to.address, files, attachWait_) == AttachResult::kBusy) {
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& out = files[i].path;
      const std::string queued = std::string(net_path::kQueue) + "/" + out.substr(out.find_last_of('/') + 1);
      platform::ReplaceWholeFile(files_, queued, files[i].content);
      ++report.waiting;
      Say(report, "binkd is busy with " + FtnAddressText(to.address) + ": " + what[i] + " waits in " + queued);
    }
    return false;
  }
  for (const std::string& w : what) {
    ++report.sent;
    Say(report, "sent " + w + " to " + FtnAddressText(to.address));
  }
  return true;
}

// Packets queued while binkd was busy: attached now, each replacing a queued
// one of its own name, so only the newest of a kind waits.
void Network::FlushQueue(NetReport& report) {
  for (const std::string& name : files_.ListFiles(net_path::kQueue)) {
    const std::string queued = std::string(net_path::kQueue) + "/" + name;
    // ..._<receiver>.qnp: the receiver's address as "z-n-f-p".
    size_t end = name.rfind(".qnp");
    size_t start = name.rfind('_', end);
    std::optional<FtnAddress> to;
    if (end != std::string::npos && start != std::string::npos) {
      std::string key = name.substr(start + 1, end - start - 1);
      for (char& c : key) c = c == '-' ? ' ' : c;
      int z = 0, n = 0, f = 0, p = 0;
      if (std::sscanf(key.c_str(), "%d %d %d %d", &z, &n, &f, &p) == 4) to = FtnAddress{z, n, f, p};
    }
    if (!to || !settings_.Peer(*to)) {
      Say(report, queued + " is for no board of this network; left alone");
      continue;
    }
    std::string bytes = platform::ReadWholeFile(files_, queued, platform::Share::kNone);
    if (AttachFile(files_, waiter_, settings_, *to, Joined(OutDirectory(*to), name), bytes, attachWait_) ==
        AttachResult::kBusy) {
      ++report.waiting;
      continue;
    }
    files_.Remove(queued);
    ++report.sent;
    Say(report, "sent the queued " + name + " to " + FtnAddressText(*to));
  }
}

// ---- Tossing ----

std::optional<std::string> Network::NetworkHandsDigest(const NetMonth& month) {
  const std::string key = NetMonthText(month);
  if (auto known = handsDigests_.find(key); known != handsDigests_.end()) return known->second;
  const std::string path = NetHandsPath(month);
  if (!files_.Exists(path)) return std::nullopt;
  return handsDigests_[key] = HandsDigest(platform::ReadWholeFile(files_, path, platform::Share::kNone));
}

NetReport Network::Toss() {
  NetLock lock(files_, waiter_);
  state_ = LoadNetState(files_);
  LoadNames();
  handsDigests_.clear();
  NetReport report;
  std::vector<std::string> files;
  try {
    files = files_.ListFiles(settings_.inbound);
  } catch (const RunTimeError& e) {
    Say(report, "the inbound " + settings_.inbound + " cannot be read: " + e.what());
    return report;
  }
  bool merge = false;
  for (const std::string& name : files_.ListEntries(settings_.inbound)) {
    if (!IsPacketName(name)) continue;
    if (!std::binary_search(files.begin(), files.end(), name)) {
      // Never opened: a FIFO would hold the toss, a link could read any
      // file. binkd leaves only files.
      ++report.left;
      Say(report, "left in the inbound: " + Shown(name) + " is " + WhatIsIt(Joined(settings_.inbound, name)) +
                      ", not a file binkd received");
      continue;
    }
    try {
      TossFile(name, report, merge);
    } catch (const RunTimeError& e) {
      // Left where it is for the next run: a file binkd's user made
      // unreadable, a full disk.
      ++report.left;
      Say(report, "could not toss " + Shown(name) + ": " + e.what());
    }
  }
  SendNotices(report);
  SaveNames();
  SaveNetState(files_, state_);
  if (report.taken + report.repeated + report.refused + report.left == 0) Tell(report, "nothing arrived");
  return report;
}

std::string Network::WhatIsIt(const std::string& path) {
  if (files_.FollowLinks(path) != path) return "a symbolic link";
  if (files_.IsDirectory(path)) return "a directory";
  return "not a regular file (a FIFO, a socket or a device)";
}

void Network::Refuse(const std::string& name, const std::string& why, NetReport& report) {
  const std::string from = Joined(settings_.inbound, name);
  // Kept under its name with the control codes blanked, as it is shown.
  const std::string shown = Shown(name);
  std::string kept = std::string(net_path::kBad) + "/" + shown;
  for (int n = 1; files_.Exists(kept); ++n) kept = std::string(net_path::kBad) + "/" + shown + "." + std::to_string(n);
  try {
    files_.Rename(from, kept);
  } catch (const RunTimeError&) {
    // Another file system (binkd's spool elsewhere): copied, then removed.
    CopyFile(files_, from, kept);
    files_.Remove(from);
  }
  ++report.refused;
  Say(report, "refused " + shown + ": " + why + "; kept as " + kept);
}

void Network::TossFile(const std::string& name, NetReport& report, bool& merge) {
  const std::string path = Joined(settings_.inbound, name);
  std::string bytes;
  {
    std::unique_ptr<platform::File> file = files_.Open(path, platform::Access::kRead, platform::Share::kNone);
    const uint64_t size = file->Size();
    if (size > kMaxPacketBytes) return Refuse(name, "larger than any packet of the network", report);
    bytes = file->ReadAt(0, static_cast<size_t>(size));
  }
  std::string error;
  std::optional<ReadPacket> packet = ParsePacket(bytes, error);
  if (!packet) return Refuse(name, error, report);
  const PacketHeader& h = packet->header;
  if (h.network != settings_.network) return Refuse(name, "of the network " + Quoted(h.network) + ", not this one", report);
  if (h.to != settings_.address) return Refuse(name, "for the board " + FtnAddressText(h.to) + ", not this one", report);
  const NetLink* peer = settings_.Peer(h.from);
  if (!peer) {
    return Refuse(name, "from " + FtnAddressText(h.from) + ", which is not " +
                            (settings_.IsHub() ? "a member of this network" : "this board's hub"),
                  report);
  }
  if (!PacketChecksumHolds(*packet, peer->password)) {
    return Refuse(name, "its checksum does not hold: changed on the way, or not made with the link's password", report);
  }
  const bool takes = settings_.IsHub() ? (h.kind == PacketKind::kScores || h.kind == PacketKind::kNotice)
                                        : h.kind != PacketKind::kScores;
  if (!takes) {
    return Refuse(name, std::string(settings_.IsHub() ? "a hub" : "a member") + " takes no " + PacketKindName(h.kind) + " packets", report);
  }
  const NetMonth now = ThisMonth();
  const std::string month = NetMonthText(h.month);
  if (h.kind == PacketKind::kHands ? (h.month != now && h.month != NextMonth(now))
                                   : (h.month != now && h.month != PreviousMonth(now))) {
    return Refuse(name, std::string(PacketKindName(h.kind)) + " for " + month + ", which is neither this month nor the " +
                            (h.kind == PacketKind::kHands ? "next" : "last"),
                  report);
  }
  const std::string what = std::string(PacketKindName(h.kind)) + " #" + std::to_string(h.sequence) + " from " +
                           FtnAddressText(h.from) + " for " + month;
  // The newest sequence of the packet's kind taken from its board (for the
  // month): what the state says, and on the hub the sheet it keeps, which
  // outlives a lost state.
  auto held = [&](const std::string& monthKey) {
    auto seen = state_.seen.find({h.kind, h.from, monthKey});
    uint64_t newest = seen == state_.seen.end() ? 0 : seen->second.sequence;
    if (h.kind == PacketKind::kScores) newest = std::max(newest, KeptSheetSequence(h.from, h.month));
    return newest;
  };
  // A packet no newer than the newest taken: a copy, a late one, or one of
  // a board whose sequence went back. When it is older, its board is told.
  auto repeated = [&](const std::string& monthKey, uint64_t newest) {
    files_.Remove(path);
    ++report.repeated;
    Say(report, Shown(name) + ": " + what + " came before (or a newer one did); removed");
    if (newest > h.sequence && h.kind != PacketKind::kNotice) {
      refusals_[h.from].push_back(NetRefusal{h.kind, monthKey, h.sequence, newest});
    }
  };
  auto take = [&](const std::string& monthKey, const std::string& note) {
    const NetStateKey key{h.kind, h.from, monthKey};
    state_.seen[key] = NetState::Seen{h.sequence, NetNow(clock_), note};
    // Kept before the file goes: a toss stopped here does not take it again.
    Journal(NetStateSeenLine(key, state_.seen[key]));
    files_.Remove(path);
    ++report.taken;
    Say(report, "took " + what + " (" + note + ")");
  };

  if (h.kind == PacketKind::kHands) {
    if (!IsCompleteMonth(packet->payload, DaysOf(h.month))) {
      return Refuse(name, "not a whole month of complete hands for " + month, report);
    }
    std::string digest = HandsDigest(packet->payload);
    const std::string kept = NetHandsPath(h.month);
    if (files_.Exists(kept)) {
      if (HandsDigest(platform::ReadWholeFile(files_, kept, platform::Share::kNone)) == digest) {
        // The hands are here: from an earlier packet, or from this one by a
        // toss that stopped before it noted it.
        auto seen = state_.seen.find({h.kind, h.from, month});
        if (seen != state_.seen.end() && seen->second.sequence >= h.sequence) return repeated(month, 0);
        return take(month, "hands " + digest.substr(0, 12) + ", as here already");
      }
      return Refuse(name, "other hands for " + month + ", whose hands came already", report);
    }
    platform::ReplaceWholeFile(files_, kept, packet->payload);
    handsDigests_[month] = digest;
    return take(month, "hands " + digest.substr(0, 12));
  }

  if (h.kind == PacketKind::kScores) {
    std::optional<ScoreSheet> sheet = DecodeScoreSheet(packet->payload, h.month, error);
    if (!sheet) return Refuse(name, "the score sheet's " + error, report);
    std::optional<std::string> hands = NetworkHandsDigest(h.month);
    if (!hands) return Refuse(name, "the network has no hands for " + month + " here", report);
    if (sheet->hands != *hands) {
      return Refuse(name, "its board dealt other hands than the network's for " + month, report);
    }
    const std::string kept = NetSheetPath(h.from, h.month);
    auto seen = state_.seen.find({h.kind, h.from, month});
    // This very packet kept by a toss that stopped before it noted the
    // sequence: the take is finished now.
    const bool resumed = (seen == state_.seen.end() || seen->second.sequence < h.sequence) && files_.Exists(kept) &&
                         platform::ReadWholeFile(files_, kept, platform::Share::kNone) == bytes;
    if (!resumed) {
      if (const uint64_t newest = held(month); h.sequence <= newest) return repeated(month, newest);
      platform::ReplaceWholeFile(files_, kept, bytes);
    }
    merge = true;
    std::string note = std::to_string(sheet->players.size()) + " players";
    const std::string shown = BoardNameOf(h.from, sheet->board, &report);
    if (shown != sheet->board) note += "; its sheet calls it " + Quoted(sheet->board) + ", the table " + Quoted(shown);
    return take(month, note);
  }

  if (h.kind == PacketKind::kNotice) {
    std::optional<std::vector<NetRefusal>> refusals = DecodeNotice(packet->payload, error);
    if (!refusals) return Refuse(name, "the " + error, report);
    if (const uint64_t newest = held(std::string()); h.sequence <= newest) return repeated(std::string(), newest);
    // What the notice says is kept before the notice counts as taken.
    for (const NetRefusal& r : *refusals) TakeRefusal(h.from, r, report);
    return take(std::string(), std::to_string(refusals->size()) + " refused as old");
  }

  std::optional<NetStandings> standings;
  if (std::optional<std::string> why = StandingsRefusal(packet->payload, h, &standings)) return Refuse(name, *why, report);
  if (const uint64_t newest = held(std::string()); h.sequence <= newest) return repeated(std::string(), newest);
  // Taken already by a toss that stopped before it kept the sequence.
  if (files_.Exists(kNetStandingsFileName) &&
      platform::ReadWholeFile(files_, kNetStandingsFileName, platform::Share::kNone) == packet->payload) {
    return take(std::string(), "standings of " + month + ", as here already");
  }
  platform::ReplaceWholeFile(files_, kNetStandingsFileName, packet->payload);
  take(std::string(), "standings of " + month + ", " + std::to_string(standings->players) + " players");
}

uint64_t Network::KeptSheetSequence(const FtnAddress& board, const NetMonth& month) {
  const std::string path = NetSheetPath(board, month);
  if (!files_.Exists(path)) return 0;
  const std::string bytes = platform::ReadWholeFile(files_, path, platform::Share::kNone);
  std::string error;
  std::optional<ReadPacket> packet = ParsePacket(bytes, error);
  return packet ? packet->header.sequence : 0;
}

void Network::TakeRefusal(const FtnAddress& from, const NetRefusal& r, NetReport& report) {
  std::string line = FtnAddressText(from) + " refused this board's " + PacketKindName(r.kind) + " #" +
                     std::to_string(r.sequence) + (r.month.empty() ? std::string() : " for " + r.month) +
                     " as older than the #" + std::to_string(r.held) + " it holds";
  if (r.held > state_.sequence) {
    // This board numbered below what it sent before: its state was lost or
    // restored while its clock was behind. It numbers on above the board's
    // newest and sends again.
    state_.sequence = r.held;
    state_.sent.erase({r.kind, from, r.month});
    Journal(NetStateSequenceLine(r.held) + NetStateSentLine({r.kind, from, r.month}, std::string()));
    line += ": this board's sequence had gone back (its network state lost or restored with the clock behind); its "
            "packets count on from #" + std::to_string(r.held + 1) + " and the " + PacketKindName(r.kind) + " goes again";
  } else {
    line += ": a copy or a late packet of this board's; the newer one is there";
  }
  state_.notes[from] = NetNow(clock_) + " " + line;
  Journal(NetStateNoteLine(from, state_.notes[from]));
  Say(report, line);
}

void Network::SendNotices(NetReport& report) {
  for (auto& [to, refusals] : refusals_) {
    const NetLink* peer = settings_.Peer(to);
    if (!peer) continue;
    if (refusals.size() > kMaxNoticeLines) refusals.resize(kMaxNoticeLines);
    const std::string payload = EncodeNotice(refusals);
    Attach(PacketKind::kNotice, ThisMonth(), *peer, payload, std::string(), report);
  }
  refusals_.clear();
}

// ---- Sending ----

NetReport Network::Send() {
  NetLock lock(files_, waiter_);
  state_ = LoadNetState(files_);
  LoadNames();
  NetReport report;
  FlushQueue(report);
  if (settings_.IsHub()) {
    std::vector<MonthHands> hands = HandsToSend(report);
    SendOwnSheet(report);
    MergeAndSend(hands, report);
  } else {
    SendOwnSheet(report);
  }
  SaveNames();
  SaveNetState(files_, state_);
  return report;
}

std::optional<std::string> Network::HubHands(const NetMonth& month, NetReport* report, bool adopt) {
  NetReport scratch;
  NetReport& r = report ? *report : scratch;
  const std::string path = NetHandsPath(month);
  const int days = DaysOf(month);
  if (files_.Exists(path)) {
    std::string hands = platform::ReadWholeFile(files_, path, platform::Share::kNone);
    if (IsCompleteMonth(hands, days)) return hands;
    Say(r, path + " is damaged; the network's hands for " + NetMonthText(month) + " cannot be sent");
    return std::nullopt;
  }
  std::string hands;
  if (adopt && month == ThisMonth()) {
    // The hub's league began this month before the network had hands for
    // it: the hands it deals become the network's.
    std::string why;
    std::optional<LeaguePlayers> league = ReadLeaguePlayers(files_, waiter_, why);
    std::string own = ReadLeagueHands(files_, waiter_);
    if (league && league->month == month && IsCompleteMonth(own, days)) {
      hands = own;
      platform::ReplaceWholeFile(files_, path, hands);
      WriteMonthMark(files_, MonthMark{month, true, HandsDigest(hands)});
      Say(r, "the hands this board deals in " + NetMonthText(month) + " are the network's");
      return hands;
    }
  }
  std::mt19937 rng = SeededHandsGenerator();
  hands = ShuffledMonth(days, rng, [](int) {});
  platform::ReplaceWholeFile(files_, path, hands);
  Say(r, "shuffled the network's hands for " + NetMonthText(month));
  return hands;
}

std::vector<Network::MonthHands> Network::HandsToSend(NetReport& report) {
  std::vector<MonthHands> out;
  const NetMonth now = ThisMonth();
  for (const NetMonth& month : {now, NextMonth(now)}) {
    std::optional<std::string> hands = HubHands(month, &report);
    if (!hands) continue;
    std::string digest = HandsDigest(*hands);
    out.push_back(MonthHands{month, std::move(*hands), std::move(digest)});
  }
  return out;
}

void Network::SendOwnSheet(NetReport& report) {
  std::string why;
  std::optional<LeaguePlayers> league = ReadLeaguePlayers(files_, waiter_, why);
  const NetMonth now = ThisMonth();
  // Said in the log once a month; every run tells it.
  auto none = [&](const std::string& line) {
    const std::string quiet = NetMonthText(now) + " " + line;
    if (state_.quiet == quiet) return Tell(report, line);
    state_.quiet = quiet;
    Say(report, line);
  };
  if (!league) return none("no score sheet: " + why);
  if (league->month != now && league->month != PreviousMonth(now)) {
    return none("no score sheet: the league's month " + NetMonthText(league->month) + " is neither this month nor the last");
  }
  state_.quiet.clear();
  SheetLocked(league->month, league->players, report);
}

void Network::SheetLocked(const NetMonth& month, const std::vector<NetPlayer>& players, NetReport& report) {
  const std::string m = NetMonthText(month);
  std::optional<MonthMark> mark = MonthMarkFor(files_, month);
  if (!mark || !mark->network) {
    Say(report, "the month " + m + " is local here (its hands were not the network's): its scores stay out of the network table");
    return;
  }
  ScoreSheet sheet{settings_.bbs, mark->digest, players};
  std::string payload = EncodeScoreSheet(sheet);
  std::string digest = Sha256Hex(payload);
  if (settings_.IsHub()) {
    auto key = std::make_tuple(PacketKind::kScores, settings_.address, m);
    if (state_.sent[key] == digest && files_.Exists(NetSheetPath(settings_.address, month))) return;
    NetLink self{settings_.address, std::string(), 0};
    platform::ReplaceWholeFile(files_, NetSheetPath(settings_.address, month), Packet(PacketKind::kScores, month, self, payload));
    state_.sent[key] = digest;
    Say(report, "this board's sheet for " + m + ": " + std::to_string(players.size()) + " players");
    return;
  }
  auto sent = state_.sent.find({PacketKind::kScores, settings_.hub.address, m});
  if (sent != state_.sent.end() && sent->second == digest) {
    Tell(report, "the score sheet for " + m + " is unchanged since it was sent");
    return;
  }
  Attach(PacketKind::kScores, month, settings_.hub, payload, digest, report);
}

void Network::SendSheet(const NetMonth& month, const std::vector<NetPlayer>& players, NetReport& report) {
  NetLock lock(files_, waiter_);
  state_ = LoadNetState(files_);
  FlushQueue(report);
  SheetLocked(month, players, report);
  SaveNetState(files_, state_);
}

std::optional<std::string> Network::HandsForMonthStart(const NetMonth& month) { return Hands(month, false); }

std::optional<NetStandings> Network::MergeMonth(const NetMonth& month) {
  NetLock lock(files_, waiter_);
  LoadNames();
  std::optional<MergedTable> merged = Merge(month, kNetTopRows, true);
  SaveNames();
  if (!merged) return std::nullopt;
  return PartFor(*merged, Self(), month);
}

NetLink Network::Self() const { return NetLink{settings_.address, std::string(), 0}; }

void Network::LoadNames() {
  names_.clear();
  namesChanged_ = false;
  if (!settings_.IsHub()) return;
  names_ = ReadBoardNames(files_);
  // Only members have names here: the hub's is its own setting.
  for (auto it = names_.begin(); it != names_.end();) {
    it = it->first == settings_.address || BoardNameKey(it->second) == BoardNameKey(settings_.bbs) ? names_.erase(it)
                                                                                                     : std::next(it);
  }
}

void Network::SaveNames() {
  if (namesChanged_) WriteBoardNames(files_, names_);
  namesChanged_ = false;
}

std::string Network::BoardNameOf(const FtnAddress& address, const std::string& sheetName, NetReport* report) {
  if (address == settings_.address) return settings_.bbs;
  if (auto known = names_.find(address); known != names_.end()) return known->second;
  const std::string key = BoardNameKey(sheetName);
  bool taken = key == BoardNameKey(settings_.bbs);
  for (const auto& [other, name] : names_) taken = taken || BoardNameKey(name) == key;
  if (taken) {
    if (report) {
      Say(*report, "the name " + Quoted(sheetName) + " that " + FtnAddressText(address) +
                       "'s sheet gives is another board's: it stands in the table as " + FtnAddressText(address) +
                       " until its sheets give a name of its own or " + net_path::kBoards + " names it");
    }
    return FtnAddressText(address);
  }
  names_[address] = sheetName;
  namesChanged_ = true;
  NetReport scratch;
  Say(report ? *report : scratch, FtnAddressText(address) + " is " + Quoted(sheetName) +
                                      " in the network table (the first name its sheets gave; " + net_path::kBoards +
                                      " keeps it)");
  return sheetName;
}

std::vector<NetLink> Network::Boards() const {
  std::vector<NetLink> links{Self()};
  if (settings_.IsHub()) links.insert(links.end(), settings_.members.begin(), settings_.members.end());
  return links;
}

std::optional<ScoreSheet> Network::StoredSheet(const NetLink& link, const NetMonth& month, std::string* checksum,
                                               const std::string* checked) {
  const std::string path = NetSheetPath(link.address, month);
  if (!files_.Exists(path)) return std::nullopt;
  std::string bytes = platform::ReadWholeFile(files_, path, platform::Share::kNone);
  std::string error;
  std::optional<ReadPacket> packet = ParsePacket(bytes, error);
  std::optional<ScoreSheet> sheet;
  if (packet && packet->header.from != link.address) {
    error = "it is a sheet of " + FtnAddressText(packet->header.from);
  } else if (packet && checked && packet->checksum != *checked) {
    error = "it changed during the merge";
  } else if (packet && !checked && !PacketChecksumHolds(*packet, link.password)) {
    error = "its checksum does not hold";
  } else if (packet) {
    sheet = DecodeScoreSheet(packet->payload, month, error);
    if (sheet && checksum) *checksum = std::string(packet->checksum);
  }
  if (!sheet) NetLog(files_, clock_, path + " does not read (" + error + "); left out of the merge");
  return sheet;
}

std::optional<Network::MergedTable> Network::Merge(const NetMonth& month, size_t topRows, bool ranks) {
  std::optional<MergedTable> merged;
  merged.emplace(MergedTable{NetTable(settings_.network, month, settings_.address, topRows, ranks), std::string(), {}});
  // What the table is made of, for the digest that says whether it changed.
  std::string inputs = NetMonthText(month) + "\n";
  bool any = false;
  for (const NetLink& link : Boards()) {
    std::string checksum;
    std::optional<ScoreSheet> sheet = StoredSheet(link, month, &checksum, nullptr);
    if (!sheet) continue;
    const std::string name = BoardNameOf(link.address, sheet->board, nullptr);
    merged->table.Add(link.address, name, sheet->players);
    merged->checksums[link.address] = checksum;
    inputs += FtnAddressText(link.address) + "\t" + name + "\t" + checksum + "\n";
    any = true;
  }
  if (!any) return std::nullopt;
  merged->table.Rank();
  merged->digest = Sha256Hex(inputs);
  return merged;
}

NetStandings Network::PartFor(const MergedTable& merged, const NetLink& link, const NetMonth& month) {
  std::vector<NetPlayer> players;
  // The sheet ranked, read again for its players' names.
  if (auto checked = merged.checksums.find(link.address); checked != merged.checksums.end()) {
    if (std::optional<ScoreSheet> sheet = StoredSheet(link, month, nullptr, &checked->second)) {
      players = std::move(sheet->players);
    }
  }
  return merged.table.PartFor(link.address, players);
}

void Network::MergeAndSend(const std::vector<MonthHands>& hands, NetReport& report) {
  const NetMonth now = ThisMonth();
  // Last month's champion first: its sheets are let go before this month's
  // are read.
  std::optional<NetChampion> champion;
  if (std::optional<MergedTable> last = Merge(PreviousMonth(now), 1, false)) champion = last->table.Champion();
  std::optional<MergedTable> merged = Merge(now, kNetTopRows, true);
  if (!merged) {
    merged.emplace(MergedTable{NetTable(settings_.network, now, settings_.address), Sha256Hex(NetMonthText(now) + "\n"), {}});
    merged->table.Rank();
  }
  const NetTable& table = merged->table;
  const std::string digest = Sha256Hex(merged->digest + (champion ? EncodeChampion(*champion) : std::string()));
  const std::string made = NetNow(clock_);
  auto part = [&](const NetLink& link) {
    NetStandings s = PartFor(*merged, link, now);
    s.champion = champion;
    s.made = made;
    return s;
  };
  if (digest != state_.merged || !files_.Exists(kNetStandingsFileName)) {
    platform::ReplaceWholeFile(files_, kNetStandingsFileName, EncodeStandings(part(Self())));
    state_.merged = digest;
    Say(report, "merged the network standings of " + NetMonthText(now) + ": " + std::to_string(table.Players()) +
                    " players on " + std::to_string(table.BoardCount()) + " boards");
  }
  // Each member's packets go together: the hands it lacks and its part of
  // the table when it changed.
  for (const NetLink& member : settings_.members) {
    std::vector<Outgoing> out;
    for (const MonthHands& h : hands) {
      auto sent = state_.sent.find({PacketKind::kHands, member.address, NetMonthText(h.month)});
      if (sent == state_.sent.end() || sent->second != h.digest) out.push_back(Outgoing{PacketKind::kHands, h.month, h.hands, h.digest});
    }
    std::string payload;
    auto sent = state_.sent.find({PacketKind::kStandings, member.address, std::string()});
    if (sent == state_.sent.end() || sent->second != digest) {
      payload = EncodeStandings(part(member));
      // Checked as the member will check it.
      PacketHeader h{PacketKind::kStandings, settings_.network, now, settings_.address, member.address, 0};
      if (std::optional<std::string> why = StandingsRefusal(payload, h)) {
        Say(report, "the network standings for " + FtnAddressText(member.address) + " would be refused there (" + *why +
                        "): not sent");
      } else {
        out.push_back(Outgoing{PacketKind::kStandings, now, payload, digest});
      }
    }
    if (!out.empty()) AttachAll(member, out, report);
  }
}

std::optional<std::string> Network::HandsFor(const NetMonth& month) { return Hands(month, true); }

std::optional<std::string> Network::Hands(const NetMonth& month, bool adopt) {
  NetLock lock(files_, waiter_);
  if (settings_.IsHub()) return HubHands(month, nullptr, adopt);
  const std::string path = NetHandsPath(month);
  if (!files_.Exists(path)) return std::nullopt;
  std::string hands = platform::ReadWholeFile(files_, path, platform::Share::kNone);
  if (!IsCompleteMonth(hands, DaysOf(month))) return std::nullopt;
  return hands;
}

// ---- The state ----

std::vector<std::string> Network::Status() {
  NetLock lock(files_, waiter_);
  state_ = LoadNetState(files_);
  std::vector<std::string> out;
  const NetMonth now = ThisMonth();
  out.push_back("Network " + settings_.network + ": this board is " + FtnAddressText(settings_.address) + " " +
                Quoted(settings_.bbs) +
                (settings_.IsHub() ? ", the hub" : ", a member; its hub is " + FtnAddressText(settings_.hub.address)));

  std::optional<MonthMark> mark = MonthMarkFor(files_, now);
  std::string source = !mark ? "not begun here yet"
                       : mark->network ? "the network's hands (" + mark->digest.substr(0, 12) + ")"
                                       : "local hands: its scores stay out of the network table";
  out.push_back("This month, " + NetMonthText(now) + ": " + source);
  for (const NetMonth& month : {now, NextMonth(now)}) {
    bool here = files_.Exists(NetHandsPath(month));
    out.push_back("  network hands for " + NetMonthText(month) + ": " + (here ? "here" : "not here yet"));
  }

  auto lastFrom = [&](const FtnAddress& from) {
    const NetState::Seen* newest = nullptr;
    PacketKind kind = PacketKind::kScores;
    std::string month;
    for (const auto& [key, seen] : state_.seen) {
      if (std::get<1>(key) != from) continue;
      if (!newest || seen.sequence > newest->sequence) {
        newest = &seen;
        kind = std::get<0>(key);
        month = std::get<2>(key);
      }
    }
    if (!newest) return std::string("nothing received yet");
    return "last packet " + std::string(PacketKindName(kind)) + " #" + std::to_string(newest->sequence) +
           (month.empty() ? "" : " for " + month) + " at " + newest->when + " (" + newest->note + ")";
  };
  auto note = [&](const FtnAddress& from) {
    auto n = state_.notes.find(from);
    if (n != state_.notes.end()) out.push_back("    refused as old there: " + n->second);
  };
  if (settings_.IsHub()) {
    out.push_back("Members:");
    LoadNames();
    for (const NetLink& m : settings_.members) {
      auto name = names_.find(m.address);
      out.push_back("  " + FtnAddressText(m.address) + " " + (name == names_.end() ? std::string("(no name yet)") : Quoted(name->second)) +
                    ": " + lastFrom(m.address));
      note(m.address);
    }
  } else {
    out.push_back("Hub " + FtnAddressText(settings_.hub.address) + ": " + lastFrom(settings_.hub.address));
    note(settings_.hub.address);
  }

  if (files_.Exists(kNetStandingsFileName)) {
    std::string error;
    std::optional<NetStandings> s =
        DecodeStandings(platform::ReadWholeFile(files_, kNetStandingsFileName, platform::Share::kNone), error);
    if (s) {
      std::string line = "Network standings of " + NetMonthText(s->month) + ": " + std::to_string(s->players) +
                         " players on " + std::to_string(s->boardCount) + " boards, made " + s->made;
      if (!s->Whole()) {
        line += "; here the top " + std::to_string(s->rows.size()) + " and this board's " + std::to_string(s->own.size()) +
                " below them";
      }
      out.push_back(line);
    } else {
      out.push_back("Network standings: " + std::string(kNetStandingsFileName) + " does not read (" + error + ")");
    }
  } else {
    out.push_back("Network standings: none yet");
  }

  std::vector<FtnAddress> peers;
  if (settings_.IsHub()) {
    for (const NetLink& m : settings_.members) peers.push_back(m.address);
  } else {
    peers.push_back(settings_.hub.address);
  }
  const std::string ours = "^" + Joined(gameDir_, net_path::kOut) + "/";
  for (const FtnAddress& peer : peers) {
    const std::string flo = FloPath(settings_.outbound, settings_.defaultZone, peer);
    int waiting = 0;
    if (files_.Exists(flo)) {
      ForEachNetLine(platform::ReadWholeFile(files_, flo, platform::Share::kNone), [&](int, std::string_view line) {
        if (line.substr(0, ours.size()) == ours && files_.Exists(std::string(line.substr(1)))) ++waiting;
        return true;
      });
    }
    if (waiting > 0) out.push_back("  " + std::to_string(waiting) + " packets wait in binkd's outbound for " + FtnAddressText(peer));
  }
  size_t bad = files_.ListFiles(net_path::kBad).size();
  if (bad > 0) out.push_back(std::to_string(bad) + " refused files in " + net_path::kBad + " (see " + net_path::kLog + ")");
  // What waits in binkd's inbound: packets for the next toss, and what no
  // toss reads.
  std::vector<std::string> files;
  try {
    files = files_.ListFiles(settings_.inbound);
  } catch (const RunTimeError& e) {
    out.push_back("binkd's inbound " + settings_.inbound + " cannot be read: " + e.what());
  }
  int waiting = 0;
  std::string left;
  for (const std::string& name : files_.ListEntries(settings_.inbound)) {
    if (!IsPacketName(name)) continue;
    if (std::binary_search(files.begin(), files.end(), name)) {
      ++waiting;
    } else {
      left += (left.empty() ? "" : ", ") + Shown(name) + " (" + WhatIsIt(Joined(settings_.inbound, name)) + ")";
    }
  }
  if (waiting > 0) out.push_back(std::to_string(waiting) + " packets in binkd's inbound wait for the next toss");
  if (!left.empty()) out.push_back("Left unread in binkd's inbound: " + left);
  return out;
}
