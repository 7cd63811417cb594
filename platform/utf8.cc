/*
 * Converts between code points and UTF-8: AppendUtf8 writes a whole character, while Take receives
 * single bytes and carries a half-read character from call to call. A lead byte sets how many
 * continuation bytes are due, each adds six bits, and the last one triggers the range checks.
 */
#include "platform/utf8.h"

namespace platform {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // U+2554 takes this branch and becomes E2 95 94.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::optional<char32_t> Utf8Decoder::Take(uint8_t b) {
  if (needed_ > 0) {
    if ((b & 0xC0) == 0x80) {
      partial_ = (partial_ << 6) | (b & 0x3F);
      if (--needed_ > 0) return std::nullopt;
      // Indexed by sequence length: the smallest code point that needs that many bytes. E0 80 AF
      // decodes to 0x2F, below 0x800, so it is rejected as overlong.
      static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
      char32_t cp = partial_;
      if (cp < kMinimum[length_] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
      return cp;
    }
    needed_ = 0;  // a cut sequence is dropped; this byte starts afresh
  }
  if (b < 0x80) return b;
  if (b >= 0xC2 && b <= 0xDF) {
    partial_ = b & 0x1F;
    length_ = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    partial_ = b & 0x0F;
    length_ = 3;
  } else if (b >= 0xF0 && b <= 0xF4) {
    partial_ = b & 0x07;
    length_ = 4;
  } else {
    return std::nullopt;  // C0, C1, F5..FF and stray continuation bytes
  }
  needed_ = length_ - 1;
  return std::nullopt;
}

}  // namespace platform
