// crypto.h over libgcrypt: the streaming hash on a message-digest handle,
// the one-shot hash and HMAC of pieces through gcry_md_hash_buffers (the
// key as the first buffer for the HMAC), random bytes from the library's
// generator, and the hexadecimal text of bytes.
//
// Assumptions: libgcrypt 1.10 or later, whose SHA-256 of buffers hashes
// them in place without allocating (its HMAC opens a handle inside, and
// so may fail for memory); one thread.
#include "vantrel/crypto.h"

#include <gcrypt.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The most pieces hashed in one call on the stack; more go through a
// handle.
constexpr std::size_t PIECES_AT_ONCE = 16;

bool started = false;

// Ends the run for a call that the library failed: with the arguments
// this file gives it, only for want of memory.
[[noreturn]] void give_up(const char* what, gcry_error_t error) {
  (void)std::fprintf(stderr, "heat_exchander_airflow_pressure_drop: cannot work out %s: %s\n", what,
                     gcry_strerror(error));
  std::exit(1);
}

// The library's buffer for one piece; it only reads the bytes.
gcry_buffer_t buffer_of(const void* bytes, std::size_t length) {
  gcry_buffer_t buffer{};
  buffer.size = length;
  buffer.off = 0;
  buffer.len = length;
  buffer.data = const_cast<void*>(bytes);
  return buffer;
}

// What a digest is of, for the reason a failure gives.
const char* name_of(bool keyed) { return keyed ? "an HMAC-SHA256" : "a SHA-256"; }

// The digest of the pieces, keyed by the key when keyed (HMAC), through a
// handle: for more pieces than fit on the stack.
void digest_by_handle(bool keyed, const unsigned char* key, std::size_t key_length,
                      const crypto_piece_t* pieces, std::size_t count,
                      unsigned char (&digest)[SHA256_SIZE]) {
  gcry_md_hd_t handle = nullptr;
  gcry_error_t error = gcry_md_open(&handle, GCRY_MD_SHA256, keyed ? GCRY_MD_FLAG_HMAC : 0);
  if (error == 0 && keyed) error = gcry_md_setkey(handle, key, key_length);
  if (error != 0) give_up(name_of(keyed), error);
  for (std::size_t i = 0; i < count; i++) gcry_md_write(handle, pieces[i].bytes, pieces[i].length);
  std::memcpy(digest, gcry_md_read(handle, GCRY_MD_SHA256), SHA256_SIZE);
  gcry_md_close(handle);
}

// The digest of the pieces, keyed by the key when keyed (HMAC).
void digest_of_pieces(bool keyed, const unsigned char* key, std::size_t key_length,
                      const crypto_piece_t* pieces, std::size_t count,
                      unsigned char (&digest)[SHA256_SIZE]) {
  const std::size_t first = keyed ? 1 : 0;
  if (count > PIECES_AT_ONCE - first) {
    digest_by_handle(keyed, key, key_length, pieces, count, digest);
    return;
  }
  gcry_buffer_t buffers[PIECES_AT_ONCE];
  if (keyed) buffers[0] = buffer_of(key, key_length);
  for (std::size_t i = 0; i < count; i++)
    buffers[first + i] = buffer_of(pieces[i].bytes, pieces[i].length);
  const gcry_error_t error = gcry_md_hash_buffers(GCRY_MD_SHA256, keyed ? GCRY_MD_FLAG_HMAC : 0,
                                                  digest, buffers, static_cast<int>(first + count));
  if (error != 0) give_up(name_of(keyed), error);
}

// The level of the library's last log line, which a continued line takes.
int last_log_level = GCRY_LOG_INFO;

// Writes the library's warnings and errors on standard error after the
// program's name, and drops its notes: they say nothing about the run
// (on Windows, its random generator asks at every slow poll for the disk
// statistics that Wine has not got).
void log_line(void* opaque, int level, const char* format, va_list arguments) {
  (void)opaque;
  const bool continued = level == GCRY_LOG_CONT;
  if (!continued) last_log_level = level;
  if (last_log_level < GCRY_LOG_WARN) return;
  if (!continued) (void)std::fputs("heat_exchander_airflow_pressure_drop: libgcrypt: ", stderr);
  (void)std::vfprintf(stderr, format, arguments);
}

// The value of each lower-case hexadecimal digit, and NOT_A_DIGIT for
// every other byte: a table, as --check reads every row's chain back into
// bytes.
constexpr unsigned char NOT_A_DIGIT = 0x10;
struct digit_values_t {
  unsigned char of[256];
};
constexpr digit_values_t DIGIT_VALUES = [] {
  digit_values_t values{};
  for (int c = 0; c < 256; c++)
    values.of[c] = c >= '0' && c <= '9'   ? static_cast<unsigned char>(c - '0')
                   : c >= 'a' && c <= 'f' ? static_cast<unsigned char>(c - 'a' + 10)
                                          : NOT_A_DIGIT;
  return values;
}();

// The digit's value, or NOT_A_DIGIT.
constexpr unsigned digit_value(char c) { return DIGIT_VALUES.of[static_cast<unsigned char>(c)]; }
static_assert(digit_value('0') == 0 && digit_value('f') == 15 && digit_value('F') == NOT_A_DIGIT &&
                  digit_value('g') == NOT_A_DIGIT && digit_value('\xff') == NOT_A_DIGIT,
              "lower-case digits only");

}  // namespace

