// A caller whose terminal speaks UTF-8: wraps the real link, sends every
// CP437 byte above 127 as its UTF-8 character, and so the glyphs of the
// control range (the card suits 3 to 6, arrows, DEL's house) too, except
// the bytes a terminal acts on (NUL, BEL, BS, TAB, LF, FF, CR, ESC): those
// and printable ASCII, the ANSI sequences among them, go out unchanged. It
// turns the caller's UTF-8 back into CP437 bytes. Characters without a CP437 form above 127, the
// glyph forms of control codes among them, and invalid or overlong
// sequences are dropped; a sequence cut between two reads is completed by
// the next.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/link.h"
#include "platform/utf8.h"

namespace platform {

class Utf8Link : public Link {
 public:
  explicit Utf8Link(std::unique_ptr<Link> inner);

  void Send(std::string_view text) override;
  void Gather(std::string_view text) override;
  bool Flush() override { return inner_->Flush(); }
  bool DataWaiting() override;
  int ReadByte() override;
  void Purge() override;
  bool CarrierLost() override { return inner_->CarrierLost(); }
  void Close() override { inner_->Close(); }
  int Fd() const override { return inner_->Fd(); }
  bool OutputPending() override { return inner_->OutputPending(); }

  Link& inner() { return *inner_; }

 private:
  static std::string Translated(std::string_view text);
  void Decode();
  void Emit(char32_t code_point);

  std::unique_ptr<Link> inner_;
  std::deque<uint8_t> out_;
  Utf8Decoder decoder_;
};

}  // namespace platform
