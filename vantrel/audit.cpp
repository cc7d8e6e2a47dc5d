// The pass of --check over a record: its lines read in chunks from start
// to end, the first held to be a header of one of the formats, every
// other to be a row of that format (record_fields.h), chained to the row
// before it, sealed as the key register says (audit_seals.h), dated and
// built as a bench writes it, and, where this build judged it, judged
// again through the same verdict as the test summary's; each row goes to
// the units' ledger with the verdict the check gives it. The summary, the
// bench files and the ledger are printed at the end, and the results for
// the quality system written where they are asked for.
#include "vantrel/audit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "vantrel/audit_findings.h"
#include "vantrel/audit_ledger.h"
#include "vantrel/audit_seals.h"
#include "vantrel/bits.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/number.h"
#include "vantrel/output.h"
#include "vantrel/time_text.h"
#include "vantrel/verdict.h"
#include "vantrel/whole_file.h"

namespace {

// A line longer than this is no row (a row is at most RECORD_ROW_SIZE; a
// spreadsheet's quotes may make it longer, and it is still read).
constexpr std::size_t LINE_BYTES_MAX = 2 * RECORD_ROW_SIZE;
// One more field than any format's row has, so that a row of more fields
// is told from one of as many.
constexpr int FIELDS_MAX = COLUMN_COUNT + 1;

// A row split into its fields; quoted fields are unquoted into storage.
struct row_t {
  csv_field_t fields[FIELDS_MAX];
  int count;
  char storage[LINE_BYTES_MAX];
  record_numbers_t numbers;
};

// The buffers, static: too large for the stack.
row_t row;
char line[LINE_BYTES_MAX];
char chunk[1 << 20];

// What the check has counted so far.
struct counts_t {
  uint64_t rows, passed, failed, aborted, voids;
  uint64_t equal, differing, other_digest;
  uint64_t chain_breaks, torn, format_faults;
};

// A station's previous row, for a clock set back between two of its rows.
constexpr std::size_t STATIONS_MAX = 1024;
struct station_t {
  char name[2 * 40 + 1];
  long long instant;  // its previous row's recorded_at
};
station_t stations[STATIONS_MAX];
std::size_t station_count = 0;

// A bench file a station tested by: its digest, and its first and last line.
constexpr std::size_t BENCH_FILES_MAX = 1024;
struct bench_file_use_t {
  char station[2 * 40 + 1];
  char sha256[SHA256_HEX_SIZE];
  uint64_t first_line, last_line;
};
bench_file_use_t bench_files[BENCH_FILES_MAX];
std::size_t bench_file_count = 0;
bool bench_files_overflowed = false;

// The state of one check.
struct audit_t {
  const catalogue_index_t* catalogue;
  const char* digest;
  bool known;  // the header was read, and format is its
  record_format_t format;
  bool header_rewritten;  // the header read as CSV, not as the program writes it
  uint64_t line_number;
  uint64_t line_offset;              // where the line being checked begins in the file
  char previous[RECORD_CHAIN_TAIL];  // the last characters of the line before
  std::size_t previous_length;
  char last_chain[SHA256_HEX_SIZE];
  counts_t counts;
  const char* focus;  // the serial number of the unit the check is for, or nullptr
};

// The row's field of the column, in the file's format (which has it).
const csv_field_t& field_of(const audit_t& audit, const csv_field_t* fields,
                            record_column_t column) {
  return fields[RECORD_LAYOUTS[audit.format].position[column]];
}

// Where a finding about the current line is, with the row's serial number
// when the row reaches it.
audit_place_t place_of(const audit_t& audit, const csv_field_t* serial) {
  return {audit.line_number, serial != nullptr ? *serial : csv_field_t{nullptr, 0}};
}

// Hands a fault of a row's fields on as a finding about the row.
struct fault_context_t {
  audit_place_t place;
};
void say_fault(void* context, const char* text) {
  audit_finding(static_cast<fault_context_t*>(context)->place, FINDING_FORMAT, "%s", text);
}

// Judges a completed row again with this build's verdict, and holds each
// reading to the range its prompt accepts; the verdict this build gives
// (the recorded one where it cannot judge the row).
record_result_t judge_again(audit_t* audit, const csv_field_t* f, const record_numbers_t& numbers,
                            const audit_place_t& place, record_result_t result) {
  const auto at = [audit, f](record_column_t column) -> const csv_field_t& {
    return field_of(*audit, f, column);
  };
  const air_passage_data_t* side =
      audit_side_of(*audit->catalogue, at(COLUMN_UNIT), at(COLUMN_PART_NUMBER), at(COLUMN_SIDE));
  if (side == nullptr) {
    audit->counts.differing++;
    audit_finding(place, FINDING_UNKNOWN_SIDE,
                  "no such unit, part number and side in this build's catalogue");
    return result;
  }
  const bool corrected = side->recalculated_required;
  // A number missing or unreadable, which its format finding names, leaves
  // the row unjudged.
  const auto number = [&numbers](record_column_t column) {
    return numbers.read[column] ? numbers.value[column] : 0.0;
  };
  if (!numbers.read[COLUMN_AIRFLOW] || !numbers.read[COLUMN_STATIC_INLET_PRESSURE] ||
      !numbers.read[COLUMN_LIMIT] ||
      (corrected &&
       (!numbers.read[COLUMN_BAROMETRIC_PRESSURE] || !numbers.read[COLUMN_AIR_TEMPERATURE] ||
        !numbers.read[COLUMN_CORRECTED_PRESSURE])))
    return result;
  const double airflow = number(COLUMN_AIRFLOW), pressure = number(COLUMN_STATIC_INLET_PRESSURE);
  const double barometric = number(COLUMN_BAROMETRIC_PRESSURE);
  const double temperature = number(COLUMN_AIR_TEMPERATURE);
  const double limit = number(COLUMN_LIMIT), corrected_pressure = number(COLUMN_CORRECTED_PRESSURE);
  bool equal = true;
  char text[SHORTEST_TEXT_MAX + 1];
  const auto shortest = [&text](double value) {
    text[format_shortest(text, value)] = '\0';
    return text;
  };
  if (!record_field_is(at(COLUMN_PRESSURE_UNIT), pressure_unit_name(side->airflow_pressure_unit)) ||
      !record_field_is(at(COLUMN_DENSITY_CORRECTED), yes_no_name(corrected))) {
    equal = false;
    audit_finding(place, FINDING_SIDE_MISMATCH,
                  "the pressure unit or density correction is not the side's");
  }
  // The ranges the prompts accept, from the same definition they read.
  const struct {
    reading_t reading;
    record_column_t column;
    double value;
  } readings[] = {
      {READING_AIRFLOW, COLUMN_AIRFLOW, airflow},
      {READING_STATIC_INLET_PRESSURE, COLUMN_STATIC_INLET_PRESSURE, pressure},
      {READING_BAROMETRIC_PRESSURE, COLUMN_BAROMETRIC_PRESSURE, barometric},
      {READING_AIR_TEMPERATURE, COLUMN_AIR_TEMPERATURE, temperature},
  };
  static_assert(std::size(readings) == READING_COUNT, "every reading held to its range");
  for (const auto& reading : readings) {
    const reading_range_t range = reading_range(*side, reading.reading);
    if (reading_asked(*side, reading.reading) &&
        !(range.low <= reading.value && reading.value <= range.high)) {
      equal = false;
      audit_finding(place, FINDING_OUTSIDE_RANGE, "%s %s is outside the side's accepted range",
                    RECORD_COLUMNS[reading.column].name, shortest(reading.value));
    }
  }
  record_result_t judged = result;
  if (equal) {
    const verdict_t verdict = judge_test(side, airflow, pressure, barometric, temperature);
    // A value of the method that this build gives otherwise than recorded.
    const auto compare = [&](record_column_t column, double recorded, double given) {
      if (bits_of(recorded) == bits_of(given)) return;
      equal = false;
      char recorded_text[SHORTEST_TEXT_MAX + 1];
      std::memcpy(recorded_text, shortest(recorded), sizeof recorded_text);
      audit_finding(place, FINDING_VERDICT_DIFFERS, "%s %s, this build gives %s",
                    RECORD_COLUMNS[column].name, recorded_text, shortest(given));
    };
    compare(COLUMN_LIMIT, limit, verdict.pressure_drop_limit);
    if (corrected)
      compare(COLUMN_CORRECTED_PRESSURE, corrected_pressure, verdict.corrected_airflow_pressure);
    const record_result_t given = verdict.passed ? RESULT_PASSED : RESULT_FAILED;
    judged = given;
    if (result != given) {
      equal = false;
      audit_finding(place, FINDING_VERDICT_DIFFERS, "result %s, this build gives %s",
                    result_name(result), result_name(given));
    }
  }
  if (equal)
    audit->counts.equal++;
  else
    audit->counts.differing++;
  return judged;
}

// Holds the row's chain_sha256 to the line before it and its own bytes.
void check_chain(audit_t* audit, const char* text, std::size_t length, const audit_place_t& place) {
  const std::size_t own = length - RECORD_CHAIN_SIZE;
  char chain[SHA256_HEX_SIZE];
  record_chain(audit->previous, audit->previous_length, text, own, chain);
  if (std::memcmp(chain, text + own, RECORD_CHAIN_SIZE) != 0) {
    audit->counts.chain_breaks++;
    audit_finding(place, FINDING_CHAIN_BREAK,
                  "chain_sha256 does not follow from the row before and this row's own bytes (a "
                  "row changed here, or one removed, inserted or moved before it)");
  }
  std::memcpy(audit->last_chain, text + own, RECORD_CHAIN_SIZE);
  audit->last_chain[RECORD_CHAIN_SIZE] = '\0';
}

// True for the catalogue digest of an earlier release.
bool is_earlier_digest(const csv_field_t& digest) {
  return std::any_of(std::begin(EARLIER_CATALOGUE_DIGESTS), std::end(EARLIER_CATALOGUE_DIGESTS),
                     [&digest](const char* earlier) { return record_field_is(digest, earlier); });
}

// A field's text, zero-terminated, into the buffer; false when it does not
// fit.
template <std::size_t N>
bool copy_field(const csv_field_t& field, char (&text)[N]) {
  if (field.length >= N) return false;
  std::memcpy(text, field.text, field.length);
  text[field.length] = '\0';
  return true;
}

// The row's station's previous recorded_at, made the row's own; -1 for a
// station met first (or beyond the table).
long long station_before(const csv_field_t& station, long long instant) {
  for (std::size_t i = 0; i < station_count; i++)
    if (record_field_is(station, stations[i].name)) {
      const long long before = stations[i].instant;
      stations[i].instant = instant;
      return before;
    }
  if (station_count < STATIONS_MAX && copy_field(station, stations[station_count].name))
    stations[station_count++].instant = instant;
  return -1;
}

// A row's times, read once: recorded_at and started_at where they are
// times (-1 where not), and the local date of recorded_at as a day number.
struct row_times_t {
  long long recorded, started;
  long recorded_day;
};
row_times_t times_of(const audit_t& audit, const csv_field_t* f) {
  row_times_t times{-1, -1, -1};
  const csv_field_t& recorded_at = field_of(audit, f, COLUMN_RECORDED_AT);
  if (is_time_text(recorded_at.text, recorded_at.length)) {
    times.recorded = time_text_instant(recorded_at.text);
    times.recorded_day = day_number(recorded_at.text);
  }
  if (record_has(audit.format, COLUMN_STARTED_AT)) {
    const csv_field_t& started_at = field_of(audit, f, COLUMN_STARTED_AT);
    if (is_time_text(started_at.text, started_at.length))
      times.started = time_text_instant(started_at.text);
  }
  return times;
}

// Holds what no field's format says to what a bench writes: a test starts
// before it is recorded, a station's clock does not go back by more than a
// day, a build is one that a commit names, and an instrument is used only
// up to its due date.
void check_dates_and_build(audit_t* audit, const csv_field_t* f, const audit_place_t& place,
                           const row_times_t& times) {
  const auto at = [audit, f](record_column_t column) -> const csv_field_t& {
    return field_of(*audit, f, column);
  };
  const csv_field_t& recorded_at = at(COLUMN_RECORDED_AT);
  if (times.recorded >= 0 && times.started > times.recorded) {
    const csv_field_t& started_at = at(COLUMN_STARTED_AT);
    audit_finding(place, FINDING_STARTED_AFTER_RECORDED,
                  "started_at %.*s is after recorded_at %.*s", static_cast<int>(started_at.length),
                  started_at.text, static_cast<int>(recorded_at.length), recorded_at.text);
  }
  if (times.recorded >= 0) {
    const long long before = station_before(at(COLUMN_STATION), times.recorded);
    if (before >= 0 && times.recorded < before - 86400)
      audit_finding(place, FINDING_CLOCK_SET_BACK,
                    "recorded_at %.*s is more than a day before the station's row before it "
                    "(was its clock set back?)",
                    static_cast<int>(recorded_at.length), recorded_at.text);
  }
  const csv_field_t& version = at(COLUMN_PROGRAM_VERSION);
  const std::string_view built(version.text, version.length);
  if (built.find("-dirty.") != std::string_view::npos ||
      built.find("+sources.") != std::string_view::npos)
    audit_finding(place, FINDING_UNIDENTIFIED_BUILD,
                  "program_version %.*s is a build that no commit names (changed sources, or a "
                  "source archive)",
                  static_cast<int>(version.length), version.text);
  if (!record_has(audit->format, COLUMN_AIRFLOW_INSTRUMENT_DUE) || times.started < 0) return;
  const csv_field_t& started_at = at(COLUMN_STARTED_AT);
  static constexpr record_column_t DUES[] = {
      COLUMN_AIRFLOW_INSTRUMENT_DUE, COLUMN_STATIC_INLET_PRESSURE_INSTRUMENT_DUE,
      COLUMN_BAROMETRIC_PRESSURE_INSTRUMENT_DUE, COLUMN_AIR_TEMPERATURE_INSTRUMENT_DUE};
  for (const record_column_t due_column : DUES) {
    // Dates of one form compare as their texts do.
    const csv_field_t& due = at(due_column);
    if (due.length != DAY_TEXT_LENGTH ||
        std::memcmp(due.text, started_at.text, DAY_TEXT_LENGTH) >= 0 ||
        !is_day_text(due.text, due.length))
      continue;
    const csv_field_t& id = at(static_cast<record_column_t>(due_column - 1));
    audit_finding(place, FINDING_INSTRUMENT_OVERDUE,
                  "instrument %.*s was due for calibration on %.*s, before the test's day %.*s",
                  static_cast<int>(id.length), id.text, static_cast<int>(due.length), due.text,
                  static_cast<int>(DAY_TEXT_LENGTH), started_at.text);
  }
}

// Notes the bench file that the row's station tested by, where it names
// one.
void note_bench_file(const audit_t& audit, const csv_field_t* f) {
  if (!record_has(audit.format, COLUMN_BENCH_SHA256)) return;
  const csv_field_t& station = field_of(audit, f, COLUMN_STATION);
  const csv_field_t& digest = field_of(audit, f, COLUMN_BENCH_SHA256);
  if (!record_is_digest(digest)) return;
  for (std::size_t i = 0; i < bench_file_count; i++) {
    bench_file_use_t& use = bench_files[i];
    if (record_field_is(station, use.station) && record_field_is(digest, use.sha256)) {
      use.last_line = audit.line_number;
      return;
    }
  }
  if (bench_file_count == BENCH_FILES_MAX) {
    bench_files_overflowed = true;
    return;
  }
  bench_file_use_t& use = bench_files[bench_file_count];
  if (!copy_field(station, use.station) || !copy_field(digest, use.sha256)) return;
  use.first_line = use.last_line = audit.line_number;
  bench_file_count++;
}

// True when the row is of the unit the check is for (every row is, when
// it is for the whole record): its serial number, its letters folded, is
// the focus's.
bool in_focus(const audit_t& audit, const csv_field_t* serial) {
  if (audit.focus == nullptr) return true;
  if (serial == nullptr || serial->length != std::strlen(audit.focus)) return false;
  for (std::size_t i = 0; i < serial->length; i++) {
    const char c = serial->text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != audit.focus[i])
      return false;
  }
  return true;
}

