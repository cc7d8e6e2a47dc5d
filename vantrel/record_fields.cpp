// A row's fields, kind by kind: each kind's writer (the row made from a
// test's values) and its reader (a field held to its format) side by side,
// and the rules that tie a row's fields to its result.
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
// the fields written under the lock and the CR LF.
struct row_sink_t {
  record_row_t* row;
  bool overflow;
};

void fill_row(void* context, const char* bytes, std::size_t length) {
  auto* sink = static_cast<row_sink_t*>(context);
  constexpr std::size_t room = RECORD_ROW_SIZE - RECORD_LOCKED_SIZE;
  if (sink->overflow || length > room - sink->row->length) {
    sink->overflow = true;
    return;
  }
  std::memcpy(sink->row->text + sink->row->length, bytes, length);
  sink->row->length += length;
}

// What a row records of a test: the method's results and the readings of
// a completed test, the readings an aborted one reached, or none at all (a
// VOID).
enum row_type_t { ROW_COMPLETED, ROW_ABORTED, ROW_VOID };

// Where a number of its need stands in a row: whether the row's test has
// it at all (its side chosen, corrected, its result judged), and whether it
// is a typed reading, which a test keeps as far as it got before it was
// quit. The one rule for the writer and for the reader.
struct number_place_t {
  bool belongs;
  bool reading;
};

number_place_t number_place(record_need_t need, bool chosen, bool corrected, row_type_t type) {
  const bool tested = chosen && type != ROW_VOID;
  const bool judged = type == ROW_COMPLETED;
  switch (need) {
    case NEED_READING:
      return {tested, true};
    case NEED_CORRECTED_READING:
      return {tested && corrected, true};
    case NEED_JUDGED:
      return {tested && judged, false};
    case NEED_CORRECTED_JUDGED:
      return {tested && corrected && judged, false};
    default:
      break;
  }
  return {tested, false};
}

// ---- Reading

// True for printable ASCII throughout, perhaps empty: eight bytes at a
// time, as every row has several texts.
bool is_text(const csv_field_t& field) {
  std::size_t i = 0;
  for (; i + 8 <= field.length; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, field.text + i, 8);
    if (record_fields_detail::bytes_within(word, ' ', '~') != record_fields_detail::HIGHS)
      return false;
  }
  for (; i < field.length; i++)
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

// True when the field is one of the words.
template <std::size_t N>
bool is_one_of(const csv_field_t& field, const char* const (&words)[N], std::size_t count = N) {
  return std::any_of(words, words + count,
                     [&field](const char* word) { return record_field_is(field, word); });
}

// True for one of the results the format has.
bool is_result(const csv_field_t& field, record_format_t format) {
  const record_format_info_t& info = RECORD_FORMATS[format];
  return record_field_is(field, result_name(RESULT_PASSED)) ||
         record_field_is(field, result_name(RESULT_FAILED)) ||
         (info.aborts && record_field_is(field, result_name(RESULT_ABORTED))) ||
         (info.voids && record_field_is(field, result_name(RESULT_VOID)));
}

// True for a number written as the program writes one: the shortest text
// that reads back to the same finite double. *read says whether it reads
// as a number at all, and *value is that number.
bool is_number_written(const csv_field_t& field, double* value, bool* read) {
  *read = record_number_of(field, value);
  if (!*read) return false;
  char again[SHORTEST_TEXT_MAX];
  return format_shortest(again, *value) == field.length &&
         std::memcmp(again, field.text, field.length) == 0;
}

