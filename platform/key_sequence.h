// The one tokenizer of a terminal's key input, whatever reads the keys (the
// sysop's keyboard, the caller's line) and however it maps them: ordinary
// bytes, and what a terminal sends that is no typed character, gathered
// whole:
//   - control sequences: ESC [ or ESC O, parameter and intermediate bytes,
//     one final byte (the cursor and function keys, and reports such as the
//     cursor position);
//   - escape sequences: ESC, intermediate bytes (0x20..0x2F), one final byte
//     (0x30..0x7E);
//   - control strings: ESC and an introducer (OSC "]", DCS "P", APC "_",
//     PM "^", SOS "X"), any text, then the string terminator ST (ESC \, or
//     its one-byte form where the stream has one) or, for all but SOS, BEL:
//     a terminal's replies to a host's queries (colours, versions,
//     settings), which may reach the door long after the host asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A complete escape sequence.
struct KeySequence {
  char introducer = 0;  // '[' (CSI) or 'O' (SS3); a control string's introducer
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
    kControl,   // an escape sequence with intermediates (`sequence.params`,
                // `sequence.final`) or a control string (`sequence.introducer`;
                // its text is never kept), read to its end: no key
  };
  Kind kind = Kind::kNone;
  uint8_t byte = 0;
  KeySequence sequence;
};

// How the stream writes the one-byte string terminator ST (0x9C).
enum class OneByteTerminator {
  kNone,  // not at all: 0x9C is a character of the stream's text
  kByte,  // as the byte 0x9C (8-bit bytes, where a control string's text is
          // ASCII only, so the byte can be nothing else there)
  kUtf8,  // as its UTF-8 form C2 9C (a UTF-8 terminal's raw input, where a
          // lone 0x9C continues a character)
};

// Fed one byte at a time. A sequence of up to kMaxLength bytes, ESC and
// final byte included, is kept; a longer one is read on to its final byte
// and dropped whole, so none of it is ever taken for keys. A byte that
// cannot belong to a sequence (a control character, DEL, a byte above 127)
// drops the sequence it interrupts and is taken on its own.
//
// A control string's text is read and never kept: the string ends at its
// terminator, at CAN or SUB (taken on its own then), at an ESC that starts
// something else, or when the pause passes without its next byte, and
// nothing of it is a key. A terminal sends its reply at once and short; a
// string whose text runs past kMaxStringLength bytes is none, but line noise
// or a stray ESC and introducer, so it is given up there and the bytes after
// it are read afresh: it never holds the keys typed behind it for longer.
class KeySequenceReader {
 public:
  static constexpr size_t kMaxLength = 16;
  static constexpr size_t kMaxStringLength = 512;

  explicit KeySequenceReader(OneByteTerminator st = OneByteTerminator::kNone) : st_(st) {}

  KeyToken Feed(uint8_t byte);
  // Nothing more arrived within the pause that tells a lone ESC from a
  // sequence: what the bytes so far come to. ESC and one byte that opens a
  // string or an escape sequence, with nothing after them, are that ESC and
  // that byte (kEscThen), as if the pause had come between them.
  KeyToken Timeout();
  // True inside ESC, a sequence or a string: the next byte continues it, so
  // a reader waits the pause for it before calling Timeout().
  bool Pending() const { return state_ != State::kGround; }
  void Reset();
  void SetOneByteTerminator(OneByteTerminator st) { st_ = st; }

 private:
  enum class State {
    kGround,
    kEscape,
    kSequence,
    kLinuxFunction,
    kOverLong,
    kEscSequence,  // ESC and intermediates, before the final byte
    kString,       // a control string's text
    kStringEsc,    // ESC inside a control string: ST when "\" follows
  };
  KeyToken StringByte(uint8_t byte);
  KeyToken EndString();
  // The sequence read so far, ended by `final`; back to the ground state.
  KeyToken EndSequence(uint8_t final);

  State state_ = State::kGround;
  KeySequence sequence_;
  OneByteTerminator st_;
  // The control string being read: its entry in the table of strings, how
  // many bytes of text it has had, whether the last was C2 (the first half
  // of ST in UTF-8).
  size_t string_kind_ = 0;
  size_t string_length_ = 0;
  bool after_c2_ = false;
  // An escape sequence with more intermediates than kMaxLength keeps.
  bool over_long_ = false;
};

}  // namespace platform
