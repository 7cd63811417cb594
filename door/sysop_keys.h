// The sysop's keys on the local console, served wherever the door waits
// for a key: F1 and F2 give and take a minute, F7 chats with the caller,
// F10 sends the caller back to the BBS, Alt-K turns the keyboard
// indicator on and off.
#pragma once

#include <cstdint>

// Serves F1, F2, F7 and F10 (and Alt-K when allowed); false for other keys.
bool ServeSysopKey(uint8_t scan, bool altK);

// A minute more (F1) while the time left is under 98 minutes and ends
// before midnight; in multi-node operation never past 23:59:55 of the
// session's day.
void IncreaseTime();
// A minute less (F2), while more than one is left.
void DecreaseTime();
// Turns the keyboard indicator on the sysop's status line on and off
// (Alt-K, and at start-up in local mode), the cursor and colours of both
// screens kept.
void ToggleKeyBoard();
// Ends the visit at the sysop's word (F10): the log line, then the port
// closed, without the game's exit sequence.
void ForceUserOff();
