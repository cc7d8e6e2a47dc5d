// The units' ledger: fixed tables of rows, units and their sides. A unit
// is found by its key through open addressing, a row by its chain; each
// side keeps its newest row, and each row the one before it of its unit's
// side, so that a side's history is walked back from its newest row, past
// what VOIDs took back.
#include "vantrel/audit_ledger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "vantrel/crypto.h"
#include "vantrel/host.h"
#include "vantrel/name_rule.h"
#include "vantrel/output.h"
#include "vantrel/record_columns.h"
#include "vantrel/record_fields.h"

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFU;

// One row of a test, or a VOID.
struct row_t {
  uint64_t offset;
  uint32_t line;
  uint32_t unit;             // in units
  uint32_t earlier;          // the row before it of its unit's side, or NONE
  uint16_t side;             // in side_names
  uint8_t recorded, judged;  // record_result_t
  bool doubt;                // a finding was made at its line
  bool voided;               // a VOID took it back
  bool is_void;
  bool chained;  // chain holds its chain_sha256
  unsigned char chain[SHA256_SIZE];
};

// The newest row of one side of a unit, and the unit's next side.
struct side_state_t {
  uint16_t name;  // in side_names
  uint32_t newest;
  uint32_t next;  // the unit's next side state, or NONE
};

// One unit: its key, its sides in the order they were first met.
struct unit_t {
  name_text_t serial;
  uint16_t part_number;  // in texts
  uint16_t unit_name;    // in texts
  uint32_t first_side, last_side;
  uint32_t last_void;  // the newest of its VOID rows, or NONE
  uint32_t first_line;
};

// Texts met in the record (units, part numbers, sides), each kept once.
constexpr std::size_t TEXTS_MAX = 1024, TEXT_LENGTH_MAX = 127;
struct texts_t {
  char text[TEXTS_MAX][TEXT_LENGTH_MAX + 1];
  std::size_t length[TEXTS_MAX];
  std::size_t count;
};

// The tables, static: a record's rows and units are too many for the stack.
constexpr std::size_t SLOTS = 2 * AUDIT_UNITS_MAX;  // a power of two
row_t rows[AUDIT_ROWS_MAX];
std::size_t row_count = 0;
bool rows_overflowed = false;
unit_t units[AUDIT_UNITS_MAX];
std::size_t unit_count = 0;
bool units_overflowed = false;
side_state_t sides[AUDIT_SIDES_MAX];
std::size_t side_count = 0;
bool sides_overflowed = false;
uint32_t unit_slots[SLOTS];    // unit + 1 by serial number and part number; 0 free
uint32_t serial_slots[SLOTS];  // the first unit + 1 by serial number alone
bool tables_clean = true;      // the tables are all zeros: nothing was noted since
texts_t texts, side_names;

// The text's place among the texts, which gains it when it is new; -1 when
// it is too long or the table is full.
int text_index(texts_t* table, const char* text, std::size_t length) {
  if (length > TEXT_LENGTH_MAX) return -1;
  for (std::size_t i = 0; i < table->count; i++)
    if (table->length[i] == length && std::memcmp(table->text[i], text, length) == 0)
      return static_cast<int>(i);
  if (table->count == TEXTS_MAX) return -1;
  std::memcpy(table->text[table->count], text, length);
  table->text[table->count][length] = '\0';
  table->length[table->count] = length;
  return static_cast<int>(table->count++);
}

// FNV-1a over the bytes, onward from hash.
uint32_t mix(uint32_t hash, const void* bytes, std::size_t length) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < length; i++) {
    hash ^= at[i];
    hash *= 16777619U;
  }
  return hash;
}

