// The findings of --check: each one line on standard output, with the line
// of the record it is about, the serial number of that line's row where it
// has one, and what was found; each with a stable code, for the quality
// system's findings.csv; and counted, since any finding at all makes the
// check's status 1.
#ifndef VANTREL_AUDIT_FINDINGS_H
#define VANTREL_AUDIT_FINDINGS_H

#include <cstdint>

#include "vantrel/csv.h"

// The kinds of finding, each with its code in findings.csv.
enum finding_code_t : uint8_t {
  FINDING_TORN_LINE,
  FINDING_TORN_HEADER,
  FINDING_LINE_ENDING,
  FINDING_REWRITTEN_HEADER,
  FINDING_LONG_LINE,
  FINDING_FIELD_COUNT,
  FINDING_FORMAT,
  FINDING_NO_CHAIN,
  FINDING_CHAIN_BREAK,
  FINDING_UNKNOWN_SIDE,
  FINDING_SIDE_MISMATCH,
  FINDING_OUTSIDE_RANGE,
  FINDING_VERDICT_DIFFERS,
  FINDING_UNKNOWN_DIGEST,
  FINDING_UNIDENTIFIED_BUILD,
  FINDING_STARTED_AFTER_RECORDED,
  FINDING_CLOCK_SET_BACK,
  FINDING_INSTRUMENT_OVERDUE,
  FINDING_SERIAL_TWO_PART_NUMBERS,
  FINDING_REFERS_TO_NO_ROW,
  FINDING_VOID_OF_NO_ROW,
  FINDING_VOID_OF_VOID,
  FINDING_VOID_OF_VOIDED,
  FINDING_UNSEALED,
  FINDING_UNKNOWN_KEY,
  FINDING_WRONG_BENCH,
  FINDING_WRONG_SEAL_DAY,
  FINDING_KEY_NOT_IN_USE,
  FINDING_SEAL_MISMATCH,
  FINDING_COUNT
};

// The codes, as findings.csv and the README name them.
constexpr const char* FINDING_CODES[FINDING_COUNT] = {
    "torn_line",
    "torn_header",
    "line_ending",
    "rewritten_header",
    "line_too_long",
    "field_count",
    "field_format",
    "no_chain",
    "chain_break",
    "unknown_side",
    "side_mismatch",
    "outside_range",
    "verdict_differs",
    "unknown_digest",
    "unidentified_build",
    "started_after_recorded",
    "clock_set_back",
    "instrument_overdue",
    "serial_two_part_numbers",
    "refers_to_no_row",
    "void_of_no_row",
    "void_of_void",
    "void_of_voided",
    "unsealed",
    "unknown_key",
    "wrong_bench",
    "wrong_seal_day",
    "key_not_in_use",
    "seal_mismatch",
};

// Where a finding is: the line, and its row's serial number field (empty,
// or beyond the name rule's length, when there is none to name).
struct audit_place_t {
  uint64_t line;
  csv_field_t serial;
};

// What takes a finding besides its count: its line, its code and its text
// after "line N, serial S: ".
struct audit_finding_listener_t {
  void (*take)(void* context, uint64_t line, finding_code_t code, const char* text);
  void* context;
};

// Where the findings of a check go: printed on standard output, as records
// of findings.csv to csv (its header written here), to a listener; each
// where it is not nullptr (or false).
struct audit_findings_to_t {
  bool print;
  const byte_sink_t* csv;
  const audit_finding_listener_t* listener;
};

// Starts the findings of a check.
void audit_findings_start(const audit_findings_to_t& to);

// Whether the findings from now on go where audit_findings_start said, or
// are counted alone (the rows of other units than the one a check is for).
void audit_findings_keep(bool keep);

// Prints one finding, as a printf format and its arguments: a format
// rather than a parameter pack, so that the compiler holds every call's
// arguments to it.
__attribute__((format(printf, 3, 4))) void audit_finding(const audit_place_t& place,
                                                         finding_code_t code, const char* format,
                                                         ...);

// How many findings there were, in all.
uint64_t audit_findings_count();

// The last line that had a finding (0 for none).
uint64_t audit_findings_last_line();

#endif  // VANTREL_AUDIT_FINDINGS_H
