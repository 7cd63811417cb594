#include "platform/key_sequence.h"

namespace platform {

namespace {

constexpr uint8_t kEscByte = 27;
constexpr uint8_t kBel = 7;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kOneByteSt = 0x9C;
constexpr uint8_t kUtf8C1Lead = 0xC2;

// The control strings, by the byte after ESC. The command strings (all
// but SOS) hold text of ASCII only, and terminals end their replies in BEL
// as often as in ST; SOS carries any character but ST, BEL included.
struct ControlString {
  uint8_t introducer;
  bool belEnds;
};
constexpr ControlString kControlStrings[] = {
    {']', true},   // OSC, operating system command: colours, titles
    {'P', true},   // DCS, device control string: settings, versions
    {'_', true},   // APC, application program command
    {'^', true},   // PM, privacy message
    {'X', false},  // SOS, start of string
};
constexpr size_t kNoString = sizeof kControlStrings / sizeof kControlStrings[0];

size_t StringKindOf(uint8_t b) {
  for (size_t i = 0; i < kNoString; ++i) {
    if (kControlStrings[i].introducer == b) return i;
  }
  return kNoString;
}

bool IsParameterOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
// The final byte of an escape sequence with intermediates.
bool IsEscFinal(uint8_t b) { return b >= 0x30 && b <= 0x7E; }

KeyToken Token(KeyToken::Kind kind, uint8_t byte = 0) {
  KeyToken token;
  token.kind = kind;
  token.byte = byte;
  return token;
}

}  // namespace

void KeySequenceReader::Reset() {
  state_ = State::kGround;
  sequence_ = KeySequence{};
  string_kind_ = 0;
  string_length_ = 0;
  after_c2_ = false;
  over_long_ = false;
}

KeyToken KeySequenceReader::EndString() {
  KeyToken token = Token(KeyToken::Kind::kControl);
  token.sequence.introducer = static_cast<char>(kControlStrings[string_kind_].introducer);
  Reset();
  return token;
}

KeyToken KeySequenceReader::EndSequence(uint8_t final) {
  state_ = State::kGround;
  KeyToken token = Token(KeyToken::Kind::kSequence);
  sequence_.final = static_cast<char>(final);
  token.sequence = sequence_;
  return token;
}

KeyToken KeySequenceReader::StringByte(uint8_t b) {
  bool afterC2 = after_c2_;
  after_c2_ = false;
  if (b == kEscByte) {
    state_ = State::kStringEsc;
    return Token(KeyToken::Kind::kNone);
  }
  if (b == kBel && kControlStrings[string_kind_].belEnds) return EndString();
  if (b == kOneByteSt && (st_ == OneByteTerminator::kByte || (st_ == OneByteTerminator::kUtf8 && afterC2))) {
    return EndString();
  }
  if (b == kCan || b == kSub || string_length_ >= kMaxStringLength) {
    // Cancelled, or longer than any reply: the string is dropped and the
    // byte stands on its own.
    Reset();
    return Feed(b);
  }
  after_c2_ = b == kUtf8C1Lead;
  ++string_length_;
  return Token(KeyToken::Kind::kNone);
}

KeyToken KeySequenceReader::Feed(uint8_t b) {
  switch (state_) {
    case State::kGround:
      if (b != kEscByte) return Token(KeyToken::Kind::kByte, b);
      state_ = State::kEscape;
      return Token(KeyToken::Kind::kNone);

    case State::kEscape:
      if (b == '[' || b == 'O') {
        sequence_ = KeySequence{};
        sequence_.introducer = static_cast<char>(b);
        state_ = State::kSequence;
        return Token(KeyToken::Kind::kNone);
      }
      if (size_t kind = StringKindOf(b); kind != kNoString) {
        string_kind_ = kind;
        string_length_ = 0;
        state_ = State::kString;
        return Token(KeyToken::Kind::kNone);
      }
      if (IsIntermediate(b)) {
        sequence_ = KeySequence{};
        sequence_.params.push_back(static_cast<char>(b));
        state_ = State::kEscSequence;
        return Token(KeyToken::Kind::kNone);
      }
      if (b == '\\') {
        // A string terminator without its string (the string's start was
        // lost or cut off by the pause): no key either.
        state_ = State::kGround;
        KeyToken token = Token(KeyToken::Kind::kControl);
        token.sequence.final = '\\';
        return token;
      }
      state_ = State::kGround;
      return Token(KeyToken::Kind::kEscThen, b);

    case State::kSequence:
      if (sequence_.introducer == '[' && sequence_.params.empty() && b == '[') {
        // The Linux console's F1..F5: ESC [ [ A .. E.
        sequence_.params.push_back('[');
        state_ = State::kLinuxFunction;
        return Token(KeyToken::Kind::kNone);
      }
      if (IsParameterOrIntermediate(b)) {
        // ESC, the introducer and the final byte come on top.
        if (sequence_.params.size() + 3 >= kMaxLength) {
          state_ = State::kOverLong;
        } else {
          sequence_.params.push_back(static_cast<char>(b));
        }
        return Token(KeyToken::Kind::kNone);
      }
      if (IsFinal(b)) return EndSequence(b);
      break;  // broken off

    case State::kLinuxFunction:
      if (IsFinal(b)) return EndSequence(b);
      break;  // broken off

    case State::kOverLong:
      if (IsParameterOrIntermediate(b)) return Token(KeyToken::Kind::kNone);
      if (IsFinal(b)) {
        state_ = State::kGround;
        return Token(KeyToken::Kind::kNone);  // the whole of it dropped
      }
      break;  // broken off

    case State::kEscSequence:
      if (IsIntermediate(b)) {
        // ESC and the final byte come on top.
        if (sequence_.params.size() + 2 >= kMaxLength) {
          over_long_ = true;
        } else {
          sequence_.params.push_back(static_cast<char>(b));
        }
        return Token(KeyToken::Kind::kNone);
      }
      if (IsEscFinal(b)) {
        KeyToken token = Token(KeyToken::Kind::kControl);
        token.sequence = sequence_;
        token.sequence.final = static_cast<char>(b);
        if (over_long_) token = Token(KeyToken::Kind::kNone);  // dropped whole
        Reset();
        return token;
      }
      break;  // broken off

    case State::kString:
      return StringByte(b);

    case State::kStringEsc:
      if (b == '\\') return EndString();
      // An ESC that starts something else: the string is dropped, and the
      // ESC and this byte are read afresh (a key typed after a reply the
      // line cut off).
      Reset();
      state_ = State::kEscape;
      return Feed(b);
  }
  // A byte that cannot continue the sequence: what came of the sequence is
  // dropped and the byte stands on its own (an ESC starting the next one).
  Reset();
  return Feed(b);
}

KeyToken KeySequenceReader::Timeout() {
  State state = state_;
  KeySequence cut = sequence_;
  bool emptyString = state == State::kString && string_length_ == 0;
  uint8_t introducer = kControlStrings[string_kind_].introducer;
  bool over_long = over_long_;
  Reset();
  switch (state) {
    case State::kEscape:
      return Token(KeyToken::Kind::kEsc);
    case State::kSequence:
    case State::kLinuxFunction: {
      KeyToken token = Token(KeyToken::Kind::kCut);
      token.sequence = cut;
      return token;
    }
    case State::kString:
      // ESC and the introducer alone: someone typed Esc and then "]".
      if (emptyString) return Token(KeyToken::Kind::kEscThen, introducer);
      return Token(KeyToken::Kind::kNone);
    case State::kEscSequence:
      if (!over_long && cut.params.size() == 1) {
        return Token(KeyToken::Kind::kEscThen, static_cast<uint8_t>(cut.params[0]));
      }
      return Token(KeyToken::Kind::kNone);
    default:
      return Token(KeyToken::Kind::kNone);
  }
}

}  // namespace platform
