// A row's fields, kind by kind: each kind's writer (the row made from a
// test's values) and its reader (a field held to its format) side by side.
#include "vantrel/record_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "vantrel/host.h"
#include "vantrel/name_rule.h"
#include "vantrel/number.h"
#include "vantrel/refused_entries.h"
#include "vantrel/time_text.h"

namespace {

// ---- Writing

// A sink that fills the row and notes when it overflows, keeping room for
// the chain and the CR LF.
struct row_sink_t {
  record_row_t* row;
  bool overflow;
};

void fill_row(void* context, const char* bytes, std::size_t length) {
  auto* sink = static_cast<row_sink_t*>(context);
  constexpr std::size_t room = RECORD_ROW_SIZE - RECORD_CHAIN_SIZE - 2;
  if (sink->overflow || length > room - sink->row->length) {
    sink->overflow = true;
    return;
  }
  std::memcpy(sink->row->text + sink->row->length, bytes, length);
  sink->row->length += length;
}

// Where a number of its need stands in a row: whether the row's test has
// it at all (its side chosen, corrected, its result judged), and whether it
// is a typed reading, which a test keeps as far as it got before it was
// quit. The one rule for the writer and for the reader.
struct number_place_t {
  bool belongs;
  bool reading;
};

number_place_t number_place(record_need_t need, bool chosen, bool corrected, bool judged) {
  switch (need) {
    case NEED_READING:
      return {chosen, true};
    case NEED_CORRECTED_READING:
      return {chosen && corrected, true};
    case NEED_JUDGED:
      return {chosen && judged, false};
    case NEED_CORRECTED_JUDGED:
      return {chosen && corrected && judged, false};
    case NEED_ROW:
    case NEED_SIDE:
      break;
  }
  return {chosen, false};
}

// ---- Reading

// True for printable ASCII throughout, perhaps empty.
bool is_text(const csv_field_t& field) {
  for (std::size_t i = 0; i < field.length; i++)
    if (field.text[i] < ' ' || field.text[i] > '~') return false;
  return true;
}

// True for printable ASCII, at least one character.
bool is_printable(const csv_field_t& field) { return field.length > 0 && is_text(field); }

// True for a name by the name rule; with capitals, its letters folded too.
bool is_name(const csv_field_t& field, bool capitals) {
  if (!is_accepted_name(field.text, field.length)) return false;
  for (std::size_t i = 0; capitals && i < field.length; i++)
    if (field.text[i] >= 'a' && field.text[i] <= 'z') return false;
  return true;
}

// True for one of the results the format has.
bool is_result(const csv_field_t& field, record_format_t format) {
  return record_field_is(field, result_name(RESULT_PASSED)) ||
         record_field_is(field, result_name(RESULT_FAILED)) ||
         (RECORD_FORMATS[format].aborts && record_field_is(field, result_name(RESULT_ABORTED)));
}

// True for one of the platforms the program is built for.
bool is_platform(const csv_field_t& field) {
  return std::any_of(std::begin(HOST_PLATFORMS), std::end(HOST_PLATFORMS),
                     [&field](const char* platform) { return record_field_is(field, platform); });
}

// True for a number written as the program writes one: the shortest text
// that reads back to the same finite double.
bool is_number_written(const csv_field_t& field, double* value) {
  if (!record_number_of(field, value)) return false;
  char again[SHORTEST_TEXT_MAX];
  return format_shortest(again, *value) == field.length &&
         std::memcmp(again, field.text, field.length) == 0;
}

// Whether the field is as its kind is written, where the kind can be
// judged by the field alone; the kinds that hang on the row's side are
// judged with it.
bool kind_holds(record_kind_t kind, record_format_t format, const csv_field_t& field) {
  switch (kind) {
    case KIND_TIME:
      return is_time_text(field.text, field.length);
    case KIND_HOST_TEXT:
    case KIND_SIDE_TEXT:
      return is_text(field);
    case KIND_NAME:
      return is_name(field, false);
    case KIND_SERIAL:
      return is_name(field, RECORD_FORMATS[format].folds_serial);
    case KIND_CATALOGUE_TEXT:
    case KIND_VERSION:
      return is_printable(field);
    case KIND_RESULT:
      return is_result(field, format);
    case KIND_REFUSED_ENTRIES:
      return is_refused_entries(field.text, field.length);
    case KIND_PLATFORM:
      return is_platform(field);
    case KIND_DIGEST:
      return record_is_digest(field);
    case KIND_PRESSURE_UNIT:
    case KIND_YES_NO:
    case KIND_NUMBER:
    case KIND_CHAIN:
      break;
  }
  return true;
}

// The kind whose fault words name a field of the kind: a side's are its
// unit's and part number's.
record_kind_t fault_group(record_kind_t kind) {
  return kind == KIND_SIDE_TEXT ? KIND_CATALOGUE_TEXT : kind;
}

// Writes the fault of a field that its kind does not hold, once per row
// for all the fields of its group; false for the kinds judged elsewhere.
bool kind_fault(record_kind_t kind, record_format_t format, char (&text)[256]) {
  const char* words = nullptr;
  switch (kind) {
    case KIND_TIME:
      words = "a time that is not ISO 8601 to the second with its offset";
      break;
    case KIND_HOST_TEXT:
      words = "a station name that is not printable ASCII";
      break;
    case KIND_NAME:
      words = "an operator name that the prompt refuses";
      break;
    case KIND_SERIAL:
      words = RECORD_FORMATS[format].folds_serial
                  ? "a serial number that the prompt refuses, or not in capitals"
                  : "a serial number that the prompt refuses";
      break;
    case KIND_CATALOGUE_TEXT:
    case KIND_SIDE_TEXT:
      words = "no unit or part number, or a unit, part number or side that is not printable ASCII";
      break;
    case KIND_RESULT:
      (void)std::snprintf(text, sizeof text, "a result that is not %s, %s or %s",
                          result_name(RESULT_PASSED), result_name(RESULT_FAILED),
                          result_name(RESULT_ABORTED));
      return true;
    case KIND_REFUSED_ENTRIES:
      words = "refused entries that are not PROMPT=TEXT entries";
      break;
    case KIND_VERSION:
      words = "no program version";
      break;
    case KIND_PLATFORM:
      static_assert(std::size(HOST_PLATFORMS) == 2, "the words name both platforms");
      (void)std::snprintf(text, sizeof text, "a platform that is neither %s nor %s",
                          HOST_PLATFORMS[0], HOST_PLATFORMS[1]);
      return true;
    case KIND_DIGEST:
      words = "a catalogue digest that is not 64 hex digits";
      break;
    case KIND_PRESSURE_UNIT:
    case KIND_YES_NO:
    case KIND_NUMBER:
    case KIND_CHAIN:
      return false;
  }
  (void)std::snprintf(text, sizeof text, "%s", words);
  return true;
}

// The checks of one row: its format, fields and where its faults go.
struct row_check_t {
  record_format_t format;
  const csv_field_t* fields;
  const record_fault_sink_t* faults;
  bool ok;

