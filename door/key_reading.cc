#include "door/key_reading.h"

#include <cstdint>
#include <deque>

#include "door/door_session.h"
#include "door/output.h"
#include "door/remote.h"
#include "platform/clock.h"
#include "platform/env.h"
#include "platform/key_sequence.h"
#include "platform/link.h"
#include "platform/program_state.h"
#include "platform/waiter.h"

namespace {

const char kEsc = 27;

// Local keys taken off the keyboard during a pause, oldest first.
std::deque<platform::PcKey> heldLocalKeys;
constexpr size_t kMaxHeldKeys = 256;

// The caller's escape sequences, read whole across pauses, prompts and
// screens: every place that reads the caller's keys reads them through
// CallerKey().
platform::KeySequenceReader callerSequences;
// The last byte taken from the caller was a carriage return: a NUL right
// after it belongs to that Enter (telnet's CR NUL, passed on by a BBS that
// relays a telnet caller to the door's standard input).
bool afterCallerCr = false;

const platform::StateReset kResetTypeAhead([] {
  heldLocalKeys.clear();
  callerSequences.Reset();
  afterCallerCr = false;
});

// Takes waiting input into the type-ahead, so the wait that follows sleeps
// until new input or its deadline instead of returning at once for input
// nobody reads during it.
void HoldWaitingInput() {
  if (platform::Keyboard* keyboard = platform::env().keyboard) {
    while (std::optional<platform::PcKey> key = keyboard->Poll()) {
      if (heldLocalKeys.size() < kMaxHeldKeys) heldLocalKeys.push_back(*key);
    }
  }
  HoldCallerInput();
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
    HoldWaitingInput();
    if (CallerInputHeld()) return true;
    double left = end.Left();
    if (left <= 0) return false;
    platform::env().waiter->Wait(left);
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

void PauseKeepingKeys(double seconds) {
  // Never a wait of 0 in a loop: a deadline reached exactly gets a moment.
  if (seconds < 0.001) seconds = 0.001;
  HoldWaitingInput();
  platform::env().waiter->Wait(seconds);
}

void WaitForKey(double seconds) {
  if (seconds < 0.001) seconds = 0.001;
  HoldWaitingInput();
  if (!heldLocalKeys.empty() || CallerInputHeld()) return;
  platform::env().waiter->Wait(seconds);
}

std::optional<platform::PcKey> LocalKey() {
  if (!heldLocalKeys.empty()) {
    platform::PcKey key = heldLocalKeys.front();
    heldLocalKeys.pop_front();
    return key;
  }
  platform::Keyboard* keyboard = platform::env().keyboard;
  if (keyboard == nullptr) return std::nullopt;
  return keyboard->Poll();
}

std::string LocalCharKey() {
  std::optional<platform::PcKey> key = LocalKey();
  if (!key || key->extended()) return "";
  return std::string(1, static_cast<char>(key->ch));
}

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

void TimeDelay(double seconds, bool keyAbort) {
  ProcScope proc("TimeDelay");
  if (keyAbort) FlushKeys();
  platform::Deadline end(*platform::env().clock, seconds);
  for (;;) {
    // A caller who hangs up during a pause ends the visit now, not once
    // the pause is over.
    CheckCarrier();
    double left = end.Left();
    if (left <= 0) return;
    if (keyAbort) {
      std::string key = LocalCharKey();
      std::string remote = CallerKey();
      if (!remote.empty()) key = remote;
      if (!key.empty()) {
        Session.LastKey = key;
        return;
      }
    }
    PauseKeepingKeys(left > 1.0 ? 1.0 : left);
  }
}

void DropTypedKeys() {
  heldLocalKeys.clear();
  if (platform::Keyboard* keyboard = platform::env().keyboard) {
    for (size_t n = 0; n < kMaxHeldKeys && keyboard->Poll(); ++n) {
    }
  }
  PurgeCallerInput();
  callerSequences.Reset();
  afterCallerCr = false;
}

void ReadingPause(double drainSeconds, double readSeconds) {
  platform::Clock& clock = *platform::env().clock;
  platform::Link* link = platform::env().link;
  platform::Deadline drained(clock, drainSeconds);
  while (CallerConnected() && link != nullptr && link->OutputPending() && !drained.Passed()) {
    if (NoticeCarrierLoss()) return;
    PauseKeepingKeys(0.05);
  }
  platform::Deadline read(clock, readSeconds);
  for (;;) {
    if (NoticeCarrierLoss()) return;
    if (LocalKey() || !CallerKey().empty()) return;
    double left = read.Left();
    if (left <= 0) return;
    WaitForKey(left > 1.0 ? 1.0 : left);
  }
}

void FlushKeys() {
  for (;;) {
    Session.LastKey.clear();
    CheckCarrier();
    bool any = LocalKey().has_value();
    if (!CallerKey().empty()) any = true;
    if (!any) break;
  }
  Session.LastKey.clear();
}
