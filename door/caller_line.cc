#include "door/caller_line.h"

#include <cstdint>
#include <deque>

#include "door/door_session.h"
#include "door/drop_file_record.h"
#include "door/local_keys.h"
#include "door/visit_end.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/key_sequence.h"
#include "platform/keyboard.h"
#include "platform/link.h"
#include "platform/program_state.h"
#include "platform/run_time_error.h"
#include "platform/stop_signal.h"
#include "platform/waiter.h"

namespace {

const char kEsc = 27;

// Caller bytes taken off the link during a pause, oldest first. Bounded: a
// caller who floods the line during a pause loses the excess.
std::deque<char> heldFromCaller;
constexpr size_t kMaxHeld = 4096;

// The caller's escape sequences, read whole across pauses, prompts and
// screens: every place that reads the caller's keys reads them through
// CallerKey().
platform::KeySequenceReader callerSequences;
// The last byte taken from the caller was a carriage return: a NUL right
// after it belongs to that Enter (telnet's CR NUL, passed on by a BBS that
// relays a telnet caller to the door's standard input).
bool afterCallerCr = false;

const platform::StateReset kResetCallerInput([] {
  heldFromCaller.clear();
  callerSequences.Reset();
  afterCallerCr = false;
});

// What HoldCallerText gathers. Not program state to reset: both belong to
// the holds alive now, and the last to end (on an exception too) takes the
// text and brings the depth back to 0.
std::string heldForCaller;
int holdDepth = 0;

// The caller's side of the visit is gone: the BBS (or the sysop) stopped
// the door with a signal, the link lost its carrier, or, in a local
// session, the console's terminal hung up (its keyboard reached the end of
// its input) or there is no keyboard at all, so nobody is left to answer.
bool LineGone() {
  DoorSession& s = Session;
  if (platform::StopSignalled() != 0) return true;
  if (CallerConnected()) {
    platform::Link* link = platform::env().link;
    return link != nullptr && link->CarrierLost();
  }
  if (s.LocalMode && !s.PortOpen) {
    platform::Keyboard* keyboard = platform::env().keyboard;
    return keyboard != nullptr && keyboard->Closed();
  }
  return false;
}

// How long the next byte of an escape sequence or a terminal's reply may
// take to follow the one before (the ESC first) before it counts as cut
// short, and a lone ESC as the ESC key. A caller's bytes cross networks,
// relays and the host: the bytes of one arrow key may arrive a tenth of a
// second or more apart. Half a second is what terminal multiplexers wait
// (tmux's escape-time), long enough for a slow line's gaps; it is what a
// lone ESC costs, and the door's menus and games take nothing from ESC.
constexpr double kEscapeWait = 0.5;
// Bytes one look at the caller's input takes at most: a sequence that never
// ends is read on at the next look, after the input loop has kept the clock
// and checked the carrier.
constexpr int kMaxBytesPerLook = 4096;

// Waits up to `seconds` for a byte from the caller; keys the sysop types
// meanwhile are held for later. True when one has arrived.
bool CallerByteWithin(double seconds) {
  platform::Deadline end(*platform::env().clock, seconds);
  for (;;) {
    // Taken into the type-ahead, so the wait sleeps until new input or its
    // deadline instead of returning at once for input nobody reads now.
    HoldLocalKeys();
    HoldCallerInput();
    if (CallerInputHeld()) return true;
    // A caller who has gone sends no more of it.
    if (LineGone()) return false;
    double left = end.Left();
    if (left <= 0) return false;
    WaitForInputOrLoss(left);
  }
}

// The key name of an arrow key's sequence (ESC [ A, ESC O A, ESC [ 1 ; 5 A
// with a modifier); empty for every other sequence: function keys, Home,
// End, PgUp, PgDn, Insert, Delete, reports and colours are no keys of the
// caller's.
std::string ArrowName(const platform::KeySequence& sequence) {
  const std::string& params = sequence.params;
  if (!params.empty()) {
    if (params.size() < 3 || params.compare(0, 2, "1;") != 0) return "";
    for (size_t i = 2; i < params.size(); ++i) {
      if (params[i] < '0' || params[i] > '9') return "";
    }
  }
  switch (sequence.final) {
    case 'A': return "ARROW_UP";
    case 'B': return "ARROW_DN";
    case 'C': return "ARROW_RT";
    case 'D': return "ARROW_LF";
    default: return "";
  }
}

// The key a token of the caller's input makes, or empty.
std::string CallerKeyOf(const platform::KeyToken& token) {
  using Kind = platform::KeyToken::Kind;
  if (token.kind == Kind::kNone) return "";
  bool crBefore = afterCallerCr;
  afterCallerCr = false;
  switch (token.kind) {
    case Kind::kByte:
      if (token.byte == 0 && crBefore) return "";
      if (token.byte == '\r') afterCallerCr = true;
      // DEL is what most terminals send for Backspace.
      if (token.byte == 127) return "\b";
      return std::string(1, static_cast<char>(token.byte));
    case Kind::kEsc:
      return std::string(1, kEsc);
    case Kind::kEscThen:
      // ESC before an ordinary character: the ESC key, then that character.
      UnreadCallerByte(static_cast<char>(token.byte));
      return std::string(1, kEsc);
    case Kind::kSequence:
      return ArrowName(token.sequence);
    default:
      return "";  // a sequence cut short, a terminal's reply or control
  }
}

}  // namespace

