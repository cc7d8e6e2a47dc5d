// The test record's columns, described once. Every format's header, the
// order in which a row is written, what --check reads each field as and
// holds it to, and where the tests find a column all come from
// RECORD_COLUMNS: a new column is one row there and the member of
// record_values_t it is written from (and, when it is of a new kind, one
// writer and one reader in record_fields.cpp, side by side).
//
// Every format the program has written is kept here, so that --check reads
// the records that benches keep; --record writes RECORD_FORMAT_WRITTEN
// only. A format never changes once written: its header is held to its
// published text below.
#ifndef VANTREL_RECORD_COLUMNS_H
#define VANTREL_RECORD_COLUMNS_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The formats, oldest first.
enum record_format_t : uint8_t {
  RECORD_FORMAT_1_1,
  RECORD_FORMAT_1_2,
  RECORD_FORMAT_1_3,
  RECORD_FORMAT_COUNT
};

// What a format's rows are besides their columns.
struct record_format_info_t {
  const char* name;   // as a refusal names it
  bool chained;       // each row ends in chain_sha256
  bool folds_serial;  // the serial number's letters are in capitals
  bool aborts;        // a started test that was quit has an ABORTED row
  bool voids;         // a VOID row takes back an earlier one
  // Each row is chained to the last whole row before it (torn lines passed
  // over), not to whatever line stands before it.
  bool chains_whole_rows;
};
constexpr record_format_info_t RECORD_FORMATS[RECORD_FORMAT_COUNT] = {
    {"1.1", false, false, false, false, false},
    {"1.2", true, true, true, false, false},
    {"1.3", true, true, true, true, true},
};

// The format that --record writes.
constexpr record_format_t RECORD_FORMAT_WRITTEN = RECORD_FORMAT_1_3;

// Every column of every format, in the order the newest has them.
enum record_column_t : uint8_t {
  COLUMN_STARTED_AT,
  COLUMN_RECORDED_AT,
  COLUMN_STATION,
  COLUMN_COMPUTER,
  COLUMN_OPERATOR_ID,
  COLUMN_OPERATOR,
  COLUMN_WORK_ORDER,
  COLUMN_UNIT,
  COLUMN_PART_NUMBER,
  COLUMN_SERIAL_NUMBER,
  COLUMN_SIDE,
  COLUMN_PRESSURE_UNIT,
  COLUMN_DENSITY_CORRECTED,
  COLUMN_AIRFLOW,
  COLUMN_STATIC_INLET_PRESSURE,
  COLUMN_BAROMETRIC_PRESSURE,
  COLUMN_AIR_TEMPERATURE,
  COLUMN_CORRECTED_PRESSURE,
  COLUMN_LIMIT,
  COLUMN_RESULT,
  COLUMN_ABORTED_BY,
  COLUMN_REFERS_TO,
  COLUMN_REASON,
  COLUMN_REFUSED_ENTRIES,
  COLUMN_AIRFLOW_INSTRUMENT,
  COLUMN_AIRFLOW_INSTRUMENT_DUE,
  COLUMN_STATIC_INLET_PRESSURE_INSTRUMENT,
  COLUMN_STATIC_INLET_PRESSURE_INSTRUMENT_DUE,
  COLUMN_BAROMETRIC_PRESSURE_INSTRUMENT,
  COLUMN_BAROMETRIC_PRESSURE_INSTRUMENT_DUE,
  COLUMN_AIR_TEMPERATURE_INSTRUMENT,
  COLUMN_AIR_TEMPERATURE_INSTRUMENT_DUE,
  COLUMN_BENCH_SHA256,
  COLUMN_PROGRAM_VERSION,
  COLUMN_PLATFORM,
  COLUMN_CATALOGUE_SHA256,
  COLUMN_KEY_ID,
  COLUMN_SEAL_DAY,
  COLUMN_SEAL,
  COLUMN_CHAIN_SHA256,
  COLUMN_COUNT
};