// Notes the row in the units' ledger, where its result and serial number
// let it stand for a unit's test.
void note_in_ledger(const audit_t& audit, const csv_field_t* f, const audit_place_t& place,
                    record_result_t result, record_result_t judged) {
  const csv_field_t& serial = field_of(audit, f, COLUMN_SERIAL_NUMBER);
  const csv_field_t& part_number = field_of(audit, f, COLUMN_PART_NUMBER);
  if (!is_accepted_name(serial.text, serial.length) || part_number.length == 0) return;
  const csv_field_t none{"", 0};
  const auto optional = [&audit, f, &none](record_column_t column) -> const csv_field_t& {
    return record_has(audit.format, column) ? field_of(audit, f, column) : none;
  };
  const ledger_row_t entry{audit.line_offset,
                           serial,
                           part_number,
                           field_of(audit, f, COLUMN_UNIT),
                           field_of(audit, f, COLUMN_SIDE),
                           optional(COLUMN_CHAIN_SHA256),
                           optional(COLUMN_REFERS_TO),
                           result,
                           judged};
  ledger_note(place, entry);
}

// A row of another serial number than the one the check is for: read only
// as far as that serial number's rows need it, for the station's clock. It
// is kept out of the units' ledger, where it could touch none of them (a
// unit's rows, its VOIDs and its part numbers all carry its serial number)
// and would only take room from them.
void skim_row(audit_t* audit, const csv_field_t* f) {
  const row_times_t times = times_of(*audit, f);
  if (times.recorded >= 0)
    (void)station_before(field_of(*audit, f, COLUMN_STATION), times.recorded);
}

