// The door's waits for keys: the pauses, which keep the keys typed on both
// sides meanwhile (door/local_keys.h, door/caller_line.h) or end at one.
#pragma once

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