  // The row's field of the column (the format must have it).
  const csv_field_t& operator[](record_column_t column) const {
    return fields[RECORD_LAYOUTS[format].position[column]];
  }
};

// Names one fault of the row, as a printf format and its arguments.
__attribute__((format(printf, 2, 3)))
// NOLINTNEXTLINE(cert-dcl50-cpp)
void fault(row_check_t* check, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  (void)std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  check->faults->say(check->faults->context, text);
  check->ok = false;
}

// Holds every field whose kind can be judged alone; each kind's fault
// once, in the order of the kinds.
void check_kinds(row_check_t* check) {
  bool wrong[KIND_CHAIN + 1] = {};
  for (int c = 0; c < COLUMN_COUNT; c++) {
    const auto column = static_cast<record_column_t>(c);
    if (!record_has(check->format, column)) continue;
    const record_kind_t kind = RECORD_COLUMNS[c].kind;
    if (!kind_holds(kind, check->format, (*check)[column])) wrong[fault_group(kind)] = true;
  }
  char words[256];
  for (int k = 0; k <= KIND_CHAIN; k++)
    if (wrong[k] && kind_fault(static_cast<record_kind_t>(k), check->format, words))
      fault(check, "%s", words);
}

// Holds the fields that hang on the side: its pressure unit and density
// correction, and the numbers, in the order the prompts ask for them (an
// aborted test keeps the readings it reached, and no result of the method).
void check_side_fields(row_check_t* check, bool aborted) {
  const row_check_t& f = *check;
  const bool chosen = f[COLUMN_SIDE].length > 0;
  const bool yes = record_field_is(f[COLUMN_DENSITY_CORRECTED], yes_no_name(true));
  if (chosen && !record_field_is(f[COLUMN_PRESSURE_UNIT], pressure_unit_name(KPA)) &&
      !record_field_is(f[COLUMN_PRESSURE_UNIT], pressure_unit_name(PSIG)))
    fault(check, "a pressure unit that is neither %s nor %s", pressure_unit_name(KPA),
          pressure_unit_name(PSIG));
  if (chosen && !yes && !record_field_is(f[COLUMN_DENSITY_CORRECTED], yes_no_name(false)))
    fault(check, "a density correction that is neither %s nor %s", yes_no_name(true),
          yes_no_name(false));
  if (!chosen &&
      (!aborted || f[COLUMN_PRESSURE_UNIT].length > 0 || f[COLUMN_DENSITY_CORRECTED].length > 0))
    fault(check, "no side, or a pressure unit and density correction without one");
  const bool judged = !aborted;
  bool reached = true;  // every reading before this one is there
  for (int c = 0; c < COLUMN_COUNT; c++) {
    const auto column = static_cast<record_column_t>(c);
    if (RECORD_COLUMNS[c].kind != KIND_NUMBER || !record_has(check->format, column)) continue;
    const csv_field_t& field = f[column];
    const char* name = RECORD_COLUMNS[c].name;
    const number_place_t place = number_place(RECORD_COLUMNS[c].need, chosen, yes, judged);
    const bool there = field.length > 0;
    double value = 0.0;
    if (there && !is_number_written(field, &value))
      fault(check, "%s %.*s is not a number written in full", name,
            static_cast<int>(field.length < 40 ? field.length : 40), field.text);
    const bool must = place.belongs && (judged || !place.reading);
    const bool may = must || (place.belongs && reached);
    if ((there && !may) || (!there && must))
      fault(check, "%s %s", name, there ? "where it has no place" : "missing");
    if (place.reading) reached = reached && there;
  }
}

}  // namespace