// Names a line whose break lacks its CR.
void line_ending_finding(audit_t* audit) {
  audit->counts.format_faults++;
  audit_finding(place_of(*audit, nullptr), FINDING_LINE_ENDING,
                "a line that ends in LF without CR");
}

// Checks one row: the line's text without its line break, lf_only when
// that break lacked its CR; false when it is a torn line, and no row.
bool check_row(audit_t* audit, const char* text, std::size_t length, bool lf_only, bool torn_end) {
  const record_layout_t& layout = RECORD_LAYOUTS[audit->format];
  const bool chained = RECORD_FORMATS[audit->format].chained;
  const bool split_whole = csv_split(text, length, row.fields, FIELDS_MAX, &row.count, row.storage);
  const int serial_at = layout.position[COLUMN_SERIAL_NUMBER];
  const csv_field_t* serial = row.count > serial_at ? &row.fields[serial_at] : nullptr;
  const audit_place_t place = place_of(*audit, serial);
  const bool focused = in_focus(*audit, serial);
  // Every finding at the row from here is kept or not by its own unit.
  audit_findings_keep(focused);
  if (lf_only) line_ending_finding(audit);
  if (torn_end || record_torn(audit->format, split_whole, row.count, row.fields)) {
    audit->counts.torn++;
    audit_finding(place, FINDING_TORN_LINE,
                  "a torn line: a row cut short (its test was never recorded)");
    return false;
  }
  audit->counts.rows++;
  if (!split_whole || row.count != layout.columns) {
    audit->counts.format_faults++;
    audit_finding(place, FINDING_FIELD_COUNT, "not a row of %d fields as RFC 4180 writes them",
                  layout.columns);
    return true;
  }
  const csv_field_t* f = row.fields;
  if (!focused) {
    skim_row(audit, f);
    return true;
  }
  record_result_t result = RESULT_ABORTED;
  fault_context_t faults{place};
  const bool formats = record_check_fields(
      audit->format, f, record_fault_sink_t{say_fault, &faults}, &result, &row.numbers);
  if (!formats) audit->counts.format_faults++;
  if (chained) {
    if (record_is_digest(field_of(*audit, f, COLUMN_CHAIN_SHA256)))
      check_chain(audit, text, length, place);
    else {
      audit->counts.chain_breaks++;
      audit_finding(place, FINDING_NO_CHAIN,
                    "no chain_sha256 of 64 hexadecimal digits at the row's end");
    }
  }
  const csv_field_t& result_field = field_of(*audit, f, COLUMN_RESULT);
  // Every row that the field check passes, and 1.1's "ABORTED".
  bool valid_result = false;
  for (const char* name : RESULT_NAMES)
    valid_result = valid_result || record_field_is(result_field, name);
  valid_result = valid_result && (result != RESULT_VOID || RECORD_FORMATS[audit->format].voids);
  if (valid_result) {
    uint64_t& counted = result == RESULT_PASSED   ? audit->counts.passed
                        : result == RESULT_FAILED ? audit->counts.failed
                        : result == RESULT_VOID   ? audit->counts.voids
                                                  : audit->counts.aborted;
    counted++;
  }
  const bool completed = valid_result && (result == RESULT_PASSED || result == RESULT_FAILED);
  record_result_t judged = result;
  const csv_field_t& digest = field_of(*audit, f, COLUMN_CATALOGUE_SHA256);
  if (completed && chained && record_field_is(digest, audit->digest)) {
    // Judged even when a field's format is at fault: a number written
    // longer than need be, or a time a spreadsheet rewrote, does not stop
    // the verdict from being held to this build's.
    judged = judge_again(audit, f, row.numbers, place, result);
  } else if (completed && (record_field_is(digest, audit->digest) || is_earlier_digest(digest))) {
    // The limits and the method an earlier release judged by: no fault,
    // and nothing this build can hold it to.
    audit->counts.other_digest++;
  } else if (completed && formats) {
    audit_finding(place, FINDING_UNKNOWN_DIGEST,
                  "catalogue digest %.8s... is neither this build's nor an earlier release's: "
                  "not judged again",
                  digest.text);
  }
  const row_times_t times = times_of(*audit, f);
  check_dates_and_build(audit, f, place, times);
  if (chained) {
    const audit_sealed_row_t sealed{
        audit->format,     f, text, length, audit->previous, audit->previous_length,
        times.recorded_day};
    audit_seals_check(place, sealed);
  }
  note_bench_file(*audit, f);
  if (valid_result) note_in_ledger(*audit, f, place, result, judged);
  return true;
}

