// The units' ledger of --check: every row of a test (PASSED, FAILED,
// ABORTED) and every VOID, by its unit (a serial number, its letters
// folded, under a part number) and side; at the end one line per unit, in
// the order of its first row in the file, with the state of each of its
// sides as the check itself judged it, and the unit's state.
//
// A side's state comes from its latest row that no VOID has taken back:
// the verdict judged again where the row was judged (the recorded one
// otherwise), IN DOUBT when that row has any finding, ABORTED when its
// test was quit, untested when it has none. A unit takes the first of IN
// DOUBT, FAILED, INCOMPLETE (a side aborted or untested) and PASSED that any
// of its sides has. Each side line counts its tests and names the earlier
// ones: "Cooling Air Side PASSED (line 48; 2 tests, FAILED at line 6)".
//
// A VOID must take back an earlier row that is no VOID and not taken back
// already; a re-test's refers_to must name an earlier row of its unit and
// side; a serial number under a second part number is another unit. Each
// of these is a finding.
//
// Assumptions: at most AUDIT_ROWS_MAX rows, AUDIT_UNITS_MAX units and
// AUDIT_SIDES_MAX sides tested over all of them (beyond that the rest are
// counted, not followed, and said so); part numbers, units' names and side
// names up to 127 characters, at most 1024 part numbers and units' names
// together and 1024 side names.
#ifndef VANTREL_AUDIT_LEDGER_H
#define VANTREL_AUDIT_LEDGER_H

#include <cstddef>
#include <cstdint>

#include "vantrel/audit_findings.h"
#include "vantrel/catalogue.h"
#include "vantrel/csv.h"
#include "vantrel/host.h"
#include "vantrel/record_fields.h"

constexpr std::size_t AUDIT_ROWS_MAX = std::size_t{1} << 20;
constexpr std::size_t AUDIT_UNITS_MAX = 65536;
constexpr std::size_t AUDIT_SIDES_MAX = 4 * AUDIT_UNITS_MAX;

// Empties the ledger, for a check of a new record.
void ledger_start();

// One row as the ledger takes it: its fields that name its unit and side,
// its results, its links and where it is in the file. judged is the
// verdict judged again, or the recorded result where the row was not
// judged.
struct ledger_row_t {
  uint64_t offset;  // where its line begins
  csv_field_t serial, part_number, unit, side, chain, refers_to;
  record_result_t recorded, judged;
};

// Notes the row at the place, after every other finding about its line
// (it is in doubt when there was one; the ledger's own findings are made
// here).
void ledger_note(const audit_place_t& place, const ledger_row_t& row);

// The units, by state, and the units' count.
struct ledger_counts_t {
  uint64_t units, passed, failed, incomplete, in_doubt;
};
ledger_counts_t ledger_counts(const catalogue_index_t& catalogue);

// Prints one line per unit, in the order of its first row: each side of
// the catalogue's part number in menu order (untested ones too), then any
// other side the record names, and the unit's state.
void ledger_print(const catalogue_index_t& catalogue);

// Writes units.csv to the sink: its header, then one record per unit and
// side, the latest row's work order, operator, station and time read back
// from the record at path (of the format); false when the record cannot
// be read again.
bool ledger_write_csv(const catalogue_index_t& catalogue, const char* path, record_format_t format,
                      const byte_sink_t& sink);

// One unit as a report shows it, found by its serial number and part
// number among the units the ledger holds.
constexpr uint32_t LEDGER_NONE = 0xFFFFFFFFU;

// The units of the serial number (its letters folded), in the order of
// their first row: how many, of which at most max are put in found.
std::size_t ledger_units_of(const char* serial, uint32_t* found, std::size_t max);

// The unit's part number, as the record names it.
const char* ledger_part_number(uint32_t unit);

// The unit's state word: PASSED, FAILED, INCOMPLETE or IN DOUBT.
const char* ledger_state(const catalogue_index_t& catalogue, uint32_t unit);

// One side of a unit, as its line in the check's output gives it.
struct ledger_side_t {
  const char* name;
  const char* state;      // PASSED, FAILED, ABORTED, untested or IN DOUBT
  uint64_t latest_line;   // 0 when untested
  uint32_t tests;         // PASSED, FAILED and ABORTED rows no VOID took back
  uint64_t first_failed;  // the line of the first FAILED among them, as judged; 0 for none
};

// Calls visit for each side of the unit: the catalogue's sides of its part
// number in menu order (untested ones too), then any other the record names.
void ledger_sides(const catalogue_index_t& catalogue, uint32_t unit,
                  void (*visit)(void* context, const ledger_side_t& side), void* context);

// One row of a unit, as the ledger took it.
struct ledger_row_view_t {
  uint64_t line, offset;
  const char* side;  // "" for a test quit at the side menu
  record_result_t recorded, judged;
  bool doubt;    // a finding was made at its line
  bool voided;   // a VOID took it back
  bool is_void;  // it is a VOID
};

// The unit's rows in the order of the file: how many, of which at most max
// are put in found.
std::size_t ledger_rows_of(uint32_t unit, ledger_row_view_t* found, std::size_t max);

// Reads the row at the offset of the file again, its fields into fields
// (COLUMN_COUNT + 1 of them) and *count; the fields point into buffers of
// the ledger's that the next call reuses. False when it cannot be read.
bool ledger_read_row(const host_file_t& file, uint64_t offset, csv_field_t* fields, int* count);

#endif  // VANTREL_AUDIT_LEDGER_H
