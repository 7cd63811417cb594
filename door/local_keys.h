// The sysop's keyboard: the keys typed ahead of the door (taken off the
// keyboard during a wait, so that the wait can sleep) and the one place
// every local key the door reads comes from.
#pragma once

#include <optional>
#include <string>

#include "platform/keyboard.h"

// The next key of the sysop's keyboard: keys held back during a pause
// first, then the keyboard. Every local key the door reads comes from here.
std::optional<platform::PcKey> LocalKey();
// The next local key as its character; empty for none and for extended keys.
std::string LocalCharKey();
// Takes the keys waiting on the keyboard into the type-ahead (at most a
// bounded number are kept), so that a wait that follows sleeps.
void HoldLocalKeys();
// True when keys are held in the type-ahead.
bool LocalKeysHeld();
// Drops the keys held and those waiting on the keyboard.
void DropLocalKeys();