bool crypto_start(char (&reason)[CRYPTO_REASON_SIZE]) {
  if (started) return true;
  gcry_set_log_handler(log_line, nullptr);
  if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
    (void)std::snprintf(reason, sizeof reason,
                        "libgcrypt %s is older than %s, which the program was built with",
                        gcry_check_version(nullptr), GCRYPT_VERSION);
    return false;
  }
  // No secure memory: the keys live in the program's own memory anyway,
  // and locking pages would cost start-up time and warn without the
  // privilege.
  gcry_error_t error = gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  if (error == 0) error = gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  if (error != 0) {
    (void)std::snprintf(reason, sizeof reason, "cannot start libgcrypt: %s", gcry_strerror(error));
    return false;
  }
  started = true;
  return true;
}

void sha256_start(sha256_t* hash) {
  gcry_md_hd_t handle = nullptr;
  const gcry_error_t error = gcry_md_open(&handle, GCRY_MD_SHA256, 0);
  if (error != 0) give_up("a SHA-256", error);
  hash->handle = handle;
}

void sha256_add(sha256_t* hash, const void* bytes, std::size_t length) {
  gcry_md_write(static_cast<gcry_md_hd_t>(hash->handle), bytes, length);
}

void sha256_finish(sha256_t* hash, char (&hex)[SHA256_HEX_SIZE]) {
  auto* const handle = static_cast<gcry_md_hd_t>(hash->handle);
  hex_of(gcry_md_read(handle, GCRY_MD_SHA256), SHA256_SIZE, hex);
  gcry_md_close(handle);
  hash->handle = nullptr;
}

void sha256_pieces(const crypto_piece_t* pieces, std::size_t count,
                   unsigned char (&digest)[SHA256_SIZE]) {
  digest_of_pieces(false, nullptr, 0, pieces, count, digest);
}

void hmac_sha256_pieces(const unsigned char* key, std::size_t key_length,
                        const crypto_piece_t* pieces, std::size_t count,
                        unsigned char (&mac)[SHA256_SIZE]) {
  digest_of_pieces(true, key, key_length, pieces, count, mac);
}

void hmac_sha256_start(hmac_sha256_t* hmac, const unsigned char* key, std::size_t key_length) {
  gcry_md_hd_t handle = nullptr;
  gcry_error_t error = gcry_md_open(&handle, GCRY_MD_SHA256, GCRY_MD_FLAG_HMAC);
  if (error == 0) error = gcry_md_setkey(handle, key, key_length);
  if (error != 0) give_up(name_of(true), error);
  hmac->handle = handle;
}

void hmac_sha256_of(hmac_sha256_t* hmac, const crypto_piece_t* pieces, std::size_t count,
                    unsigned char (&mac)[SHA256_SIZE]) {
  auto* const handle = static_cast<gcry_md_hd_t>(hmac->handle);
  gcry_md_reset(handle);  // the key stays
  for (std::size_t i = 0; i < count; i++) gcry_md_write(handle, pieces[i].bytes, pieces[i].length);
  std::memcpy(mac, gcry_md_read(handle, GCRY_MD_SHA256), SHA256_SIZE);
}

void hmac_sha256_end(hmac_sha256_t* hmac) {
  if (hmac->handle != nullptr) gcry_md_close(static_cast<gcry_md_hd_t>(hmac->handle));
  hmac->handle = nullptr;
}

void sha256_of(const void* bytes, std::size_t length, char (&hex)[SHA256_HEX_SIZE]) {
  const crypto_piece_t piece = {bytes, length};
  unsigned char digest[SHA256_SIZE];
  sha256_pieces(&piece, 1, digest);
  hex_of(digest, sizeof digest, hex);
}

bool crypto_random(unsigned char* bytes, std::size_t length) {
  // Unstarted, the library would start itself with a warning on standard
  // error; a key is better not made at all.
  if (!started) return false;
  // The level for keys that are kept for long (a bench's key is kept for
  // years, moved forward a day at a time).
  gcry_randomize(bytes, length, GCRY_VERY_STRONG_RANDOM);
  return true;
}

void hex_of(const unsigned char* bytes, std::size_t length, char* hex) {
  static const char DIGITS[] = "0123456789abcdef";
  for (std::size_t i = 0; i < length; i++) {
    hex[2 * i] = DIGITS[bytes[i] >> 4];
    hex[2 * i + 1] = DIGITS[bytes[i] & 0x0f];
  }
  hex[2 * length] = '\0';
}

bool bytes_of_hex(const char* hex, std::size_t length, unsigned char* bytes) {
  // Each digit is looked at before the next is read: a zero-terminated
  // text cut short ends at its terminator, which is not a digit, and
  // nothing past it is read. On a good text the branches are never taken.
  for (std::size_t i = 0; i < length; i++) {
    const unsigned high = digit_value(hex[2 * i]);
    if (high == NOT_A_DIGIT) return false;
    const unsigned low = digit_value(hex[2 * i + 1]);
    if (low == NOT_A_DIGIT) return false;
    bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}
