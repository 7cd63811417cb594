/*
 * Local keys pass through one queue: LocalKey empties heldLocalKeys before it polls the keyboard,
 * so keys that HoldLocalKeys took off early still come out in the order they were typed.
 */
#include "door/local_keys.h"

#include <deque>

#include "platform/env.h"
#include "platform/program_state.h"

namespace {

// Local keys taken off the keyboard during a pause, oldest first.
std::deque<platform::PcKey> heldLocalKeys;
constexpr size_t kMaxHeldKeys = 256;

const platform::StateReset kResetHeldLocalKeys([] { heldLocalKeys.clear(); });

}  // namespace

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

void HoldLocalKeys() {
  platform::Keyboard* keyboard = platform::env().keyboard;
  if (keyboard == nullptr) return;
  // Polling goes on past the limit: with 256 keys held, later ones are taken off the keyboard and
  // lost, so none is left waiting there.
  while (std::optional<platform::PcKey> key = keyboard->Poll()) {
    if (heldLocalKeys.size() < kMaxHeldKeys) heldLocalKeys.push_back(*key);
  }
}

bool LocalKeysHeld() { return !heldLocalKeys.empty(); }

void DropLocalKeys() {
  heldLocalKeys.clear();
  if (platform::Keyboard* keyboard = platform::env().keyboard) {
    // The count ends the loop even if keys keep arriving.
    for (size_t n = 0; n < kMaxHeldKeys && keyboard->Poll(); ++n) {
    }
  }
}