// How a field is written and read back: record_fields.cpp has one writer
// and one reader for each kind. --check names a row's faults in this
// order, each kind's once.
enum record_kind_t : uint8_t {
  KIND_TIME,             // the local time with its offset (time_text.h)
  KIND_HOST_TEXT,        // printable ASCII, empty for a host that has no name
  KIND_COMPUTER_TEXT,    // the same, for the computer that a bench runs on
  KIND_OPERATOR_ID,      // empty, or a name by the name rule in capitals
  KIND_NAME,             // a name by the name rule (name_rule.h)
  KIND_WORK_ORDER,       // a name by the name rule, in capitals
  KIND_SERIAL,           // the same, its letters in capitals where the format folds them
  KIND_CATALOGUE_TEXT,   // a unit or part number: printable ASCII, not empty
  KIND_SIDE_TEXT,        // a side: printable ASCII, empty before one was chosen
  KIND_RESULT,           // PASSED, FAILED, and where the format has them ABORTED and VOID
  KIND_ABORTED_BY,       // empty, or what ended an aborted test (record_fields.h)
  KIND_REFERS_TO,        // empty, or an earlier row's chain_sha256
  KIND_REASON,           // empty, or 1 to REASON_LENGTH_MAX characters of printable ASCII
  KIND_REFUSED_ENTRIES,  // the refused entries (refused_entries.h)
  KIND_INSTRUMENT,       // empty, or an instrument's ID by the name rule
  KIND_DAY,              // empty, or a local date (time_text.h)
  KIND_BENCH_DIGEST,     // empty, or 64 lower-case hexadecimal digits
  KIND_VERSION,          // a program's VERSION: printable ASCII, not empty
  KIND_PLATFORM,         // one of HOST_PLATFORMS
  KIND_DIGEST,           // 64 lower-case hexadecimal digits
  KIND_KEY_ID,           // empty, or 16 lower-case hexadecimal digits
  KIND_SEAL,             // empty, or 64 lower-case hexadecimal digits
  KIND_PRESSURE_UNIT,    // KPA or PSIG, once a side is chosen
  KIND_YES_NO,           // yes or no, once a side is chosen
  KIND_NUMBER,           // the shortest text that reads back to the value
  KIND_CHAIN,            // the row's link, worked out under the lock when it is appended
};

// When a row has the field filled; the kind says whether it may be empty
// besides.
enum record_need_t : uint8_t {
  NEED_ROW,                // every row
  NEED_SIDE,               // once a side is chosen
  NEED_READING,            // a reading: a completed test's, and an aborted one's that reached it
  NEED_CORRECTED_READING,  // the same, on a side with density correction
  NEED_JUDGED,             // a result of the method: a PASSED or FAILED test's
  NEED_CORRECTED_JUDGED,   // the same, on a side with density correction
  NEED_ABORTED,            // an ABORTED row's, alone
  NEED_REFERENCE,          // a re-test's and a VOID's: the row it refers to, and why
  NEED_BENCH,              // a row of a run with a bench file
  NEED_INSTRUMENT,         // a bench run's reading's: the instrument that read it
  NEED_SEAL,               // a sealed row's, written under the lock with its seal
};

// What one row records, as its fields' texts and numbers: the test's
// values as far as they were accepted, and who, where and with what. A
// text left nullptr is written empty. record_fields.h sets the texts that
// follow from the catalogue and the result. The seal's fields are not
// here: they are worked out under the record's lock, with the chain.
struct record_values_t {
  const char* started_at;   // when the test started: its serial number, or its side, accepted
  const char* recorded_at;  // when the verdict was printed or the test quit
  const char* station;      // the bench's name, or the host's without a bench file
  const char* computer;     // the host's name
  const char* operator_id;  // as the bench file has it; nullptr without one
  const char* operator_name;
  const char* work_order;  // folded to capitals
  const char* unit;
  const char* part_number;
  const char* serial_number;  // its letters folded to capitals
  const char* side;           // nullptr: the test ended at the side menu
  const char* pressure_unit;
  const char* density_corrected;
  double airflow, airflow_pressure, barometric_pressure, airflow_temperature;
  double corrected_airflow_pressure, pressure_drop_limit;  // a PASSED or FAILED test's
  const char* result;
  const char* aborted_by;
  const char* refers_to;  // the chain_sha256 of the row a re-test or a VOID refers to
  const char* reason;
  const char* refused_entries;
  const char *airflow_instrument, *airflow_instrument_due;
  const char *static_inlet_pressure_instrument, *static_inlet_pressure_instrument_due;
  const char *barometric_pressure_instrument, *barometric_pressure_instrument_due;
  const char *air_temperature_instrument, *air_temperature_instrument_due;
  const char* bench_sha256;
  const char* program_version;
  const char* platform;
  const char* catalogue_sha256;
  // How many of the readings were accepted, in the order they are asked:
  // the airflow, the static inlet pressure, then on a corrected side the
  // barometric pressure and the air temperature.
  int readings;
  bool corrected;  // the side chosen corrects its pressure
  bool judged;     // PASSED or FAILED: the method's results are there
  bool voided;     // VOID: no readings and no results of the method
};

