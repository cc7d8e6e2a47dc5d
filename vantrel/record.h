// The test record: a CSV file (RFC 4180, CR LF, ASCII) to which every test
// that was started (its serial number accepted) appends one row, PASSED,
// FAILED or ABORTED, so that a quality system keeps, per serial number,
// what was measured, what judged it and what the verdict was.
//
// Nothing claimed recorded is ever lost, nothing is recorded twice and no
// row is torn. Each row is appended by itself: open, lock, check, one
// write, sync, unlock, close, so that a file renamed, moved or rotated
// between tests is never written blind. The check holds the file's first
// line to the header, which is written with the first row of an empty file
// (or of one that holds part of a header only: a first write cut short),
// and gives a torn last line its line break. An attempt that fails after
// its write (the write itself, or a sync) is cut back under the lock, so
// that a row the operator is told was not recorded is not in the file.
//
// Every row ends in chain_sha256: the SHA-256 of the last 64 characters of
// the line before it (all of it when shorter; for a whole row that is its
// chain_sha256) and of its own bytes up to the comma before the field. So
// no two rows are alike, and a row changed, removed, inserted or moved
// anywhere before the last breaks the chain at the next one.
#ifndef VANTREL_RECORD_H
#define VANTREL_RECORD_H

#include <cstddef>
#include <cstdint>

#include "vantrel/host.h"
#include "vantrel/sha256.h"
#include "vantrel/vantrel.h"

// The header row, without its CR LF.
constexpr char RECORD_HEADER[] =
    "started_at,recorded_at,station,operator,unit,part_number,serial_number,side,pressure_unit,"
    "density_corrected,airflow_lb_min,static_inlet_pressure,barometric_pressure_mbar,"
    "air_temperature_c,corrected_static_inlet_pressure,max_allowed_pressure_drop,result,"
    "refused_entries,program_version,platform,catalogue_sha256,chain_sha256";

// The header of the records of version 1.1, which had no chain: refused by
// --record, read by --check.
constexpr char RECORD_HEADER_1_1[] =
    "recorded_at,station,operator,unit,part_number,serial_number,side,pressure_unit,"
    "density_corrected,airflow_lb_min,static_inlet_pressure,barometric_pressure_mbar,"
    "air_temperature_c,corrected_static_inlet_pressure,max_allowed_pressure_drop,result,"
    "program_version,catalogue_sha256";

// How a test ended, as its row says.
enum record_result_t { RESULT_PASSED, RESULT_FAILED, RESULT_ABORTED };

// The result column's words.
constexpr const char* result_name(record_result_t result) {
  return result == RESULT_PASSED ? "PASSED" : result == RESULT_FAILED ? "FAILED" : "ABORTED";
}

// What one row records: the test's values as far as they were accepted,
// and who, where and with what. A field not reached by an aborted test is
// empty in its row, as are its limit and corrected pressure.
struct record_values_t {
  const char* started_at;   // host_local_time when the serial number was accepted
  const char* recorded_at;  // host_local_time when the verdict was printed or the test quit
  const char* station;      // host_name
  const char* operator_name;
  const heat_exchanger_data_t* unit;
  const heat_exchanger_type_data_t* part_number;
  const char* serial_number;       // its letters folded to capitals
  const air_passage_data_t* side;  // nullptr: the test ended at the side menu
  // How many of the readings were accepted, in the order they are asked:
  // the airflow, the static inlet pressure, then on a corrected side the
  // barometric pressure and the air temperature.
  int readings;
  double airflow, airflow_pressure, barometric_pressure, airflow_temperature;
  double corrected_airflow_pressure, pressure_drop_limit;  // a PASSED or FAILED test's
  record_result_t result;
  const char* refused_entries;
  const char* program_version;
  const char* platform;
  const char* catalogue_sha256;
};

// One row as it is made: its bytes up to and including the comma before
// chain_sha256, which is worked out under the lock from the line it
// follows, and the room for that field and the CR LF.
constexpr std::size_t RECORD_ROW_SIZE = 4096;
constexpr std::size_t RECORD_CHAIN_SIZE = SHA256_HEX_SIZE - 1;

// The most of a line that the chain of the row after it takes.
constexpr std::size_t RECORD_CHAIN_TAIL = 64;
struct record_row_t {
  char text[RECORD_ROW_SIZE];
  std::size_t length;  // 0: the values did not fit
};

// Why a file could not be checked or a row not appended, for the operator.
constexpr std::size_t RECORD_REASON_SIZE = 512;
using record_reason_t = char[RECORD_REASON_SIZE];

// Writes the reason: what failed on the file (and after its path), and the
// system's words for the last failure of the host's calls.
void record_say(record_reason_t* reason, const char* what, const char* path,
                const char* after = "");

// Opens the file (creating it when it is missing) and checks that it is
// empty or begins with the header; writes nothing. False, with the reason
// (a record of version 1.1 among them).
bool record_check(const char* path, record_reason_t* reason);

// The row of one test's values.
void record_make_row(record_row_t* row, const record_values_t& values);

// How an attempt to append a row ended.
enum record_append_t {
  APPEND_DONE,           // the row is on the disk
  APPEND_FAILED,         // it is not in the file
  APPEND_FAILED_IN_FILE  // it failed after a write that could not be taken back
};

// What the attempts to append one row have left in the file: zero before
// the first, then handed to record_append again with every retry.
struct record_attempt_t {
  bool left_in_file;  // an attempt failed after a write it could not take back
  uint64_t row_at;    // where in the file that attempt's row began
};

// Appends the row, with its chain_sha256. After an attempt that left its
// row in the file, the row is not written again when the file's last line
// is that row, where the attempt wrote it, its chain holding to the line
// before it: a row of the same bytes before it (two tests alike in the
// same second) is another test's.
record_append_t record_append(const char* path, const record_row_t& row, record_attempt_t* attempt,
                              record_reason_t* reason);

// The chain_sha256 of a row whose bytes up to the comma before it are row,
// after the line whose text (without its line break) ends in previous:
// the SHA-256 of previous's last 64 characters (all, when shorter, after
// its last line feed if it holds one) and of row.
void record_chain(const char* previous, std::size_t previous_length, const char* row,
                  std::size_t row_length, char (&hex)[SHA256_HEX_SIZE]);

#endif  // VANTREL_RECORD_H
