// UTF-8 in both directions, for the CP437 conversions and the UTF-8 link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Appends the UTF-8 form of `cp` to `out`.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes UTF-8 a byte at a time, so that a character cut between two reads
// is completed by the next. Stray continuation bytes, bytes that never start
// a character, cut sequences (the byte that cuts one starts afresh) and
// overlong, surrogate or out-of-range forms give nothing.
class Utf8Decoder {
 public:
  // The character `byte` completes, if any.
  std::optional<char32_t> Take(uint8_t byte);
  // Forgets a half-received character.
  void Reset() { needed_ = 0; }
  // True while a character is half received.
  bool Pending() const { return needed_ > 0; }

 private:
  char32_t partial_ = 0;
  int needed_ = 0;  // continuation bytes still to come
  int length_ = 0;  // length of the sequence being decoded
};

}  // namespace platform