// The unit of the serial number and part number, made when it is new;
// NONE when the table is full. A serial number met before under another
// part number is a finding.
uint32_t unit_of(const audit_place_t& place, const ledger_row_t& row, uint16_t part,
                 uint16_t unit_name) {
  name_text_t key;
  std::memcpy(key, row.serial.text, row.serial.length);
  key[row.serial.length] = '\0';
  fold_to_capitals(key, row.serial.length);  // a record of 1.1 kept them as typed
  const uint32_t serial_hash = mix(2166136261U, key, row.serial.length);
  const uint32_t hash = mix(serial_hash, &part, sizeof part);
  std::size_t slot = hash & (SLOTS - 1);
  for (; unit_slots[slot] != 0; slot = (slot + 1) & (SLOTS - 1)) {
    const unit_t& unit = units[unit_slots[slot] - 1];
    if (unit.part_number == part && std::strcmp(unit.serial, key) == 0) return unit_slots[slot] - 1;
  }
  if (unit_count == AUDIT_UNITS_MAX) {
    units_overflowed = true;
    return NONE;
  }
  unit_t& unit = units[unit_count];
  unit = unit_t{};
  std::memcpy(unit.serial, key, sizeof key);
  unit.part_number = part;
  unit.unit_name = unit_name;
  unit.first_side = unit.last_side = unit.last_void = NONE;
  unit.first_line = static_cast<uint32_t>(place.line);
  unit_slots[slot] = static_cast<uint32_t>(++unit_count);
  std::size_t by_serial = serial_hash & (SLOTS - 1);
  for (; serial_slots[by_serial] != 0; by_serial = (by_serial + 1) & (SLOTS - 1)) {
    const unit_t& first = units[serial_slots[by_serial] - 1];
    if (std::strcmp(first.serial, key) != 0) continue;
    audit_finding(place, FINDING_SERIAL_TWO_PART_NUMBERS,
                  "the serial number is also tested as part number %s (line %lu)",
                  texts.text[first.part_number], static_cast<unsigned long>(first.first_line));
    return static_cast<uint32_t>(unit_count - 1);
  }
  serial_slots[by_serial] = static_cast<uint32_t>(unit_count);
  return static_cast<uint32_t>(unit_count - 1);
}

// The unit's state of the side, made when it is new; NONE when the pool is
// full.
uint32_t side_of(unit_t* unit, uint16_t name) {
  for (uint32_t s = unit->first_side; s != NONE; s = sides[s].next)
    if (sides[s].name == name) return s;
  if (side_count == AUDIT_SIDES_MAX) {
    sides_overflowed = true;
    return NONE;
  }
  const auto index = static_cast<uint32_t>(side_count++);
  sides[index] = side_state_t{name, NONE, NONE};
  if (unit->last_side != NONE)
    sides[unit->last_side].next = index;
  else
    unit->first_side = index;
  unit->last_side = index;
  return index;
}

// The row, among those walked back from newest (a side's tests, or a
// unit's VOIDs), whose chain the field names, or NONE. A re-test and a
// VOID name a row of their own unit and side, so that no table of every
// row by its chain is needed; the walk is bounded by the rows noted.
uint32_t row_among(uint32_t newest, const csv_field_t& chain) {
  unsigned char bytes[SHA256_SIZE];
  if (chain.length != 2 * SHA256_SIZE || !bytes_of_hex(chain.text, SHA256_SIZE, bytes)) return NONE;
  uint32_t r = newest;
  for (std::size_t step = 0; r != NONE && step < row_count; step++, r = rows[r].earlier)
    if (rows[r].chained && std::memcmp(rows[r].chain, bytes, SHA256_SIZE) == 0) return r;
  return NONE;
}

// The newest row of the unit's side of that name, or NONE (also for a
// side the unit has no state of).
uint32_t newest_of(const unit_t& unit, uint16_t name) {
  for (uint32_t s = unit.first_side; s != NONE; s = sides[s].next)
    if (sides[s].name == name) return sides[s].newest;
  return NONE;
}

// Follows a VOID back to the row it takes back, naming what is wrong with
// it; marks that row voided.
void take_back(const audit_place_t& place, const ledger_row_t& row, uint32_t unit, uint16_t side) {
  const uint32_t target = row_among(newest_of(units[unit], side), row.refers_to);
  if (target == NONE) {
    const uint32_t earlier_void = row_among(units[unit].last_void, row.refers_to);
    if (earlier_void != NONE)
      audit_finding(place, FINDING_VOID_OF_VOID, "a VOID of the VOID at line %lu",
                    static_cast<unsigned long>(rows[earlier_void].line));
    else
      audit_finding(place, FINDING_VOID_OF_NO_ROW,
                    "a VOID whose refers_to names no earlier row of its unit and side");
    return;
  }
  row_t& voided = rows[target];
  if (voided.voided) {
    audit_finding(place, FINDING_VOID_OF_VOIDED, "a VOID of line %lu, which was taken back already",
                  static_cast<unsigned long>(voided.line));
    return;
  }
  voided.voided = true;
}