// Whether the field is as its kind is written, where the kind can be
// judged by the field alone; the kinds that hang on the row's side are
// judged with it.
bool kind_holds(record_kind_t kind, record_format_t format, const csv_field_t& field) {
  const bool empty = field.length == 0;
  switch (kind) {
    case KIND_TIME:
      return is_time_text(field.text, field.length);
    case KIND_HOST_TEXT:
    case KIND_COMPUTER_TEXT:
    case KIND_SIDE_TEXT:
      return is_text(field);
    case KIND_OPERATOR_ID:
      return empty || is_name(field, true);
    case KIND_NAME:
      return is_name(field, false);
    case KIND_WORK_ORDER:
      return is_name(field, true);
    case KIND_SERIAL:
      return is_name(field, RECORD_FORMATS[format].folds_serial);
    case KIND_CATALOGUE_TEXT:
    case KIND_VERSION:
      return is_printable(field);
    case KIND_RESULT:
      return is_result(field, format);
    case KIND_ABORTED_BY:
      return empty || is_one_of(field, ABORT_NAMES);
    case KIND_REFERS_TO:
    case KIND_BENCH_DIGEST:
    case KIND_SEAL:
      return empty || record_is_digest(field);
    case KIND_REASON:
      return empty || is_accepted_reason(field.text, field.length);
    case KIND_REFUSED_ENTRIES:
      return is_refused_entries(field.text, field.length,
                                format == RECORD_FORMAT_1_2 ? CUT_ANYWHERE : CUT_AFTER_AN_ENTRY);
    case KIND_INSTRUMENT:
      return empty || is_name(field, false);
    case KIND_DAY:
      return empty || is_day_text(field.text, field.length);
    case KIND_PLATFORM:
      return is_one_of(field, HOST_PLATFORMS);
    case KIND_DIGEST:
      return record_is_digest(field);
    case KIND_KEY_ID:
      return empty || (field.length == 16 && record_is_hex(field));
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

// Writes the first count words as the list "a, b or c". Not a template of
// the array's size: GCC 12 folds the instantiations into one and, inlined
// at -O3, takes the shorter array for the longer (-Warray-bounds).
void list_words(char* text, std::size_t size, const char* const* words, std::size_t count,
                const char* joint) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < count && used < size; i++) {
    const char* separator = i == 0 ? "" : i + 1 == count ? joint : ", ";
    const int n = std::snprintf(text + used, size - used, "%s%s", separator, words[i]);
    if (n > 0) used += static_cast<std::size_t>(n);
  }
}

