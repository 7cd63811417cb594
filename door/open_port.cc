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
#include <cctype>
#include <memory>
#include <string>

#include "door/command_line.h"
#include "door/door_session.h"
#include "door/key_reading.h"
#include "door/open_port.h"
#include "door/error_trap.h"
#include "door/output.h"
#include "door/time_budget.h"
#include "door/utilities.h"
#include "platform/env.h"
#include "platform/fd_link.h"
#include "platform/program_state.h"
#include "platform/raw_socket_link.h"
#include "platform/serial_link.h"
#include "platform/stdio_link.h"
#include "platform/stop_signal.h"
#include "platform/system.h"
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

// The leading hexadecimal number of a text (blanks skipped), 0 when none.
int HexValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
    int digit = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                                                                   : std::toupper(text[i]) - 'A' + 10;
    value = value * 16 + digit;
    if (value > 0xFFFF) return 0;
  }
  return value;
}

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
  Session.FossilMode = static_cast<int16_t>(platform::StdioStatus(caller_in, caller_out));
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
  return std::make_unique<platform::StdioLink>(caller_in, caller_out);
}

std::unique_ptr<platform::Link> OpenUart(int port) {
  std::string device = EnvVar("QUINTARA_COMDEV");
  if (device.empty()) device = platform::SerialDeviceFor(port);
  return Guarded([&] { return std::make_unique<platform::SerialLink>(device); });
}

}  // namespace

void SetCallerStdio(int in_fd, int out_fd) {
  caller_in = in_fd;
  caller_out = out_fd;
}

platform::Link* OpenedLink() { return open_link.get(); }

// The link the session will use from now on: what the program's end
// closes, the environment's link, and the port open.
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

void OpenCommPort() {
  DoorSession& s = Session;
  // The IRQ has no meaning for a Linux serial device; it is read for the
  // record only.
  int port = HexValue(s.Node.PortAddress);
  const CommandWords words = ParseCommandLine(s.CommandLine);
  if (words.Utf8) s.Utf8Caller = true;
  platform::InstallStopSignalHandlers();

  std::unique_ptr<platform::Link> link;
  int socket = words.Socket;
  bool onSocket = socket >= 0 || (s.Door32CommType == 2 && s.FossilMode == 0);
  if (socket < 0 && onSocket) socket = s.Door32Handle;
  if (onSocket) {
    link = OpenSocket(socket, words.Raw);
    if (s.FossilMode != 0) s.FossilMode = platform::kFossilSignature;
  } else if (s.FossilMode != 0) {
    link = OpenFossil();
  } else {
    link = OpenUart(port);
  }
  UseLink(std::move(link));
}

bool OpenLinkNamedForCaller() {
  DoorSession& s = Session;
  if (s.PortOpen) return !s.LocalMode;
  if (s.LocalMode || s.CarrierDropped) return false;
  const CommandWords words = ParseCommandLine(s.CommandLine);
  if (words.Local) return false;
  int socket = words.Socket;
  if (socket < 0 && !words.Fossil && s.Door32CommType == 2) socket = s.Door32Handle;
  if (socket < 0 && !words.Fossil) return false;
  if (words.Utf8) s.Utf8Caller = true;
  std::unique_ptr<platform::Link> link;
  try {
    if (socket >= 0) {
      if (words.Raw) {
        link = std::make_unique<platform::RawSocketLink>(socket);
      } else {
        link = std::make_unique<platform::TelnetLink>(socket);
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