// Follows a re-test's refers_to back to the earlier row of its unit and
// side that it names.
void follow_retest(const audit_place_t& place, const ledger_row_t& row, uint32_t unit,
                   uint16_t side) {
  if (row_among(newest_of(units[unit], side), row.refers_to) != NONE) return;
  audit_finding(place, FINDING_REFERS_TO_NO_ROW,
                "a re-test whose refers_to names no earlier row of its unit and side");
}

// The newest row of the side that no VOID took back, or NONE.
uint32_t latest_of(const side_state_t& side) {
  uint32_t r = side.newest;
  while (r != NONE && rows[r].voided) r = rows[r].earlier;
  return r;
}

// What a side's state is, and the line's words for it.
enum side_verdict_t { SIDE_PASSED, SIDE_FAILED, SIDE_ABORTED, SIDE_UNTESTED, SIDE_IN_DOUBT };
constexpr const char* SIDE_WORDS[] = {"PASSED", "FAILED", "ABORTED", "untested", "IN DOUBT"};

side_verdict_t verdict_of(uint32_t latest) {
  if (latest == NONE) return SIDE_UNTESTED;
  const row_t& row = rows[latest];
  if (row.doubt) return SIDE_IN_DOUBT;
  if (row.judged == RESULT_PASSED) return SIDE_PASSED;
  if (row.judged == RESULT_FAILED) return SIDE_FAILED;
  return SIDE_ABORTED;
}

// A unit's state, from the states of its sides.
enum unit_state_t { UNIT_PASSED, UNIT_INCOMPLETE, UNIT_FAILED, UNIT_IN_DOUBT };
constexpr const char* UNIT_WORDS[] = {"PASSED", "INCOMPLETE", "FAILED", "IN DOUBT"};

unit_state_t state_for(side_verdict_t verdict) {
  switch (verdict) {
    case SIDE_IN_DOUBT:
      return UNIT_IN_DOUBT;
    case SIDE_FAILED:
      return UNIT_FAILED;
    case SIDE_ABORTED:
    case SIDE_UNTESTED:
      return UNIT_INCOMPLETE;
    case SIDE_PASSED:
      break;
  }
  return UNIT_PASSED;
}

// The part number of the catalogue of that text, or nullptr.
const heat_exchanger_type_data_t* find_part_number(const catalogue_index_t& catalogue,
                                                   const char* text) {
  for (uint8_t u = 0; u < catalogue.size; u++)
    for (uint8_t p = 0; p < catalogue.units[u].heat_exchanger_type_data_size; p++)
      if (std::strcmp(catalogue.units[u].heat_exchanger_type_data[p].part_number_description,
                      text) == 0)
        return &catalogue.units[u].heat_exchanger_type_data[p];
  return nullptr;
}

// The state of the unit's side of that name, or NONE when it was never
// tested.
uint32_t tested(const unit_t& unit, const char* name) {
  for (uint32_t s = unit.first_side; s != NONE; s = sides[s].next)
    if (std::strcmp(side_names.text[sides[s].name], name) == 0) return s;
  return NONE;
}

// Calls visit(name, side state or NONE) for each side of the unit: the
// catalogue's sides of its part number in menu order, then any other side
// the record names, as it first named it.
template <typename Visit>
void for_each_side(const catalogue_index_t& catalogue, const unit_t& unit, Visit visit) {
  const heat_exchanger_type_data_t* known =
      find_part_number(catalogue, texts.text[unit.part_number]);
  const auto in_catalogue = [known](const char* name) {
    for (uint8_t s = 0; known != nullptr && s < known->air_passages_data_size; s++)
      if (std::strcmp(known->air_passages_data[s].air_passage_description, name) == 0) return true;
    return false;
  };
  for (uint8_t s = 0; known != nullptr && s < known->air_passages_data_size; s++) {
    const char* name = known->air_passages_data[s].air_passage_description;
    visit(name, tested(unit, name));
  }
  for (uint32_t s = unit.first_side; s != NONE; s = sides[s].next)
    if (!in_catalogue(side_names.text[sides[s].name])) visit(side_names.text[sides[s].name], s);
}

