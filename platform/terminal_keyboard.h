// The sysop's keyboard on a terminal: raw input bytes decoded into PC keys.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/keyboard.h"

namespace platform {

// Decodes a terminal's input (the descriptor should be in raw mode, see
// TerminalGuard): printable bytes and control characters arrive as
// themselves, Backspace (127) as 8; the xterm and VT sequences of the
// arrows, Home, End, Ins, Del, PgUp, PgDn and F1..F12 as extended keys with
// their PC scan codes; ESC followed by a letter or digit as Alt with it; ESC
// alone, once nothing follows within the pause, as Esc (27). UTF-8 input is
// turned into CP437; characters without a CP437 form and unknown sequences
// are dropped. Reading never blocks except for that short pause, spent in
// poll(). At end of input (the terminal hung up) Fd() turns -1.
class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(int fd, int escapePauseMs = 40) : fd_(fd), pause_ms_(escapePauseMs) {}
  std::optional<PcKey> Poll() override;
  int Fd() const override { return eof_ ? -1 : fd_; }
  bool HasBuffered() const override { return !pending_.empty(); }
  bool Closed() const override { return eof_; }

 private:
  // Reads what is waiting, waiting up to timeoutMs for the first byte.
  // Returns false when nothing came.
  bool Fill(int timeoutMs);
  // Decodes one key from the front of pending_. Returns the number of bytes
  // it takes (0: the bytes so far may be the start of a longer sequence),
  // and the key when there is one.
  size_t Decode(bool complete, std::optional<PcKey>& key) const;

  int fd_;
  int pause_ms_;
  bool eof_ = false;
  std::string pending_;
};

}  // namespace platform
