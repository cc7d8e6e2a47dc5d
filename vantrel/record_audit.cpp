// The check of a test record: a single pass over its lines, each held to
// the row format of its header (the current one, or 1.1's, which had no
// chain), chained to the line before it, and, where this build judged it,
// judged again through the same verdict as the test summary's. What it
// learns of each unit goes into fixed tables, listed at the end.
#include "vantrel/record_audit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vantrel/bits.h"
#include "vantrel/number.h"
#include "vantrel/output.h"
#include "vantrel/verdict.h"

namespace {

// The longest field read as a number; the program writes at most
// SHORTEST_TEXT_MAX characters, a spreadsheet a few more.
constexpr std::size_t FIELD_NUMBER_MAX = 64;

// A line longer than this is no row (a row is at most RECORD_ROW_SIZE; a
// spreadsheet's quotes may make it longer, and it is still read).
constexpr std::size_t LINE_BYTES_MAX = 2 * RECORD_ROW_SIZE;
constexpr std::size_t FIELDS_MAX = 32;

// Where each column stands in a format; -1 where the format has none.
struct layout_t {
  int columns;
  int started_at, recorded_at, station, operator_name, unit, part_number, serial_number, side;
  int pressure_unit, density_corrected, airflow, airflow_pressure, barometric_pressure;
  int air_temperature, corrected, limit, result, refused_entries, program_version, platform;
  int catalogue_sha256, chain_sha256;
};
constexpr layout_t LAYOUT = {22, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr layout_t LAYOUT_1_1 = {18, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                                 10, 11, 12, 13, 14, 15, -1, 16, -1, 17, -1};

// One field of a row: its text, without the quotes that RFC 4180 put
// around it.
struct field_t {
  const char* text;
  std::size_t length;
};

// A row split into its fields; quoted fields are unquoted into storage.
struct row_t {
  field_t fields[FIELDS_MAX];
  int count;
  char storage[LINE_BYTES_MAX];
};

// What the check keeps of one unit (a serial number under a part number):
// the latest result of each side, by line.
constexpr std::size_t UNIT_SIDES_MAX = 8;
struct unit_t {
  char serial[NAME_LENGTH_MAX + 1];
  uint16_t part_number;  // in part_numbers
  uint8_t side_count;
  uint16_t sides[UNIT_SIDES_MAX];  // in side_names
  record_result_t results[UNIT_SIDES_MAX];
  uint64_t lines[UNIT_SIDES_MAX];
  uint64_t first_line;
};

// Texts met in the record (part numbers, sides), each kept once.
constexpr std::size_t TEXTS_MAX = 1024, TEXT_LENGTH_MAX = 127;
struct texts_t {
  char text[TEXTS_MAX][TEXT_LENGTH_MAX + 1];
  std::size_t count;
};

// The tables, static: a record's units are too many for the stack.
constexpr std::size_t SLOTS = 2 * AUDIT_UNITS_MAX;  // a power of two
unit_t units[AUDIT_UNITS_MAX];
std::size_t unit_count = 0;
bool units_overflowed = false;
uint32_t unit_slots[SLOTS];    // unit index + 1 by serial number and part number; 0 free
uint32_t serial_slots[SLOTS];  // the first unit index + 1 by serial number alone
uint32_t unit_order[AUDIT_UNITS_MAX];
texts_t part_numbers, side_names;
row_t row;
char line[LINE_BYTES_MAX];
char chunk[1 << 20];

// What the check has counted so far.
struct counts_t {
  uint64_t rows, passed, failed, aborted;
  uint64_t equal, differing, other_digest;
  uint64_t chain_breaks, torn, format_faults, notes;
};

// The state of one check.
struct audit_t {
  const catalogue_index_t* catalogue;
  const char* digest;
  const layout_t* layout;  // nullptr until the header is read
  bool header_rewritten;   // the header read as CSV, not as the program writes it
  uint64_t line_number;
  char previous[RECORD_CHAIN_TAIL];  // the last characters of the line before
  std::size_t previous_length;
  char last_chain[SHA256_HEX_SIZE];
  counts_t counts;
};

// Prints one finding about a line: its number, the row's serial number
// when it has one, and what was found. A printf format rather than a
// parameter pack, so that the compiler holds every call's arguments to its
// format.
__attribute__((format(printf, 3, 4)))
// NOLINTNEXTLINE(cert-dcl50-cpp)
void finding(const audit_t& audit, const field_t* serial, const char* format, ...) {
  char text[1024];
  int used = serial != nullptr && serial->length > 0 && serial->length <= NAME_LENGTH_MAX
                 ? std::snprintf(text, sizeof text, "line %llu, serial %.*s: ",
                                 static_cast<unsigned long long>(audit.line_number),
                                 static_cast<int>(serial->length), serial->text)
                 : std::snprintf(text, sizeof text,
                                 "line %llu: ", static_cast<unsigned long long>(audit.line_number));
  if (used < 0) used = 0;
  va_list arguments;
  va_start(arguments, format);
  (void)std::vsnprintf(text + used, sizeof text - static_cast<std::size_t>(used), format,
                       arguments);
  va_end(arguments);
  output_line(text);
}

// True when the field is exactly the text.
bool is(const field_t& field, const char* text) {
  return field.length == std::strlen(text) && std::memcmp(field.text, text, field.length) == 0;
}

// Splits the line into its fields as RFC 4180 writes them; false when a
// quote stands where it may not, or is not closed.
bool split(const char* text, std::size_t length, row_t* into) {
  into->count = 0;
  std::size_t at = 0, stored = 0;
  for (;;) {
    if (into->count == static_cast<int>(FIELDS_MAX)) return false;
    field_t& field = into->fields[into->count++];
    if (at < length && text[at] == '"') {
      field.text = into->storage + stored;
      field.length = 0;
      for (at++;; at++) {
        if (at >= length) return false;
        if (text[at] == '"') {
          if (at + 1 < length && text[at + 1] == '"') {
            into->storage[stored++] = '"';
            field.length++;
            at++;
            continue;
          }
          at++;
          break;
        }
        into->storage[stored++] = text[at];
        field.length++;
      }
      if (at < length && text[at] != ',') return false;
    } else {
      const std::size_t start = at;
      while (at < length && text[at] != ',') {
        if (text[at] == '"') return false;
        at++;
      }
      field.text = text + start;
      field.length = at - start;
    }
    if (at >= length) return true;
    at++;  // the comma
  }
}

// Reads a finite number written in any way the program reads one; false
// when the field holds none.
bool value_of(const field_t& field, double* value) {
  if (field.length == 0 || field.length > FIELD_NUMBER_MAX) return false;
  char text[FIELD_NUMBER_MAX + 1];
  std::memcpy(text, field.text, field.length);
  text[field.length] = '\0';
  return parse_number(text, text + field.length, value) == text + field.length &&
         std::isfinite(*value);
}

// Reads a number written as the program writes one: the shortest text that
// reads back to the same finite double.
bool read_number(const field_t& field, double* value) {
  if (!value_of(field, value)) return false;
  char again[SHORTEST_TEXT_MAX];
  return format_shortest(again, *value) == field.length &&
         std::memcmp(again, field.text, field.length) == 0;
}

// True for a digit.
bool digit(char c) { return c >= '0' && c <= '9'; }

// The value of the digits at text.
int digits(const char* text, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; i++) value = value * 10 + (text[i] - '0');
  return value;
}

// True for a time as the program writes one: "2026-12-31T09:14:03+01:00".
bool is_time(const field_t& field) {
  static constexpr char FORM[] = "dddd-dd-ddTdd:dd:dd+dd:dd";
  if (field.length != sizeof FORM - 1) return false;
  for (std::size_t i = 0; i < field.length; i++) {
    const char c = field.text[i];
    const bool fits = FORM[i] == 'd'   ? digit(c)
                      : FORM[i] == '+' ? c == '+' || c == '-'
                                       : c == FORM[i];
    if (!fits) return false;
  }
  const char* t = field.text;
  const int month = digits(t + 5, 2), day = digits(t + 8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && digits(t + 11, 2) <= 23 &&
         digits(t + 14, 2) <= 59 && digits(t + 17, 2) <= 60 && digits(t + 20, 2) <= 18 &&
         digits(t + 23, 2) <= 59;
}

// True for a name as the name prompts accept one; capitals only: a serial
// number as the record folds it.
bool is_name(const field_t& field, bool capitals) {
  if (!is_accepted_name(field.text, field.length)) return false;
  for (std::size_t i = 0; capitals && i < field.length; i++)
    if (field.text[i] >= 'a' && field.text[i] <= 'z') return false;
  return true;
}

// True when every character is printable ASCII.
bool is_text(const field_t& field) {
  for (std::size_t i = 0; i < field.length; i++)
    if (field.text[i] < ' ' || field.text[i] > '~') return false;
  return true;
}

// True for printable ASCII, at least one character.
bool is_printable(const field_t& field) { return field.length > 0 && is_text(field); }

// True for a lower-case hexadecimal digit.
bool hex_digit(char c) { return digit(c) || (c >= 'a' && c <= 'f'); }

// True when every character is a lower-case hexadecimal digit.
bool is_hex(const field_t& field) {
  for (std::size_t i = 0; i < field.length; i++)
    if (!hex_digit(field.text[i])) return false;
  return true;
}

// True for 64 lower-case hexadecimal digits.
bool is_digest(const field_t& field) {
  return field.length == SHA256_HEX_SIZE - 1 && is_hex(field);
}

// The side of this build's catalogue that the row names, or nullptr.
const air_passage_data_t* find_side(const catalogue_index_t& catalogue, const field_t& unit,
                                    const field_t& part_number, const field_t& side) {
  for (uint8_t u = 0; u < catalogue.size; u++) {
    const heat_exchanger_data_t& he = catalogue.units[u];
    if (!is(unit, he.heat_exchanger_description)) continue;
    for (uint8_t p = 0; p < he.heat_exchanger_type_data_size; p++) {
      const heat_exchanger_type_data_t& hetd = he.heat_exchanger_type_data[p];
      if (!is(part_number, hetd.part_number_description)) continue;
      for (uint8_t s = 0; s < hetd.air_passages_data_size; s++)
        if (is(side, hetd.air_passages_data[s].air_passage_description))
          return &hetd.air_passages_data[s];
    }
  }
  return nullptr;
}

// The part number of this build's catalogue of that text, or nullptr.
const heat_exchanger_type_data_t* find_part_number(const catalogue_index_t& catalogue,
                                                   const char* text) {
  for (uint8_t u = 0; u < catalogue.size; u++)
    for (uint8_t p = 0; p < catalogue.units[u].heat_exchanger_type_data_size; p++)
      if (std::strcmp(catalogue.units[u].heat_exchanger_type_data[p].part_number_description,
                      text) == 0)
        return &catalogue.units[u].heat_exchanger_type_data[p];
  return nullptr;
}

// The text's place among the texts, which gains it when it is new; -1 when
// it is too long or the table is full.
int text_index(texts_t* texts, const char* text, std::size_t length) {
  if (length > TEXT_LENGTH_MAX) return -1;
  for (std::size_t i = 0; i < texts->count; i++)
    if (std::strncmp(texts->text[i], text, length) == 0 && texts->text[i][length] == '\0')
      return static_cast<int>(i);
  if (texts->count == TEXTS_MAX) return -1;
  std::memcpy(texts->text[texts->count], text, length);
  texts->text[texts->count][length] = '\0';
  return static_cast<int>(texts->count++);
}

// FNV-1a over the bytes, onward from hash.
uint32_t mix(uint32_t hash, const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; i++) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 16777619U;
  }
  return hash;
}

