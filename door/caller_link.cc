#include "door/caller_link.h"

#include <memory>
#include <utility>

#include "door/command_line.h"
#include "door/door_session.h"
#include "door/start_up_plan.h"
#include "door/time_budget.h"
#include "platform/env.h"
#include "platform/fd_link.h"
#include "platform/link.h"
#include "platform/program_state.h"
#include "platform/raw_socket_link.h"
#include "platform/run_time_error.h"
#include "platform/stdio_link.h"
#include "platform/telnet_link.h"
#include "platform/utf8_link.h"

namespace {

// The open link; it lives until the program ends. The descriptors that
// carry the caller in FOSSIL mode, as the program's start gives them.
std::unique_ptr<platform::Link> open_link;
int caller_in = 0, caller_out = 1;

// A fresh program has no link: the one opened is closed and dropped, and
// the environment is left pointing at none rather than at it.
const platform::StateReset kResetLink([] {
  if (open_link && platform::env().link == open_link.get()) platform::env().link = nullptr;
  open_link.reset();
  caller_in = 0;
  caller_out = 1;
});

}  // namespace

void SetCallerStdio(int in_fd, int out_fd) {
  caller_in = in_fd;
  caller_out = out_fd;
}

int CallerStdin() { return caller_in; }
int CallerStdout() { return caller_out; }

platform::Link* OpenedLink() { return open_link.get(); }

void UseLink(std::unique_ptr<platform::Link> link) {
  DoorSession& s = Session;
  if (auto* fd_link = dynamic_cast<platform::FdLink*>(link.get())) {
    fd_link->SetGiveUp([] { return platform::env().clock != nullptr && SessionTimeOver(); });
    if (Hooks.CallerLinkOpened) Hooks.CallerLinkOpened(fd_link->InFd(), fd_link->OutFd());
  }
  if (s.Utf8Caller) link = std::make_unique<platform::Utf8Link>(std::move(link));
  open_link = std::move(link);
  platform::env().link = open_link.get();
  s.PortOpen = true;
}

bool OpenLinkNamedForCaller() {
  DoorSession& s = Session;
  if (s.PortOpen) return !s.LocalMode;
  if (s.LocalMode || s.CarrierDropped) return false;
  const CommandWords words = ParseCommandLine(s.CommandLine);
  if (words.Local) return false;
  // The link start-up would have opened, as the command line asks for it
  // (start-up may not have come to the FOSSIL word yet); a serial port
  // is not opened for this.
  const LinkPlan plan = PlanLink(words, words.Fossil ? -1 : 0, s.Door32CommType, s.Door32Handle, "");
  if (plan.kind == LinkPlan::Kind::kUart) return false;
  if (words.Utf8) s.Utf8Caller = true;
  std::unique_ptr<platform::Link> link;
  try {
    if (plan.kind == LinkPlan::Kind::kSocket) {
      if (plan.raw) {
        link = std::make_unique<platform::RawSocketLink>(plan.socket);
      } else {
        link = std::make_unique<platform::TelnetLink>(plan.socket);
      }
    } else {
      if (platform::StdioStatus(caller_in, caller_out) != platform::kFossilSignature) return false;
      link = std::make_unique<platform::StdioLink>(caller_in, caller_out);
    }
  } catch (const platform::RunTimeError&) {
    return false;
  }
  UseLink(std::move(link));
  return true;
}
