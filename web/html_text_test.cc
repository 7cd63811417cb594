// Every outside text reaches a page through OutsideHtml: the table gives the
// exact page text of hostile and awkward names.
#include "web/html_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "formats/league_records.h"

namespace {

TEST(HtmlText, OutsideTextsShowAsTheirCharacters) {
  struct Case {
    const char* what;
    std::string in;
    std::string page;
  } cases[] = {
      {"a plain name", "ADA WREN", "ADA WREN"},
      {"blank padding of a field", "  ADA WREN                    ", "ADA WREN"},
      {"a script element", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a script element in capitals", "<SCRIPT>ALERT(1)</SCRIPT>", "&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt;"},
      {"an attribute broken out of", "\"><img src=x onerror=alert(1)>",
       "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"a single-quoted attribute broken out of", "' onmouseover='alert(1)",
       "&#39; onmouseover=&#39;alert(1)"},
      {"an ampersand", "TOM & JERRY", "TOM &amp; JERRY"},
      {"a character reference typed in", "&lt;b&gt;", "&amp;lt;b&amp;gt;"},
      {"an apostrophe", "Player's Tied", "Player&#39;s Tied"},
      {"an SVG element", "<svg onload=alert(1)>", "&lt;svg onload=alert(1)&gt;"},
      {"a comment and CDATA", "<!-- x --><![CDATA[", "&lt;!-- x --&gt;&lt;![CDATA["},
      {"control codes blanked", std::string("A\x01" "B\x1b[2J\x7f" "C", 9), "A B [2J C"},
      {"a line break and a tab blanked", "ONE\r\nTWO\tTHREE", "ONE  TWO THREE"},
      {"control codes at the ends trimmed", std::string("\x07\x00NAME\x1b", 7), "NAME"},
      {"only control codes", std::string("\x00\x01\x02", 3), ""},
      {"code page 437 letters", "M\x9aLLER \x8e\x99\x81 \xe1", "M\xc3\x9cLLER \xc3\x84\xc3\x96\xc3\xbc \xc3\x9f"},
      {"code page 437 symbols", "\xfe\xb0\xc9\xcd\xbb", "\xe2\x96\xa0\xe2\x96\x91\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},
      {"a high byte beside markup", "\xae<b>\xaf", "\xc2\xab&lt;b&gt;\xc2\xbb"},
      {"bytes that are no UTF-8 of their own", "\xc3\x28\xff", "\xe2\x94\x9c(\xc2\xa0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OutsideHtml(c.in), c.page);
  }
}

TEST(HtmlText, EscapesTheFiveMarkupCharactersOfUtf8) {
  EXPECT_EQ(HtmlEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  EXPECT_EQ(HtmlEscape("\xc3\x84 stays"), "\xc3\x84 stays");
  EXPECT_EQ(HtmlEscape(""), "");
}

TEST(HtmlText, NumbersWithThousandsCommas) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {-1000, "-1,000"},
      {-999, "-999"},
      {922337203685477, "922,337,203,685,477"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(GroupedNumber(c.value), c.text);
  }
  EXPECT_EQ(ScorePoints(12345 * kScoreUnit), "12,345");
  EXPECT_EQ(ScorePoints(std::numeric_limits<int64_t>::max()), "922,337,203,685,477");
  EXPECT_EQ(ScorePoints(0), "0");
}

}  // namespace
