// The library's SHA-256 and HMAC-SHA256 as crypto.h hands them on: SHA-256
// against the published examples of FIPS 180-4 and against Python's
// hashlib at the lengths where the padding changes shape (a block's last
// free bytes for the length), streamed in pieces of every size and
// handed over as pieces; HMAC-SHA256 against RFC 4231's test cases, whole
// and in pieces; and the hexadecimal text both ways.
#include "vantrel/crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The digest of the bytes streamed in pieces of the size.
std::string streamed(const std::string& bytes, std::size_t piece) {
  sha256_t hash;
  sha256_start(&hash);
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    sha256_add(&hash, bytes.data() + at, std::min(piece, bytes.size() - at));
  char hex[SHA256_HEX_SIZE];
  sha256_finish(&hash, hex);
  return hex;
}

// The bytes cut into count pieces as even as they come (the last ones may
// be empty).
std::vector<crypto_piece_t> pieces_of(const std::string& bytes, std::size_t count) {
  std::vector<crypto_piece_t> pieces;
  const std::size_t size = (bytes.size() + count - 1) / count;
  for (std::size_t i = 0; i < count; i++) {
    const std::size_t at = std::min(i * size, bytes.size());
    pieces.push_back({bytes.data() + at, std::min(size, bytes.size() - at)});
  }
  return pieces;
}

std::string hex_text(const unsigned char* bytes, std::size_t length) {
  std::vector<char> hex(2 * length + 1);
  hex_of(bytes, length, hex.data());
  return hex.data();
}

// The SHA-256 of the bytes handed over in count pieces.
std::string of_pieces(const std::string& bytes, std::size_t count) {
  const std::vector<crypto_piece_t> pieces = pieces_of(bytes, count);
  unsigned char digest[SHA256_SIZE];
  sha256_pieces(pieces.data(), pieces.size(), digest);
  return hex_text(digest, sizeof digest);
}

// The HMAC-SHA256 of the bytes handed over in count pieces.
std::string hmac_of_pieces(const std::string& key, const std::string& bytes, std::size_t count) {
  const std::vector<crypto_piece_t> pieces = pieces_of(bytes, count);
  unsigned char mac[SHA256_SIZE];
  hmac_sha256_pieces(reinterpret_cast<const unsigned char*>(key.data()), key.size(), pieces.data(),
                     pieces.size(), mac);
  return hex_text(mac, sizeof mac);
}

// Piece counts on both sides of what one call takes on the stack.
constexpr std::size_t PIECE_COUNTS[] = {1, 2, 15, 16, 17, 100};

TEST(Sha256, KnownDigests) {
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
      {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
      {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1} << 20})
      EXPECT_EQ(streamed(c.bytes, piece), c.digest)
          << c.bytes.size() << " bytes streamed in pieces of " << piece;
    for (const std::size_t count : PIECE_COUNTS)
      EXPECT_EQ(of_pieces(c.bytes, count), c.digest)
          << c.bytes.size() << " bytes handed over in " << count << " pieces";
    char hex[SHA256_HEX_SIZE];
    sha256_of(c.bytes.data(), c.bytes.size(), hex);
    EXPECT_STREQ(hex, c.digest) << c.bytes.size() << " bytes at once";
  }
}

// The bytes of count copies of one byte.
std::string repeated(std::size_t count, unsigned char byte) {
  return std::string(count, static_cast<char>(byte));
}

TEST(HmacSha256, Rfc4231TestCases) {
  std::string key_4;
  for (unsigned char b = 0x01; b <= 0x19; b++) key_4 += static_cast<char>(b);
  const struct {
    int number;
    std::string key, data;
    const char* mac;  // case 5's first 128 bits, as the RFC gives it
  } cases[] = {
      {1, repeated(20, 0x0b), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {2, "Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {3, repeated(20, 0xaa), repeated(50, 0xdd),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {4, key_4, repeated(50, 0xcd),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      {5, repeated(20, 0x0c), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
      {6, repeated(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {7, repeated(131, 0xaa),
       "This is a test using a larger than block-size key and a larger than block-size data. "
       "The key needs to be hashed before being used by the HMAC algorithm.",
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    for (const std::size_t count : PIECE_COUNTS)
      EXPECT_EQ(hmac_of_pieces(c.key, c.data, count).substr(0, std::strlen(c.mac)), c.mac)
          << "RFC 4231 test case " << c.number << " in " << count << " pieces";
    // The same key kept for many messages: each the MAC of its own alone.
    hmac_sha256_t kept{};
    hmac_sha256_start(&kept, reinterpret_cast<const unsigned char*>(c.key.data()), c.key.size());
    for (int round = 0; round < 2; round++) {
      const crypto_piece_t piece = {c.data.data(), c.data.size()};
      unsigned char mac[SHA256_SIZE];
      hmac_sha256_of(&kept, &piece, 1, mac);
      char hex[SHA256_HEX_SIZE];
      hex_of(mac, sizeof mac, hex);
      EXPECT_EQ(std::string(hex).substr(0, std::strlen(c.mac)), c.mac)
          << "RFC 4231 test case " << c.number << " with its key kept, round " << round;
    }
    hmac_sha256_end(&kept);
  }
}

TEST(Hex, WrittenAndReadBack) {
  const unsigned char bytes[] = {0x00, 0x09, 0x0a, 0x7f, 0x80, 0xf0, 0xff};
  EXPECT_EQ(hex_text(bytes, sizeof bytes), "00090a7f80f0ff");
  unsigned char all[256];
  for (std::size_t i = 0; i < sizeof all; i++) all[i] = static_cast<unsigned char>(i);
  const std::string hex = hex_text(all, sizeof all);
  unsigned char back[256] = {};
  ASSERT_TRUE(bytes_of_hex(hex.c_str(), sizeof back, back));
  EXPECT_TRUE(std::equal(all, all + sizeof all, back));
}

TEST(Hex, RefusesWhatIsNotLowerCaseHexadecimal) {
  // A good digit beside each bad one, on either side; a text cut short.
  for (const char* text :
       {"0A", "A0", "0g", "g0", "0/", "/0", "0:", ":0", "0`", "`0", "0 ", "0", ""}) {
    unsigned char byte = 0;
    EXPECT_FALSE(bytes_of_hex(text, 1, &byte)) << '"' << text << '"';
  }
  // Every byte, in either place of a digit pair among good ones.
  for (int c = 0; c < 256; c++) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    for (std::size_t at = 0; at < 6; at++) {
      std::string text = "a5c0e9";
      text[at] = static_cast<char>(c);
      unsigned char bytes[3] = {};
      EXPECT_EQ(bytes_of_hex(text.c_str(), 3, bytes), digit) << c << " at " << at;
    }
  }
}

}  // namespace
