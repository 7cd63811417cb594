#include "platform/key_sequence.h"

namespace platform {

namespace {

constexpr uint8_t kEscByte = 27;

bool IsParameterOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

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
      if (IsFinal(b)) {
        state_ = State::kGround;
        KeyToken token = Token(KeyToken::Kind::kSequence);
        sequence_.final = static_cast<char>(b);
        token.sequence = sequence_;
        return token;
      }
      break;  // broken off

    case State::kLinuxFunction:
      if (IsFinal(b)) {
        state_ = State::kGround;
        KeyToken token = Token(KeyToken::Kind::kSequence);
        sequence_.final = static_cast<char>(b);
        token.sequence = sequence_;
        return token;
      }
      break;  // broken off

    case State::kOverLong:
      if (IsParameterOrIntermediate(b)) return Token(KeyToken::Kind::kNone);
      if (IsFinal(b)) {
        state_ = State::kGround;
        return Token(KeyToken::Kind::kNone);  // the whole of it dropped
      }
      break;  // broken off
  }
  // A byte that cannot continue the sequence: what came of the sequence is
  // dropped and the byte stands on its own (an ESC starting the next one).
  Reset();
  return Feed(b);
}

KeyToken KeySequenceReader::Timeout() {
  State state = state_;
  KeySequence cut = sequence_;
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
    default:
      return Token(KeyToken::Kind::kNone);
  }
}

}  // namespace platform
