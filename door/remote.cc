#include "door/remote.h"

#include "door/door_session.h"
#include "door/output.h"
#include "platform/env.h"
#include "platform/link.h"
#include "platform/run_time_error.h"
#include "platform/text_screen.h"

void CheckCarrier() {
  DoorSession& s = Session;
  if (s.LocalMode || !s.PortOpen) return;
  platform::Link* link = platform::env().link;
  if (link == nullptr || !link->CarrierLost()) return;
  // From here on nothing is sent: the rest of the visit is shown locally.
  s.LocalMode = true;
  platform::env().screen->SetWindow(1, 25);
  DisplayScreen(21, true);
  s.ExitReason = 8;
  RunExitSequence();
}

std::string SerialPort() {
  Session.CurrentProc = "SerialPort$";
  if (!CallerConnected()) return "";
  platform::Link* link = platform::env().link;
  if (link == nullptr || !link->DataWaiting()) return "";
  return std::string(1, static_cast<char>(link->ReadByte()));
}

void CloseCommPort() {
  Session.CurrentProc = "CloseCommPort";
  if (Session.PortOpen) {
    if (platform::Link* link = platform::env().link) link->Close();
    Session.PortOpen = false;
  }
  throw platform::ProgramExit{0};
}