bool CallerConnected() { return !Session.LocalMode && Session.PortOpen; }

void SendToCaller(const std::string& text) {
  if (!CallerConnected()) return;
  CheckCarrier();
  SendRaw(text);
}

void SendRaw(const std::string& text) {
  if (text.empty()) return;
  if (holdDepth > 0) {
    heldForCaller += text;
    return;
  }
  // Kept by the link until the door next waits (every wait flushes it), so
  // an answer leaves in one write however many pieces it is drawn in.
  platform::Link* link = platform::env().link;
  if (link != nullptr) link->Gather(text);
}

HoldCallerText::HoldCallerText() { ++holdDepth; }

HoldCallerText::~HoldCallerText() {
  if (--holdDepth > 0) return;
  std::string text;
  text.swap(heldForCaller);
  if (CallerConnected()) SendRaw(text);
}

bool NoticeCarrierLoss() {
  DoorSession& s = Session;
  if (s.CarrierDropped) return true;
  if (!LineGone()) return false;
  s.CarrierDropped = true;
  // From here on nothing is sent: the rest of the visit is shown locally.
  s.LocalMode = true;
  return true;
}

void CheckCarrier() {
  if (Session.CarrierDropped || !NoticeCarrierLoss()) return;
  EndVisit(ExitReason::kCarrierDropped);
}

void WaitForInputOrLoss(double seconds) {
  if (!Session.CarrierDropped && LineGone()) return;
  platform::env().waiter->Wait(seconds);
}

std::string SerialPort() {
  ProcScope proc("SerialPort$");
  if (!CallerConnected()) return "";
  if (!heldFromCaller.empty()) {
    char c = heldFromCaller.front();
    heldFromCaller.pop_front();
    return std::string(1, c);
  }
  platform::Link* link = platform::env().link;
  if (link == nullptr || !link->DataWaiting()) return "";
  return std::string(1, static_cast<char>(link->ReadByte()));
}

void HoldCallerInput() {
  platform::Link* link = platform::env().link;
  if (link == nullptr) return;
  if (!CallerConnected()) {
    // Nothing of the link is used without a caller; what it still holds
    // would only keep waking the waits.
    if (link->DataWaiting()) link->Purge();
    return;
  }
  while (link->DataWaiting()) {
    char c = static_cast<char>(link->ReadByte());
    if (heldFromCaller.size() < kMaxHeld) heldFromCaller.push_back(c);
  }
}

void PurgeCallerInput() {
  heldFromCaller.clear();
  if (platform::Link* link = platform::env().link) link->Purge();
}

void DropCallerKeys() {
  PurgeCallerInput();
  callerSequences.Reset();
  afterCallerCr = false;
}

bool CallerInputHeld() { return !heldFromCaller.empty(); }

void UnreadCallerByte(char c) { heldFromCaller.push_front(c); }

std::string CallerKey() {
  if (!CallerConnected()) return "";
  // A UTF-8 caller's bytes arrive as CP437, where 0x9C is a pound sign;
  // on a line of raw bytes it is the one-byte string terminator.
  callerSequences.SetOneByteTerminator(Session.Utf8Caller ? platform::OneByteTerminator::kNone
                                                          : platform::OneByteTerminator::kByte);
  for (int n = 0; n < kMaxBytesPerLook; ++n) {
    std::string c = SerialPort();
    platform::KeyToken token;
    if (!c.empty()) {
      token = callerSequences.Feed(static_cast<uint8_t>(c[0]));
    } else if (!callerSequences.Pending()) {
      return "";
    } else if (CallerByteWithin(kEscapeWait)) {
      continue;
    } else {
      token = callerSequences.Timeout();
    }
    // A sequence that is dropped is followed at once by the next key, so
    // the bytes behind it never wait for a pause to pass.
    std::string key = CallerKeyOf(token);
    if (!key.empty()) return key;
  }
  return "";
}

bool IsKeyName(const std::string& key) { return key.size() > 1; }

void CloseCommPort() {
  ProcScope proc("CloseCommPort");
  if (Session.PortOpen) {
    if (platform::Link* link = platform::env().link) link->Close();
    Session.PortOpen = false;
  }
  // A visit that took its caller from a drop file leaves the time it ended
  // in the node's record of that file.
  if (platform::FileSystem* files = platform::env().files) MarkVisitEnded(*files);
  throw platform::ProgramExit{Session.ExitStatus};
}