// Writes the fault of a field that its kind does not hold, once per row
// for all the fields of its group; false for the kinds judged elsewhere.
bool kind_fault(record_kind_t kind, record_format_t format, char (&text)[256]) {
  const char* words = nullptr;
  char list[160];
  switch (kind) {
    case KIND_TIME:
      words = "a time that is not ISO 8601 to the second with its offset";
      break;
    case KIND_HOST_TEXT:
      words = "a station name that is not printable ASCII";
      break;
    case KIND_COMPUTER_TEXT:
      words = "a computer name that is not printable ASCII";
      break;
    case KIND_OPERATOR_ID:
      words = "an operator ID that the prompt refuses, or not in capitals";
      break;
    case KIND_NAME:
      words = "an operator name that the prompt refuses";
      break;
    case KIND_WORK_ORDER:
      words = "a work order number that the prompt refuses, or not in capitals";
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
      // ABORTED is named for 1.1 too, whose rows had none: its fault's words
      // are as they were.
      list_words(list, sizeof list, RESULT_NAMES, RECORD_FORMATS[format].voids ? 4 : 3, " or ");
      (void)std::snprintf(text, sizeof text, "a result that is not %s", list);
      return true;
    case KIND_ABORTED_BY:
      list_words(list, sizeof list, ABORT_NAMES, std::size(ABORT_NAMES), " or ");
      (void)std::snprintf(text, sizeof text, "an aborted_by that is none of %s", list);
      return true;
    case KIND_REFERS_TO:
      words = "a refers_to that is not 64 hex digits";
      break;
    case KIND_REASON:
      words = "a reason that is not 1 to 200 characters of printable ASCII";
      break;
    case KIND_REFUSED_ENTRIES:
      words = "refused entries that are not PROMPT=TEXT entries";
      break;
    case KIND_INSTRUMENT:
      words = "an instrument ID that the bench file's rule refuses";
      break;
    case KIND_DAY:
      words = "a date that is not a day of the calendar as YYYY-MM-DD";
      break;
    case KIND_BENCH_DIGEST:
      words = "a bench digest that is not 64 hex digits";
      break;
    case KIND_VERSION:
      words = "no program version";
      break;
    case KIND_PLATFORM:
      list_words(list, sizeof list, HOST_PLATFORMS, std::size(HOST_PLATFORMS), " nor ");
      (void)std::snprintf(text, sizeof text, "a platform that is neither %s", list);
      return true;
    case KIND_DIGEST:
      words = "a catalogue digest that is not 64 hex digits";
      break;
    case KIND_KEY_ID:
      words = "a key_id that is not 16 hex digits";
      break;
    case KIND_SEAL:
      words = "a seal that is not 64 hex digits";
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

  // True when the format has the column.
  bool has(record_column_t column) const { return record_has(format, column); }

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

// Names a field that is missing where the row needs it, or there where it
// has no place.
void fault_place(row_check_t* check, record_column_t column, bool there) {
  fault(check, "%s %s", RECORD_COLUMNS[column].name, there ? "where it has no place" : "missing");
}

// Holds every field whose kind can be judged alone; each kind's fault
// once, in the order of the kinds.
void check_kinds(row_check_t* check) {
  bool wrong[KIND_CHAIN + 1] = {};
  for (int c = 0; c < COLUMN_COUNT; c++) {
    const auto column = static_cast<record_column_t>(c);
    if (!check->has(column)) continue;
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
// aborted test keeps the readings it reached, and no result of the
// method; a VOID none). Notes which numbers the row holds, and what they
// read as.
void check_side_fields(row_check_t* check, row_type_t type, bool (&there_at)[COLUMN_COUNT],
                       record_numbers_t* numbers) {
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
  if (!chosen && (type != ROW_ABORTED || f[COLUMN_PRESSURE_UNIT].length > 0 ||
                  f[COLUMN_DENSITY_CORRECTED].length > 0))
    fault(check, "no side, or a pressure unit and density correction without one");
  bool reached = true;  // every reading before this one is there
  for (int c = 0; c < COLUMN_COUNT; c++) {
    const auto column = static_cast<record_column_t>(c);
    if (RECORD_COLUMNS[c].kind != KIND_NUMBER || !check->has(column)) continue;
    const csv_field_t& field = f[column];
    const number_place_t place = number_place(RECORD_COLUMNS[c].need, chosen, yes, type);
    const bool there = field.length > 0;
    if (there && !is_number_written(field, &numbers->value[c], &numbers->read[c]))
      fault(check, "%s %.*s is not a number written in full", RECORD_COLUMNS[c].name,
            static_cast<int>(field.length < 40 ? field.length : 40), field.text);
    const bool must = place.belongs && (type == ROW_COMPLETED || !place.reading);
    const bool may = must || (place.belongs && reached);
    if ((there && !may) || (!there && must)) fault_place(check, column, there);
    if (place.reading) reached = reached && there;
    there_at[c] = there;
  }
}

// The column of the reading's number.
record_column_t reading_column(uint8_t reading) {
  static constexpr record_column_t COLUMNS[] = {COLUMN_AIRFLOW, COLUMN_STATIC_INLET_PRESSURE,
                                                COLUMN_BAROMETRIC_PRESSURE, COLUMN_AIR_TEMPERATURE};
  return COLUMNS[reading];
}

// Holds the fields that a row of a bench, a re-test, a VOID, an aborted
// test or a seal needs together: each is there where the others say it
// must be, and nowhere else.
void check_row_rules(row_check_t* check, row_type_t type, const bool (&read)[COLUMN_COUNT]) {
  const row_check_t& f = *check;
  if (check->has(COLUMN_ABORTED_BY) && (f[COLUMN_ABORTED_BY].length > 0) != (type == ROW_ABORTED))
    fault_place(check, COLUMN_ABORTED_BY, type != ROW_ABORTED);
  if (check->has(COLUMN_REFERS_TO)) {
    const bool refers = f[COLUMN_REFERS_TO].length > 0;
    if (refers != (f[COLUMN_REASON].length > 0))
      fault(check, "%s",
            refers ? "a refers_to without its reason" : "a reason without a refers_to");
    if (type == ROW_VOID && !refers) fault_place(check, COLUMN_REFERS_TO, false);
    if (type == ROW_VOID && f[COLUMN_SIDE].length == 0) fault_place(check, COLUMN_SIDE, false);
  }
  const bool bench = check->has(COLUMN_BENCH_SHA256) && f[COLUMN_BENCH_SHA256].length > 0;
  if (check->has(COLUMN_OPERATOR_ID) && (f[COLUMN_OPERATOR_ID].length > 0) != bench)
    fault_place(check, COLUMN_OPERATOR_ID, !bench);
  for (int c = 0; c < COLUMN_COUNT; c++) {
    const auto column = static_cast<record_column_t>(c);
    if (RECORD_COLUMNS[c].need != NEED_INSTRUMENT || !check->has(column)) continue;
    const bool must = bench && read[reading_column(RECORD_COLUMNS[c].reading)];
    if ((f[column].length > 0) != must) fault_place(check, column, !must);
  }
  if (check->has(COLUMN_SEAL)) {
    const bool key = f[COLUMN_KEY_ID].length > 0, day = f[COLUMN_SEAL_DAY].length > 0;
    if (key != day || key != (f[COLUMN_SEAL].length > 0))
      fault(check, "a seal without its key_id and seal_day, or part of them without a seal");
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
  values->judged = result == RESULT_PASSED || result == RESULT_FAILED;
  values->voided = result == RESULT_VOID;
}

void record_make_row(record_row_t* row, const record_values_t& values) {
  row->length = 0;
  row_sink_t fill{row, false};
  const byte_sink_t sink{fill_row, &fill};
  const bool chosen = values.side != nullptr;
  const row_type_t type = values.voided ? ROW_VOID : values.judged ? ROW_COMPLETED : ROW_ABORTED;
  int reading = 0;  // the readings met so far, in the order they are asked
  bool first = true;
  for (const record_column_info_t& column : RECORD_COLUMNS) {
    if ((column.formats & (1U << RECORD_FORMAT_WRITTEN)) == 0) continue;
    if (column.kind == KIND_CHAIN || column.need == NEED_SEAL) {
      csv_text(sink, "");  // the comma before the fields written under the lock
      break;
    }
    if (column.kind == KIND_NUMBER) {
      const number_place_t place = number_place(column.need, chosen, values.corrected, type);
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
  row->seal_day[0] = '\0';
  if (values.recorded_at != nullptr &&
      is_time_text(values.recorded_at, std::strlen(values.recorded_at))) {
    day_of(values.recorded_at, row->seal_day);
  }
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

bool record_torn(record_format_t format, bool split_whole, int count, const csv_field_t* fields) {
  const record_layout_t& layout = RECORD_LAYOUTS[format];
  if (count < layout.columns) return true;
  if (!split_whole || count != layout.columns || !RECORD_FORMATS[format].chained) return false;
  const csv_field_t& chain = fields[layout.position[COLUMN_CHAIN_SHA256]];
  return chain.length < RECORD_CHAIN_SIZE && record_is_hex(chain);
}

bool record_check_fields(record_format_t format, const csv_field_t* fields,
                         const record_fault_sink_t& faults, record_result_t* result,
                         record_numbers_t* numbers) {
  row_check_t check{format, fields, &faults, true};
  for (bool& number_read : numbers->read) number_read = false;
  check_kinds(&check);
  const csv_field_t& result_field = check[COLUMN_RESULT];
  *result = RESULT_ABORTED;
  for (const record_result_t r : {RESULT_PASSED, RESULT_FAILED, RESULT_VOID})
    if (record_field_is(result_field, result_name(r))) *result = r;
  if (!is_result(result_field, format)) return false;
  const row_type_t type = *result == RESULT_VOID      ? ROW_VOID
                          : *result == RESULT_ABORTED ? ROW_ABORTED
                                                      : ROW_COMPLETED;
  bool read[COLUMN_COUNT] = {};
  check_side_fields(&check, type, read, numbers);
  check_row_rules(&check, type, read);
  return check.ok;
}
