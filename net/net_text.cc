/*
 * Cleans names and reads numbers, fields and keyed values from text, with the readers returning
 * nothing for malformed input.
 */
#include "net/net_text.h"

#include <limits>

#include "platform/coding.h"

std::string CleanNetName(std::string_view name, size_t width) {
  std::string out = platform::BlankControls(name);
  auto trim = [](std::string& s) {
    size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
      s.clear();
      return;
    }
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
  };
  trim(out);
  if (out.size() > width) {
    // The width counts bytes. "AB CD" cut to 3 leaves "AB " with a blank at its end, which the
    // second trim removes.
    out.resize(width);
    trim(out);
  }
  return out;
}

std::optional<int64_t> NetNumber(std::string_view text, int64_t low, int64_t high) {
  // Numbers of at most 19 digits stay below 2^64, so the loop cannot wrap; the test after it drops
  // those above the int64_t limit.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  auto v = static_cast<int64_t>(value);
  if (v < low || v > high) return std::nullopt;
  return v;
}

std::optional<uint64_t> NetSequence(std::string_view text) {
  std::optional<int64_t> v = NetNumber(text, 1, std::numeric_limits<int64_t>::max());
  if (!v) return std::nullopt;
  return static_cast<uint64_t>(*v);
}

std::optional<std::vector<std::string_view>> TabFields(std::string_view text, size_t count) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (fields.size() + 1 < count) {
    size_t tab = text.find('\t', pos);
    if (tab == std::string_view::npos) return std::nullopt;
    fields.push_back(text.substr(pos, tab - pos));
    pos = tab + 1;
  }
  // With a count of 3, four pieces a, b, c and d give "a", "b" and a last field that still holds
  // c, the tab and d.
  fields.push_back(text.substr(pos));
  return fields;
}

std::optional<std::string_view> NetValue(std::string_view line, std::string_view key) {
  // The length is tested first so that no substr starts past the line's end. An empty value still
  // counts as a match.
  if (line.size() < key.size() + 2 || line.substr(0, key.size()) != key || line.substr(key.size(), 2) != ": ") {
    return std::nullopt;
  }
  return line.substr(key.size() + 2);
}
