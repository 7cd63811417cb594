// Reading keys: the sysop's keyboard and the caller's link, each read in
// one place through the keys typed ahead, and the pause that keeps them.
#pragma once

#include <optional>
#include <string>

#include "platform/keyboard.h"

// The next key of the sysop's keyboard: keys held back during a pause
// first, then the keyboard. Every local key the door reads comes from here.
std::optional<platform::PcKey> LocalKey();
// The next local key as its character; empty for none and for extended keys.
std::string LocalCharKey();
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

// Drops every key waiting on both sides, and Session.LastKey.
void FlushKeys();
// The one pause. keyAbort: flush first, then any key ends it (in LastKey).
void TimeDelay(double seconds, bool keyAbort);

// Drops every key typed so far on both sides, without looking at the
// carrier (FlushKeys, which does, may end the visit).
void DropTypedKeys();
// The pause before the program ends on something a caller should read: up
// to `drainSeconds` while what was sent is still on its way over the link,
// then up to `readSeconds` for a key of either side (any key typed since
// the keys were last dropped). A caller who hangs up, or a stop signal,
// ends it at once, and nothing else runs then: the program ends next.
void ReadingPause(double drainSeconds, double readSeconds);

// A wait of `seconds` (at least a moment) that takes the keys typed
// meanwhile into the type-ahead, so that the wait sleeps until its end
// instead of returning at once for input nobody reads during it.
void PauseKeepingKeys(double seconds);
// A wait for a key of at most `seconds`: input that arrived since the last
// look, even if it was just taken into the type-ahead, ends it at once.
void WaitForKey(double seconds);