// The serial number with its letters folded to capitals, as the record
// keys a unit (a record of 1.1 kept them as typed).
void fold(const field_t& serial, char (&folded)[NAME_LENGTH_MAX + 1]) {
  std::memcpy(folded, serial.text, serial.length);
  folded[serial.length] = '\0';
  fold_to_capitals(folded, serial.length);
}

// The unit of the serial number and part number, made when it is new;
// nullptr when the table is full. A serial number met before under another
// part number is a finding.
unit_t* unit_of(audit_t* audit, const field_t& serial, int part_number) {
  char key[NAME_LENGTH_MAX + 1];
  fold(serial, key);
  const uint32_t serial_hash = mix(2166136261U, key, serial.length);
  const uint16_t part = static_cast<uint16_t>(part_number);
  const uint32_t hash = mix(serial_hash, reinterpret_cast<const char*>(&part), sizeof part);
  std::size_t slot = hash & (SLOTS - 1);
  for (; unit_slots[slot] != 0; slot = (slot + 1) & (SLOTS - 1)) {
    unit_t& unit = units[unit_slots[slot] - 1];
    if (unit.part_number == part && std::strcmp(unit.serial, key) == 0) return &unit;
  }
  if (unit_count == AUDIT_UNITS_MAX) {
    units_overflowed = true;
    return nullptr;
  }
  unit_t& unit = units[unit_count];
  unit = unit_t{};
  std::memcpy(unit.serial, key, sizeof key);
  unit.part_number = part;
  unit.first_line = audit->line_number;
  unit_slots[slot] = static_cast<uint32_t>(++unit_count);
  std::size_t by_serial = serial_hash & (SLOTS - 1);
  for (; serial_slots[by_serial] != 0; by_serial = (by_serial + 1) & (SLOTS - 1)) {
    const unit_t& first = units[serial_slots[by_serial] - 1];
    if (std::strcmp(first.serial, key) != 0) continue;
    audit->counts.notes++;
    finding(*audit, &serial, "the serial number is also tested as part number %s (line %llu)",
            part_numbers.text[first.part_number],
            static_cast<unsigned long long>(first.first_line));
    return &unit;
  }
  serial_slots[by_serial] = static_cast<uint32_t>(unit_count);
  return &unit;
}

