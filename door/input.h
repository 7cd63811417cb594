// Key input with the session's time limits, idle time-out and sysop keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/keyboard.h"

// Input classes.
enum InputClass { kAnyKey = 0, kLettersDigits = 1, kLetters = 2, kDigits = 3 };

// One key (maxLen <= 1) or an edited line (maxLen >= 2) into
// Session.LastKey. Text in Session.DisplayText is a default (row > 0) or a
// prompt (row <= 0).
void KeyBrd(int row, int col, int fg, int bg, int maxLen, int inputClass, int echo);
// One key of the class at the cursor; returns Session.LastKey.
std::string GetKey(int inputClass);
// The one pause. keyAbort: flush first, then any key ends it (in LastKey).
void TimeDelay(double seconds, bool keyAbort);
void FlushKeys();
void UpdateTimeLeft(bool force, bool noWarn);
void IncreaseTime();
void DecreaseTime();
void ChatMode();
void ForceUserOff();
void TimeWarning();

// The clock rounded to the second (seconds since midnight).
int32_t ClockSecond();
// The clock rounded to the second, counted from the midnight that began
// the session's day (Session.StartDate): past midnight it runs on from
// 86400, so it compares with StartTime and EndTime for the whole visit.
int32_t SessionSecond();
// The session's time is over (past EndTime, midnight counted): a caller who
// no longer drains what the door sends then cannot hold it any longer.
bool SessionTimeOver();
// The latest end of a session in multi-node operation, 23:59:55 of the day
// it started: every node is out of the door before midnight.
constexpr int32_t kLatestMultiNodeEnd = 86400 - 5;

// The next key of the sysop's keyboard: keys held back during a pause
// first, then the keyboard. Every local key the door reads comes from here.
std::optional<platform::PcKey> LocalKey();
// The next local key as its character; empty for none and for extended keys.
std::string LocalCharKey();
// The caller's next key, whole: a character, or the name of an arrow key
// ("ARROW_UP", "ARROW_DN", "ARROW_LF", "ARROW_RT"); empty when none is
// waiting or no caller is connected. An escape sequence is read to its
// final byte and gives an arrow's name or nothing; DEL comes as BS; a NUL
// right after a carriage return is part of that Enter. Every place that
// reads the caller's keys reads them here.
std::string CallerKey();
// True for a key name (a cursor key) rather than a character.
bool IsKeyName(const std::string& key);
