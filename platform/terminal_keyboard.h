// The sysop's keyboard on a terminal: raw input bytes decoded into PC keys.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/key_sequence.h"
#include "platform/keyboard.h"
#include "platform/utf8.h"

namespace platform {

// Decodes a terminal's input (the descriptor should be in raw mode, see
// TerminalGuard): printable bytes and control characters arrive as
// themselves, Backspace (127) as 8; the xterm and VT sequences of the
// arrows, Home, End, Ins, Del, PgUp, PgDn and F1..F12 as extended keys with
// their PC scan codes; ESC followed by a letter or digit as Alt with it; ESC
// alone, once nothing follows within the pause, as Esc (27). Every escape
// sequence is read whole (KeySequenceReader): one of no known key, an
// over-long one and one cut short are dropped, none of their bytes taken
// for keys, and so are the terminal's control strings (its replies). UTF-8 input is turned into CP437; characters without a CP437
// form are dropped. Reading never blocks except for that short pause, spent
// in poll(), between the bytes of a sequence. At end of input (the terminal
// hung up) Fd() turns -1.
class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(int fd, int escapePauseMs = 40) : fd_(fd), pause_ms_(escapePauseMs) {}
  std::optional<PcKey> Poll() override;
  int Fd() const override { return eof_ ? -1 : fd_; }
  bool HasBuffered() const override { return next_ < pending_.size() || !ready_.empty(); }
  bool Closed() const override { return eof_; }

 private:
  // Reads what is waiting, waiting up to timeoutMs for the first byte.
  // Returns false when nothing came.
  bool Fill(int timeoutMs);
  // Turns what the reader made of a byte into keys, in ready_.
  void Take(const KeyToken& token);
  // A byte typed: UTF-8 decoded into its CP437 character, if it has one.
  void TakeByte(uint8_t byte);

  int fd_;
  int pause_ms_;
  bool eof_ = false;
  std::string pending_;       // bytes read, not yet decoded
  size_t next_ = 0;           // the first of them not decoded
  std::deque<PcKey> ready_;   // decoded keys not yet returned
  Utf8Decoder utf8_;
  // Raw UTF-8 bytes: ST's one-byte form comes as C2 9C.
  KeySequenceReader sequences_{OneByteTerminator::kUtf8};
};

}  // namespace platform
