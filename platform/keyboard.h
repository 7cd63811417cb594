// The sysop's keyboard: PC keys decoded from a terminal's input.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

// A PC key: an ordinary character (ch 1..255, scan 0), or an extended key
// (ch 0, scan = PC scan code: F1 59, F2 60, F7 65, F10 68, Alt-K 37, Home 71,
// Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80, PgDn 81, Ins 82,
// Del 83, Alt-C 46, Alt-R 19).
struct PcKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const PcKey&) const = default;
};

namespace scan {
constexpr uint8_t kF1 = 59, kF2 = 60, kF7 = 65, kF10 = 68, kAltK = 37;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kAltC = 46, kAltR = 19;
constexpr uint8_t kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF8 = 66, kF9 = 67, kF11 = 133, kF12 = 134;
// The scan code of Alt with a letter (either case) or digit, 0 for others.
constexpr uint8_t AltScan(char c) {
  constexpr uint8_t kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + (c - '1'));
  if (c == '0') return 129;
  return 0;
}
}  // namespace scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, or nothing when none is waiting. Never blocks longer than
  // the short pause that tells a lone Esc from an escape sequence.
  virtual std::optional<PcKey> Poll() = 0;
  // File descriptor to wait on for input, or -1 when there is none.
  virtual int Fd() const { return -1; }
  // True when input already read from the descriptor waits in a buffer, so
  // a wait on the descriptor must not sleep over it.
  virtual bool HasBuffered() const { return false; }
  // True once the keyboard's input has ended for good (its terminal hung
  // up, its device or pipe reached end of file): no key will come again.
  virtual bool Closed() const { return false; }
};

// No keyboard at all (no sysop terminal): no key ever comes.
class NullKeyboard : public Keyboard {
 public:
  std::optional<PcKey> Poll() override { return std::nullopt; }
  bool Closed() const override { return true; }
};

// Scripted keys for tests.
class FakeKeyboard : public Keyboard {
 public:
  std::optional<PcKey> Poll() override {
    if (keys_.empty()) return std::nullopt;
    PcKey k = keys_.front();
    keys_.pop_front();
    return k;
  }
  void Push(PcKey key) { keys_.push_back(key); }
  void PushChar(uint8_t ch) { keys_.push_back({ch, 0}); }
  void PushText(const char* text) {
    for (; *text; ++text) PushChar(static_cast<uint8_t>(*text));
  }
  void PushScan(uint8_t scan) { keys_.push_back({0, scan}); }
  bool Empty() const { return keys_.empty(); }
  void Clear() {
    keys_.clear();
    closed_ = false;
  }
  // The keyboard's terminal hangs up (keys already queued still come).
  void Close() { closed_ = true; }
  bool Closed() const override { return closed_; }

 private:
  std::deque<PcKey> keys_;
  bool closed_ = false;
};

}  // namespace platform
