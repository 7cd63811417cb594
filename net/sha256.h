// SHA-256 and HMAC-SHA-256: the digests of the network's packets. A packet's
// checksum is keyed with the link's password, so a packet changed on the
// way, or made by anyone who does not share the link's password, does not
// check out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
 public:
  Sha256();
  void Update(std::string_view data);
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);
  std::array<uint32_t, 8> h_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

// The digests as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view data);
std::string HmacSha256Hex(std::string_view key, std::string_view message);
// The same over two pieces of a message, as if joined.
std::string HmacSha256Hex(std::string_view key, std::string_view first, std::string_view second);
// Compares two texts in a time that does not depend on where they differ.
bool SameDigest(std::string_view a, std::string_view b);