// The unit's state: the first of IN DOUBT, FAILED, INCOMPLETE and PASSED
// that any of its sides gives; INCOMPLETE for a unit of no known side.
unit_state_t unit_state(const catalogue_index_t& catalogue, const unit_t& unit) {
  unit_state_t state = UNIT_PASSED;
  bool any = false;
  for_each_side(catalogue, unit, [&](const char* name, uint32_t side) {
    (void)name;
    any = true;
    const unit_state_t own = state_for(verdict_of(side != NONE ? latest_of(sides[side]) : NONE));
    state = std::max(state, own);
  });
  return any ? state : UNIT_INCOMPLETE;
}

// One unit's line as it is put together.
struct unit_line_t {
  char text[8192];
  std::size_t used;

  // Appends a printf format's text, as far as the line holds it.
  __attribute__((format(printf, 2, 3))) void add(const char* format, ...);
};

// NOLINTNEXTLINE(cert-dcl50-cpp)
void unit_line_t::add(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(text + used, sizeof text - used, format, arguments);
  va_end(arguments);
  if (n > 0) used = std::min(sizeof text - 1, used + static_cast<std::size_t>(n));
}

// The side's tests that no VOID took back, newest first: how many, and the
// earlier ones in the order they were made.
struct history_t {
  uint32_t tests;
  uint32_t first_failed;  // the first FAILED, as judged, or NONE
};
history_t history_of(const side_state_t& side) {
  history_t history{0, NONE};
  for (uint32_t r = side.newest; r != NONE; r = rows[r].earlier) {
    if (rows[r].voided) continue;
    history.tests++;
    if (rows[r].judged == RESULT_FAILED) history.first_failed = r;
  }
  return history;
}

// Adds a side to the unit's line: its state, its latest line, its tests.
void add_side(unit_line_t* line, const char* name, uint32_t side) {
  const uint32_t latest = side != NONE ? latest_of(sides[side]) : NONE;
  const side_verdict_t verdict = verdict_of(latest);
  if (latest == NONE) {
    line->add(" %s untested;", name);
    return;
  }
  line->add(" %s %s (line %lu", name, SIDE_WORDS[verdict],
            static_cast<unsigned long>(rows[latest].line));
  const history_t history = history_of(sides[side]);
  if (history.tests > 1) {
    line->add("; %lu tests", static_cast<unsigned long>(history.tests));
    // The earlier tests, oldest first: walked into a list, then printed back.
    uint32_t earlier[64];
    std::size_t count = 0;
    for (uint32_t r = rows[latest].earlier; r != NONE && count < 64; r = rows[r].earlier)
      if (!rows[r].voided) earlier[count++] = r;
    for (std::size_t i = count; i > 0; i--)
      line->add(", %s at line %lu",
                result_name(static_cast<record_result_t>(rows[earlier[i - 1]].judged)),
                static_cast<unsigned long>(rows[earlier[i - 1]].line));
    if (history.tests - 1 > count) line->add(", and more");
  }
  line->add(");");
}

}  // namespace

void ledger_start() {
  row_count = unit_count = side_count = 0;
  rows_overflowed = units_overflowed = sides_overflowed = false;
  // The tables start as zeros; only a check before this one leaves them
  // otherwise (the tests check many records in one process).
  if (!tables_clean) {
    std::memset(unit_slots, 0, sizeof unit_slots);
    std::memset(serial_slots, 0, sizeof serial_slots);
  }
  tables_clean = true;
  texts.count = side_names.count = 0;
}