// One column: its name in the header, the member of record_values_t it is
// written from (a text or a number, by its kind; neither for the fields
// written under the lock), the formats that have it, how it is written and
// read, when a row fills it, and the reading an instrument's column is of;
// the pointers first, so that the table is not padded between them.
struct record_column_info_t {
  const char* name;
  const char* record_values_t::*text;
  double record_values_t::*number;
  uint8_t formats;  // a bit per record_format_t
  record_kind_t kind;
  record_need_t need;
  uint8_t reading;  // a reading_t, for NEED_INSTRUMENT
};

namespace record_columns_detail {

constexpr uint8_t IN_1_1 = 1U << RECORD_FORMAT_1_1, IN_1_2 = 1U << RECORD_FORMAT_1_2,
                  IN_1_3 = 1U << RECORD_FORMAT_1_3;
constexpr uint8_t FROM_1_1 = IN_1_1 | IN_1_2 | IN_1_3, FROM_1_2 = IN_1_2 | IN_1_3,
                  FROM_1_3 = IN_1_3;
using v = record_values_t;

// A column written from a text member, of a kind that is text.
constexpr record_column_info_t text(const char* name, uint8_t formats, record_kind_t kind,
                                    record_need_t need, const char* v::*member,
                                    uint8_t reading = 0) {
  return {name, member, nullptr, formats, kind, need, reading};
}

// A column written from a number member.
constexpr record_column_info_t number(const char* name, uint8_t formats, record_need_t need,
                                      double v::*member) {
  return {name, nullptr, member, formats, KIND_NUMBER, need, 0};
}

// A column written under the lock, with the chain.
constexpr record_column_info_t locked(const char* name, uint8_t formats, record_kind_t kind,
                                      record_need_t need) {
  return {name, nullptr, nullptr, formats, kind, need, 0};
}

// The readings, by their number (catalogue.h's reading_t, which this
// header stays below).
constexpr uint8_t AIRFLOW = 0, STATIC_INLET_PRESSURE = 1, BAROMETRIC_PRESSURE = 2,
                  AIR_TEMPERATURE = 3;

// clang-format off
constexpr record_column_info_t COLUMNS[COLUMN_COUNT] = {
    text("started_at",                             FROM_1_2, KIND_TIME,            NEED_ROW,               &v::started_at),
    text("recorded_at",                            FROM_1_1, KIND_TIME,            NEED_ROW,               &v::recorded_at),
    text("station",                                FROM_1_1, KIND_HOST_TEXT,       NEED_ROW,               &v::station),
    text("computer",                               FROM_1_3, KIND_COMPUTER_TEXT,   NEED_ROW,               &v::computer),
    text("operator_id",                            FROM_1_3, KIND_OPERATOR_ID,     NEED_BENCH,             &v::operator_id),
    text("operator",                               FROM_1_1, KIND_NAME,            NEED_ROW,               &v::operator_name),
    text("work_order",                             FROM_1_3, KIND_WORK_ORDER,      NEED_ROW,               &v::work_order),
    text("unit",                                   FROM_1_1, KIND_CATALOGUE_TEXT,  NEED_ROW,               &v::unit),
    text("part_number",                            FROM_1_1, KIND_CATALOGUE_TEXT,  NEED_ROW,               &v::part_number),
    text("serial_number",                          FROM_1_1, KIND_SERIAL,          NEED_ROW,               &v::serial_number),
    text("side",                                   FROM_1_1, KIND_SIDE_TEXT,       NEED_ROW,               &v::side),
    text("pressure_unit",                          FROM_1_1, KIND_PRESSURE_UNIT,   NEED_SIDE,              &v::pressure_unit),
    text("density_corrected",                      FROM_1_1, KIND_YES_NO,          NEED_SIDE,              &v::density_corrected),
    number("airflow_lb_min",                       FROM_1_1,                       NEED_READING,           &v::airflow),
    number("static_inlet_pressure",                FROM_1_1,                       NEED_READING,           &v::airflow_pressure),
    number("barometric_pressure_mbar",             FROM_1_1,                       NEED_CORRECTED_READING, &v::barometric_pressure),
    number("air_temperature_c",                    FROM_1_1,                       NEED_CORRECTED_READING, &v::airflow_temperature),
    number("corrected_static_inlet_pressure",      FROM_1_1,                       NEED_CORRECTED_JUDGED,  &v::corrected_airflow_pressure),
    number("max_allowed_pressure_drop",            FROM_1_1,                       NEED_JUDGED,            &v::pressure_drop_limit),
    text("result",                                 FROM_1_1, KIND_RESULT,          NEED_ROW,               &v::result),
    text("aborted_by",                             FROM_1_3, KIND_ABORTED_BY,      NEED_ABORTED,           &v::aborted_by),
    text("refers_to",                              FROM_1_3, KIND_REFERS_TO,       NEED_REFERENCE,         &v::refers_to),
    text("reason",                                 FROM_1_3, KIND_REASON,          NEED_REFERENCE,         &v::reason),
    text("refused_entries",                        FROM_1_2, KIND_REFUSED_ENTRIES, NEED_ROW,               &v::refused_entries),
    text("airflow_instrument",                     FROM_1_3, KIND_INSTRUMENT,      NEED_INSTRUMENT,        &v::airflow_instrument, AIRFLOW),
    text("airflow_instrument_due",                 FROM_1_3, KIND_DAY,             NEED_INSTRUMENT,        &v::airflow_instrument_due, AIRFLOW),
    text("static_inlet_pressure_instrument",       FROM_1_3, KIND_INSTRUMENT,      NEED_INSTRUMENT,        &v::static_inlet_pressure_instrument, STATIC_INLET_PRESSURE),
    text("static_inlet_pressure_instrument_due",   FROM_1_3, KIND_DAY,             NEED_INSTRUMENT,        &v::static_inlet_pressure_instrument_due, STATIC_INLET_PRESSURE),
    text("barometric_pressure_instrument",         FROM_1_3, KIND_INSTRUMENT,      NEED_INSTRUMENT,        &v::barometric_pressure_instrument, BAROMETRIC_PRESSURE),
    text("barometric_pressure_instrument_due",     FROM_1_3, KIND_DAY,             NEED_INSTRUMENT,        &v::barometric_pressure_instrument_due, BAROMETRIC_PRESSURE),
    text("air_temperature_instrument",             FROM_1_3, KIND_INSTRUMENT,      NEED_INSTRUMENT,        &v::air_temperature_instrument, AIR_TEMPERATURE),
    text("air_temperature_instrument_due",         FROM_1_3, KIND_DAY,             NEED_INSTRUMENT,        &v::air_temperature_instrument_due, AIR_TEMPERATURE),
    text("bench_sha256",                           FROM_1_3, KIND_BENCH_DIGEST,    NEED_BENCH,             &v::bench_sha256),
    text("program_version",                        FROM_1_1, KIND_VERSION,         NEED_ROW,               &v::program_version),
    text("platform",                               FROM_1_2, KIND_PLATFORM,        NEED_ROW,               &v::platform),
    text("catalogue_sha256",                       FROM_1_1, KIND_DIGEST,          NEED_ROW,               &v::catalogue_sha256),
    locked("key_id",                               FROM_1_3, KIND_KEY_ID,          NEED_SEAL),
    locked("seal_day",                             FROM_1_3, KIND_DAY,             NEED_SEAL),
    locked("seal",                                 FROM_1_3, KIND_SEAL,            NEED_SEAL),
    locked("chain_sha256",                         FROM_1_2, KIND_CHAIN,           NEED_ROW),
};
// clang-format on

}  // namespace record_columns_detail

