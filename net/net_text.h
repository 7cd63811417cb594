// The text pieces of the network's files: names cleaned where they come in,
// whole numbers read within their range, and tab-separated fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A name from outside as the network keeps it: its control characters
// blanked (platform::BlankControls, the one rule of every outside text),
// blanks trimmed on both sides, cut to `width` characters (and trimmed
// again after the cut).
std::string CleanNetName(std::string_view name, size_t width);

// The decimal digits of a whole number from `low` to `high`: no sign, no
// blank, no leading zero (but "0" itself); nothing otherwise.
std::optional<int64_t> NetNumber(std::string_view text, int64_t low, int64_t high);
std::optional<uint64_t> NetSequence(std::string_view text);

// The text split at its first `count - 1` tabs: exactly `count` fields,
// the last one holding the rest; fewer fields give nothing.
std::optional<std::vector<std::string_view>> TabFields(std::string_view text, size_t count);

// Calls line(number, text) for each CR LF (or LF) line of `text`; a last
// line without its end counts. Stops and returns false when `line` does.
template <class Line>
bool ForEachNetLine(std::string_view text, Line&& line) {
  size_t pos = 0;
  int number = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string_view piece = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    if (!line(++number, piece)) return false;
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return true;
}

// "Key: value" lines: the value when `line` starts with `key` and ": ".
std::optional<std::string_view> NetValue(std::string_view line, std::string_view key);
