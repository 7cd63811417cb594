#include "platform/utf8_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/link.h"

namespace platform {
namespace {

struct Wrapped {
  FakeLink* fake = new FakeLink;
  Utf8Link link{std::unique_ptr<Link>(fake)};
  std::string Keys(const std::vector<std::string>& chunks) {
    std::string keys;
    for (const std::string& chunk : chunks) {
      fake->PushIncoming(chunk);
      while (link.DataWaiting()) keys.push_back(static_cast<char>(link.ReadByte()));
    }
    return keys;
  }
};

TEST(Utf8Link, Cp437AboveAsciiGoesOutAsUtf8AndTheRestUnchanged) {
  struct Case {
    const char* name;
    std::string cp437;
    std::string utf8;
  };
  const Case cases[] = {
      {"ascii and ANSI", "\x1b[1;33mHello\r\n", "\x1b[1;33mHello\r\n"},
      {"box corners", "\xc9\xcd\xbb", "\u2554\u2550\u2557"},
      {"card suits are glyphs", "K\x03" "A\x04" "2\x05" "9\x06", "K\u2665A\u26662\u26639\u2660"},
      {"terminal controls unchanged", std::string("\x00\x07\x08\t\n\x0c\r\x1b", 8),
       std::string("\x00\x07\x08\t\n\x0c\r\x1b", 8)},
      {"other control-range glyphs", "\x01\x0e\x0f\x10\x1a\x7f", "\u263a\u266b\u263c\u25ba\u2192\u2302"},
      {"shades and blocks", "\xb0\xb1\xb2\xdb", "\u2591\u2592\u2593\u2588"},
      {"accents", "\x82\x9a", "\u00e9\u00dc"},
      {"255 is the no-break space", "\xff", "\u00a0"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wrapped w;
    w.link.Send(c.cp437);
    EXPECT_EQ(w.fake->sent(), c.utf8);
    EXPECT_LE(w.fake->send_calls(), 1);  // one text, one send
  }
}

TEST(Utf8Link, CallersUtf8BecomesCp437AndWhatHasNoFormIsDropped) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::string keys;
  };
  const Case cases[] = {
      {"ascii, keys and escape sequences", {"Yn \r\x1b[A\x7f"}, "Yn \r\x1b[A\x7f"},
      {"accented letter", {"\u00e9"}, "\x82"},
      {"box drawing", {"\u2554"}, "\xc9"},
      {"no CP437 form", {"\u20ac\u4e2d"}, ""},
      {"glyph of a control code is no control key", {"\u263a\u2302"}, ""},
      {"emoji (4 bytes)", {"a\U0001F600b"}, "ab"},
      {"stray continuation bytes", {"\x80\xbf" "c"}, "c"},
      {"bytes that never start a character", {"\xc0\xc1\xf5\xff" "d"}, "d"},
      {"overlong forms", {"\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf" "e"}, "e"},
      {"surrogate", {"\xed\xa0\x80" "f"}, "f"},
      {"beyond the last code point", {"\xf4\x90\x80\x80" "g"}, "g"},
      {"cut off by the next character", {"\xe2\x95" "X"}, "X"},
      {"cut off by a new lead byte", {"\xe2\xc3\xa9"}, "\x82"},
      {"split across reads", {"A\xc3", "\xa9" "B", "\xe2", "\x95", "\x94"}, "A\x82" "B\xc9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wrapped w;
    EXPECT_EQ(w.Keys(c.chunks), c.keys);
  }
}

TEST(Utf8Link, PurgeForgetsAHalfReceivedCharacter) {
  Wrapped w;
  w.fake->PushIncoming("RIP\xe2\x95");
  w.link.Purge();
  EXPECT_FALSE(w.link.DataWaiting());
  EXPECT_EQ(w.Keys({"\x94" "Z"}), "Z");  // the continuation alone is dropped
  EXPECT_EQ(w.link.ReadByte(), 0);
}

TEST(Utf8Link, CarrierAndCloseAreTheInnerLinks) {
  Wrapped w;
  EXPECT_FALSE(w.link.CarrierLost());
  w.fake->DropCarrier();
  EXPECT_TRUE(w.link.CarrierLost());
  w.link.Close();
  EXPECT_TRUE(w.fake->closed());
}

// Keeps what it is given to gather apart from what it is told to send.
class KeepingLink : public FakeLink {
 public:
  void Gather(std::string_view text) override { kept.append(text); }
  bool Flush() override {
    ++flushes;
    Send(kept);
    kept.clear();
    return !lose;
  }
  std::string kept;
  int flushes = 0;
  bool lose = false;
};

TEST(Utf8Link, GatheredTextIsTranslatedAndFlushedByTheInnerLink) {
  auto* inner = new KeepingLink;
  Utf8Link link{std::unique_ptr<Link>(inner)};
  link.Gather("\x03 \xc9");
  EXPECT_EQ(inner->kept, "\xe2\x99\xa5 \xe2\x95\x94");
  EXPECT_EQ(inner->sent(), "");
  EXPECT_TRUE(link.Flush());
  EXPECT_EQ(inner->sent(), "\xe2\x99\xa5 \xe2\x95\x94");
  inner->lose = true;
  EXPECT_FALSE(link.Flush());
  EXPECT_EQ(inner->flushes, 2);
}

}  // namespace
}  // namespace platform
