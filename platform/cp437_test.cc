/*
 * Checks the conversions between CP437 bytes, Unicode code points and UTF-8 text. The first tests
 * look at single characters in both directions, the later ones at whole strings, including
 * malformed UTF-8 and text split between two calls that share a Utf8Decoder. Input without a CP437
 * form is expected to vanish without disturbing its neighbours.
 */
#include <set>

#include <gtest/gtest.h>

#include "platform/text_screen.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// Bytes below 32 stand for glyphs here, so 0x0D becomes the note U+266A and not a carriage return.
TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    uint8_t ch;
    char32_t cp;
  } cases[] = {{0x01, 0x263A}, {0x03, 0x2665}, {0x0D, 0x266A}, {0x1B, 0x2190}, {'A', 'A'},
               {0x7F, 0x2302}, {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xC4, 0x2500},
               {0xC9, 0x2554}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xFA, 0x00B7},
               {0xFE, 0x25A0}, {0xFF, 0x00A0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.ch), c.cp) << int(c.ch);
    EXPECT_EQ(UnicodeToCp437(c.cp), c.ch) << int(c.ch);
  }
}

// The reverse direction accepts more than the glyph table holds: U+000D and U+266A both give 0x0D.
// Failure is -1, which no byte value can equal.
TEST(Cp437Test, AsciiAndControlsMapToThemselvesAndUnknownsGiveMinusOne) {
  for (char32_t cp : {U'\0', U'\r', U'\n', U'\x1b', U'~', U'\x7f'}) EXPECT_EQ(UnicodeToCp437(cp), static_cast<int>(cp));
  EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1);  // beta written for the sharp s
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);    // euro sign
  EXPECT_EQ(UnicodeToCp437(0x1F600), -1);
}

TEST(Cp437Test, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int ch = 0; ch < 256; ++ch) all.push_back(static_cast<char>(ch));
  std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(Utf8ToCp437(utf8), all);
  // The table has no duplicates: 256 distinct glyphs.
  std::set<char32_t> glyphs;
  for (int ch = 0; ch < 256; ++ch) glyphs.insert(Cp437ToUnicode(static_cast<uint8_t>(ch)));
  EXPECT_EQ(glyphs.size(), 256u);
}

TEST(Cp437Test, Utf8EncodingOfGlyphs) {
  EXPECT_EQ(Cp437ToUtf8("A\xC9\xCD\xBB"), "A\u2554\u2550\u2557");
  EXPECT_EQ(Cp437ToUtf8("\x82"), "\xC3\xA9");
}

// Some literals are split, as in "\x80" "b", because a hex escape would otherwise swallow the b as
// another digit.
TEST(Cp437Test, Utf8DecodingDropsWhatHasNoForm) {
  struct Case {
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"caf\xC3\xA9", "caf\x82"},
      {"\xE2\x95\x94\xE2\x95\x90", "\xC9\xCD"},
      {"a\xE2\x82\xAC" "b", "ab"},            // euro: no CP437 form
      {"a\xF0\x9F\x98\x80" "b", "ab"},        // emoji
      {"a\x80" "b", "ab"},                    // stray continuation byte
      {"a\xC3", "a"},                         // cut short at the end
      {"a\xE2\x95" "b", "ab"},                // cut short before a plain byte
      {"\xC0\xAF" "x", "x"},                  // overlong slash
      {"\xED\xA0\x80" "x", "x"},              // surrogate
      {"\xF8\x88\x80\x80\x80" "x", "x"},      // five-byte form
      {std::string("\0\r\n", 3), std::string("\0\r\n", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

// A caller's text arrives in pieces: cut anywhere, it decodes as a whole.
TEST(Cp437Test, Utf8DecodingCarriesACutCharacterIntoTheNextCall) {
  const std::string utf8 = "caf\xC3\xA9 \xE2\x95\x94\xF0\x9F\x98\x80\xE2\x99\xA5" "a\xE2\x95" "b";
  const std::string whole = "caf\x82 \xC9\x03" "ab";
  ASSERT_EQ(Utf8ToCp437(utf8), whole);
  // Cuts at 0 and at the full size are included, so an empty piece must do no harm either.
  for (size_t cut = 0; cut <= utf8.size(); ++cut) {
    Utf8Decoder decoder;
    // Decoded in its own statement because the operands of + have no fixed order, and the decoder
    // must see the first piece first.
    std::string first = Utf8ToCp437(std::string_view(utf8).substr(0, cut), decoder);
    EXPECT_EQ(first + Utf8ToCp437(std::string_view(utf8).substr(cut), decoder), whole) << cut;
  }
}

}  // namespace
}  // namespace platform
