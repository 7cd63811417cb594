#include "platform/utf8_link.h"

#include <string>

#include "platform/text_screen.h"

namespace platform {

namespace {

// Decoded characters kept for ReadByte(); beyond it the inner link holds
// the rest.
constexpr size_t kMaxDecoded = 4096;

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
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

// Bytes a terminal acts on rather than shows: NUL, bell, backspace, tab,
// line feed, form feed, carriage return and escape (the ANSI sequences).
bool IsTerminalControl(uint8_t b) {
  return b == 0 || b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13 || b == 27;
}

}  // namespace

Utf8Link::Utf8Link(std::unique_ptr<Link> inner) : inner_(std::move(inner)) {}

void Utf8Link::Send(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    if ((b >= 0x20 && b < 0x7F) || IsTerminalControl(b)) out.push_back(c);
    else AppendUtf8(Cp437ToUnicode(b), out);  // the suits 3 to 6 among them
  }
  inner_->Send(out);  // one call, like the text it carries
}

void Utf8Link::Emit(char32_t cp) {
  static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMinimum[length_] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  if (cp < 0x80) {
    out_.push_back(static_cast<uint8_t>(cp));
    return;
  }
  int byte = UnicodeToCp437(cp);
  if (byte >= 0x80 && byte <= 0xFF) out_.push_back(static_cast<uint8_t>(byte));
}

void Utf8Link::Take(uint8_t b) {
  if (needed_ > 0) {
    if ((b & 0xC0) == 0x80) {
      partial_ = (partial_ << 6) | (b & 0x3F);
      if (--needed_ == 0) Emit(partial_);
      return;
    }
    needed_ = 0;  // a cut sequence is dropped; this byte starts afresh
  }
  if (b < 0x80) {
    length_ = 1;
    Emit(b);
  } else if (b >= 0xC2 && b <= 0xDF) {
    partial_ = b & 0x1F;
    needed_ = 1;
    length_ = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    partial_ = b & 0x0F;
    needed_ = 2;
    length_ = 3;
  } else if (b >= 0xF0 && b <= 0xF4) {
    partial_ = b & 0x07;
    needed_ = 3;
    length_ = 4;
  }
  // Stray continuation bytes and C0, C1, F5..FF never start a character.
}

void Utf8Link::Decode() {
  while (out_.size() < kMaxDecoded && inner_->DataWaiting()) Take(static_cast<uint8_t>(inner_->ReadByte()));
}

bool Utf8Link::DataWaiting() {
  if (out_.empty()) Decode();
  return !out_.empty();
}

int Utf8Link::ReadByte() {
  if (out_.empty()) Decode();
  if (out_.empty()) return 0;
  int b = out_.front();
  out_.pop_front();
  return b;
}

void Utf8Link::Purge() {
  inner_->Purge();
  out_.clear();
  needed_ = 0;
}

}  // namespace platform
