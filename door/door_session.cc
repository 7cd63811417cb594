#include "door/door_session.h"

#include "platform/program_state.h"

DoorSession Session;
DoorHooks Hooks;

ProcScope::ProcScope(const char* name, Naming naming) : depth_(Session.RunningProcs.size()) {
  if (naming == kSetsCurrentProc) Session.CurrentProc = name;
  Session.RunningProcs.push_back(name);
}

ProcScope::~ProcScope() {
  if (Session.RunningProcs.size() > depth_) Session.RunningProcs.resize(depth_);
}

std::string FailingProc() {
  if (!Session.RunningProcs.empty()) return Session.RunningProcs.back();
  return Session.CurrentProc;
}

namespace {
const platform::StateReset kResetSession([] {
  Session = DoorSession();
  Hooks = DoorHooks();
});
}  // namespace

platform::Share SharedMode() { return SharedMode(Session.MultiNodeOn); }

platform::Share ExclusiveMode() { return ExclusiveMode(Session.MultiNodeOn); }
