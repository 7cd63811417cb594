#include "net/digest.h"

#include <sodium.h>

#include <array>

namespace {

using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

// libsodium is made ready once, before its first use (it picks the fastest
// code the processor runs; the digests are the same without it).
void Ready() { static const int ready [[maybe_unused]] = sodium_init(); }

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::string Hex(const unsigned char* bytes, size_t n) {
  std::string hex(n * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, n);
  hex.pop_back();
  return hex;
}

Mac Hmac(std::string_view key, std::string_view first, std::string_view second) {
  Ready();
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, Bytes(key), key.size());
  crypto_auth_hmacsha256_update(&state, Bytes(first), first.size());
  crypto_auth_hmacsha256_update(&state, Bytes(second), second.size());
  Mac mac{};
  crypto_auth_hmacsha256_final(&state, mac.data());
  sodium_memzero(&state, sizeof state);
  return mac;
}

}  // namespace

std::string Sha256Hex(std::string_view data) {
  Ready();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), Bytes(data), data.size());
  return Hex(digest.data(), digest.size());
}

std::string HmacSha256Hex(std::string_view key, std::string_view message) { return HmacSha256Hex(key, message, {}); }

std::string HmacSha256Hex(std::string_view key, std::string_view first, std::string_view second) {
  Mac mac = Hmac(key, first, second);
  return Hex(mac.data(), mac.size());
}

bool HmacSha256Holds(std::string_view key, std::string_view first, std::string_view second, std::string_view hex) {
  Mac given{};
  size_t length = 0;
  const char* end = nullptr;
  if (hex.size() != given.size() * 2 ||
      sodium_hex2bin(given.data(), given.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
      length != given.size() || end != hex.data() + hex.size()) {
    return false;
  }
  Mac mac = Hmac(key, first, second);
  return crypto_verify_32(mac.data(), given.data()) == 0;
}

bool SameDigest(std::string_view a, std::string_view b) {
  Ready();
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}