// Keeps the end of a line for the chain of the next.
void keep_tail(audit_t* audit, const char* text, std::size_t length) {
  const std::size_t tail = std::min(length, RECORD_CHAIN_TAIL);
  std::memcpy(audit->previous, text + length - tail, tail);
  audit->previous_length = tail;
}

// Checks one line of the file, given without its line break; torn_end: the
// file's last line, which has none.
void check_line(audit_t* audit, const char* text, std::size_t length, bool crlf, bool torn_end) {
  audit->line_number++;
  const bool lf_only = !crlf && !torn_end;
  bool row_line = true;  // a row, or the header: a line the next row may follow
  if (audit->line_number > 1) {
    row_line = check_row(audit, text, length, lf_only, torn_end);
  } else if (lf_only) {
    line_ending_finding(audit);
  }
  if (audit->line_number == 1 && audit->header_rewritten) {  // recognised by the caller
    audit->counts.format_faults++;
    audit_finding(place_of(*audit, nullptr), FINDING_REWRITTEN_HEADER,
                  "a header not as the program writes it: saved by another program");
  }
  // In the formats that pass torn lines over, the next row follows the
  // last row before it; in the others, whatever line stands before it.
  if (row_line || !RECORD_FORMATS[audit->format].chains_whole_rows) keep_tail(audit, text, length);
}