inline constexpr const record_column_info_t (&RECORD_COLUMNS)[COLUMN_COUNT] =
    record_columns_detail::COLUMNS;

// True when the format has the column.
constexpr bool record_has(record_format_t format, record_column_t column) {
  return (RECORD_COLUMNS[column].formats & (1U << format)) != 0;
}

// Where each column stands in a format's rows (-1 where it has none), and
// how many columns its rows have.
struct record_layout_t {
  int columns;
  int position[COLUMN_COUNT];
};

constexpr record_layout_t record_layout_of(record_format_t format) {
  record_layout_t layout{0, {}};
  for (int c = 0; c < COLUMN_COUNT; c++)
    layout.position[c] =
        record_has(format, static_cast<record_column_t>(c)) ? layout.columns++ : -1;
  return layout;
}

constexpr record_layout_t RECORD_LAYOUTS[RECORD_FORMAT_COUNT] = {
    record_layout_of(RECORD_FORMAT_1_1),
    record_layout_of(RECORD_FORMAT_1_2),
    record_layout_of(RECORD_FORMAT_1_3),
};

// A format's header: its columns' names joined by commas, without the line
// break.
constexpr std::size_t RECORD_HEADER_MAX = 1024;
struct record_header_t {
  char text[RECORD_HEADER_MAX];
  std::size_t length;
};