// Notes the row's result as its side's latest for its unit.
void note_result(audit_t* audit, const field_t& serial, const field_t& part_number,
                 const field_t& side, record_result_t result) {
  const int part = text_index(&part_numbers, part_number.text, part_number.length);
  if (part < 0) return;
  unit_t* unit = unit_of(audit, serial, part);
  if (unit == nullptr || side.length == 0) return;
  const int name = text_index(&side_names, side.text, side.length);
  if (name < 0) return;
  std::size_t s = 0;
  while (s < unit->side_count && unit->sides[s] != name) s++;
  if (s == UNIT_SIDES_MAX) return;
  if (s == unit->side_count) unit->sides[unit->side_count++] = static_cast<uint16_t>(name);
  unit->results[s] = result;
  unit->lines[s] = audit->line_number;
}

// Holds the row's fields to its format; false, with one finding per fault,
// when any is wrong. *result is the row's result when that field is right.
bool check_formats(audit_t* audit, const field_t* f, const field_t* serial,
                   record_result_t* result) {
  const layout_t& l = *audit->layout;
  const bool current = l.chain_sha256 >= 0;
  bool ok = true;
  const auto fault = [&](const char* what) {
    finding(*audit, serial, "%s", what);
    ok = false;
  };
  if ((current && !is_time(f[l.started_at])) || !is_time(f[l.recorded_at]))
    fault("a time that is not ISO 8601 to the second with its offset");
  // A station whose host has no name records an empty one.
  if (!is_text(f[l.station])) fault("a station name that is not printable ASCII");
  if (!is_name(f[l.operator_name], false)) fault("an operator name that the prompt refuses");
  if (!is_name(f[l.serial_number], current))
    fault(current ? "a serial number that the prompt refuses, or not in capitals"
                  : "a serial number that the prompt refuses");
  if (!is_printable(f[l.unit]) || !is_printable(f[l.part_number]) || !is_text(f[l.side]))
    fault("no unit or part number, or a unit, part number or side that is not printable ASCII");
  const bool passed = is(f[l.result], "PASSED"), failed = is(f[l.result], "FAILED");
  const bool aborted = current && is(f[l.result], "ABORTED");
  if (!passed && !failed && !aborted) fault("a result that is not PASSED, FAILED or ABORTED");
  *result = passed ? RESULT_PASSED : failed ? RESULT_FAILED : RESULT_ABORTED;
  if (current && !is_refused_entries(f[l.refused_entries].text, f[l.refused_entries].length))
    fault("refused entries that are not PROMPT=TEXT entries");
  if (!is_printable(f[l.program_version])) fault("no program version");
  if (current && !is(f[l.platform], "linux-x86_64") && !is(f[l.platform], "windows-x86_64"))
    fault("a platform that is neither linux-x86_64 nor windows-x86_64");
  if (!is_digest(f[l.catalogue_sha256])) fault("a catalogue digest that is not 64 hex digits");
  if (!passed && !failed && !aborted) return false;

  // Which fields the result needs: a completed test all that its side asks
  // for; an aborted one what it reached, in the order the prompts ask.
  const bool chosen = f[l.side].length > 0;
  const bool yes = is(f[l.density_corrected], "yes");
  if (chosen && !is(f[l.pressure_unit], "KPA") && !is(f[l.pressure_unit], "PSIG"))
    fault("a pressure unit that is neither KPA nor PSIG");
  if (chosen && !yes && !is(f[l.density_corrected], "no"))
    fault("a density correction that is neither yes nor no");
  if (!chosen && (!aborted || f[l.pressure_unit].length > 0 || f[l.density_corrected].length > 0))
    fault("no side, or a pressure unit and density correction without one");
  const bool judged = !aborted;
  // The numbers, in the order the prompts ask for them: an aborted test
  // keeps the readings it reached, and no result of the method.
  const struct {
    int column;
    bool present;  // the side and the result ask for it
    bool reading;  // typed at a prompt, so kept by a test aborted after it
    const char* name;
  } numbers[] = {
      {l.airflow, chosen, true, "airflow_lb_min"},
      {l.airflow_pressure, chosen, true, "static_inlet_pressure"},
      {l.barometric_pressure, chosen && yes, true, "barometric_pressure_mbar"},
      {l.air_temperature, chosen && yes, true, "air_temperature_c"},
      {l.corrected, chosen && yes && judged, false, "corrected_static_inlet_pressure"},
      {l.limit, chosen && judged, false, "max_allowed_pressure_drop"},
  };
  bool reached = true;  // every reading before this one is there
  for (const auto& number : numbers) {
    const field_t& field = f[number.column];
    const bool there = field.length > 0;
    double value = 0.0;
    if (there && !read_number(field, &value)) {
      finding(*audit, serial, "%s %.*s is not a number written in full", number.name,
              static_cast<int>(std::min<std::size_t>(field.length, 40)), field.text);
      ok = false;
    }
    const bool must = number.present && (judged || !number.reading);
    const bool may = must || (number.present && reached);
    if ((there && !may) || (!there && must)) {
      finding(*audit, serial, "%s %s", number.name, there ? "where it has no place" : "missing");
      ok = false;
    }
    if (number.reading) reached = reached && there;
  }
  return ok;
}

