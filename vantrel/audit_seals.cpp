// The key register and the seals held to it. Each key keeps the day its
// worked-forward key has reached and an HMAC of that day's key, so that a
// record's rows, which come day after day, cost one HMAC each and one more
// per day a key moves forward; a row of an earlier day than the one
// reached starts again from the first day.
#include "vantrel/audit_seals.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "vantrel/bench_key.h"
#include "vantrel/crypto.h"
#include "vantrel/host.h"
#include "vantrel/name_rule.h"
#include "vantrel/record_fields.h"
#include "vantrel/time_text.h"

namespace {

// One key of the register, and how far it was worked forward.
struct register_key_t {
  name_text_t bench;
  char key_id[KEY_ID_SIZE];
  long first_day, last_day;  // day numbers; last_day -1 while in use
  unsigned char first_key[SHA256_SIZE];
  long day;  // the day the working key is of, or -1 before the first row
  unsigned char key[SHA256_SIZE];
  hmac_sha256_t seal;  // keyed by the working key
};

register_key_t keys[AUDIT_KEYS_MAX];
std::size_t key_count = 0;
bool verified = false;
uint64_t sealed_rows = 0, held_rows = 0, unsealed_rows = 0;

// The field of the column in the row's format (which has it).
const csv_field_t& field(const audit_sealed_row_t& row, record_column_t column) {
  return row.fields[RECORD_LAYOUTS[row.format].position[column]];
}

// A field's text, zero-terminated, into the buffer of that size; false when
// it does not fit.
bool text_of(const csv_field_t& field, char* text, std::size_t size) {
  if (field.length >= size) return false;
  std::memcpy(text, field.text, field.length);
  text[field.length] = '\0';
  return true;
}

// Reads one register line's fields into a key; the reason when it is no
// register line.
const char* read_key(const csv_field_t* fields, int count, register_key_t* key) {
  if (count != 5) return "not five fields";
  char first_day[DAY_TEXT_SIZE], last_day[DAY_TEXT_SIZE];
  if (!text_of(fields[0], key->bench, sizeof key->bench) ||
      !is_accepted_name(key->bench, fields[0].length))
    return "no bench name as the name rule has it";
  if (fields[1].length != KEY_ID_SIZE - 1 || !record_is_hex(fields[1]) ||
      !text_of(fields[1], key->key_id, sizeof key->key_id))
    return "no key_id of 16 lower-case hexadecimal digits";
  if (!text_of(fields[2], first_day, sizeof first_day) || !is_day_text(first_day, fields[2].length))
    return "no first_day as YYYY-MM-DD";
  if (!record_is_digest(fields[3]) || !bytes_of_hex(fields[3].text, SHA256_SIZE, key->first_key))
    return "no first_day_key of 64 lower-case hexadecimal digits";
  key->first_day = day_number(first_day);
  key->last_day = -1;
  if (fields[4].length > 0) {
    if (!text_of(fields[4], last_day, sizeof last_day) || !is_day_text(last_day, fields[4].length))
      return "a last_day that is not YYYY-MM-DD";
    key->last_day = day_number(last_day);
    if (key->last_day < key->first_day) return "a last_day before its first_day";
  }
  // The key_id is the start of the first key's digest: a line copied wrong
  // shows here, not as every row's seal failing.
  char id[KEY_ID_SIZE];
  bench_key_id_of(key->first_key, id);
  if (std::strcmp(id, key->key_id) != 0)
    return "a key_id that is not the start of the SHA-256 of its first_day_key";
  key->day = -1;
  key->seal.handle = nullptr;
  return nullptr;
}

// The key of the id, or nullptr.
register_key_t* key_of(const csv_field_t& id) {
  for (std::size_t i = 0; i < key_count; i++)
    if (record_field_is(id, keys[i].key_id)) return &keys[i];
  return nullptr;
}

// True when the station had a key in use on the day (a day number).
bool station_keyed_on(const csv_field_t& station, long day) {
  for (std::size_t i = 0; i < key_count; i++)
    if (record_field_is(station, keys[i].bench) && keys[i].first_day <= day &&
        (keys[i].last_day < 0 || day <= keys[i].last_day))
      return true;
  return false;
}

// Brings the key's working key to the day (on or after its first day).
void work_forward(register_key_t* key, long day) {
  if (key->day < 0 || day < key->day) {
    std::memcpy(key->key, key->first_key, SHA256_SIZE);
    key->day = key->first_day;
  } else if (day == key->day && key->seal.handle != nullptr) {
    return;
  }
  for (; key->day < day; key->day++) bench_key_next_day(key->key);
  hmac_sha256_end(&key->seal);
  hmac_sha256_start(&key->seal, key->key, SHA256_SIZE);
}

// Holds a sealed row's seal to its key.
void check_seal(const audit_place_t& place, const audit_sealed_row_t& row, long day) {
  const csv_field_t& key_id = field(row, COLUMN_KEY_ID);
  const csv_field_t& station = field(row, COLUMN_STATION);
  const csv_field_t& seal_day = field(row, COLUMN_SEAL_DAY);
  const csv_field_t& seal = field(row, COLUMN_SEAL);
  register_key_t* key = key_of(key_id);
  if (key == nullptr) {
    audit_finding(place, FINDING_UNKNOWN_KEY, "sealed with key %.*s, which the register has not",
                  static_cast<int>(key_id.length), key_id.text);
    return;
  }
  if (!record_field_is(station, key->bench)) {
    audit_finding(place, FINDING_WRONG_BENCH, "sealed with bench %s's key %s, at station %.*s",
                  key->bench, key->key_id, static_cast<int>(station.length), station.text);
    return;
  }
  const csv_field_t& recorded_at = field(row, COLUMN_RECORDED_AT);
  if (seal_day.length != DAY_TEXT_LENGTH ||
      std::memcmp(seal_day.text, recorded_at.text, DAY_TEXT_LENGTH) != 0) {
    audit_finding(place, FINDING_WRONG_SEAL_DAY,
                  "seal_day %.*s is not the day it was recorded, %.*s",
                  static_cast<int>(seal_day.length), seal_day.text,
                  static_cast<int>(DAY_TEXT_LENGTH), recorded_at.text);
    return;
  }
  if (day < key->first_day || (key->last_day >= 0 && day > key->last_day)) {
    audit_finding(place, FINDING_KEY_NOT_IN_USE,
                  "sealed on %.*s with key %s, which was not in use that day",
                  static_cast<int>(DAY_TEXT_LENGTH), recorded_at.text, key->key_id);
    return;
  }
  work_forward(key, day);
  // The seal covers the row it follows and the row's own bytes up to the
  // comma before the seal. The program never quotes the seal's field, so
  // that it points into the line; a quoted one (a row saved by another
  // program) was read out into other storage, and is no seal of the row.
  const std::less<const char*> before;
  const bool in_line = !before(seal.text, row.text) && !before(row.text + row.length, seal.text);
  unsigned char mac[SHA256_SIZE], recorded[SHA256_SIZE];
  if (in_line) {
    const auto covered = static_cast<std::size_t>(seal.text - row.text);
    const crypto_piece_t pieces[] = {{row.previous, row.previous_length}, {row.text, covered}};
    hmac_sha256_of(&key->seal, pieces, 2, mac);
  }
  if (!in_line || seal.length != 2 * SHA256_SIZE ||
      !bytes_of_hex(seal.text, SHA256_SIZE, recorded) ||
      std::memcmp(mac, recorded, SHA256_SIZE) != 0) {
    audit_finding(place, FINDING_SEAL_MISMATCH,
                  "seal is not the HMAC of the row with bench %s's key of %.*s", key->bench,
                  static_cast<int>(DAY_TEXT_LENGTH), recorded_at.text);
    return;
  }
  held_rows++;
}

}  // namespace