// Prints the summary of what was counted.
void print_summary(const audit_t& audit, bool chained) {
  const counts_t& c = audit.counts;
  const auto n = [](uint64_t value) { return static_cast<unsigned long long>(value); };
  char text[512];
  if (RECORD_FORMATS[audit.format].voids)
    (void)std::snprintf(text, sizeof text,
                        "rows: %llu (PASSED %llu, FAILED %llu, ABORTED %llu, VOID %llu)", n(c.rows),
                        n(c.passed), n(c.failed), n(c.aborted), n(c.voids));
  else
    (void)std::snprintf(text, sizeof text, "rows: %llu (PASSED %llu, FAILED %llu, ABORTED %llu)",
                        n(c.rows), n(c.passed), n(c.failed), n(c.aborted));
  output_line(text);
  (void)std::snprintf(text, sizeof text,
                      "judged again by this build: %llu equal, %llu differing; judged by an "
                      "earlier release's digest, not judged again: %llu",
                      n(c.equal), n(c.differing), n(c.other_digest));
  output_line(text);
  if (chained)
    (void)std::snprintf(text, sizeof text,
                        c.chain_breaks == 0 ? "chain: intact" : "chain: %llu breaks",
                        n(c.chain_breaks));
  else
    (void)std::snprintf(text, sizeof text, "chain: none (a record of version %s)",
                        RECORD_FORMATS[audit.format].name);
  output_line(text);
  (void)std::snprintf(text, sizeof text, "torn lines: %llu; rows with format faults: %llu",
                      n(c.torn), n(c.format_faults));
  output_line(text);
  if (audit_seals_verified())
    (void)std::snprintf(text, sizeof text,
                        "seals: verified against the key register: %llu of %llu sealed rows "
                        "hold; %llu rows unsealed",
                        n(audit_seals_held()), n(audit_seals_sealed()), n(audit_seals_unsealed()));
  else
    (void)std::snprintf(text, sizeof text, "seals: not verified (no --keys); %llu rows unsealed",
                        n(audit_seals_unsealed()));
  output_line(text);
  (void)std::snprintf(text, sizeof text, "findings: %llu", n(audit_findings_count()));
  output_line(text);
  if (chained) {
    output_literal("last chain_sha256: ");
    output_line(audit.last_chain[0] != '\0' ? audit.last_chain : "(no row)");
  }
  if (bench_file_count > 0) output_line("bench files:");
  for (std::size_t i = 0; i < bench_file_count; i++) {
    const bench_file_use_t& use = bench_files[i];
    (void)std::snprintf(text, sizeof text, "  %.80s %.64s: lines %llu to %llu", use.station,
                        use.sha256, n(use.first_line), n(use.last_line));
    output_line(text);
  }
  if (bench_files_overflowed)
    output_line("  (more bench files than the check can list: the rest are not listed)");
  const ledger_counts_t units = ledger_counts(*audit.catalogue);
  (void)std::snprintf(
      text, sizeof text, "units: %llu (PASSED %llu, FAILED %llu, INCOMPLETE %llu, IN DOUBT %llu)",
      n(units.units), n(units.passed), n(units.failed), n(units.incomplete), n(units.in_doubt));
  output_line(text);
}