// Judges a completed row again with this build's verdict, and holds each
// reading to the range its prompt accepts.
void judge_again(audit_t* audit, const field_t* f, const field_t* serial, record_result_t result) {
  const layout_t& l = *audit->layout;
  const air_passage_data_t* side =
      find_side(*audit->catalogue, f[l.unit], f[l.part_number], f[l.side]);
  if (side == nullptr) {
    audit->counts.differing++;
    finding(*audit, serial, "no such unit, part number and side in this build's catalogue");
    return;
  }
  const bool corrected = side->recalculated_required;
  double airflow = 0.0, pressure = 0.0, barometric = 0.0, temperature = 0.0;
  double limit = 0.0, corrected_pressure = 0.0;
  if (!value_of(f[l.airflow], &airflow) || !value_of(f[l.airflow_pressure], &pressure) ||
      !value_of(f[l.limit], &limit) ||
      (corrected && (!value_of(f[l.barometric_pressure], &barometric) ||
                     !value_of(f[l.air_temperature], &temperature) ||
                     !value_of(f[l.corrected], &corrected_pressure))))
    return;  // a number missing or unreadable, which its format finding names
  bool equal = true;
  char text[SHORTEST_TEXT_MAX + 1];
  const auto shortest = [&text](double value) {
    text[format_shortest(text, value)] = '\0';
    return text;
  };
  if (!is(f[l.pressure_unit], pressure_unit_name(side->airflow_pressure_unit)) ||
      !is(f[l.density_corrected], corrected ? "yes" : "no")) {
    equal = false;
    finding(*audit, serial, "the pressure unit or density correction is not the side's");
  }
  const struct {
    double value, low, high;
    bool asked;
    const char* name;
  } ranges[] = {
      {airflow, first_airflow(*side), last_airflow(*side), true, "airflow_lb_min"},
      {pressure, side->min_airflow_pressure, side->max_airflow_pressure, true,
       "static_inlet_pressure"},
      {barometric, side->min_barometric_pressure, side->max_barometric_pressure, corrected,
       "barometric_pressure_mbar"},
      {temperature, side->min_airflow_temperature, side->max_airflow_temperature, corrected,
       "air_temperature_c"},
  };
  for (const auto& range : ranges)
    if (range.asked && !(range.low <= range.value && range.value <= range.high)) {
      equal = false;
      finding(*audit, serial, "%s %s is outside the side's accepted range", range.name,
              shortest(range.value));
    }
  if (equal) {
    const verdict_t verdict = judge_test(side, airflow, pressure, barometric, temperature);
    // A value of the method that this build gives otherwise than recorded.
    const auto compare = [&](const char* name, double recorded, double given) {
      if (bits_of(recorded) == bits_of(given)) return;
      equal = false;
      char recorded_text[SHORTEST_TEXT_MAX + 1];
      std::memcpy(recorded_text, shortest(recorded), sizeof recorded_text);
      finding(*audit, serial, "%s %s, this build gives %s", name, recorded_text, shortest(given));
    };
    compare("max_allowed_pressure_drop", limit, verdict.pressure_drop_limit);
    if (corrected)
      compare("corrected_static_inlet_pressure", corrected_pressure,
              verdict.corrected_airflow_pressure);
    if ((result == RESULT_PASSED) != verdict.passed) {
      equal = false;
      finding(*audit, serial, "result %s, this build gives %s", result_name(result),
              verdict.passed ? "PASSED" : "FAILED");
    }
  }
  if (equal)
    audit->counts.equal++;
  else
    audit->counts.differing++;
}