void record_values_set_side(record_values_t* values, const air_passage_data_t* side) {
  values->side = side != nullptr ? side->air_passage_description : nullptr;
  values->pressure_unit =
      side != nullptr ? pressure_unit_name(side->airflow_pressure_unit) : nullptr;
  values->density_corrected = side != nullptr ? yes_no_name(side->recalculated_required) : nullptr;
  values->corrected = side != nullptr && side->recalculated_required;
}

void record_values_set_result(record_values_t* values, record_result_t result) {
  values->result = result_name(result);
  values->judged = result != RESULT_ABORTED;
}

void record_make_row(record_row_t* row, const record_values_t& values) {
  row->length = 0;
  row_sink_t fill{row, false};
  const byte_sink_t sink{fill_row, &fill};
  const bool chosen = values.side != nullptr;
  int reading = 0;  // the readings met so far, in the order they are asked
  bool first = true;
  for (const record_column_info_t& column : RECORD_COLUMNS) {
    if ((column.formats & (1U << RECORD_FORMAT_WRITTEN)) == 0) continue;
    if (column.kind == KIND_CHAIN) {
      csv_text(sink, "");  // the comma before chain_sha256
    } else if (column.kind == KIND_NUMBER) {
      const number_place_t place =
          number_place(column.need, chosen, values.corrected, values.judged);
      if (place.reading) reading++;
      csv_number_or_empty(sink, place.belongs && (!place.reading || reading <= values.readings),
                          values.*column.number);
    } else {
      const char* text = values.*column.text;
      csv_text(sink, text != nullptr ? text : "", first);
    }
    first = false;
  }
  if (fill.overflow) row->length = 0;
}

bool record_number_of(const csv_field_t& field, double* value) {
  // The longest field read as a number; the program writes at most
  // SHORTEST_TEXT_MAX characters, a spreadsheet a few more.
  constexpr std::size_t FIELD_NUMBER_MAX = 64;
  if (field.length == 0 || field.length > FIELD_NUMBER_MAX) return false;
  char text[FIELD_NUMBER_MAX + 1];
  std::memcpy(text, field.text, field.length);
  text[field.length] = '\0';
  return parse_number(text, text + field.length, value) == text + field.length &&
         std::isfinite(*value);
}

bool record_is_digest(const csv_field_t& field) {
  return field.length == SHA256_HEX_SIZE - 1 && record_is_hex(field);
}

bool record_check_fields(record_format_t format, const csv_field_t* fields,
                         const record_fault_sink_t& faults, record_result_t* result) {
  row_check_t check{format, fields, &faults, true};
  check_kinds(&check);
  const csv_field_t& result_field = check[COLUMN_RESULT];
  const bool passed = record_field_is(result_field, result_name(RESULT_PASSED));
  const bool failed = record_field_is(result_field, result_name(RESULT_FAILED));
  *result = passed ? RESULT_PASSED : failed ? RESULT_FAILED : RESULT_ABORTED;
  if (!is_result(result_field, format)) return false;
  check_side_fields(&check, !passed && !failed);
  return check.ok;
}