// The file's size, read under a shared lock, so that no row is half-way
// written at that size; false, with the reason.
bool size_of(host_file_t* file, const char* path, uint64_t* size, record_reason_t* reason) {
  if (!host_lock_shared(file)) {
    record_say(reason, "cannot lock", path);
    return false;
  }
  const bool read = host_size(file, size);
  if (!read) record_say(reason, "cannot read", path);
  (void)host_unlock(file);  // a lock that will not let go goes with the file's close
  return read;
}

// Says that the file is no record.
void say_no_record(record_reason_t* reason, const char* path) {
  (void)std::snprintf(*reason, sizeof *reason,
                      "%s is not a test record: its first line is not a record header", path);
}

// Takes one whole line of the file, read into line and given without its
// line feed: the first must be a header; false when it is not.
bool take_line(audit_t* audit, std::size_t line_length, bool too_long) {
  const bool crlf = line_length > 0 && line[line_length - 1] == '\r';
  const std::size_t text_length = crlf ? line_length - 1 : line_length;
  if (!audit->known) {  // the first line: the header
    audit->known = !too_long && record_header_format(line, text_length, row.storage, &audit->format,
                                                     &audit->header_rewritten);
    if (!audit->known) return false;
  }
  if (too_long) {
    audit->line_number++;
    audit->counts.format_faults++;
    // A line too long for any row cannot be told to be one unit's or
    // another's: every unit's report shows it, as it shows the header's.
    audit_findings_keep(true);
    audit_finding(place_of(*audit, nullptr), FINDING_LONG_LINE, "a line longer than any row");
    keep_tail(audit, line, text_length);
  } else {
    check_line(audit, line, text_length, crlf, false);
  }
  return true;
}