// Holds the row's chain_sha256 to the line before it and its own bytes.
void check_chain(audit_t* audit, const char* text, std::size_t length, const field_t* serial) {
  const std::size_t own = length - RECORD_CHAIN_SIZE;
  char chain[SHA256_HEX_SIZE];
  record_chain(audit->previous, audit->previous_length, text, own, chain);
  if (std::memcmp(chain, text + own, RECORD_CHAIN_SIZE) != 0) {
    audit->counts.chain_breaks++;
    finding(*audit, serial,
            "chain_sha256 does not follow from the line before and this row's own bytes (a row "
            "changed here, or one removed, inserted or moved before it)");
  }
  std::memcpy(audit->last_chain, text + own, RECORD_CHAIN_SIZE);
  audit->last_chain[RECORD_CHAIN_SIZE] = '\0';
}

// True for a row cut short inside its chain_sha256: every field there, the
// last one fewer than 64 hexadecimal digits.
bool cut_in_chain(const row_t& split_row, const layout_t& l) {
  if (l.chain_sha256 < 0 || split_row.count != l.columns) return false;
  const field_t& chain = split_row.fields[l.chain_sha256];
  return chain.length < RECORD_CHAIN_SIZE && is_hex(chain);
}

// Checks one row: the line's text without its line break.
void check_row(audit_t* audit, const char* text, std::size_t length, bool torn_end) {
  const layout_t& l = *audit->layout;
  const bool whole = split(text, length, &row) && row.count >= l.columns;
  const field_t* serial = row.count > l.serial_number ? &row.fields[l.serial_number] : nullptr;
  if (torn_end || (!whole && row.count < l.columns) || (whole && cut_in_chain(row, l))) {
    audit->counts.torn++;
    finding(*audit, serial, "a torn line: a row cut short (its test was never recorded)");
    return;
  }
  audit->counts.rows++;
  if (!whole || row.count != l.columns) {
    audit->counts.format_faults++;
    finding(*audit, serial, "not a row of %d fields as RFC 4180 writes them", l.columns);
    return;
  }
  const field_t* f = row.fields;
  record_result_t result = RESULT_ABORTED;
  const bool formats = check_formats(audit, f, serial, &result);
  if (!formats) audit->counts.format_faults++;
  if (l.chain_sha256 >= 0) {
    if (is_digest(f[l.chain_sha256]))
      check_chain(audit, text, length, serial);
    else {
      audit->counts.chain_breaks++;
      finding(*audit, serial, "no chain_sha256 of 64 hexadecimal digits at the row's end");
    }
  }
  const bool valid_result =
      is(f[l.result], "PASSED") || is(f[l.result], "FAILED") || is(f[l.result], "ABORTED");
  if (valid_result) {  // every row that check_formats passes, and 1.1's "ABORTED"
    uint64_t& counted = result == RESULT_PASSED   ? audit->counts.passed
                        : result == RESULT_FAILED ? audit->counts.failed
                                                  : audit->counts.aborted;
    counted++;
  }
  const bool completed = valid_result && result != RESULT_ABORTED;
  if (completed && l.chain_sha256 >= 0 && is(f[l.catalogue_sha256], audit->digest)) {
    // Judged even when a field's format is at fault: a number written
    // longer than need be, or a time a spreadsheet rewrote, does not stop
    // the verdict from being held to this build's.
    judge_again(audit, f, serial, result);
  } else if (completed && formats) {
    // The limits and the method it was judged by are not this build's:
    // no fault, and nothing this build can hold it to.
    audit->counts.other_digest++;
    finding(*audit, serial,
            "judged by catalogue digest %.8s..., not this build's: not judged again",
            f[l.catalogue_sha256].text);
  }
  if (valid_result && is_name(f[l.serial_number], false) && f[l.part_number].length > 0)
    note_result(audit, f[l.serial_number], f[l.part_number], f[l.side], result);
}

