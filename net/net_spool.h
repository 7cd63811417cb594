// The network's own files in the game directory, under "network/":
//
//   network/lock           held exclusively while a program works on the
//                          network's files (zv_net, the door's month start
//                          and roll-over)
//   network/state          sequence numbers, the newest packet seen from
//                          each board, what was sent to whom
//   network/log            one line for every packet taken, set aside or
//                          sent, and every refusal with its reason; once
//                          it reaches kMaxNetLogBytes it becomes
//                          network/log.old (replacing the one before) and
//                          a new one begins
//   network/hands/         the network's hands, one file per month
//                          (2026-06.hnd, the hands file's own bytes)
//   network/sheets/        the hub's newest score sheet of each board and
//                          month, as the packet that brought it
//   network/out/           packets waiting for binkd (it removes each one
//                          once sent), in a directory for each board they
//                          go to (network/out/1-1-2-0/)
//   network/queue/         packets made while binkd was busy with their
//                          board, attached by the next run
//   network/bad/           every arrived file that was refused
//   network/boards         on the hub, the name each member has in the
//                          table, a line each: "1:1/2<TAB>The Crystal Cave";
//                          the first name a member's sheets gave, unless
//                          the hub's sysop wrote another
//   network/month          this board's months (the current one and the one
//                          before) and where their hands came from, a line
//                          each: "2026-06 network <digest>" or "2026-06 local"
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "net/ftn_address.h"
#include "net/net_month.h"
#include "net/packet.h"

namespace platform {
class File;
class FileSystem;
class Clock;
class Waiter;
}  // namespace platform

namespace net_path {
constexpr const char* kSpool = "network";
constexpr const char* kLock = "network/lock";
constexpr const char* kState = "network/state";
constexpr const char* kLog = "network/log";
constexpr const char* kOldLog = "network/log.old";
constexpr const char* kSettingsNoted = "network/settings-noted";
constexpr const char* kHands = "network/hands";
constexpr const char* kSheets = "network/sheets";
constexpr const char* kOut = "network/out";
constexpr const char* kQueue = "network/queue";
constexpr const char* kBad = "network/bad";
constexpr const char* kMonth = "network/month";
constexpr const char* kBoards = "network/boards";
}  // namespace net_path

std::string NetHandsPath(const NetMonth& month);
std::string NetSheetPath(const FtnAddress& board, const NetMonth& month);

// Makes the network's directories where they are missing.
void MakeSpool(platform::FileSystem& files);

// A refused lock (another node or program holds the file) is tried again
// once a second, 25 times, as a node of the door does; then the refusal
// stands.
template <class Op>
auto NetRetried(platform::Waiter& waiter, Op&& op) -> decltype(op());

// The network's lock, from construction to destruction.
class NetLock {
 public:
  NetLock(platform::FileSystem& files, platform::Waiter& waiter);
  ~NetLock();
  NetLock(const NetLock&) = delete;
  NetLock& operator=(const NetLock&) = delete;

 private:
  std::unique_ptr<platform::File> file_;
};

// The size at which the log is set aside as network/log.old: the log and
// the one before it keep the newest 2 MB at most.
constexpr uint64_t kMaxNetLogBytes = 1 << 20;

// One line for the log: the clock's date and time, then the text.
void NetLog(platform::FileSystem& files, platform::Clock& clock, const std::string& text);

using NetStateKey = std::tuple<PacketKind, FtnAddress, std::string>;

// What the network remembers between runs.
struct NetState {
  uint64_t sequence = 0;  // the last sequence number this board gave a packet
  struct Seen {
    uint64_t sequence = 0;
    std::string when;  // "MM-DD-YYYY HH:MM:SS"
    std::string note;  // a few words for the status (players, digest)
    bool operator==(const Seen&) const = default;
  };
  // The newest packet taken, by kind, sender and month ("" for standings,
  // whose newest packet counts whatever its month).
  std::map<std::tuple<PacketKind, FtnAddress, std::string>, Seen> seen;
  // What was last sent, by kind, receiver and month (""): the digest of its
  // payload, so the same content is not sent twice.
  std::map<std::tuple<PacketKind, FtnAddress, std::string>, std::string> sent;
  std::string merged;  // the digest of the hub's last merged standings
  // The last word of each board that refused a packet of this board's as
  // old: its time and what was done.
  std::map<FtnAddress, std::string> notes;
  // The last "no score sheet" said, with its month: said once a month.
  std::string quiet;
  bool operator==(const NetState&) const = default;
};

std::string EncodeNetState(const NetState& state);
// Lines of the state's file, as EncodeNetState writes them; a later line
// stands for the same entry over an earlier one (the sequence: the highest
// stands), and a sent digest "" is one forgotten.
std::string NetStateSequenceLine(uint64_t sequence);
std::string NetStateSeenLine(const NetStateKey& key, const NetState::Seen& seen);
std::string NetStateSentLine(const NetStateKey& key, const std::string& digest);
std::string NetStateNoteLine(const FtnAddress& from, const std::string& note);
// Adds lines to the state's file in one write: what a toss takes is kept
// as it is taken, so a toss stopped half-way neither takes a file again nor
// loses one it took.
void JournalNetState(platform::FileSystem& files, const std::string& lines);
// Lines that do not read are dropped (the file is ours; a damaged line
// costs at most a packet sent again).
NetState DecodeNetState(std::string_view text);
NetState LoadNetState(platform::FileSystem& files);
void SaveNetState(platform::FileSystem& files, const NetState& state);

// The hub's register of its members' names in the table. Lines that do not
// read, and a name another line has already, are left out.
std::map<FtnAddress, std::string> ReadBoardNames(platform::FileSystem& files);
void WriteBoardNames(platform::FileSystem& files, const std::map<FtnAddress, std::string>& names);
// The form in which two boards' names are told apart: cleaned, runs of
// blanks as one, in capitals.
std::string BoardNameKey(std::string_view name);

// The board's month and the source of its hands.
struct MonthMark {
  NetMonth month;
  bool network = false;
  std::string digest;  // of the network hands, when `network`
  bool operator==(const MonthMark&) const = default;
};
// The marks of the months, newest first; lines that do not read are left
// out.
std::vector<MonthMark> ReadMonthMarks(platform::FileSystem& files);
std::optional<MonthMark> MonthMarkFor(platform::FileSystem& files, const NetMonth& month);
// Records the month's mark in place of an earlier one of the same month,
// keeping the month before it and dropping older ones.
void WriteMonthMark(platform::FileSystem& files, const MonthMark& mark);

// "MM-DD-YYYY HH:MM:SS" of the clock.
std::string NetNow(platform::Clock& clock);
// The milliseconds of the clock's local date and time since the calendar's
// start: the least sequence number a packet made now takes, so that a
// board whose state was lost or restored from a backup numbers on above
// what it sent before (a clock set back, or the hour daylight saving
// repeats, is caught by the notice of the board that refuses the packet).
uint64_t NetClockSequence(platform::Clock& clock);

#include "platform/run_time_error.h"
#include "platform/waiter.h"

template <class Op>
auto NetRetried(platform::Waiter& waiter, Op&& op) -> decltype(op()) {
  for (int tries = 0;; ++tries) {
    try {
      return op();
    } catch (const platform::RunTimeError& e) {
      if (e.number() != platform::kSharingRefused || tries >= 25) throw;
    }
    waiter.Sleep(1.0);
  }
}
