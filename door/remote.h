// The door's side of the remote link.
#pragma once

#include <string>

// Opens the node's port at the end of ParaInitialize (remote sessions).
void OpenCommPort();
// Ends the session through the exit sequence when the caller dropped the
// line; returns otherwise.
void CheckCarrier();
// One received character as a one-character text, or empty.
std::string SerialPort();  // "SerialPort$"
// Closes the port when open and ends the program (throws ProgramExit).
[[noreturn]] void CloseCommPort();