// The format whose header the line is, as the program writes it; or, with
// *rewritten set, once its fields are read as RFC 4180 reads them, from a
// copy that another program saved (a spreadsheet that quotes every field);
// nullptr for neither.
const layout_t* header_layout(const char* text, std::size_t length, bool* rewritten) {
  const auto layout_of = [](const field_t& header) {
    return is(header, RECORD_HEADER)       ? &LAYOUT
           : is(header, RECORD_HEADER_1_1) ? &LAYOUT_1_1
                                           : nullptr;
  };
  *rewritten = false;
  if (const layout_t* written = layout_of(field_t{text, length})) return written;
  if (!split(text, length, &row)) return nullptr;
  char names[LINE_BYTES_MAX];
  std::size_t used = 0;
  for (int i = 0; i < row.count; i++) {
    const field_t& name = row.fields[i];
    if (used + name.length + 1 > sizeof names) return nullptr;
    if (i > 0) names[used++] = ',';
    std::memcpy(names + used, name.text, name.length);
    used += name.length;
  }
  const layout_t* read = layout_of(field_t{names, used});
  *rewritten = read != nullptr;
  return read;
}

// Checks one line of the file, given without its line break; torn_end: the
// file's last line, which has none.
void check_line(audit_t* audit, const char* text, std::size_t length, bool crlf, bool torn_end) {
  audit->line_number++;
  if (!crlf && !torn_end) {
    audit->counts.format_faults++;
    finding(*audit, nullptr, "a line that ends in LF without CR");
  }
  if (audit->line_number > 1) {
    check_row(audit, text, length, torn_end);
  } else if (audit->header_rewritten) {  // the header, which the caller has recognised
    audit->counts.format_faults++;
    finding(*audit, nullptr, "a header not as the program writes it: saved by another program");
  }
  const std::size_t tail = length < RECORD_CHAIN_TAIL ? length : RECORD_CHAIN_TAIL;
  std::memcpy(audit->previous, text + length - tail, tail);
  audit->previous_length = tail;
}

