// The bench file (--bench FILE): a TOML file that the quality department
// keeps for one bench, holding its name, its record, its key file, the
// folder for its units' reports, its operators and its calibrated
// instruments. It is read whole, with toml++, before anything is shown; a
// file that cannot be read, is not TOML, has a key it does not know (a typo
// must not pass unseen), lacks one, or breaks a rule is refused with one
// line: "FILE:LINE:COLUMN: reason" where a position exists, else
// "FILE: reason".
//
// clang-format off
// The keys:
//   bench = 'BENCH-3'                     1 to 40 characters by the name rule
//   record = 'D:\records\bench-3.csv'     the record the bench appends to
//   key = 'bench-3.key'                   the bench's key file (bench_key.h)
//   reports = 'reports'                   optional: a folder for the units' reports
//   [[operator]]                          at least one
//   id = 'JS'                             what the operator types, by the name rule,
//                                         folded to capitals
//   name = 'J. Smith'                     by the name rule
//   [[instrument]]                        at most one per measures and unit
//   id = 'FM-12'                          by the name rule
//   measures = 'airflow'                  airflow, static_inlet_pressure,
//                                         barometric_pressure, air_temperature
//   unit = 'LB/MIN'                       LB/MIN; KPA or PSIG; MBAR; C, as measures says
//   range = [0, 600]                      low and high, in that unit
//   serial_number = 'F12-0042'            by the name rule
//   certificate = 'CAL-2026-0117'         1 to 80 characters of printable ASCII
//   calibration_due = 2027-03-31          a TOML date
// clang-format on
// A relative path is taken from the bench file's folder. A path holding a
// control character is refused at its position (TOML reads a basic string
// "D:\records" as D: CR "ecords" without an error; paths are written as
// literal strings, in single quotes).
#ifndef VANTREL_BENCH_FILE_H
#define VANTREL_BENCH_FILE_H

#include <cstddef>

#include "vantrel/catalogue.h"
#include "vantrel/crypto.h"
#include "vantrel/name_rule.h"
#include "vantrel/time_text.h"

// The units an instrument reads in.
enum bench_unit_t : unsigned char { UNIT_LB_MIN, UNIT_KPA, UNIT_PSIG, UNIT_MBAR, UNIT_C };

// The words of a reading's measures and of a unit, as the bench file
// writes them.
const char* bench_measures_name(reading_t measures);
const char* bench_unit_name(bench_unit_t unit);

// The unit a side's reading is measured in.
bench_unit_t bench_unit_of(const air_passage_data_t& side, reading_t reading);

constexpr std::size_t BENCH_PATH_SIZE = 4096;
// The largest bench file read: a bench holds a few dozen lines; a larger
// file is not one.
constexpr std::size_t BENCH_FILE_SIZE_MAX = std::size_t{1} << 20;  // 1 MB
constexpr std::size_t BENCH_OPERATORS_MAX = 100;
constexpr std::size_t BENCH_INSTRUMENTS_MAX = 5;  // one per measures and unit
constexpr std::size_t CERTIFICATE_LENGTH_MAX = 80;

struct bench_operator_t {
  name_text_t id;  // folded to capitals
  name_text_t name;
};

struct bench_instrument_t {
  name_text_t id;
  reading_t measures;
  bench_unit_t unit;
  double low, high;
  name_text_t serial_number;
  char certificate[CERTIFICATE_LENGTH_MAX + 1];
  char calibration_due[DAY_TEXT_SIZE];  // the last day it may be used
};

struct bench_t {
  name_text_t name;
  char record[BENCH_PATH_SIZE];  // as a path the program opens: a relative one resolved
  char key[BENCH_PATH_SIZE];
  char reports[BENCH_PATH_SIZE];  // empty when the file names none
  bench_operator_t operators[BENCH_OPERATORS_MAX];
  std::size_t operator_count;
  bench_instrument_t instruments[BENCH_INSTRUMENTS_MAX];
  std::size_t instrument_count;
  // Of the file's bytes, as every row names the file it was tested by.
  char sha256[SHA256_HEX_SIZE];
};

constexpr std::size_t BENCH_REASON_SIZE = 1024;
using bench_reason_t = char[BENCH_REASON_SIZE];

// Reads and checks the bench file at path; false, with the reason as one
// line, when it is refused.
bool bench_read(const char* path, bench_t* bench, bench_reason_t* reason);

// The operator of that ID (as typed: it is folded here), or nullptr.
const bench_operator_t* bench_operator(const bench_t& bench, const char* id);

// The instrument that measures the reading in the unit, or nullptr.
const bench_instrument_t* bench_instrument(const bench_t& bench, reading_t measures,
                                           bench_unit_t unit);

#endif  // VANTREL_BENCH_FILE_H
