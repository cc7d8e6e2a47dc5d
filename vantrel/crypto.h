// SHA-256 and HMAC-SHA256 (FIPS 180-4, RFC 2104) and a random generator,
// from libgcrypt: the one file of the program that reaches the library, so
// that what the record, the catalogue's digest and the seals hash is
// hashed by one implementation that others have reviewed.
//
// Assumptions: crypto_start has been called once, in a mode that needs
// any of these (the dialogue without a record never does, and so never
// starts the library). A failure the library can only have when it has
// no memory left ends the run with status 1 and its reason on standard
// error, since a digest that was not worked out cannot be written.
#ifndef VANTREL_CRYPTO_H
#define VANTREL_CRYPTO_H

#include <cstddef>

// A digest or a MAC in bytes, and in 64 lower-case hexadecimal digits and
// a terminating zero.
constexpr std::size_t SHA256_SIZE = 32;
constexpr std::size_t SHA256_HEX_SIZE = 2 * SHA256_SIZE + 1;

// Why the library could not be started.
constexpr std::size_t CRYPTO_REASON_SIZE = 256;

// Starts the library; false, with the reason, when it cannot be (a library
// older than the one built against).
bool crypto_start(char (&reason)[CRYPTO_REASON_SIZE]);

// SHA-256 over bytes handed in pieces.
struct sha256_t {
  void* handle;
};
void sha256_start(sha256_t* hash);
void sha256_add(sha256_t* hash, const void* bytes, std::size_t length);

// Ends the hash and writes its digest in hexadecimal; the hash must be
// started again before further use.
void sha256_finish(sha256_t* hash, char (&hex)[SHA256_HEX_SIZE]);

// One piece of a message that is all at hand.
struct crypto_piece_t {
  const void* bytes;
  std::size_t length;
};

// The SHA-256 of the pieces, one after the other.
void sha256_pieces(const crypto_piece_t* pieces, std::size_t count,
                   unsigned char (&digest)[SHA256_SIZE]);

// The HMAC-SHA256 of the pieces, one after the other, keyed by the key.
void hmac_sha256_pieces(const unsigned char* key, std::size_t key_length,
                        const crypto_piece_t* pieces, std::size_t count,
                        unsigned char (&mac)[SHA256_SIZE]);

// An HMAC-SHA256 of one key for many messages, the key's own work done
// once: for checking a day's seals.
struct hmac_sha256_t {
  void* handle;
};
void hmac_sha256_start(hmac_sha256_t* hmac, const unsigned char* key, std::size_t key_length);
void hmac_sha256_of(hmac_sha256_t* hmac, const crypto_piece_t* pieces, std::size_t count,
                    unsigned char (&mac)[SHA256_SIZE]);
void hmac_sha256_end(hmac_sha256_t* hmac);

// The SHA-256 of bytes that are all at hand, in hexadecimal.
void sha256_of(const void* bytes, std::size_t length, char (&hex)[SHA256_HEX_SIZE]);

// Fills the bytes from the library's random generator, at the strength a
// key needs; false when it cannot.
bool crypto_random(unsigned char* bytes, std::size_t length);

// Writes the bytes as lower-case hexadecimal digits and a terminating zero
// (2 * length + 1 characters).
void hex_of(const unsigned char* bytes, std::size_t length, char* hex);

// Reads 2 * length lower-case hexadecimal digits into bytes; false when
// they are not, at the first byte that is not one, so that a
// zero-terminated text that is shorter is read no further than its end.
bool bytes_of_hex(const char* hex, std::size_t length, unsigned char* bytes);

#endif  // VANTREL_CRYPTO_H
