// SHA-256 (FIPS 180-4) over bytes handed in pieces, for the catalogue's
// digest: the identity of the limits the program judges by. Fixed state, no
// allocation.
#ifndef VANTREL_SHA256_H
#define VANTREL_SHA256_H

#include <cstddef>
#include <cstdint>

struct sha256_t {
  uint32_t state[8];
  uint64_t length;  // bytes hashed so far
  unsigned char block[64];
  std::size_t used;  // bytes waiting in block
};

// The digest as 64 lower-case hexadecimal digits and a terminating zero.
constexpr std::size_t SHA256_HEX_SIZE = 64 + 1;

void sha256_start(sha256_t* hash);
void sha256_add(sha256_t* hash, const void* bytes, std::size_t length);

// Ends the hash and writes its digest in hexadecimal; the hash must be
// started again before further use.
void sha256_finish(sha256_t* hash, char (&hex)[SHA256_HEX_SIZE]);

// The digest of bytes that are all at hand, in hexadecimal.
inline void sha256_of(const void* bytes, std::size_t length, char (&hex)[SHA256_HEX_SIZE]) {
  sha256_t hash;
  sha256_start(&hash);
  sha256_add(&hash, bytes, length);
  sha256_finish(&hash, hex);
}

#endif  // VANTREL_SHA256_H
