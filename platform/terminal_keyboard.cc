#include "platform/terminal_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/text_screen.h"

namespace platform {

namespace {

constexpr uint8_t kShiftTab = 15;

PcKey Extended(uint8_t scan) { return PcKey{0, scan}; }

// The key of "ESC [ <number> ~".
uint8_t TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kIns;
    case 3:
      return scan::kDel;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPgUp;
    case 6:
      return scan::kPgDn;
    case 11:
      return scan::kF1;
    case 12:
      return scan::kF2;
    case 13:
      return scan::kF3;
    case 14:
      return scan::kF4;
    case 15:
      return scan::kF5;
    case 17:
      return scan::kF6;
    case 18:
      return scan::kF7;
    case 19:
      return scan::kF8;
    case 20:
      return scan::kF9;
    case 21:
      return scan::kF10;
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return 0;
  }
}

// The key of a final letter after CSI or SS3 (arrows, Home, End, F1..F4).
uint8_t LetterKey(char final) {
  switch (final) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
      return scan::kF1;
    case 'Q':
      return scan::kF2;
    case 'R':
      return scan::kF3;
    case 'S':
      return scan::kF4;
    default:
      return 0;
  }
}

// The first parameter of a sequence: its number, 0 when there is none, -1
// when it is not a number (private sequences such as "?1;2"). A modifier
// after ";" is ignored.
int FirstParameter(const std::string& params, bool& digits) {
  int first = 0;
  digits = false;
  for (char c : params) {
    if (c == ';') break;
    if (c < '0' || c > '9') return -1;
    first = first * 10 + (c - '0');
    digits = true;
    if (first > 999) first = 999;
  }
  return first;
}

// The key of a whole sequence, or nothing for one of no known key.
std::optional<PcKey> SequenceKey(const KeySequence& sequence) {
  char final = sequence.final;
  if (sequence.params == "[") {
    // The Linux console's F1..F5: ESC [ [ A .. E.
    if (final >= 'A' && final <= 'E') return Extended(static_cast<uint8_t>(scan::kF1 + (final - 'A')));
    return std::nullopt;
  }
  bool digits = false;
  int first = FirstParameter(sequence.params, digits);
  uint8_t code = 0;
  if (sequence.introducer == 'O') {
    if (final == 'M' && sequence.params.empty()) return PcKey{13, 0};  // keypad Enter
    if (first >= 0) code = LetterKey(final);
  } else if (final == '~') {
    if (digits) code = TildeKey(first);
  } else if (final == 'Z') {
    code = kShiftTab;
  } else if (first >= 0) {
    code = LetterKey(final);
  }
  if (code == 0) return std::nullopt;
  return Extended(code);
}

}  // namespace

bool TerminalKeyboard::Fill(int timeoutMs) {
  if (eof_) return false;
  struct pollfd p {};
  p.fd = fd_;
  p.events = POLLIN;
  int ready = ::poll(&p, 1, timeoutMs);
  if (ready <= 0) return false;
  if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
  char buffer[256];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) eof_ = true;  // hung up
  return false;
}

void TerminalKeyboard::TakeByte(uint8_t byte) {
  std::optional<char32_t> cp = utf8_.Take(byte);
  if (!cp) return;
  if (*cp < 0x80) {
    ready_.push_back(PcKey{*cp == 127 ? uint8_t{8} : static_cast<uint8_t>(*cp), 0});
    return;
  }
  int ch = UnicodeToCp437(*cp);
  if (ch >= 0) ready_.push_back(PcKey{static_cast<uint8_t>(ch), 0});
}

void TerminalKeyboard::Take(const KeyToken& token) {
  switch (token.kind) {
    case KeyToken::Kind::kByte:
      TakeByte(token.byte);
      return;
    case KeyToken::Kind::kEsc:
      ready_.push_back(PcKey{27, 0});
      return;
    case KeyToken::Kind::kEscThen:
      if (uint8_t alt = scan::AltScan(static_cast<char>(token.byte))) {
        ready_.push_back(Extended(alt));
        return;
      }
      // The Esc key, and the next byte on its own.
      ready_.push_back(PcKey{27, 0});
      Take(sequences_.Feed(token.byte));
      return;
    case KeyToken::Kind::kSequence:
      if (std::optional<PcKey> key = SequenceKey(token.sequence)) ready_.push_back(*key);
      return;
    case KeyToken::Kind::kCut:
      // ESC O and nothing after it: Alt-O. Any other cut sequence is dropped.
      if (token.sequence.introducer == 'O' && token.sequence.params.empty()) {
        ready_.push_back(Extended(scan::AltScan('O')));
      }
      return;
    case KeyToken::Kind::kControl:
    case KeyToken::Kind::kNone:
      return;
  }
}

std::optional<PcKey> TerminalKeyboard::Poll() {
  while (ready_.empty()) {
    if (next_ >= pending_.size()) {
      pending_.clear();
      next_ = 0;
      if (!Fill(0)) {
        if (!sequences_.Pending() && !utf8_.Pending()) return std::nullopt;
        // Inside a sequence or a character: give the rest a moment to arrive.
        if (!Fill(pause_ms_)) {
          utf8_.Reset();
          Take(sequences_.Timeout());
          continue;
        }
      }
    }
    // The raw bytes go to the reader, so that a control string's UTF-8
    // text stays inside the string; only the bytes it gives back as typed
    // are decoded into characters. A character half received when a
    // sequence begins is cut off by it.
    Take(sequences_.Feed(static_cast<uint8_t>(pending_[next_++])));
    if (sequences_.Pending()) utf8_.Reset();
  }
  PcKey key = ready_.front();
  ready_.pop_front();
  return key;
}

}  // namespace platform