void ledger_note(const audit_place_t& place, const ledger_row_t& row) {
  tables_clean = false;
  const int part = text_index(&texts, row.part_number.text, row.part_number.length);
  const int unit_name = text_index(&texts, row.unit.text, row.unit.length);
  if (part < 0 || unit_name < 0) return;
  const uint32_t unit =
      unit_of(place, row, static_cast<uint16_t>(part), static_cast<uint16_t>(unit_name));
  if (unit == NONE) return;
  const bool is_void = row.recorded == RESULT_VOID;
  const int name =
      row.side.length > 0 ? text_index(&side_names, row.side.text, row.side.length) : -1;
  const auto side_name = static_cast<uint16_t>(name < 0 ? 0xFFFF : name);
  if (is_void)
    take_back(place, row, unit, side_name);
  else if (row.refers_to.length > 0)
    follow_retest(place, row, unit, side_name);
  if (row_count == AUDIT_ROWS_MAX) {
    rows_overflowed = true;
    return;
  }
  const auto index = static_cast<uint32_t>(row_count++);
  row_t& kept = rows[index];
  kept = row_t{};
  kept.offset = row.offset;
  kept.line = static_cast<uint32_t>(place.line);
  kept.unit = unit;
  kept.earlier = NONE;
  kept.side = side_name;
  kept.recorded = static_cast<uint8_t>(row.recorded);
  kept.judged = static_cast<uint8_t>(row.judged);
  kept.doubt = audit_findings_last_line() == place.line;
  kept.is_void = is_void;
  kept.chained =
      row.chain.length == 2 * SHA256_SIZE && bytes_of_hex(row.chain.text, SHA256_SIZE, kept.chain);
  // A VOID is no test of its side: the unit keeps its VOIDs apart. A test
  // quit at the side menu names no side.
  if (is_void) {
    kept.earlier = units[unit].last_void;
    units[unit].last_void = index;
    return;
  }
  if (name < 0) return;
  const uint32_t state = side_of(&units[unit], side_name);
  if (state == NONE) return;
  kept.earlier = sides[state].newest;
  sides[state].newest = index;
}

ledger_counts_t ledger_counts(const catalogue_index_t& catalogue) {
  ledger_counts_t counts{unit_count, 0, 0, 0, 0};
  for (std::size_t i = 0; i < unit_count; i++) {
    uint64_t* counted[] = {&counts.passed, &counts.incomplete, &counts.failed, &counts.in_doubt};
    (*counted[unit_state(catalogue, units[i])])++;
  }
  return counts;
}

void ledger_print(const catalogue_index_t& catalogue) {
  static unit_line_t line;  // static: kept off the stack
  for (std::size_t i = 0; i < unit_count; i++) {
    const unit_t& unit = units[i];
    line.used = 0;
    line.add("unit %s, part number %s:", unit.serial, texts.text[unit.part_number]);
    for_each_side(catalogue, unit,
                  [](const char* name, uint32_t side) { add_side(&line, name, side); });
    line.add(" %s", UNIT_WORDS[unit_state(catalogue, unit)]);
    output_line(line.text);
  }
  if (units_overflowed)
    output_line("(more units than the check can list: the rest are not listed)");
  if (sides_overflowed)
    output_line("(more sides than the check can list: the rest are not listed)");
  if (rows_overflowed)
    output_line("(more rows than the check can follow: the units' states leave the rest out)");
}

bool ledger_read_row(const host_file_t& file, uint64_t offset, csv_field_t* fields, int* count) {
  static char text[2 * RECORD_ROW_SIZE + 2];
  static char storage[sizeof text];
  std::size_t got = 0;
  if (!host_read_at(&file, offset, text, sizeof text, &got)) return false;
  const void* end = std::memchr(text, '\n', got);
  std::size_t length =
      end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : got;
  if (length > 0 && text[length - 1] == '\r') length--;
  return csv_split(text, length, fields, COLUMN_COUNT + 1, count, storage);
}

namespace {

// The text of a field of a row of the format, zero-terminated, or "" where
// the format has no such column.
const char* field_text(record_format_t format, const csv_field_t* fields, int count,
                       record_column_t column, char (&text)[TEXT_LENGTH_MAX + 1]) {
  const int at = RECORD_LAYOUTS[format].position[column];
  text[0] = '\0';
  if (at < 0 || at >= count || fields[at].length > TEXT_LENGTH_MAX) return text;
  std::memcpy(text, fields[at].text, fields[at].length);
  text[fields[at].length] = '\0';
  return text;
}

// A line number's text, empty for NONE.
const char* line_text(uint32_t row, char (&text)[16]) {
  text[0] = '\0';
  if (row != NONE)
    (void)std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(rows[row].line));
  return text;
}

}  // namespace

