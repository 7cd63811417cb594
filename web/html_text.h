// Text for the web pages. Every text that comes from outside the program
// (a name in a league file, a board in the network's table, the BBS's name
// in the configuration) reaches a page only through OutsideHtml, which
// blanks its control codes by the program's one rule for outside texts,
// shows its code page 437 bytes as the characters the door shows, and
// escapes it so that a browser shows it as text: in an element, in a
// quoted attribute and in the inline SVG alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 text with &, <, >, " and ' written as character references.
std::string HtmlEscape(std::string_view utf8);
// An outside text (code page 437 bytes) as page text: control codes
// blanked, blanks trimmed on both sides, each byte as its character in
// UTF-8, escaped with HtmlEscape.
std::string OutsideHtml(std::string_view cp437);

// A whole number with thousands commas ("12,345", "-1,000"), as the door
// shows its scores.
std::string GroupedNumber(int64_t value);
// A score (value times 10,000) as whole points with thousands commas.
std::string ScorePoints(int64_t fixedPoint);