// Orders units by serial number, then by part number.
bool unit_before(uint32_t a, uint32_t b) {
  const int serials = std::strcmp(units[a].serial, units[b].serial);
  return serials != 0 ? serials < 0
                      : std::strcmp(part_numbers.text[units[a].part_number],
                                    part_numbers.text[units[b].part_number]) < 0;
}

// Prints one line per unit: each side's latest result with its line (the
// sides of this build's catalogue for the part number, and any other the
// record names), and the unit's state.
void print_units(const audit_t& audit) {
  for (std::size_t i = 0; i < unit_count; i++) unit_order[i] = static_cast<uint32_t>(i);
  std::sort(unit_order, unit_order + unit_count, unit_before);
  char text[2048];
  for (std::size_t i = 0; i < unit_count; i++) {
    const unit_t& unit = units[unit_order[i]];
    const char* part = part_numbers.text[unit.part_number];
    std::size_t used = static_cast<std::size_t>(
        std::snprintf(text, sizeof text, "unit %s, part number %s:", unit.serial, part));
    bool any_failed = false, incomplete = false;
    const auto add_side = [&](const char* name, const unit_t& u) {
      int s = -1;
      for (std::size_t k = 0; k < u.side_count; k++)
        if (std::strcmp(side_names.text[u.sides[k]], name) == 0) s = static_cast<int>(k);
      int n = 0;
      if (s < 0) {
        incomplete = true;
        n = std::snprintf(text + used, sizeof text - used, " %s untested;", name);
      } else {
        const auto k = static_cast<std::size_t>(s);
        any_failed = any_failed || u.results[k] == RESULT_FAILED;
        incomplete = incomplete || u.results[k] == RESULT_ABORTED;
        n = std::snprintf(text + used, sizeof text - used, " %s %s (line %llu);", name,
                          result_name(u.results[k]), static_cast<unsigned long long>(u.lines[k]));
      }
      if (n > 0) used = std::min(sizeof text - 1, used + static_cast<std::size_t>(n));
    };
    const heat_exchanger_type_data_t* known = find_part_number(*audit.catalogue, part);
    bool listed[UNIT_SIDES_MAX] = {};
    if (known != nullptr)
      for (uint8_t s = 0; s < known->air_passages_data_size; s++) {
        const char* name = known->air_passages_data[s].air_passage_description;
        add_side(name, unit);
        for (std::size_t k = 0; k < unit.side_count; k++)
          if (std::strcmp(side_names.text[unit.sides[k]], name) == 0) listed[k] = true;
      }
    for (std::size_t k = 0; k < unit.side_count; k++)
      if (!listed[k]) add_side(side_names.text[unit.sides[k]], unit);
    if (known == nullptr && unit.side_count == 0) incomplete = true;
    (void)std::snprintf(text + used, sizeof text - used, " %s",
                        any_failed   ? "FAILED"
                        : incomplete ? "INCOMPLETE"
                                     : "PASSED");
    output_line(text);
  }
  if (units_overflowed)
    output_line("(more units than the check can list: the rest are not listed)");
}