bool ledger_write_csv(const catalogue_index_t& catalogue, const char* path, record_format_t format,
                      const byte_sink_t& sink) {
  static constexpr const char* COLUMNS[] = {
      "serial_number", "part_number",     "unit",          "side",       "state",
      "latest_line",   "recorded_result", "judged_result", "tests",      "first_failed_line",
      "work_order",    "operator_id",     "station",       "recorded_at"};
  for (std::size_t i = 0; i < std::size(COLUMNS); i++) csv_text(sink, COLUMNS[i], i == 0);
  csv_end_record(sink);
  host_file_t file{};
  if (!host_open_to_read(&file, path)) return false;
  bool read = true;
  for (std::size_t i = 0; i < unit_count; i++) {
    const unit_t& unit = units[i];
    for_each_side(catalogue, unit, [&](const char* name, uint32_t side) {
      const uint32_t latest = side != NONE ? latest_of(sides[side]) : NONE;
      const side_verdict_t verdict = verdict_of(latest);
      const history_t history = side != NONE ? history_of(sides[side]) : history_t{0, NONE};
      csv_field_t fields[COLUMN_COUNT + 1];
      int count = 0;
      if (latest != NONE && !ledger_read_row(file, rows[latest].offset, fields, &count))
        read = false;
      char work_order[TEXT_LENGTH_MAX + 1], operator_id[TEXT_LENGTH_MAX + 1],
          station[TEXT_LENGTH_MAX + 1], recorded_at[TEXT_LENGTH_MAX + 1];
      char latest_line[16], first_failed[16], tests[16];
      (void)std::snprintf(tests, sizeof tests, "%lu", static_cast<unsigned long>(history.tests));
      csv_text(sink, unit.serial, true);
      csv_text(sink, texts.text[unit.part_number]);
      csv_text(sink, texts.text[unit.unit_name]);
      csv_text(sink, name);
      csv_text(sink, SIDE_WORDS[verdict]);
      csv_text(sink, line_text(latest, latest_line));
      csv_text(sink, latest != NONE
                         ? result_name(static_cast<record_result_t>(rows[latest].recorded))
                         : "");
      csv_text(sink, latest != NONE ? result_name(static_cast<record_result_t>(rows[latest].judged))
                                    : "");
      csv_text(sink, tests);
      csv_text(sink, line_text(history.first_failed, first_failed));
      csv_text(sink, field_text(format, fields, count, COLUMN_WORK_ORDER, work_order));
      csv_text(sink, field_text(format, fields, count, COLUMN_OPERATOR_ID, operator_id));
      csv_text(sink, field_text(format, fields, count, COLUMN_STATION, station));
      csv_text(sink, field_text(format, fields, count, COLUMN_RECORDED_AT, recorded_at));
      csv_end_record(sink);
    });
  }
  (void)host_close(&file);
  return read;
}

std::size_t ledger_units_of(const char* serial, uint32_t* found, std::size_t max) {
  name_text_t key;
  const std::size_t length = std::strlen(serial);
  if (length > NAME_LENGTH_MAX) return 0;
  std::memcpy(key, serial, length + 1);
  fold_to_capitals(key, length);
  std::size_t count = 0;
  for (std::size_t i = 0; i < unit_count; i++)
    if (std::strcmp(units[i].serial, key) == 0) {
      if (count < max) found[count] = static_cast<uint32_t>(i);
      count++;
    }
  return count;
}

const char* ledger_part_number(uint32_t unit) { return texts.text[units[unit].part_number]; }

const char* ledger_state(const catalogue_index_t& catalogue, uint32_t unit) {
  return UNIT_WORDS[unit_state(catalogue, units[unit])];
}

void ledger_sides(const catalogue_index_t& catalogue, uint32_t unit,
                  void (*visit)(void* context, const ledger_side_t& side), void* context) {
  for_each_side(catalogue, units[unit], [&](const char* name, uint32_t side) {
    const uint32_t latest = side != NONE ? latest_of(sides[side]) : NONE;
    const history_t history = side != NONE ? history_of(sides[side]) : history_t{0, NONE};
    const ledger_side_t view = {name, SIDE_WORDS[verdict_of(latest)],
                                latest != NONE ? rows[latest].line : 0, history.tests,
                                history.first_failed != NONE ? rows[history.first_failed].line : 0};
    visit(context, view);
  });
}

std::size_t ledger_rows_of(uint32_t unit, ledger_row_view_t* found, std::size_t max) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < row_count; i++) {
    const row_t& row = rows[i];
    if (row.unit != unit) continue;
    if (count < max)
      found[count] = {row.line,
                      row.offset,
                      row.side != 0xFFFF ? side_names.text[row.side] : "",
                      static_cast<record_result_t>(row.recorded),
                      static_cast<record_result_t>(row.judged),
                      row.doubt,
                      row.voided,
                      row.is_void};
    count++;
  }
  return count;
}
