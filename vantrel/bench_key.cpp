// The bench's key file as bench_key.h describes it: made, read and held to
// its form and its owner, moved forward a day at a time, replaced whole,
// and named in the key register. Every file operation goes through
// host.h; every reason is one line, "PATH: what".
//
// Assumptions: the crypto library is started (the key is drawn from its
// random generator, and moved forward by its HMAC); paths are at most
// BENCH_KEY_PATH_MAX bytes.
#include "vantrel/bench_key.h"

#include <cstdio>
#include <cstring>

#include "vantrel/host.h"

namespace {

constexpr char FIRST_LINE[] = "heat_exchander_airflow_pressure_drop bench key";
constexpr std::size_t KEY_HEX_LENGTH = 2 * SHA256_SIZE;
constexpr std::size_t KEY_ID_LENGTH = KEY_ID_SIZE - 1;
constexpr std::size_t BENCH_KEY_PATH_MAX = 4096;

// The longest key file: its five lines at their longest, each with CR LF.
constexpr std::size_t LINE_END_LENGTH = 2;
constexpr std::size_t KEY_FILE_SIZE_MAX =
    (sizeof FIRST_LINE - 1) + (sizeof "bench=" - 1) + NAME_LENGTH_MAX + (sizeof "key_id=" - 1) +
    KEY_ID_LENGTH + (sizeof "day=" - 1) + DAY_TEXT_LENGTH + (sizeof "key=" - 1) + KEY_HEX_LENGTH +
    5 * LINE_END_LENGTH;
using key_file_text_t = char[KEY_FILE_SIZE_MAX + 1];

// Writes "PATH: what" and the rest of the words as the reason; false, for
// returning.
bool refuse(bench_key_reason_t* reason, const char* path, const char* what, const char* more = "") {
  (void)std::snprintf(*reason, sizeof *reason, "%s: %s%s", path, what, more);
  return false;
}

// Refuses with the host's reason for its last failed call after the words.
bool refuse_for_host(bench_key_reason_t* reason, const char* path, const char* what) {
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  return refuse(reason, path, what, error);
}

// The key file's text for the key; its length, or 0 when it does not fit
// (a bench name beyond the name rule's).
std::size_t key_file_text(const bench_key_t& key, key_file_text_t& text) {
  char hex[SHA256_HEX_SIZE];
  hex_of(key.key, SHA256_SIZE, hex);
  const int n =
      std::snprintf(text, sizeof text, "%s\r\nbench=%s\r\nkey_id=%s\r\nday=%s\r\nkey=%s\r\n",
                    FIRST_LINE, key.bench, key.key_id, key.day, hex);
  return n > 0 && static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : 0;
}

// Writes the text into the file just created, syncs and closes it; false,
// with the reason, when any of it fails (the file is closed all the same).
bool write_whole(host_file_t* file, const char* path, const char* text, std::size_t length,
                 bench_key_reason_t* reason) {
  std::size_t written = 0;
  const bool done = host_append(file, 0, text, length, &written) && host_sync(file);
  if (!done) (void)refuse_for_host(reason, path, "cannot be written: ");
  const bool closed = host_close(file);
  if (done && !closed) (void)refuse_for_host(reason, path, "cannot be closed: ");
  return done && closed;
}

// True for length lower-case hexadecimal digits.
bool is_hex(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; i++)
    if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
  return true;
}

// The key file's lines as they are read, one after the other.
struct lines_t {
  const char* at;
  const char* end;
};

// Takes the next line if it begins with name and ends in CR LF: its value
// (what follows the name) and the value's length.
bool take_line(lines_t* lines, const char* name, const char** value, std::size_t* length) {
  const std::size_t name_length = std::strlen(name);
  const std::size_t left = static_cast<std::size_t>(lines->end - lines->at);
  if (left < name_length || std::memcmp(lines->at, name, name_length) != 0) return false;
  const char* start = lines->at + name_length;
  for (const char* c = start; c < lines->end; c++) {
    if (*c == '\r' || *c == '\n') {
      if (*c != '\r' || c + 1 == lines->end || c[1] != '\n') return false;
      *value = start;
      *length = static_cast<std::size_t>(c - start);
      lines->at = c + 2;
      return true;
    }
  }
  return false;  // no line end
}

