#include "league/league_network.h"

#include "door/error_trap.h"
#include "door/utilities.h"
#include "net/league_reader.h"
#include "net/net_settings.h"
#include "net/net_spool.h"
#include "net/network.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/run_time_error.h"

namespace {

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
    WriteDoorNote(std::string("the network is off for ") + what + ": " + load.error);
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
  return LoadNetSettings(*platform::env().files).state == NetSettingsLoad::State::kValid;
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
