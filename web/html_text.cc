#include "web/html_text.h"

#include "formats/league_records.h"
#include "formats/text.h"
#include "platform/text_screen.h"

std::string HtmlEscape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 8);
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string OutsideHtml(std::string_view cp437) {
  return HtmlEscape(platform::Cp437ToUtf8(Trim(BlankControls(cp437))));
}

std::string GroupedNumber(int64_t value) {
  // The digits of the magnitude, in unsigned arithmetic so that the
  // smallest value has its digits too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out = value < 0 ? "-" : "";
  const size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out += digits.substr(0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out += digits.substr(i, 3);
  }
  return out;
}

std::string ScorePoints(int64_t fixedPoint) { return GroupedNumber(fixedPoint / kScoreUnit); }