// Prints the summary of what was counted.
void print_summary(const audit_t& audit, bool chained) {
  const counts_t& c = audit.counts;
  const auto n = [](uint64_t value) { return static_cast<unsigned long long>(value); };
  char text[512];
  (void)std::snprintf(text, sizeof text, "rows: %llu (PASSED %llu, FAILED %llu, ABORTED %llu)",
                      n(c.rows), n(c.passed), n(c.failed), n(c.aborted));
  output_line(text);
  (void)std::snprintf(text, sizeof text,
                      "judged again by this build: %llu equal, %llu differing; judged by another "
                      "digest, not judged again: %llu",
                      n(c.equal), n(c.differing), n(c.other_digest));
  output_line(text);
  if (chained)
    (void)std::snprintf(text, sizeof text,
                        c.chain_breaks == 0 ? "chain: intact" : "chain: %llu breaks",
                        n(c.chain_breaks));
  else
    (void)std::snprintf(text, sizeof text, "chain: none (a record of version 1.1)");
  output_line(text);
  (void)std::snprintf(text, sizeof text, "torn lines: %llu; rows with format faults: %llu",
                      n(c.torn), n(c.format_faults));
  output_line(text);
  if (chained) {
    output_literal("last chain_sha256: ");
    output_line(audit.last_chain[0] != '\0' ? audit.last_chain : "(no row)");
  }
  (void)std::snprintf(text, sizeof text, "units: %llu", n(unit_count));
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

// True when the first line, cut short by the file's end, may be the start
// of a header.
bool header_start(const char* text, std::size_t length) {
  const auto starts = [text, length](const char* header) {
    return length <= std::strlen(header) && std::memcmp(text, header, length) == 0;
  };
  return starts(RECORD_HEADER) || starts(RECORD_HEADER_1_1);
}

}  // namespace

int record_audit(const char* path, const catalogue_index_t& catalogue, const char* digest,
                 record_reason_t* reason) {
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
  unit_count = 0;
  units_overflowed = false;
  std::memset(unit_slots, 0, sizeof unit_slots);
  std::memset(serial_slots, 0, sizeof serial_slots);
  part_numbers.count = side_names.count = 0;

  std::size_t line_length = 0;
  bool too_long = false;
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
      return AUDIT_NOT_A_RECORD;
    }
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
      const bool crlf = line_length > 0 && line[line_length - 1] == '\r';
      const std::size_t text_length = crlf ? line_length - 1 : line_length;
      if (audit.layout == nullptr) {  // the first line: the header
        audit.layout =
            too_long ? nullptr : header_layout(line, text_length, &audit.header_rewritten);
        if (audit.layout == nullptr) {
          (void)std::snprintf(*reason, sizeof *reason,
                              "%s is not a test record: its first line is not a record header",
                              path);
          (void)host_close(&file);
          return AUDIT_NOT_A_RECORD;
        }
      }
      if (too_long) {
        audit.line_number++;
        audit.counts.format_faults++;
        finding(audit, nullptr, "a line longer than any row");
        const std::size_t tail = std::min(text_length, RECORD_CHAIN_TAIL);
        std::memcpy(audit.previous, line + text_length - tail, tail);
        audit.previous_length = tail;
      } else {
        check_line(&audit, line, text_length, crlf, false);
      }
      line_length = 0;
      too_long = false;
    }
  }
  (void)host_close(&file);  // read only: nothing to lose
  if (line_length > 0 || too_long) {
    // The file ends without a line break: a torn row, or a header cut short.
    if (audit.layout == nullptr) {
      if (too_long || !header_start(line, line_length)) {
        (void)std::snprintf(*reason, sizeof *reason,
                            "%s is not a test record: its first line is not a record header", path);
        return AUDIT_NOT_A_RECORD;
      }
      audit.line_number++;
      audit.counts.torn++;
      finding(audit, nullptr, "a torn header: the first row's write was cut short");
    } else {
      const bool cr = !too_long && line[line_length - 1] == '\r';
      check_line(&audit, line, cr ? line_length - 1 : line_length, cr, true);
    }
  }
  print_summary(audit, audit.layout == nullptr || audit.layout == &LAYOUT);
  print_units(audit);
  const counts_t& c = audit.counts;
  return c.differing + c.chain_breaks + c.torn + c.format_faults == 0 ? AUDIT_CLEAN
                                                                      : AUDIT_FINDINGS;
}
