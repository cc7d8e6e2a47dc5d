// A bench's key file: the key of one day, with which that day's rows are
// sealed, and which moves forward with the date, so that a key stolen
// today seals nothing of an earlier day. The key of day D + 1 is the
// HMAC-SHA256, keyed by the key of day D, of the ASCII text "next day".
//
// The file is readable and writable by its owner alone (POSIX mode 0600;
// on Windows an access list that grants the creating account alone); one
// that others may read is refused. It is replaced whole, never rewritten:
// through a temporary file unique to the process, synced, renamed over the
// old one, its folder synced.
//
// The file is ASCII text of five lines, each ending in CR LF, nothing
// before, between or after them:
//   heat_exchander_airflow_pressure_drop bench key
//   bench=BENCH-3                the bench, 1 to 40 characters by the name rule
//   key_id=0123456789abcdef      16 lower-case hexadecimal digits
//   day=2026-12-31               the day whose key the next line holds
//   key=                         and its 32 bytes in 64 lower-case hexadecimal digits
// A file of any other form (another line, order, line end or case) is
// not a key file.
//
// Assumptions: days are local dates, "2026-12-31".
#ifndef VANTREL_BENCH_KEY_H
#define VANTREL_BENCH_KEY_H

#include <cstddef>

#include "vantrel/crypto.h"
#include "vantrel/name_rule.h"
#include "vantrel/time_text.h"

// The key's id: the first 16 hexadecimal digits of the SHA-256 of its first
// day's key, and a terminating zero.
constexpr std::size_t KEY_ID_SIZE = 16 + 1;

struct bench_key_t {
  name_text_t bench;         // the bench the key is for, as its bench file names it
  char key_id[KEY_ID_SIZE];  // from the first day's key, the same on every later day
  char day[DAY_TEXT_SIZE];   // the day whose key this is
  unsigned char key[SHA256_SIZE];
};

constexpr std::size_t BENCH_KEY_REASON_SIZE = 512;
using bench_key_reason_t = char[BENCH_KEY_REASON_SIZE];

// How a key file was found.
enum bench_key_found_t {
  KEY_FOUND,    // read, and its own
  KEY_MISSING,  // there is no file at the path: rows are written unsealed
  KEY_REFUSED   // others may read it, it is not a key file, or it cannot be read: the reason
};

// Reads the key file at path.
bench_key_found_t bench_key_read(const char* path, bench_key_t* key, bench_key_reason_t* reason);

// A new random key of the bench (by the name rule) for the day, in memory
// only; false when the random generator gives none.
bool bench_key_new(const char* bench, const char* day, bench_key_t* key);

// Makes the key file of the bench at path with a new random key of the day
// (refused when a file is there already), and gives the key.
bool bench_key_create(const char* path, const char* bench, const char* day, bench_key_t* key,
                      bench_key_reason_t* reason);

// Works the key forward to the day, one HMAC per day; a key at or past the
// day is left as it is.
void bench_key_forward(bench_key_t* key, const char* day);

// Replaces a day's key by the next day's; the one step of every key's way
// forward, the bench's and the key register's alike.
void bench_key_next_day(unsigned char (&key)[SHA256_SIZE]);

// The key id of a first day's key, zero-terminated.
void bench_key_id_of(const unsigned char (&first_key)[SHA256_SIZE], char (&id)[KEY_ID_SIZE]);

// The seal of a row of the key's day, in hexadecimal: the HMAC-SHA256,
// keyed by the day's key, of the previous line's last characters, the row
// up to the comma before key_id, key_id, ",", seal_day and "," (record.h).
void bench_key_seal(const bench_key_t& key, const char* previous, std::size_t previous_length,
                    const char* row, std::size_t row_length, char (&seal)[SHA256_HEX_SIZE]);

// Replaces the key file at path by one that holds the key, as the file's
// comment above says; false, with the reason, when it cannot be.
bool bench_key_replace(const char* path, const bench_key_t& key, bench_key_reason_t* reason);

// The line of the key for the quality department's key register, without
// its line break: "bench,key_id,first_day,first_day_key,last_day", the key
// in 64 hexadecimal digits and last_day empty (key is its first day's).
constexpr std::size_t KEY_REGISTER_LINE_SIZE = 256;
void bench_key_register_line(const bench_key_t& key, char (&line)[KEY_REGISTER_LINE_SIZE]);

// The header of the key register, without its line break.
constexpr char KEY_REGISTER_HEADER[] = "bench,key_id,first_day,first_day_key,last_day";

#endif  // VANTREL_BENCH_KEY_H
