/*
 * Turns FTN addresses into numbers and back, and into the names a BinkleyTerm-style outbound uses.
 * Parsing cuts the text at its separators and lets Part judge each number. The two path functions
 * share OutboundDirectory for the place and AttachBase for the name, so an address's list and busy
 * flag lie side by side.
 */
#include "net/ftn_address.h"

#include <cstdio>

namespace {

constexpr int kMaxPart = 32767;

// Decimal digits only, no sign, no blanks; nothing when empty or too large.
std::optional<int> Part(std::string_view text) {
  // Five digits at most keep the value at 99999 or less, so it cannot overflow before the range
  // test below.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxPart) return std::nullopt;
  return value;
}

std::string Hex(int value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*x", digits, static_cast<unsigned>(value));
  return buffer;
}

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A point's directory already names net and node, so its file name needs the point number only.
std::string AttachBase(const FtnAddress& a) {
  return a.point != 0 ? "0000" + Hex(a.point, 4) : Hex(a.net, 4) + Hex(a.node, 4);
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  size_t colon = text.find(':');
  size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return std::nullopt;
  // The search starts at the slash, so a dot in the zone or net stays in that part and Part
  // refuses it.
  size_t dot = text.find('.', slash);
  std::optional<int> zone = Part(text.substr(0, colon));
  std::optional<int> net = Part(text.substr(colon + 1, slash - colon - 1));
  std::optional<int> node =
      Part(text.substr(slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1));
  std::optional<int> point = dot == std::string_view::npos ? std::optional<int>(0) : Part(text.substr(dot + 1));
  if (!zone || !net || !node || !point || *zone == 0) return std::nullopt;
  return FtnAddress{*zone, *net, *node, *point};
}

std::string FtnAddressText(const FtnAddress& a) {
  std::string text = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) text += "." + std::to_string(a.point);
  return text;
}

std::string FtnAddressFileKey(const FtnAddress& a) {
  return std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node) + "-" +
         std::to_string(a.point);
}

std::string OutboundDirectory(const std::string& outbound, int defaultZone, const FtnAddress& a) {
  // Trailing slashes must go before a zone suffix is added: "/out/" with zone 21 has to become
  // "/out.015", not "/out/.015". A lone "/" stays.
  std::string dir = outbound;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (a.zone != defaultZone) dir += "." + Hex(a.zone, 3);
  if (a.point != 0) dir = Joined(dir, Hex(a.net, 4) + Hex(a.node, 4) + ".pnt");
  return dir;
}

std::string FloPath(const std::string& outbound, int defaultZone, const FtnAddress& a) {
  return Joined(OutboundDirectory(outbound, defaultZone, a), AttachBase(a) + ".flo");
}

std::string BusyPath(const std::string& outbound, int defaultZone, const FtnAddress& a) {
  return Joined(OutboundDirectory(outbound, defaultZone, a), AttachBase(a) + ".bsy");
}
