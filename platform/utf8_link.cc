#include "platform/utf8_link.h"

#include <string>

#include "platform/text_screen.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// Decoded characters kept for ReadByte(); beyond it the inner link holds
// the rest.
constexpr size_t kMaxDecoded = 4096;

// Bytes a terminal acts on rather than shows: NUL, bell, backspace, tab,
// line feed, form feed, carriage return and escape (the ANSI sequences).
bool IsTerminalControl(uint8_t b) {
  return b == 0 || b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13 || b == 27;
}

}  // namespace

Utf8Link::Utf8Link(std::unique_ptr<Link> inner) : inner_(std::move(inner)) {}

std::string Utf8Link::Translated(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    if ((b >= 0x20 && b < 0x7F) || IsTerminalControl(b)) out.push_back(c);
    else AppendUtf8(out, Cp437ToUnicode(b));  // the suits 3 to 6 among them
  }
  return out;
}

// One call each, like the text it carries.
void Utf8Link::Send(std::string_view text) { inner_->Send(Translated(text)); }

void Utf8Link::Gather(std::string_view text) { inner_->Gather(Translated(text)); }

void Utf8Link::Emit(char32_t cp) {
  if (cp < 0x80) {
    out_.push_back(static_cast<uint8_t>(cp));
    return;
  }
  int byte = UnicodeToCp437(cp);
  if (byte >= 0x80 && byte <= 0xFF) out_.push_back(static_cast<uint8_t>(byte));
}

void Utf8Link::Decode() {
  while (out_.size() < kMaxDecoded && inner_->DataWaiting()) {
    if (std::optional<char32_t> cp = decoder_.Take(static_cast<uint8_t>(inner_->ReadByte()))) Emit(*cp);
  }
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
  decoder_.Reset();
}

}  // namespace platform
