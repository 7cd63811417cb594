// The one tokenizer of a terminal's key input: ordinary bytes, and escape
// sequences gathered whole (ESC [ or ESC O, parameter and intermediate
// bytes, one final byte), whatever reads the keys (the sysop's keyboard,
// the caller's line) and however it maps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A complete escape sequence.
struct KeySequence {
  char introducer = 0;  // '[' (CSI) or 'O' (SS3)
  std::string params;   // parameter and intermediate bytes, in order
  char final = 0;       // the final byte (0x40..0x7E); 0 in a cut sequence
};

// What one byte (or the end of the pause) completes.
struct KeyToken {
  enum class Kind {
    kNone,      // nothing yet, or a sequence dropped whole
    kByte,      // an ordinary byte: `byte`
    kEsc,       // ESC with nothing after it within the pause
    kEscThen,   // ESC followed by `byte`, which starts no sequence; `byte` was
                // not taken: feed it again unless the pair is one key
    kSequence,  // a complete sequence: `sequence`
    kCut,       // a sequence the pause cut short: `sequence` without a final
  };
  Kind kind = Kind::kNone;
  uint8_t byte = 0;
  KeySequence sequence;
};

// Fed one byte at a time. A sequence of up to kMaxLength bytes, ESC and
// final byte included, is kept; a longer one is read on to its final byte
// and dropped whole, so none of it is ever taken for keys. A byte that cannot belong to
// a sequence (a control character, DEL, a byte above 127) drops the
// sequence it interrupts and is taken on its own.
class KeySequenceReader {
 public:
  static constexpr size_t kMaxLength = 16;

  KeyToken Feed(uint8_t byte);
  // Nothing more arrived within the pause that tells a lone ESC from a
  // sequence: what the bytes so far come to.
  KeyToken Timeout();
  // True inside ESC or a sequence: the next byte continues it, so a reader
  // waits the pause for it before calling Timeout().
  bool Pending() const { return state_ != State::kGround; }
  void Reset();

 private:
  enum class State { kGround, kEscape, kSequence, kLinuxFunction, kOverLong };
  State state_ = State::kGround;
  KeySequence sequence_;
};

}  // namespace platform
