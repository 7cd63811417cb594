// SHA-256 and HMAC-SHA-256, the digests of the network's packets, from
// libsodium. A packet's checksum is keyed with the link's password, so a
// packet changed on the way, or made by anyone who does not share the
// link's password, does not check out; the check compares in a time that
// does not depend on where the checksums differ.
#pragma once

#include <string>
#include <string_view>

// The digests as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view data);
std::string HmacSha256Hex(std::string_view key, std::string_view message);
// The same over two pieces of a message, as if joined.
std::string HmacSha256Hex(std::string_view key, std::string_view first, std::string_view second);
// True when `hex` (64 hex digits) is the HMAC-SHA-256 of `first` and then
// `second` under `key`.
bool HmacSha256Holds(std::string_view key, std::string_view first, std::string_view second, std::string_view hex);
// Compares two texts in a time that does not depend on where they differ
// (only on their length, which is no secret).
bool SameDigest(std::string_view a, std::string_view b);
