// The seals of a record held to the quality department's key register
// (--check FILE --keys REGISTER). The register is the CSV of the lines that
// --new-bench-key printed, under the header
// bench,key_id,first_day,first_day_key,last_day, last_day empty while a key
// is in use. A sealed row's key must be in it, of the row's station, in use
// on the row's day (its recorded_at's local date, which its seal_day must
// be), and its seal the HMAC-SHA256 of that day's key, which is worked
// forward from the first day's one HMAC a day and kept for the next row.
// Every row whose station had a key in use on its day must be sealed.
//
// Assumptions: at most AUDIT_KEYS_MAX keys; the library of crypto.h is
// started.
#ifndef VANTREL_AUDIT_SEALS_H
#define VANTREL_AUDIT_SEALS_H

#include <cstddef>
#include <cstdint>

#include "vantrel/audit_findings.h"
#include "vantrel/csv.h"
#include "vantrel/record_columns.h"

constexpr std::size_t AUDIT_KEYS_MAX = 1024;
constexpr std::size_t AUDIT_SEALS_REASON_SIZE = 512;

// Reads the register at path; false, with the reason naming its line, when
// it cannot be read or a line of it is not a register line.
bool audit_seals_read(const char* path, char (&reason)[AUDIT_SEALS_REASON_SIZE]);

// Forgets the register: the seals are not verified.
void audit_seals_none();

// True when a register was read.
bool audit_seals_verified();

// A row, as the seals see it: its format, fields, line text (without its
// break) and its length, the last characters of the row it follows, and
// the local date of its recorded_at as a day number (-1 where it is no
// time).
struct audit_sealed_row_t {
  record_format_t format;
  const csv_field_t* fields;
  const char* text;
  std::size_t length;
  const char* previous;
  std::size_t previous_length;
  long day;
};

// Holds the row's seal to the register (when one was read), naming each
// fault as a finding at the place; counts the rows that are not sealed.
void audit_seals_check(const audit_place_t& place, const audit_sealed_row_t& row);

// What was counted: the rows sealed, those whose seal the register held
// to be right, and those not sealed.
uint64_t audit_seals_sealed();
uint64_t audit_seals_held();
uint64_t audit_seals_unsealed();

#endif  // VANTREL_AUDIT_SEALS_H