// The results for the quality system, while they are written.
struct results_t {
  whole_file_t findings, units;
  byte_sink_t findings_sink;
};

// Writes a result's reason as the check's, cut to its size.
void take_reason(record_reason_t* reason, const char* why) {
  const std::size_t length = std::min(std::strlen(why), sizeof *reason - 1);
  std::memcpy(*reason, why, length);
  (*reason)[length] = '\0';
}

// The path of a result in the folder.
void result_path(const char* folder, const char* name, char (&path)[WHOLE_FILE_PATH_SIZE]) {
  (void)std::snprintf(path, sizeof path, "%s/%s", folder, name);
}

// Starts findings.csv in the folder; false, with the reason.
bool start_results(results_t* results, const char* folder, record_reason_t* reason) {
  char path[WHOLE_FILE_PATH_SIZE];
  result_path(folder, "findings.csv", path);
  if (!whole_file_start(&results->findings, path)) {
    take_reason(reason, results->findings.reason);
    return false;
  }
  results->findings_sink = whole_file_sink(&results->findings);
  return true;
}

// Writes units.csv and puts both files in place; false, with the reason.
bool finish_results(results_t* results, const char* folder, const char* path, const audit_t& audit,
                    record_reason_t* reason) {
  char units_path[WHOLE_FILE_PATH_SIZE];
  result_path(folder, "units.csv", units_path);
  if (!whole_file_start(&results->units, units_path)) {
    whole_file_abandon(&results->findings);
    take_reason(reason, results->units.reason);
    return false;
  }
  const bool read =
      ledger_write_csv(*audit.catalogue, path, audit.known ? audit.format : RECORD_FORMAT_WRITTEN,
                       whole_file_sink(&results->units));
  if (!read) {
    whole_file_abandon(&results->findings);
    whole_file_abandon(&results->units);
    record_say(reason, "cannot read again", path);
    return false;
  }
  // units.csv first, which names the findings' lines. Each file is
  // replaced whole or not at all; should findings.csv then fail, units.csv
  // is new beside the old findings.csv, and the failure is said.
  if (!whole_file_finish(&results->units)) {
    whole_file_abandon(&results->findings);
    take_reason(reason, results->units.reason);
    return false;
  }
  if (!whole_file_finish(&results->findings)) {
    take_reason(reason, results->findings.reason);
    return false;
  }
  return true;
}

}  // namespace

const air_passage_data_t* audit_side_of(const catalogue_index_t& catalogue, const csv_field_t& unit,
                                        const csv_field_t& part_number, const csv_field_t& side) {
  for (uint8_t u = 0; u < catalogue.size; u++) {
    const heat_exchanger_data_t& he = catalogue.units[u];
    if (!record_field_is(unit, he.heat_exchanger_description)) continue;
    for (uint8_t p = 0; p < he.heat_exchanger_type_data_size; p++) {
      const heat_exchanger_type_data_t& hetd = he.heat_exchanger_type_data[p];
      if (!record_field_is(part_number, hetd.part_number_description)) continue;
      for (uint8_t s = 0; s < hetd.air_passages_data_size; s++)
        if (record_field_is(side, hetd.air_passages_data[s].air_passage_description))
          return &hetd.air_passages_data[s];
    }
  }
  return nullptr;
}

