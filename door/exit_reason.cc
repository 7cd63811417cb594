#include "door/exit_reason.h"

#include <ostream>

namespace {

struct ExitReasonEntry {
  ExitReason reason;
  const char* logText;
  bool turnedAway;
};

constexpr ExitReasonEntry kExitReasons[] = {
    {ExitReason::kAlreadyPlayedToday, "Already Played Today", true},
    {ExitReason::kQuitBeforePlaying, "Quit Before Playing", true},
    {ExitReason::kNormalExit, "Normal Exit", false},
    {ExitReason::kNoAnsi, "None ANSI - Aborted Game", true},
    {ExitReason::kRefusedTimeAdjustment, "Selected No, To Time Adjustment", true},
    {ExitReason::kIdleTimeOut, "No-Input Time-Out", false},
    {ExitReason::kCarrierDropped, "Carrier Dropped", false},
    {ExitReason::kTimeLimit, "Time Limit Exceeded", false},
    {ExitReason::kForcedOff, "Forced Off By Sysop", false},
};

const ExitReasonEntry* Find(ExitReason reason) {
  for (const ExitReasonEntry& entry : kExitReasons) {
    if (entry.reason == reason) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string ExitReasonText(ExitReason reason) {
  const ExitReasonEntry* entry = Find(reason);
  return entry ? entry->logText : "";
}

bool TurnedAwayBeforePlaying(ExitReason reason) {
  const ExitReasonEntry* entry = Find(reason);
  return entry && entry->turnedAway;
}

std::ostream& operator<<(std::ostream& out, ExitReason reason) {
  out << static_cast<int>(reason);
  const ExitReasonEntry* entry = Find(reason);
  if (entry) out << " (" << entry->logText << ")";
  return out;
}
