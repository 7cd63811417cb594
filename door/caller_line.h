// The caller's line: whether a caller is connected, what goes to them, what
// they have typed (the bytes held back and the keys read whole from them),
// the carrier, and the port's close. Everything of the caller's side of the
// visit passes through here; the output above sends through it, the key
// reading above reads through it.
#pragma once

#include <string>

// A caller is connected: not local mode and the port is open.
bool CallerConnected();

// Sends text to the caller (carrier checked first) when one is connected.
// The link gathers it: it leaves when the door next waits (every wait
// flushes the link first), at ShowNow, or when the link closes.
void SendToCaller(const std::string& text);
// Hands text to the link as it is, for a caller whose carrier the sender
// has just checked: held while a HoldCallerText lives, otherwise gathered
// by the link.
void SendRaw(const std::string& text);

// While one lives (they nest), what is sent to the caller is gathered here
// and handed to the link in one piece when the last one ends (at an
// exception too): the same bytes in the same order as piece by piece, and
// on a link that writes what it is handed at once still one write. Once the
// caller has gone (the carrier lost, the port closed), what was gathered is
// dropped.
class HoldCallerText {
 public:
  HoldCallerText();
  ~HoldCallerText();
  HoldCallerText(const HoldCallerText&) = delete;
  HoldCallerText& operator=(const HoldCallerText&) = delete;
};

// Ends the visit (EndVisit with reason 8, "Carrier Dropped") when the
// caller's side is gone: the link's carrier lost, a stop signal (SIGHUP,
// SIGTERM, SIGINT, SIGQUIT), or in a local session the console's terminal
// hung up. The loss is noticed once: returns otherwise, and always once
// that end is on its way.
void CheckCarrier();
// The first half of CheckCarrier for code that ends the program its own way
// (the failure report): when the caller's side is gone, marks it so
// (nothing more is sent, no carrier check ends the visit) and returns true.
bool NoticeCarrierLoss();

// The one way the door waits for input: up to `seconds`, or until the
// keyboard or the link has input. A caller's side that is gone and not yet
// acted on (NoticeCarrierLoss) is news like input: the wait returns at once
// then, so the loop around it finds the loss now, not at its deadline.
// Once the loss is noticed, waits sleep again (the rest of the visit is
// local).
void WaitForInputOrLoss(double seconds);

// One received character as a one-character text, or empty. Bytes held
// back during a pause (HoldCallerInput) come first.
std::string SerialPort();  // "SerialPort$"
// Moves what the caller has sent into the door's own type-ahead, so that a
// pause which takes no keys can sleep; SerialPort() returns them later.
void HoldCallerInput();
// Discards everything the caller has sent: the type-ahead and the link's
// receive buffer.
void PurgeCallerInput();
// The same, and a key sequence half read is forgotten too: nothing typed so
// far is a key any more.
void DropCallerKeys();
// True when bytes the caller sent are held in the type-ahead.
bool CallerInputHeld();
// Puts a byte back in front of what the caller has sent, so the next
// SerialPort() returns it again.
void UnreadCallerByte(char c);

// The caller's next key, whole: a character, or the name of an arrow key
// ("ARROW_UP", "ARROW_DN", "ARROW_LF", "ARROW_RT"); empty when none is
// waiting or no caller is connected. An escape sequence is read to its
// final byte and gives an arrow's name or nothing, a control string (a
// terminal's reply) to its terminator and gives nothing; DEL comes as BS; a NUL
// right after a carriage return is part of that Enter. Every place that
// reads the caller's keys reads them here.
std::string CallerKey();
// True for a key name (a cursor key) rather than a character.
bool IsKeyName(const std::string& key);

// Closes the port when open and ends the program (throws ProgramExit).
[[noreturn]] void CloseCommPort();
