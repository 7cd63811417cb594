#include "platform/terminal_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "platform/text_screen.h"

namespace platform {

namespace {

constexpr char kEsc = 27;
constexpr uint8_t kShiftTab = 15;

double NowMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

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

size_t TerminalKeyboard::Decode(bool complete, std::optional<PcKey>& key) const {
  const std::string& in = pending_;
  auto b = static_cast<unsigned char>(in[0]);
  if (b == 127) {
    key = PcKey{8, 0};
    return 1;
  }
  if (b >= 0x80) {
    size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    if (in.size() < length && !complete) return 0;
    size_t take = 1;
    while (take < length && take < in.size() && (static_cast<unsigned char>(in[take]) & 0xC0) == 0x80) ++take;
    std::string cp437 = Utf8ToCp437(in.substr(0, take));
    if (cp437.size() == 1) key = PcKey{static_cast<uint8_t>(cp437[0]), 0};
    return take;
  }
  if (b != kEsc) {
    key = PcKey{b, 0};
    return 1;
  }

  if (in.size() == 1) {
    if (!complete) return 0;
    key = PcKey{27, 0};
    return 1;
  }
  char second = in[1];
  if (second == '[') {
    // CSI: parameter bytes, intermediate bytes, one final byte.
    size_t i = 2;
    // The Linux console's F1..F5: ESC [ [ A .. E.
    if (i < in.size() && in[i] == '[') {
      if (in.size() < 4) {
        if (complete) return in.size();
        return 0;
      }
      char f = in[3];
      if (f >= 'A' && f <= 'E') key = Extended(static_cast<uint8_t>(scan::kF1 + (f - 'A')));
      return 4;
    }
    while (i < in.size() && static_cast<unsigned char>(in[i]) >= 0x20 && static_cast<unsigned char>(in[i]) <= 0x3F) ++i;
    if (i >= in.size()) return complete ? in.size() : 0;
    auto final = static_cast<unsigned char>(in[i]);
    if (final < 0x40 || final > 0x7E) return i;  // broken off: drop what came
    std::string params = in.substr(2, i - 2);
    // Only the first parameter counts; a modifier after ";" is ignored.
    int first = 0;
    bool digits = false;
    for (char c : params) {
      if (c == ';') break;
      if (c < '0' || c > '9') {
        digits = false;
        first = -1;
        break;
      }
      first = first * 10 + (c - '0');
      digits = true;
      if (first > 999) first = 999;
    }
    uint8_t code = 0;
    if (final == '~' && digits) {
      code = TildeKey(first);
    } else if (final == 'Z') {
      code = kShiftTab;
    } else if (final != '~' && first >= 0) {
      code = LetterKey(static_cast<char>(final));
    }
    if (code) key = Extended(code);
    return i + 1;
  }
  if (second == 'O') {
    if (in.size() < 3) {
      if (!complete) return 0;
      key = Extended(scan::AltScan('O'));  // nothing followed: Alt-O
      return 2;
    }
    char final = in[2];
    if (final == 'M') {
      key = PcKey{13, 0};  // keypad Enter
    } else if (uint8_t code = LetterKey(final)) {
      key = Extended(code);
    }
    return 3;
  }
  if (uint8_t alt = scan::AltScan(second)) {
    key = Extended(alt);
    return 2;
  }
  // ESC then something else: the Esc key, and the next byte on its own.
  key = PcKey{27, 0};
  return 1;
}

std::optional<PcKey> TerminalKeyboard::Poll() {
  for (;;) {
    if (pending_.empty() && !Fill(0)) return std::nullopt;
    while (Fill(0)) {
    }
    std::optional<PcKey> key;
    size_t used = Decode(false, key);
    if (used == 0) {
      // Perhaps the start of a sequence: give the rest a moment to arrive.
      double deadline = NowMs() + pause_ms_;
      while (used == 0) {
        int left = static_cast<int>(deadline - NowMs());
        if (left <= 0 || !Fill(left)) {
          used = Decode(true, key);
          break;
        }
        used = Decode(false, key);
      }
    }
    pending_.erase(0, used);
    if (key) return key;
    // A dropped sequence or character: look at what follows.
  }
}

}  // namespace platform
