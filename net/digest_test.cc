#include "net/digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The digests against the published vectors: FIPS 180-2 for SHA-256 and
// RFC 4231 for HMAC-SHA-256.
TEST(Digest, PublishedVectors) {
  struct Hash {
    std::string message;
    const char* digest;
  };
  const Hash hashes[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Hash& h : hashes) EXPECT_EQ(Sha256Hex(h.message), h.digest) << h.message.substr(0, 10);

  struct Mac {
    const char* name;
    std::string key;
    std::string message;
    const char* mac;
  };
  const Mac macs[] = {
      {"RFC 4231 case 1", std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"RFC 4231 case 2", "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"RFC 4231 case 3", std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {"RFC 4231 case 6", std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"RFC 4231 case 7", std::string(131, '\xaa'),
       "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
       "hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const Mac& m : macs) {
    EXPECT_EQ(HmacSha256Hex(m.key, m.message), m.mac) << m.name;
    // In two pieces, as a packet's header and payload: the same.
    const size_t half = m.message.size() / 2;
    EXPECT_EQ(HmacSha256Hex(m.key, m.message.substr(0, half), m.message.substr(half)), m.mac) << m.name;
    EXPECT_TRUE(HmacSha256Holds(m.key, m.message.substr(0, half), m.message.substr(half), m.mac)) << m.name;
  }
}

// A checksum holds only as the exact 64 hex digits of the right key and
// message; anything else does not.
TEST(Digest, AChecksumHoldsOnlyWhole) {
  const std::string key = "Jefe", message = "what do ya want for nothing?";
  const std::string mac = HmacSha256Hex(key, message);
  std::string flipped = mac;
  flipped[63] = flipped[63] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    std::string key, message, checksum;
    bool holds;
  };
  const Case cases[] = {
      {"right", key, message, mac, true},
      {"last digit", key, message, flipped, false},
      {"other key", "jefe", message, mac, false},
      {"other message", key, message + " ", mac, false},
      {"short", key, message, mac.substr(0, 62), false},
      {"long", key, message, mac + "0", false},
      {"not hex", key, message, std::string(64, 'g'), false},
      {"empty", key, message, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HmacSha256Holds(c.key, c.message, "", c.checksum), c.holds) << c.name;
  EXPECT_TRUE(SameDigest("abc", "abc"));
  EXPECT_FALSE(SameDigest("abc", "abd"));
  EXPECT_FALSE(SameDigest("abc", "ab"));
}

}  // namespace