constexpr record_header_t record_header_of(record_format_t format) {
  record_header_t header{{}, 0};
  for (int c = 0; c < COLUMN_COUNT; c++) {
    if (!record_has(format, static_cast<record_column_t>(c))) continue;
    if (header.length > 0) header.text[header.length++] = ',';
    for (const char* name = RECORD_COLUMNS[c].name; *name != '\0'; name++)
      header.text[header.length++] = *name;
  }
  return header;
}

constexpr record_header_t RECORD_HEADERS[RECORD_FORMAT_COUNT] = {
    record_header_of(RECORD_FORMAT_1_1),
    record_header_of(RECORD_FORMAT_1_2),
    record_header_of(RECORD_FORMAT_1_3),
};

// The header's text, as a view.
constexpr std::string_view record_header_text(record_format_t format) {
  return {RECORD_HEADERS[format].text, RECORD_HEADERS[format].length};
}

// The formats as benches wrote them: a change to the table that would
// change a stored file's header does not compile.
static_assert(record_header_text(RECORD_FORMAT_1_1) ==
                  "recorded_at,station,operator,unit,part_number,serial_number,side,pressure_unit,"
                  "density_corrected,airflow_lb_min,static_inlet_pressure,barometric_pressure_mbar,"
                  "air_temperature_c,corrected_static_inlet_pressure,max_allowed_pressure_drop,"
                  "result,program_version,catalogue_sha256",
              "the header of 1.1");
static_assert(record_header_text(RECORD_FORMAT_1_2) ==
                  "started_at,recorded_at,station,operator,unit,part_number,serial_number,side,"
                  "pressure_unit,density_corrected,airflow_lb_min,static_inlet_pressure,"
                  "barometric_pressure_mbar,air_temperature_c,corrected_static_inlet_pressure,"
                  "max_allowed_pressure_drop,result,refused_entries,program_version,platform,"
                  "catalogue_sha256,chain_sha256",
              "the header of 1.2");
static_assert(record_header_text(RECORD_FORMAT_1_3) ==
                  "started_at,recorded_at,station,computer,operator_id,operator,work_order,unit,"
                  "part_number,serial_number,side,pressure_unit,density_corrected,airflow_lb_min,"
                  "static_inlet_pressure,barometric_pressure_mbar,air_temperature_c,"
                  "corrected_static_inlet_pressure,max_allowed_pressure_drop,result,aborted_by,"
                  "refers_to,reason,refused_entries,airflow_instrument,airflow_instrument_due,"
                  "static_inlet_pressure_instrument,static_inlet_pressure_instrument_due,"
                  "barometric_pressure_instrument,barometric_pressure_instrument_due,"
                  "air_temperature_instrument,air_temperature_instrument_due,bench_sha256,"
                  "program_version,platform,catalogue_sha256,key_id,seal_day,seal,chain_sha256",
              "the header of 1.3");

// Each kind is written from the member its kind needs (the fields of the
// seal and the chain from none: they are written under the lock), and a
// chained format ends in its chain.
constexpr bool record_columns_are_whole() {
  for (const record_column_info_t& column : RECORD_COLUMNS) {
    const bool number = column.kind == KIND_NUMBER;
    const bool locked = column.kind == KIND_CHAIN || column.need == NEED_SEAL;
    if ((column.text != nullptr) != (!number && !locked)) return false;
    if ((column.number != nullptr) != number) return false;
  }
  for (int f = 0; f < RECORD_FORMAT_COUNT; f++) {
    const record_layout_t& layout = RECORD_LAYOUTS[f];
    const bool chained = RECORD_FORMATS[f].chained;
    if ((layout.position[COLUMN_CHAIN_SHA256] == layout.columns - 1) != chained) return false;
  }
  return true;
}
static_assert(record_columns_are_whole(), "every column written from its kind's member");

#endif  // VANTREL_RECORD_COLUMNS_H
