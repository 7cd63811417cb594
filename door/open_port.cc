// Opening the link to the caller, the last step of ParaInitialize.
//
// Which link a remote session gets:
//   - a "SOCKET=n" word on the command line: the telnet socket on
//     descriptor n;
//   - "FOSSIL" on the command line: the caller on standard input and
//     output, the BBS playing the driver's part, whatever comm type a
//     DOOR32.SYS says (a BBS with stdio doors may still write comm type 2
//     and a handle of -1 there);
//   - a DOOR32.SYS of comm type 2: the telnet socket of its line 2;
//   - otherwise (a DOOR32.SYS of comm type 1 included) UART mode: the
//     serial device of the node's port, or the one QUINTARA_COMDEV names.
// "RAW" on the command line opens either socket without telnet: the BBS
// relays the caller's bytes as they are. "UTF8" puts the UTF-8 translation
// around any link.
#include "door/open_port.h"

#include <cctype>
#include <memory>
#include <string>
#include <utility>

#include "door/caller_link.h"
#include "door/command_line.h"
#include "door/door_session.h"
#include "door/error_trap.h"
#include "door/key_reading.h"
#include "door/output.h"
#include "door/sharing_retry.h"
#include "door/start_up_plan.h"
#include "platform/env.h"
#include "platform/link.h"
#include "platform/raw_socket_link.h"
#include "platform/serial_link.h"
#include "platform/stdio_link.h"
#include "platform/stop_signal.h"
#include "platform/system.h"
#include "platform/telnet_link.h"

namespace {

std::string EnvVar(const char* name) {
  platform::System* system = platform::env().system;
  return system ? system->GetEnv(name) : std::string();
}

std::unique_ptr<platform::Link> OpenSocket(int fd, bool raw) {
  return Guarded([&]() -> std::unique_ptr<platform::Link> {
    if (raw) return std::make_unique<platform::RawSocketLink>(fd);
    return std::make_unique<platform::TelnetLink>(fd);
  });
}

std::unique_ptr<platform::Link> OpenFossil() {
  Session.FossilMode = static_cast<int16_t>(platform::StdioStatus(CallerStdin(), CallerStdout()));
  if (Session.FossilMode != platform::kFossilSignature) {
    DisplayAt("Fossil Error #" + std::to_string(Session.FossilMode) + " / Shutting Down Door...", -1, -1, -1, -1,
              EchoMode::kLineEnd);
    DisplayAt("Try Door Using Standard COM Port Addressing...", -1, -1, -1, -1, EchoMode::kLineEnd);
    TimeDelay(5, true);
    Session.ErrorStage = ErrorStage::kNone;
    Session.FailureCause = "FOSSIL: standard input and output are not a terminal, socket or pipe";
    ErrorReport(255);
  }
  DisplayAt("Using Dectected Fossil...", -1, -1, -1, -1, EchoMode::kLineEnd);
  // The pause lets the sysop read the line; with no terminal showing the
  // console nobody can, and the caller would only wait for nothing.
  if (platform::env().renderer != nullptr) TimeDelay(1, true);
  return std::make_unique<platform::StdioLink>(CallerStdin(), CallerStdout());
}

std::unique_ptr<platform::Link> OpenUart(int port) {
  std::string device = EnvVar("QUINTARA_COMDEV");
  if (device.empty()) device = platform::SerialDeviceFor(port);
  return Guarded([&] { return std::make_unique<platform::SerialLink>(device); });
}

}  // namespace

void OpenCommPort() {
  DoorSession& s = Session;
  const CommandWords words = ParseCommandLine(s.CommandLine);
  if (words.Utf8) s.Utf8Caller = true;
  platform::InstallStopSignalHandlers();

  const LinkPlan plan = PlanLink(words, s.FossilMode, s.Door32CommType, s.Door32Handle, s.Node.PortAddress);
  std::unique_ptr<platform::Link> link;
  switch (plan.kind) {
    case LinkPlan::Kind::kSocket:
      link = OpenSocket(plan.socket, plan.raw);
      if (s.FossilMode != 0) s.FossilMode = platform::kFossilSignature;
      break;
    case LinkPlan::Kind::kFossil:
      link = OpenFossil();
      break;
    case LinkPlan::Kind::kUart:
      link = OpenUart(plan.uartPort);
      break;
  }
  UseLink(std::move(link));
}
