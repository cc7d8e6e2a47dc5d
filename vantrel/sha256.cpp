// SHA-256 as FIPS 180-4 specifies it: 64-byte blocks, big-endian words, the
// message padded with a one bit, zeros and its length in bits.
#include "vantrel/sha256.h"

#include <cstring>

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
constexpr uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The first 32 bits of the fractional parts of the square roots of the
// first 8 primes.
constexpr uint32_t INITIAL_STATE[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

uint32_t rotate_right(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

// One round on the working variables in this round's roles: T1 goes into
// d, which becomes the next e, and T1 + T2 into h, which becomes the next
// a. Renaming the roles instead of moving eight words is what the
// unrolled loop below does. Ch and Maj in their forms of fewer operations:
// g ^ (e & (f ^ g)) and (a & b) | (c & (a | b)).
void round_of(uint32_t a, uint32_t b, uint32_t c, uint32_t& d, uint32_t e, uint32_t f, uint32_t g,
              uint32_t& h, uint32_t constant_and_word) {
  const uint32_t t1 = h + (rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25)) +
                      (g ^ (e & (f ^ g))) + constant_and_word;
  const uint32_t t2 =
      (rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22)) + ((a & b) | (c & (a | b)));
  d += t1;
  h = t1 + t2;
}

// Mixes one 64-byte block into the state.
void compress(uint32_t state[8], const unsigned char block[64]) {
  uint32_t w[64];
  for (std::size_t i = 0; i < 16; i++)
    w[i] = static_cast<uint32_t>(block[4 * i]) << 24 |
           static_cast<uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<uint32_t>(block[4 * i + 2]) << 8 | static_cast<uint32_t>(block[4 * i + 3]);
  for (unsigned i = 16; i < 64; i++) {
    const uint32_t s0 = rotate_right(w[i - 15], 7) ^ rotate_right(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = rotate_right(w[i - 2], 17) ^ rotate_right(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  // Eight rounds bring every role back to its variable.
  for (unsigned i = 0; i < 64; i += 8) {
    round_of(a, b, c, d, e, f, g, h, ROUND_CONSTANTS[i] + w[i]);
    round_of(h, a, b, c, d, e, f, g, ROUND_CONSTANTS[i + 1] + w[i + 1]);
    round_of(g, h, a, b, c, d, e, f, ROUND_CONSTANTS[i + 2] + w[i + 2]);
    round_of(f, g, h, a, b, c, d, e, ROUND_CONSTANTS[i + 3] + w[i + 3]);
    round_of(e, f, g, h, a, b, c, d, ROUND_CONSTANTS[i + 4] + w[i + 4]);
    round_of(d, e, f, g, h, a, b, c, ROUND_CONSTANTS[i + 5] + w[i + 5]);
    round_of(c, d, e, f, g, h, a, b, ROUND_CONSTANTS[i + 6] + w[i + 6]);
    round_of(b, c, d, e, f, g, h, a, ROUND_CONSTANTS[i + 7] + w[i + 7]);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace

void sha256_start(sha256_t* hash) {
  std::memcpy(hash->state, INITIAL_STATE, sizeof INITIAL_STATE);
  hash->length = 0;
  hash->used = 0;
}

void sha256_add(sha256_t* hash, const void* bytes, std::size_t length) {
  const auto* in = static_cast<const unsigned char*>(bytes);
  hash->length += length;
  // Whole blocks straight from the input, when none is half filled.
  for (; hash->used == 0 && length >= sizeof hash->block; in += 64, length -= 64)
    compress(hash->state, in);
  while (length > 0) {
    const std::size_t room = sizeof hash->block - hash->used;
    const std::size_t piece = length < room ? length : room;
    std::memcpy(hash->block + hash->used, in, piece);
    hash->used += piece;
    in += piece;
    length -= piece;
    if (hash->used == sizeof hash->block) {
      compress(hash->state, hash->block);
      hash->used = 0;
    }
  }
}

void sha256_finish(sha256_t* hash, char (&hex)[SHA256_HEX_SIZE]) {
  const uint64_t bits = hash->length * 8;
  const unsigned char one_bit = 0x80;
  sha256_add(hash, &one_bit, 1);
  constexpr unsigned char ZEROS[64] = {};
  sha256_add(hash, ZEROS, (56 + 64 - hash->used) % 64);
  unsigned char length_bytes[8];
  for (unsigned i = 0; i < 8; i++)
    length_bytes[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  sha256_add(hash, length_bytes, sizeof length_bytes);
  constexpr char DIGITS[] = "0123456789abcdef";
  for (unsigned i = 0; i < 8; i++)
    for (unsigned k = 0; k < 8; k++)
      hex[8 * i + k] = DIGITS[(hash->state[i] >> (28 - 4 * k)) & 0xF];
  hex[64] = '\0';
}