bool audit_seals_read(const char* path, char (&reason)[AUDIT_SEALS_REASON_SIZE]) {
  audit_seals_none();
  host_file_t file{};
  static char text[1 << 20];  // static: kept off the stack; a register is small
  uint64_t size = 0;
  std::size_t got = 0;
  if (!host_open_to_read(&file, path)) {
    char error[HOST_ERROR_TEXT_SIZE];
    host_error_text(error);
    (void)std::snprintf(reason, sizeof reason, "cannot open %s: %s", path, error);
    return false;
  }
  const bool read = host_size(&file, &size) && size < sizeof text &&
                    host_read_at(&file, 0, text, static_cast<std::size_t>(size), &got) &&
                    got == size;
  (void)host_close(&file);
  if (!read) {
    (void)std::snprintf(reason, sizeof reason, "cannot read %s whole", path);
    return false;
  }
  std::size_t line = 0;
  for (std::size_t at = 0; at < got;) {
    line++;
    const void* end = std::memchr(text + at, '\n', got - at);
    std::size_t stop =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : got;
    const std::size_t next = stop + 1;
    if (stop > at && text[stop - 1] == '\r') stop--;
    csv_field_t fields[6];
    static char storage[sizeof text];
    int count = 0;
    const bool split = csv_split(text + at, stop - at, fields, 6, &count, storage);
    const char* wrong = nullptr;
    if (line == 1) {
      if (stop - at != sizeof KEY_REGISTER_HEADER - 1 ||
          std::memcmp(text + at, KEY_REGISTER_HEADER, stop - at) != 0)
        wrong = "not the register's header";
    } else if (stop > at) {  // an empty line is passed over
      if (key_count == AUDIT_KEYS_MAX)
        wrong = "one key more than the check holds";
      else
        wrong = split ? read_key(fields, count, &keys[key_count]) : "not a CSV record";
      if (wrong == nullptr) key_count++;
    }
    if (wrong != nullptr) {
      (void)std::snprintf(reason, sizeof reason, "%s:%zu: %s", path, line, wrong);
      audit_seals_none();
      return false;
    }
    at = next;
  }
  if (line == 0) {
    (void)std::snprintf(reason, sizeof reason, "%s:1: not the register's header", path);
    return false;
  }
  verified = true;
  return true;
}

void audit_seals_none() {
  for (std::size_t i = 0; i < key_count; i++) hmac_sha256_end(&keys[i].seal);
  key_count = 0;
  verified = false;
  sealed_rows = held_rows = unsealed_rows = 0;
}

bool audit_seals_verified() { return verified; }

void audit_seals_check(const audit_place_t& place, const audit_sealed_row_t& row) {
  const bool has_seal = record_has(row.format, COLUMN_SEAL);
  const bool sealed = has_seal && field(row, COLUMN_SEAL).length > 0;
  const csv_field_t& recorded_at = field(row, COLUMN_RECORDED_AT);
  if (sealed)
    sealed_rows++;
  else
    unsealed_rows++;
  if (!verified || row.day < 0) return;
  const long day = row.day;
  if (sealed) {
    check_seal(place, row, day);
    return;
  }
  const csv_field_t& station = field(row, COLUMN_STATION);
  if (station_keyed_on(station, day))
    audit_finding(place, FINDING_UNSEALED,
                  "not sealed, though station %.*s had a key in use on %.*s",
                  static_cast<int>(station.length), station.text, static_cast<int>(DAY_TEXT_LENGTH),
                  recorded_at.text);
}

uint64_t audit_seals_sealed() { return sealed_rows; }

uint64_t audit_seals_held() { return held_rows; }

uint64_t audit_seals_unsealed() { return unsealed_rows; }