// Reads the key file's text into key; false, with why, when it is not a
// key file of this form.
bool parse_key_file(const char* text, std::size_t size, bench_key_t* key, const char* path,
                    bench_key_reason_t* reason) {
  lines_t lines = {text, text + size};
  const char* value = nullptr;
  std::size_t length = 0;
  if (!take_line(&lines, FIRST_LINE, &value, &length) || length != 0)
    return refuse(reason, path, "not a bench key file of this program (line 1)");
  if (!take_line(&lines, "bench=", &value, &length) || !is_accepted_name(value, length))
    return refuse(reason, path, "not a bench key file: line 2 is not bench= and a bench name");
  std::memcpy(key->bench, value, length);
  key->bench[length] = '\0';
  if (!take_line(&lines, "key_id=", &value, &length) || length != KEY_ID_LENGTH ||
      !is_hex(value, length))
    return refuse(reason, path,
                  "not a bench key file: line 3 is not key_id= and 16 lower-case hexadecimal "
                  "digits");
  std::memcpy(key->key_id, value, length);
  key->key_id[length] = '\0';
  if (!take_line(&lines, "day=", &value, &length) || !is_day_text(value, length))
    return refuse(reason, path, "not a bench key file: line 4 is not day= and a date, 2026-12-31");
  std::memcpy(key->day, value, length);
  key->day[length] = '\0';
  if (!take_line(&lines, "key=", &value, &length) || length != KEY_HEX_LENGTH ||
      !bytes_of_hex(value, SHA256_SIZE, key->key))
    return refuse(reason, path,
                  "not a bench key file: line 5 is not key= and 64 lower-case hexadecimal digits");
  if (lines.at != lines.end)
    return refuse(reason, path, "not a bench key file: it goes on after its fifth line");
  return true;
}

// Reads the whole of the open file, which is at most KEY_FILE_SIZE_MAX
// bytes, into text; its size, or false with the reason.
bool read_whole(const host_file_t& file, const char* path, key_file_text_t& text, std::size_t* size,
                bench_key_reason_t* reason) {
  uint64_t file_size = 0;
  if (!host_size(&file, &file_size)) return refuse_for_host(reason, path, "cannot be read: ");
  if (file_size > KEY_FILE_SIZE_MAX)
    return refuse(reason, path, "not a bench key file: it is longer than a key file can be");
  if (!host_read_at(&file, 0, text, static_cast<std::size_t>(file_size), size))
    return refuse_for_host(reason, path, "cannot be read: ");
  if (*size != file_size) return refuse(reason, path, "cannot be read: it changed while read");
  return true;
}

// Makes the file at path, which must not be there, owner-only, with the
// key's text, synced and closed; on any failure nothing is left at path.
bool write_new_file(const char* path, const bench_key_t& key, bench_key_reason_t* reason) {
  key_file_text_t text;
  const std::size_t length = key_file_text(key, text);
  if (length == 0) return refuse(reason, path, "the key does not fit a key file");
  host_file_t file{};
  if (!host_create_owner_only(&file, path))
    return refuse_for_host(reason, path, "cannot be created: ");
  if (write_whole(&file, path, text, length, reason)) return true;
  (void)host_remove(path);  // made here, and not whole
  return false;
}

}  // namespace

bench_key_found_t bench_key_read(const char* path, bench_key_t* key, bench_key_reason_t* reason) {
  host_file_t file{};
  if (!host_open_to_read(&file, path)) {
    if (host_no_file_at(path)) return KEY_MISSING;
    (void)refuse_for_host(reason, path, "cannot be read: ");
    return KEY_REFUSED;
  }
  // Held to its owner before a byte of it is read.
  char why[HOST_WHY_TEXT_SIZE];
  key_file_text_t text;
  std::size_t size = 0;
  bench_key_t found{};
  bool good = host_is_owner_only(&file, why) || refuse(reason, path, why);
  good = good && read_whole(file, path, text, &size, reason) &&
         parse_key_file(text, size, &found, path, reason);
  if (!host_close(&file) && good) good = refuse_for_host(reason, path, "cannot be closed: ");
  if (!good) return KEY_REFUSED;
  *key = found;
  return KEY_FOUND;
}

