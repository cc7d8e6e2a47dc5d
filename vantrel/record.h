// The test record: a CSV file (RFC 4180, CR LF, ASCII) to which every
// completed test appends one row, so that a quality system keeps, per serial
// number, what was measured, what judged it and what the verdict was.
//
// Nothing claimed recorded is ever lost, nothing is recorded twice and no
// row is torn. Each row is appended by itself: open, lock, check, one
// write, sync, unlock, close, so that a file renamed, moved or rotated
// between tests is never written blind. The check holds the file's first
// line to the header, which is written with the first row of an empty file
// (or of one that holds part of a header only: a first write cut short),
// and gives a torn last line its line break. An attempt that fails after
// its write (the write itself, or a sync) is cut back under the lock, so
// that a row the operator is told was not recorded is not in the file; a
// retry first looks whether its row is already the last line (left by an
// attempt that could not even be cut back).
#ifndef VANTREL_RECORD_H
#define VANTREL_RECORD_H

#include <cstddef>

#include "vantrel/host.h"
#include "vantrel/vantrel.h"

// The header row, without its CR LF.
constexpr char RECORD_HEADER[] =
    "recorded_at,station,operator,unit,part_number,serial_number,side,pressure_unit,"
    "density_corrected,airflow_lb_min,static_inlet_pressure,barometric_pressure_mbar,"
    "air_temperature_c,corrected_static_inlet_pressure,max_allowed_pressure_drop,result,"
    "program_version,catalogue_sha256";

// What one row records: the test's values as they were judged, and who,
// where and with what.
struct record_values_t {
  const char* recorded_at;  // host_local_time when the verdict was printed
  const char* station;      // host_name
  const char* operator_name;
  const heat_exchanger_data_t* unit;
  const heat_exchanger_type_data_t* part_number;
  const char* serial_number;
  const air_passage_data_t* side;
  double airflow, airflow_pressure, barometric_pressure, airflow_temperature;
  double corrected_airflow_pressure, pressure_drop_limit;
  bool passed;
  const char* program_version;
  const char* catalogue_sha256;
};

// One row with its CR LF, as it is appended.
constexpr std::size_t RECORD_ROW_SIZE = 2048;
struct record_row_t {
  char text[RECORD_ROW_SIZE];
  std::size_t length;  // 0: the values did not fit
};

// Why a file could not be checked or a row not appended, for the operator.
constexpr std::size_t RECORD_REASON_SIZE = 512;
using record_reason_t = char[RECORD_REASON_SIZE];

// Opens the file (creating it when it is missing) and checks that it is
// empty or begins with the header; writes nothing. False, with the reason.
bool record_check(const char* path, record_reason_t* reason);

// The row of one test's values.
void record_make_row(record_row_t* row, const record_values_t& values);

// Appends the row. retry: an earlier attempt of this row failed and may
// have reached the file, so the row is written only when it is not already
// the file's last line. True once the row is on the disk.
bool record_append(const char* path, const record_row_t& row, bool retry, record_reason_t* reason);

#endif  // VANTREL_RECORD_H