int audit_record(const char* path, const catalogue_index_t& catalogue, const char* digest,
                 const audit_options_t& options, record_reason_t* reason) {
  static results_t results;  // static: its buffers are too large for the stack
  if (options.keys != nullptr) {
    char refused[AUDIT_SEALS_REASON_SIZE];
    if (!audit_seals_read(options.keys, refused)) {
      (void)std::snprintf(*reason, sizeof *reason, "%s", refused);
      return AUDIT_NOT_A_RECORD;
    }
  } else {
    audit_seals_none();
  }
  host_file_t file{};
  if (!host_open_to_read(&file, path)) {
    record_say(reason, "cannot open", path);
    return AUDIT_NOT_A_RECORD;
  }
  uint64_t size = 0;
  if (!size_of(&file, path, &size, reason)) {
    (void)host_close(&file);
    return AUDIT_NOT_A_RECORD;
  }
  static audit_t audit;
  audit = audit_t{};
  audit.catalogue = &catalogue;
  audit.digest = digest;
  ledger_start();
  station_count = bench_file_count = 0;
  bench_files_overflowed = false;
  if (options.csv_folder != nullptr && !start_results(&results, options.csv_folder, reason)) {
    (void)host_close(&file);
    return AUDIT_NOT_A_RECORD;
  }
  audit.focus = options.focus != nullptr ? options.focus->serial : nullptr;
  const audit_findings_to_t findings_to = {
      options.focus == nullptr, options.csv_folder != nullptr ? &results.findings_sink : nullptr,
      options.focus != nullptr ? &options.focus->listener : nullptr};
  audit_findings_start(findings_to);
  // A record that turns out to be none leaves no results behind.
  const auto refuse = [&options]() {
    if (options.csv_folder != nullptr) whole_file_abandon(&results.findings);
    return AUDIT_NOT_A_RECORD;
  };

  std::size_t line_length = 0;
  bool too_long = false;
  uint64_t line_start = 0;
  for (uint64_t offset = 0; offset < size;) {
    const uint64_t left = size - offset;
    const std::size_t wanted = left < sizeof chunk ? static_cast<std::size_t>(left) : sizeof chunk;
    std::size_t got = 0;
    const bool read = host_read_at(&file, offset, chunk, wanted, &got);
    if (!read || got == 0) {
      if (read)
        (void)std::snprintf(*reason, sizeof *reason, "%s was cut short while it was read", path);
      else
        record_say(reason, "cannot read", path);
      (void)host_close(&file);
      return refuse();
    }
    const uint64_t base = offset;
    offset += got;
    for (std::size_t at = 0; at < got;) {
      const void* found = std::memchr(chunk + at, '\n', got - at);
      const std::size_t end =
          found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - chunk)
                           : got;
      const std::size_t piece = end - at;
      if (line_length + piece <= sizeof line) {
        std::memcpy(line + line_length, chunk + at, piece);
        line_length += piece;
      } else {
        // Only its end is kept: the chain of the next line needs no more.
        const std::size_t keep = std::min(piece, RECORD_CHAIN_TAIL);
        std::memmove(line, line + line_length - (RECORD_CHAIN_TAIL - keep),
                     RECORD_CHAIN_TAIL - keep);
        std::memcpy(line + RECORD_CHAIN_TAIL - keep, chunk + end - keep, keep);
        line_length = RECORD_CHAIN_TAIL;
        too_long = true;
      }
      at = end;
      if (found == nullptr) break;
      at++;
      audit.line_offset = line_start;
      if (!take_line(&audit, line_length, too_long)) {
        say_no_record(reason, path);
        (void)host_close(&file);
        return refuse();
      }
      line_start = base + at;
      line_length = 0;
      too_long = false;
    }
  }
  (void)host_close(&file);  // read only: nothing to lose
  if (line_length > 0 || too_long) {
    // The file ends without a line break: a torn row, or a header cut short.
    if (!audit.known) {
      if (too_long || !record_header_start(line, line_length)) {
        say_no_record(reason, path);
        return refuse();
      }
      audit.line_number++;
      audit.counts.torn++;
      audit_finding(place_of(audit, nullptr), FINDING_TORN_HEADER,
                    "a torn header: the first row's write was cut short");
    } else {
      const bool cr = !too_long && line[line_length - 1] == '\r';
      audit.line_offset = line_start;
      check_line(&audit, line, cr ? line_length - 1 : line_length, cr, true);
    }
  }
  audit_findings_keep(true);
  if (options.focus != nullptr) return audit_findings_count() == 0 ? AUDIT_CLEAN : AUDIT_FINDINGS;
  print_summary(audit, !audit.known || RECORD_FORMATS[audit.format].chained);
  ledger_print(catalogue);
  if (options.csv_folder != nullptr &&
      !finish_results(&results, options.csv_folder, path, audit, reason))
    return AUDIT_NOT_A_RECORD;
  return audit_findings_count() == 0 ? AUDIT_CLEAN : AUDIT_FINDINGS;
}
