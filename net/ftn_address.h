// FTN addresses (zone:net/node.point) and where binkd's BinkleyTerm-style
// outbound keeps the file attaches for one.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

struct FtnAddress {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
  auto operator<=>(const FtnAddress&) const = default;
};

// "1:2/3" or "1:2/3.4" (a point ".0" is the node itself). Zone 1 to 32767,
// net, node and point 0 to 32767. Nothing for anything else.
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);
// "1:2/3", or "1:2/3.4" for a point.
std::string FtnAddressText(const FtnAddress& address);
// A form of the address that can stand in a file name: "1-2-3-4".
std::string FtnAddressFileKey(const FtnAddress& address);

// The directory of the outbound that holds the address's attach lists: the
// outbound itself for the default zone, "<outbound>.zzz" (three hex digits)
// for another zone, and within it "NNNNnnnn.pnt" for a point.
std::string OutboundDirectory(const std::string& outbound, int defaultZone, const FtnAddress& address);
// The file-attach list (".flo", normal flavour) and the busy flag (".bsy")
// for the address: net and node as four hex digits each, or for a point
// "0000pppp" in the node's point directory. outbound/00010002.flo is 1:1/2.
std::string FloPath(const std::string& outbound, int defaultZone, const FtnAddress& address);
std::string BusyPath(const std::string& outbound, int defaultZone, const FtnAddress& address);
