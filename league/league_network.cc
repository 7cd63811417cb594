#include "league/league_network.h"

#include "door/door_session.h"
#include "door/visit_log.h"
#include "formats/file_names.h"
#include "door/utilities.h"
#include "net/league_reader.h"
#include "net/net_settings.h"
#include "net/net_spool.h"
#include "net/net_text.h"
#include "net/network.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

// The part of QUINTARA.ERR searched for today's note of a fault of
// QUINTARA.NET.
constexpr size_t kNoteTail = 64 * 1024;

// A QUINTARA.NET that does not read is told in QUINTARA.ERR once a day: by
// the first visit that looks at the network, and again on the same day only
// when the fault is another.
void NoteNetworkOff(const std::string& what, const std::string& fault) {
  platform::Env& env = platform::env();
  const std::string file = ReportFileName(Session.GameFileName);
  const std::string today = " NOTE on " + env.clock->Date() + " at ";
  try {
    if (env.files->Exists(file)) {
      std::unique_ptr<platform::File> report = env.files->Open(file, platform::Access::kRead, platform::Share::kNone);
      const uint64_t size = report->Size();
      const std::string tail = report->ReadAt(size > kNoteTail ? size - kNoteTail : 0, kNoteTail);
      bool noted = false;
      ForEachNetLine(tail, [&](int, std::string_view line) {
        noted = line.find(today) != std::string_view::npos && line.find(": " + fault) != std::string_view::npos;
        return !noted;
      });
      if (noted) return;
    }
  } catch (const platform::RunTimeError&) {
    // Not read: noted again rather than not at all.
  }
  WriteDoorNote("the network is off for " + what + ": " + fault);
}

// A packet waits this long for binkd's busy flag in the door, then waits in
// the network's queue: a caller is waiting.
constexpr int kDoorAttachWait = 2;

// Runs `use` with the board's network, when it has a valid one; the note
// in QUINTARA.ERR when it does not read or a step fails.
template <class Use>
void WithNetwork(const char* what, Use&& use) {
  platform::Env& env = platform::env();
  NetSettingsLoad load = LoadNetSettings(*env.files);
  if (load.state == NetSettingsLoad::State::kAbsent) return;
  if (load.state == NetSettingsLoad::State::kInvalid) {
    NoteNetworkOff(what, load.error);
    return;
  }
  try {
    Network network(load.settings, env.files->CurrentDirectory(), *env.files, *env.clock, *env.waiter);
    network.SetAttachWait(kDoorAttachWait);
    use(network);
  } catch (const platform::RunTimeError& e) {
    WriteDoorNote(std::string("the network failed at ") + what + ": " + e.what());
  }
}

NetMonth VisitMonth() { return NetMonth{TodayYear(), TodayMonth()}; }

}  // namespace

bool NetworkConfigured() {
  NetSettingsLoad load = LoadNetSettings(*platform::env().files);
  if (load.state == NetSettingsLoad::State::kInvalid) NoteNetworkOff("this visit", load.error);
  return load.state == NetSettingsLoad::State::kValid;
}

std::optional<std::string> NetworkMonthHands() {
  std::optional<std::string> hands;
  WithNetwork("the month's hands", [&](Network& network) { hands = network.HandsForMonthStart(VisitMonth()); });
  return hands;
}

void MarkNetworkMonth(bool network, std::string_view hands) {
  WithNetwork("the month's mark", [&](Network&) {
    platform::FileSystem& files = *platform::env().files;
    NetLock lock(files, *platform::env().waiter);
    WriteMonthMark(files, MonthMark{VisitMonth(), network, network ? HandsDigest(hands) : std::string()});
    NetLog(files, *platform::env().clock,
           "the month " + NetMonthText(VisitMonth()) +
               (network ? " deals the network's hands" : " deals hands of this board's own: its scores stay out of the network table"));
  });
}

void SendNetworkSheet(const std::string& monthDate, const std::function<std::string()>& records) {
  WithNetwork("the score sheet", [&](Network& network) {
    std::optional<NetMonth> month = MonthOfDate(monthDate);
    if (!month) return;
    NetReport report;
    network.SendSheet(*month, NetPlayersOf(records(), *month), report);
  });
}