bool bench_key_new(const char* bench, const char* day, bench_key_t* key) {
  *key = bench_key_t{};
  (void)std::snprintf(key->bench, sizeof key->bench, "%s", bench);
  (void)std::snprintf(key->day, sizeof key->day, "%s", day);
  if (!crypto_random(key->key, SHA256_SIZE)) return false;
  bench_key_id_of(key->key, key->key_id);
  return true;
}

bool bench_key_create(const char* path, const char* bench, const char* day, bench_key_t* key,
                      bench_key_reason_t* reason) {
  const std::size_t bench_length = std::strlen(bench);
  if (!is_accepted_name(bench, bench_length))
    return refuse(reason, path, "no key made: the bench's name is not one the name rule accepts");
  if (!is_day_text(day, std::strlen(day)))
    return refuse(reason, path, "no key made: the day is not a date, 2026-12-31");
  bench_key_t made{};
  if (!bench_key_new(bench, day, &made))
    return refuse(reason, path, "no key made: the random generator is not started");
  if (!write_new_file(path, made, reason)) return false;
  if (!host_sync_folder(path)) {
    (void)refuse_for_host(reason, path, "cannot save its folder to the disk: ");
    (void)host_remove(path);
    return false;
  }
  *key = made;
  return true;
}

void bench_key_forward(bench_key_t* key, const char* day) {
  const long from = day_number(key->day);
  const long to = day_number(day);
  // Bounded by the days between two dates of four-digit years.
  for (long d = from; d < to; d++) bench_key_next_day(key->key);
  if (to > from) day_text_of(to, key->day);
}

void bench_key_next_day(unsigned char (&key)[SHA256_SIZE]) {
  static constexpr char NEXT_DAY[] = "next day";
  const crypto_piece_t piece = {NEXT_DAY, sizeof NEXT_DAY - 1};
  unsigned char next[SHA256_SIZE];
  hmac_sha256_pieces(key, SHA256_SIZE, &piece, 1, next);
  std::memcpy(key, next, SHA256_SIZE);
}

void bench_key_id_of(const unsigned char (&first_key)[SHA256_SIZE], char (&id)[KEY_ID_SIZE]) {
  char hex[SHA256_HEX_SIZE];
  sha256_of(first_key, SHA256_SIZE, hex);
  std::memcpy(id, hex, KEY_ID_LENGTH);
  id[KEY_ID_LENGTH] = '\0';
}

void bench_key_seal(const bench_key_t& key, const char* previous, std::size_t previous_length,
                    const char* row, std::size_t row_length, char (&seal)[SHA256_HEX_SIZE]) {
  const crypto_piece_t pieces[] = {{previous, previous_length},           {row, row_length},
                                   {key.key_id, std::strlen(key.key_id)}, {",", 1},
                                   {key.day, std::strlen(key.day)},       {",", 1}};
  unsigned char mac[SHA256_SIZE];
  hmac_sha256_pieces(key.key, sizeof key.key, pieces, sizeof pieces / sizeof pieces[0], mac);
  hex_of(mac, sizeof mac, seal);
}

bool bench_key_replace(const char* path, const bench_key_t& key, bench_key_reason_t* reason) {
  char temporary[BENCH_KEY_PATH_MAX + 32];
  const int n = std::snprintf(temporary, sizeof temporary, "%s.%lu.tmp", path, host_process_id());
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof temporary)
    return refuse(reason, path, "not replaced: its path is too long");
  if (!write_new_file(temporary, key, reason)) return false;
  if (!host_rename_over(temporary, path)) {
    (void)refuse_for_host(reason, path, "not replaced: ");
    (void)host_remove(temporary);
    return false;
  }
  if (!host_sync_folder(path))
    return refuse_for_host(reason, path, "replaced, but its folder cannot be saved to the disk: ");
  return true;
}

void bench_key_register_line(const bench_key_t& key, char (&line)[KEY_REGISTER_LINE_SIZE]) {
  char hex[SHA256_HEX_SIZE];
  hex_of(key.key, SHA256_SIZE, hex);
  // At most 40 + 16 + 10 + 64 characters and four commas: it always fits.
  (void)std::snprintf(line, sizeof line, "%s,%s,%s,%s,", key.bench, key.key_id, key.day, hex);
}
