// The door's side of the remote link.
#pragma once

#include <string>

// Opens the node's port at the end of ParaInitialize (remote sessions).
void OpenCommPort();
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
// One received character as a one-character text, or empty. Bytes held
// back during a pause (HoldCallerInput) come first.
std::string SerialPort();  // "SerialPort$"
// Moves what the caller has sent into the door's own type-ahead, so that a
// pause which takes no keys can sleep; SerialPort() returns them later.
void HoldCallerInput();
// Discards everything the caller has sent: the type-ahead and the link's
// receive buffer.
void PurgeCallerInput();
// True when bytes the caller sent are held in the type-ahead.
bool CallerInputHeld();
// Puts a byte back in front of what the caller has sent, so the next
// SerialPort() returns it again.
void UnreadCallerByte(char c);
// Closes the port when open and ends the program (throws ProgramExit).
[[noreturn]] void CloseCommPort();
