// Why a visit ends: the code the session keeps, the text the log gives it,
// and what it means for the exit sequence.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

enum class ExitReason : int16_t {
  kNone = 0,                   // the visit has not ended
  kAlreadyPlayedToday = 2,     // no hands left today and no make-up day
  kQuitBeforePlaying = 3,      // the main menu's quit
  kNormalExit = 4,             // leaving after play
  kNoAnsi = 5,                 // the colour question answered "A"
  kRefusedTimeAdjustment = 6,  // the time cut to midnight refused
  kIdleTimeOut = 7,            // five minutes without a key
  kCarrierDropped = 8,         // the caller's side is gone
  kTimeLimit = 9,              // the session's time used up
  kForcedOff = 10,             // the sysop's F10
};

// The reason's text on the log's "OUT: " line; empty for kNone and for a
// code that names no reason.
std::string ExitReasonText(ExitReason reason);

// The caller was turned away before playing: the exit sequence leaves the
// caller's record, the who-is-online entry and the bulletins as they are.
bool TurnedAwayBeforePlaying(ExitReason reason);

// The code and, for a reason, its text: "8 (Carrier Dropped)".
std::ostream& operator<<(std::ostream& out, ExitReason reason);
