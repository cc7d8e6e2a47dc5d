// A recorded run: its start (the record, the bench's key, the record read
// once), its operator, and unit after unit the tests of its sides, each
// row appended (and sealed) as record.h and row_seal.h say, tried again
// for as long as the operator asks when it cannot be.
#include "vantrel/recorded_run.h"

#include <cstdio>
#include <cstring>

#include "vantrel/bench_key.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/console.h"
#include "vantrel/dialogue.h"
#include "vantrel/host.h"
#include "vantrel/number.h"
#include "vantrel/output.h"
#include "vantrel/record.h"
#include "vantrel/record_index.h"
#include "vantrel/report.h"
#include "vantrel/row_seal.h"
#include "vantrel/vantrel.h"
#include "vantrel/verdict.h"
#include "vantrel/whole_file.h"

namespace {

// The exit status of a test left unrecorded, as of a failed write of
// standard output (output.h); a record that cannot be kept is refused.
constexpr int EXIT_UNRECORDED = 1;

// The run's record, and what every row says besides the test's own values.
struct recording_t {
  const recorded_run_t* run;
  const bench_t* bench;
  const char* path;
  char computer[HOST_NAME_TEXT_SIZE];
  const char* station;  // the bench's name, or the computer's
  char digest[SHA256_HEX_SIZE];
  name_text_t operator_name;
  const char* operator_id;                          // the bench file's, or nullptr
  char operator_text[2 * sizeof(name_text_t) + 4];  // as the summary shows the operator
  row_seal_t seal;
};

// A test under way, from the moment it started (its serial number, or
// after "n" its side, accepted): what its row is to hold.
struct recorded_test_t {
  record_values_t values;
  char started_at[HOST_TIME_TEXT_SIZE];
  char recorded_at[HOST_TIME_TEXT_SIZE];
  bool started_at_read;
  refused_entries_t refused;
  char refers_to[SHA256_HEX_SIZE];
  reason_text_t reason;
  // The bench's instrument of each reading, and the lines that refuse a
  // reading beyond its range.
  const bench_instrument_t* instruments[READING_COUNT];
  reading_bound_t bounds[READING_COUNT];
  const reading_bound_t* bound_of[READING_COUNT];
  char refusals[READING_COUNT][160];
  // The row once made, with the time its verdict was printed or it was
  // quit, so that every attempt writes the same row; what they left.
  bool made;
  record_row_t row;
  record_attempt_t attempt;
};

// The unit whose sides are tested, from its serial number on.
struct unit_t {
  const heat_exchanger_data_t* he;
  const heat_exchanger_type_data_t* hetd;
  name_text_t work_order;  // folded to capitals
  name_text_t serial;      // folded to capitals: one unit, one key
  const char* marks[256];  // each side's latest result in this run, or nullptr
};

// The run's record, and its test whose row is not yet written, or nullptr:
// what a run whose output fails still owes the record.
recording_t* run_recording = nullptr;
recorded_test_t* test_owed = nullptr;

// The instruments' columns of a row, by reading.
constexpr const char* record_values_t::*INSTRUMENT_IDS[READING_COUNT] = {
    &record_values_t::airflow_instrument, &record_values_t::static_inlet_pressure_instrument,
    &record_values_t::barometric_pressure_instrument, &record_values_t::air_temperature_instrument};
constexpr const char* record_values_t::*INSTRUMENT_DUES[READING_COUNT] = {
    &record_values_t::airflow_instrument_due,
    &record_values_t::static_inlet_pressure_instrument_due,
    &record_values_t::barometric_pressure_instrument_due,
    &record_values_t::air_temperature_instrument_due};

// The readings' places in a row.
constexpr double record_values_t::*READINGS[READING_COUNT] = {
    &record_values_t::airflow, &record_values_t::airflow_pressure,
    &record_values_t::barometric_pressure, &record_values_t::airflow_temperature};

// Makes the test's row once, with the time its verdict was printed or it
// was quit; false, with the reason, when the clock cannot be read.
bool make_row(recorded_test_t* test, record_reason_t* reason) {
  if (test->made) return true;
  // A clock that could not be read when the test started is read now.
  if (!test->started_at_read) test->started_at_read = host_local_time(test->started_at);
  test->made = test->started_at_read && host_local_time(test->recorded_at);
  if (!test->made) {
    (void)std::snprintf(*reason, sizeof *reason, "cannot read the clock");
    return false;
  }
  record_make_row(&test->row, test->values);
  return true;
}

// One attempt at the test's row, made first should it not have been; true
// once it is on the disk, else the reason.
bool try_recording(recording_t* recording, recorded_test_t* test, record_reason_t* reason) {
  if (!make_row(test, reason)) return false;
  const record_sealer_t sealer = recording->bench != nullptr ? row_sealer(&recording->seal)
                                                             : record_sealer_t{nullptr, nullptr};
  return record_append(recording->path, test->row, sealer, &test->attempt, reason) == APPEND_DONE;
}

// Replaces the unit's report in the bench's reports folder, where it names
// one, by a new complete one made from the record as it now is. A report
// that cannot be written is said in one line, and the run goes on: the
// test is in the record, whatever becomes of its report.
void write_report(const recording_t& recording, const record_values_t& values) {
  const bench_t* bench = recording.bench;
  if (bench == nullptr || bench->reports[0] == '\0' || values.serial_number == nullptr ||
      values.part_number == nullptr)
    return;
  char name[REPORT_NAME_SIZE];
  report_file_name(values.serial_number, values.part_number, name);
  static char path[WHOLE_FILE_PATH_SIZE];
  static whole_file_t file;  // static: its buffer is too large for the stack
  const int n =
      std::snprintf(path, sizeof path, "%s%c%s", bench->reports, HOST_PATH_SEPARATOR, name);
  record_reason_t reason = "";
  bool written = n > 0 && static_cast<std::size_t>(n) < sizeof path;
  if (!written) (void)std::snprintf(reason, sizeof reason, "the path of %.300s is too long", name);
  if (written) {
    written = whole_file_start(&file, path);
    if (!written) (void)std::snprintf(reason, sizeof reason, "%.500s", file.reason);
  }
  if (written) {
    const report_request_t request = {recording.path, values.serial_number, values.part_number,
                                      nullptr};
    written = report_write(request, *recording.run->catalogue, recording.run->program_version,
                           recording.digest, whole_file_sink(&file), &reason) == REPORT_WRITTEN;
    if (!written) whole_file_abandon(&file);
  }
  if (written) {
    written = whole_file_finish(&file);
    if (!written) (void)std::snprintf(reason, sizeof reason, "%.500s", file.reason);
  }
  output_text(written ? "Report written: " : "Report not written: ");
  output_line(written ? path : reason);
}

// How a test ended.
enum test_end_t { TEST_NEXT_SIDE, TEST_REPEAT, TEST_QUIT, TEST_QUIT_UNRECORDED };

// Appends the test's row to the record, asking whether to try again for as
// long as it cannot be, then says so with recorded (the file's name and
// the row's chain_sha256 after it); false when the operator quits with it
// unrecorded.
bool record_test(recording_t* recording, recorded_test_t* test, const char* recorded) {
  prompts_keep_refusals(nullptr);  // what the retry prompt refuses is not the test's
  record_reason_t reason;
  // The key's day is settled before the lock: the operator may be asked.
  if (recording->bench != nullptr && make_row(test, &reason) && test->row.seal_day[0] != '\0')
    row_seal_ask(&recording->seal, test->row.seal_day);
  for (;;) {
    if (try_recording(recording, test, &reason)) break;
    output_literal("Test not recorded: ");
    output_line(reason);
    print_error("Test not recorded: ", reason);
    uint16_t command = 0;
    get_record_retry_command(&command);
    if (command == USER_COMMAND_QUIT) {
      test_owed = nullptr;
      return false;
    }
    output_literal("\n");
  }
  test_owed = nullptr;
  if (recording->bench != nullptr) row_seal_tell(recording->seal);
  output_text(recorded);
  output_text(recording->path);
  output_literal(" (chain_sha256 ");
  output_bytes(test->attempt.chain, 8);
  output_literal(")\n");
  write_report(*recording, test->values);
  return true;
}

// Starts the row of a test of the unit: its time, and what every row of
// the unit says.
// Starts a row of the run, a test's or a VOID's: its start, who made it
// on which bench, and what judges it; nothing of its unit yet, and not
// yet made.
void start_row(const recording_t& recording, recorded_test_t* test) {
  test->started_at_read = host_local_time(test->started_at);
  record_values_t& values = test->values;
  values = record_values_t{};
  values.started_at = test->started_at;
  values.recorded_at = test->recorded_at;
  values.station = recording.station;
  values.computer = recording.computer;
  values.operator_id = recording.operator_id;
  values.operator_name = recording.operator_name;
  values.refused_entries = test->refused.text;
  values.bench_sha256 = recording.bench != nullptr ? recording.bench->sha256 : nullptr;
  values.program_version = recording.run->program_version;
  values.platform = HOST_PLATFORM;
  values.catalogue_sha256 = recording.digest;
  for (int r = 0; r < READING_COUNT; r++) {
    test->instruments[r] = nullptr;
    test->bound_of[r] = nullptr;
  }
  test->made = false;
  test->attempt = record_attempt_t{};
}

void start_test(const recording_t& recording, const unit_t& unit, recorded_test_t* test) {
  start_row(recording, test);
  record_values_t& values = test->values;
  values.work_order = unit.work_order;
  values.unit = unit.he->heat_exchanger_description;
  values.part_number = unit.hetd->part_number_description;
  values.serial_number = unit.serial;
  record_values_set_side(&values, nullptr);
  values.readings = 0;
  record_values_set_result(&values, RESULT_ABORTED);
  test->refers_to[0] = test->reason[0] = '\0';
  test_owed = test;
}

// What ended a test that was quit, as its row says.
const char* abort_cause() {
  switch (prompts_quit_cause()) {
    case QUIT_TYPED:
      return ABORT_NAMES[ABORT_QUIT];
    case QUIT_END_OF_INPUT:
      return ABORT_NAMES[ABORT_END_OF_INPUT];
    case QUIT_INTERRUPTED:
      break;
  }
  switch (host_interruption_kind()) {
    case INTERRUPTED_BY_INTERRUPT:
      return ABORT_NAMES[ABORT_INTERRUPT];
    case INTERRUPTED_BY_HANGUP:
      return ABORT_NAMES[ABORT_HANGUP];
    case INTERRUPTED_BY_BROKEN_PIPE:
      return ABORT_NAMES[ABORT_OUTPUT_FAILED];
    case INTERRUPTED_BY_TERMINATE:
    case INTERRUPTED_NOT:
      break;
  }
  return ABORT_NAMES[ABORT_TERMINATE];
}

// The last words of a run whose output failed: the test it owes a row gets
// that row, tried once (no one can be asked to retry), then the run ends
// as a signal that broke it would have ended it.
void settle_record(void) {
  if (test_owed != nullptr && run_recording != nullptr) {
    if (!test_owed->made && !test_owed->values.judged)
      test_owed->values.aborted_by = ABORT_NAMES[ABORT_OUTPUT_FAILED];
    record_reason_t reason;
    if (!try_recording(run_recording, test_owed, &reason))
      print_error("Test not recorded: ", reason);
    test_owed = nullptr;
  }
  host_end_interrupted();
}

// Ends a test that was quit with its ABORTED row.
test_end_t quit_test(recording_t* recording, recorded_test_t* test) {
  record_values_set_result(&test->values, RESULT_ABORTED);
  test->values.aborted_by = abort_cause();
  return record_test(recording, test, "Test recorded as ABORTED in: ") ? TEST_QUIT
                                                                       : TEST_QUIT_UNRECORDED;
}

// The side menu's check of a bench run: a side whose readings the bench
// has no instrument for, or one overdue on the test's day, is refused.
struct side_check_t {
  const bench_t* bench;
  const heat_exchanger_type_data_t* hetd;
  char day[DAY_TEXT_SIZE];
};

bool refuses_side(void* context, uint8_t index, char (&refusal)[SELECTION_REFUSAL_SIZE]) {
  const auto* check = static_cast<const side_check_t*>(context);
  const air_passage_data_t& side = check->hetd->air_passages_data[index];
  for (int r = 0; r < READING_COUNT; r++) {
    const auto reading = static_cast<reading_t>(r);
    if (!reading_asked(side, reading)) continue;
    const bench_unit_t unit = bench_unit_of(side, reading);
    const bench_instrument_t* instrument = bench_instrument(*check->bench, reading, unit);
    if (instrument == nullptr) {
      (void)std::snprintf(refusal, sizeof refusal,
                          "This bench has no instrument for %s in %s. Try again.",
                          bench_measures_name(reading), bench_unit_name(unit));
      return true;
    }
    if (std::strcmp(instrument->calibration_due, check->day) < 0) {
      (void)std::snprintf(refusal, sizeof refusal,
                          "Instrument %s was due for calibration on %s. Try again.", instrument->id,
                          instrument->calibration_due);
      return true;
    }
  }
  return false;
}

// Sets the instruments of the chosen side's readings in a bench run, and
// the bounds their ranges put on the readings.
void take_instruments(const bench_t& bench, const air_passage_data_t& side, recorded_test_t* test) {
  for (int r = 0; r < READING_COUNT; r++) {
    const auto reading = static_cast<reading_t>(r);
    if (!reading_asked(side, reading)) continue;
    const bench_unit_t unit = bench_unit_of(side, reading);
    const bench_instrument_t* instrument = bench_instrument(bench, reading, unit);
    if (instrument == nullptr) continue;  // the side check refused the side
    test->instruments[r] = instrument;
    char low[SHORTEST_TEXT_MAX + 1], high[SHORTEST_TEXT_MAX + 1];
    low[format_shortest(low, instrument->low)] = '\0';
    high[format_shortest(high, instrument->high)] = '\0';
    (void)std::snprintf(test->refusals[r], sizeof test->refusals[r],
                        "Instrument %s reads %s to %s %s. Try again.", instrument->id, low, high,
                        bench_unit_name(unit));
    test->bounds[r] = reading_bound_t{instrument->low, instrument->high, test->refusals[r]};
    test->bound_of[r] = &test->bounds[r];
  }
}

// Keeps an accepted reading in the test's row, with its instrument.
void take_reading(void* context, reading_t reading, double value) {
  auto* test = static_cast<recorded_test_t*>(context);
  test->values.*READINGS[reading] = value;
  test->values.readings++;
  if (const bench_instrument_t* instrument = test->instruments[reading]) {
    test->values.*INSTRUMENT_IDS[reading] = instrument->id;
    test->values.*INSTRUMENT_DUES[reading] = instrument->calibration_due;
  }
}

// The fields of a row the index found, read back from the file into
// fields; false when it cannot be.
bool row_fields(const char* path, const record_index_row_t& row, csv_field_t* fields) {
  static char text[2 * RECORD_ROW_SIZE];
  static char storage[2 * RECORD_ROW_SIZE];
  std::size_t length = 0;
  int count = 0;
  return record_index_line_text(path, row, text, sizeof text, &length) &&
         csv_split(text, length, fields, COLUMN_COUNT + 1, &count, storage) &&
         count == RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].columns;
}

// A field's text, zero-terminated, in its own buffer.
struct field_text_t {
  char text[RECORD_ROW_SIZE];
};
const char* text_of(const csv_field_t* fields, record_column_t column, field_text_t* into) {
  const csv_field_t& field = fields[RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].position[column]];
  const std::size_t length =
      field.length < sizeof into->text ? field.length : sizeof into->text - 1;
  std::memcpy(into->text, field.text, length);
  into->text[length] = '\0';
  return into->text;
}

// Asks for the reason of a re-test when the unit's side was tested before
// in the record: true to go on (with the earlier row in refers_to), false
// when the operator quits.
bool ask_retest(recording_t* recording, const unit_t& unit, const air_passage_data_t& side,
                recorded_test_t* test) {
  record_reason_t reason;
  if (!record_index_read(recording->path, &reason)) {
    // The test goes on, and its row is kept; the operator learns that it
    // is written as a first test of its side, which it may not be.
    char said[sizeof reason + 128];
    (void)std::snprintf(said, sizeof said,
                        "Earlier tests not looked up (%s): this test names no earlier one", reason);
    output_line(said);
    return true;
  }
  const record_index_row_t* earlier = record_index_latest(
      unit.serial, unit.hetd->part_number_description, side.air_passage_description);
  if (earlier == nullptr) return true;
  // The time it was recorded, from its own line.
  char when[HOST_TIME_TEXT_SIZE] = "?";
  static csv_field_t fields[COLUMN_COUNT + 1];
  static field_text_t recorded;
  if (row_fields(recording->path, *earlier, fields)) {
    const std::size_t length = std::strlen(text_of(fields, COLUMN_RECORDED_AT, &recorded));
    if (length < sizeof when) std::memcpy(when, recorded.text, length + 1);
  }
  char said[512];
  (void)std::snprintf(said, sizeof said,
                      "%s of serial number %s was tested before: %s at %s, line %lu",
                      side.air_passage_description, unit.serial, result_name(earlier->result), when,
                      static_cast<unsigned long>(earlier->line));
  output_line(said);
  get_reason(&test->reason, "Enter the reason for testing it again");
  if (test->reason[0] == '\0') return false;
  output_literal("\n");
  std::memcpy(test->refers_to, earlier->chain, SHA256_HEX_SIZE);
  test->values.refers_to = test->refers_to;
  test->values.reason = test->reason;
  return true;
}

// Tests one side of the unit, from its side menu to the command after its
// verdict. started: the test was started already (the unit's first side,
// from its serial number on); otherwise it starts when its side is chosen,
// and a quit at the side menu leaves no row.
test_end_t test_side(recording_t* recording, unit_t* unit, recorded_test_t* test, bool started) {
  side_check_t check{recording->bench, unit->hetd, ""};
  const selection_check_t side_check{refuses_side, &check};
  if (recording->bench != nullptr) {
    char now[HOST_TIME_TEXT_SIZE];
    if (started ? test->started_at_read : host_local_time(now))
      day_of(started ? test->started_at : now, check.day);
  }
  const uint16_t chosen = dialogue_choose_side(*unit->hetd, unit->marks,
                                               recording->bench != nullptr ? &side_check : nullptr);
  if (chosen == USER_COMMAND_QUIT) return started ? quit_test(recording, test) : TEST_QUIT;
  const air_passage_data_t& side = unit->hetd->air_passages_data[chosen];
  if (!started) {
    start_test(*recording, *unit, test);
    // What the side menu refused belongs to the test it starts.
  }
  record_values_set_side(&test->values, &side);
  if (recording->bench != nullptr) take_instruments(*recording->bench, side, test);
  if (!ask_retest(recording, *unit, side, test)) return quit_test(recording, test);
  dialogue_readings_t readings{};
  const reading_taker_t taker{take_reading, test};
  if (!dialogue_readings(side, test->bound_of, &taker, &readings))
    return quit_test(recording, test);
  const verdict_t verdict = judge_test(
      &side, readings.value[READING_AIRFLOW], readings.value[READING_STATIC_INLET_PRESSURE],
      readings.value[READING_BAROMETRIC_PRESSURE], readings.value[READING_AIR_TEMPERATURE]);
  const summary_identity_t identity{unit->work_order, unit->serial, recording->operator_text,
                                    recording->bench != nullptr ? recording->bench->name : nullptr};
  dialogue_summary(*unit->he, *unit->hetd, side, readings, verdict, &identity);
  output_literal("\n");
  test->values.corrected_airflow_pressure = verdict.corrected_airflow_pressure;
  test->values.pressure_drop_limit = verdict.pressure_drop_limit;
  const record_result_t result = verdict.passed ? RESULT_PASSED : RESULT_FAILED;
  record_values_set_result(&test->values, result);
  if (!record_test(recording, test, "Test recorded in: ")) return TEST_QUIT_UNRECORDED;
  output_literal("\n");
  unit->marks[chosen] = result_name(result);
  uint16_t command = 0;
  get_unit_command(&command);
  return command == USER_COMMAND_QUIT     ? TEST_QUIT
         : command == USER_COMMAND_REPEAT ? TEST_REPEAT
                                          : TEST_NEXT_SIDE;
}

// Tests one unit: its menus, its work order and serial number, then its
// sides for as long as the operator asks for another.
test_end_t test_unit(recording_t* recording) {
  // static: one unit and one test at a time, kept off the stack.
  static unit_t unit;
  static recorded_test_t test;
  const catalogue_index_t& catalogue = *recording->run->catalogue;
  dialogue_banner();
  const uint16_t unit_number = dialogue_choose_unit(catalogue);
  if (unit_number == USER_COMMAND_QUIT) return TEST_QUIT;
  unit = unit_t{};
  unit.he = &catalogue.units[unit_number];
  const uint16_t part_number = dialogue_choose_part_number(*unit.he);
  if (part_number == USER_COMMAND_QUIT) return TEST_QUIT;
  unit.hetd = &unit.he->heat_exchanger_type_data[part_number];
  get_work_order(&unit.work_order);
  if (unit.work_order[0] == '\0') return TEST_QUIT;
  fold_to_capitals(unit.work_order, std::strlen(unit.work_order));
  output_literal("\n");
  refused_entries_clear(&test.refused);
  prompts_keep_refusals(&test.refused);
  get_serial_number(&unit.serial);
  if (unit.serial[0] == '\0') {
    prompts_keep_refusals(nullptr);
    return TEST_QUIT;
  }
  fold_to_capitals(unit.serial, std::strlen(unit.serial));
  start_test(*recording, unit, &test);
  output_literal("\n");
  for (bool started = true;; started = false) {
    if (!started) {
      refused_entries_clear(&test.refused);
      prompts_keep_refusals(&test.refused);
      output_literal("\n");
    }
    const test_end_t end = test_side(recording, &unit, &test, started);
    if (end != TEST_NEXT_SIDE) return end;
  }
}

// Shows the bench and its instruments, and names each that is overdue or
// due within the week.
void show_bench(const bench_t& bench) {
  char today_time[HOST_TIME_TEXT_SIZE];
  char today[DAY_TEXT_SIZE] = "";
  if (host_local_time(today_time)) day_of(today_time, today);
  const long now = today[0] != '\0' ? day_number(today) : 0;
  char text[512];
  (void)std::snprintf(text, sizeof text, "Bench %s, instruments:", bench.name);
  output_line(text);
  for (std::size_t i = 0; i < bench.instrument_count; i++) {
    const bench_instrument_t& instrument = bench.instruments[i];
    char low[SHORTEST_TEXT_MAX + 1], high[SHORTEST_TEXT_MAX + 1];
    low[format_shortest(low, instrument.low)] = '\0';
    high[format_shortest(high, instrument.high)] = '\0';
    (void)std::snprintf(text, sizeof text, "  %s: %s in %s, %s to %s, calibration due %s",
                        instrument.id, bench_measures_name(instrument.measures),
                        bench_unit_name(instrument.unit), low, high, instrument.calibration_due);
    output_line(text);
  }
  for (std::size_t i = 0; today[0] != '\0' && i < bench.instrument_count; i++) {
    const bench_instrument_t& instrument = bench.instruments[i];
    const long left = day_number(instrument.calibration_due) - now;
    if (left < 0)
      (void)std::snprintf(text, sizeof text,
                          "Instrument %s was due for calibration on %s: it cannot be used.",
                          instrument.id, instrument.calibration_due);
    else if (left <= 7)
      (void)std::snprintf(text, sizeof text, "Instrument %s is due for calibration on %s.",
                          instrument.id, instrument.calibration_due);
    else
      continue;
    output_line(text);
  }
  output_literal("\n");
}

// Knows an operator ID of the bench file.
bool knows_operator(void* context, const char* id) {
  return bench_operator(*static_cast<const bench_t*>(context), id) != nullptr;
}

// Asks for the operator once: an ID of the bench file, or without one a
// name; false when the operator quits.
bool ask_operator(recording_t* recording) {
  if (recording->bench == nullptr) {
    get_operator_name(&recording->operator_name);
    std::memcpy(recording->operator_text, recording->operator_name, sizeof(name_text_t));
    return recording->operator_name[0] != '\0';
  }
  name_text_t id;
  const name_acceptor_t known{knows_operator, const_cast<bench_t*>(recording->bench)};
  get_operator_id(&id, known);
  if (id[0] == '\0') return false;
  const bench_operator_t* found = bench_operator(*recording->bench, id);
  std::memcpy(recording->operator_name, found->name, sizeof(name_text_t));
  recording->operator_id = found->id;
  (void)std::snprintf(recording->operator_text, sizeof recording->operator_text, "%s (%s)",
                      found->name, found->id);
  return true;
}

// Everything checked before anything is shown: the bench's key file its
// own, the record can be kept, the computer named, interruptions caught;
// an unreadable record refused. False, the reason on standard error, when
// the run cannot start.
bool start(recording_t* recording) {
  // The key file first: the record's check makes a missing record, which a
  // run refused for its key must not leave behind.
  if (recording->bench != nullptr) {
    bench_key_t key;
    bench_key_reason_t refused;
    recording->seal.key_path = recording->bench->key;
    recording->seal.bench = recording->bench->name;
    if (bench_key_read(recording->bench->key, &key, &refused) == KEY_REFUSED) {
      print_error(refused);
      return false;
    }
  }
  record_reason_t reason;
  if (!record_can_append(recording->path, &reason)) {
    print_error(reason);
    return false;
  }
  if (!host_name(recording->computer)) {
    char error[HOST_ERROR_TEXT_SIZE];
    host_error_text(error);
    print_error("cannot find the computer's name: ", error);
    return false;
  }
  recording->station = recording->bench != nullptr ? recording->bench->name : recording->computer;
  if (!record_index_read(recording->path, &reason)) {
    print_error(reason);
    return false;
  }
  if (!host_folder_can_be_synced(recording->path))
    print_error("the folder of ", recording->path,
                " cannot be opened for reading, so it is not saved to the disk after a new "
                "file is made in it (every row still is)");
  if (!host_catch_interruptions()) {
    char error[HOST_ERROR_TEXT_SIZE];
    host_error_text(error);
    print_error("cannot catch interruptions for the record: ", error);
    return false;
  }
  catalogue_digest(*recording->run->catalogue, recording->digest);
  return true;
}

// The line number of a --void argument: digits only, from 2 on (the
// header is line 1); 0 for anything else.
uint32_t line_number_of(const char* text) {
  uint32_t number = 0;
  for (const char* at = text; *at != '\0'; at++) {
    if (*at < '0' || *at > '9' || number > 100000000U) return 0;
    number = number * 10 + static_cast<uint32_t>(*at - '0');
  }
  return number;
}

// The row of the line that --void may take back, or nullptr with the
// refusal on standard error.
const record_index_row_t* row_to_void(const recording_t& recording, const char* line) {
  const uint32_t number = line_number_of(line);
  const record_index_row_t* row = number >= 2 ? record_index_at_line(number) : nullptr;
  char refusal[512];
  if (row == nullptr)
    (void)std::snprintf(refusal, sizeof refusal, "line %s of %s is no row of a test", line,
                        recording.path);
  else if (row->result == RESULT_VOID)
    (void)std::snprintf(refusal, sizeof refusal,
                        "line %s of %s is a VOID row, which takes back another row", line,
                        recording.path);
  else if (row->voided)
    (void)std::snprintf(refusal, sizeof refusal, "line %s of %s was taken back already", line,
                        recording.path);
  else
    return row;
  print_error(refusal);
  return nullptr;
}

}  // namespace

int recorded_void(const recorded_run_t& run, const char* line) {
  static recording_t recording;  // static: the run's one record, kept off the stack
  static recorded_test_t test;
  static csv_field_t fields[COLUMN_COUNT + 1];
  static field_text_t texts[8];
  recording = recording_t{};
  recording.run = &run;
  recording.bench = run.bench;
  recording.path = run.record_path;
  if (!start(&recording)) return EXIT_REFUSED;
  const record_index_row_t* row = row_to_void(recording, line);
  if (row == nullptr) return EXIT_REFUSED;
  if (!row_fields(recording.path, *row, fields)) {
    print_error("cannot read the row at line ", line);
    return EXIT_REFUSED;
  }
  // A VOID names the side whose test it takes back: a test quit at its
  // side menu has none, and its VOID would be no row of the format.
  if (fields[RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].position[COLUMN_SIDE]].length == 0) {
    char refusal[512];
    (void)std::snprintf(refusal, sizeof refusal,
                        "line %s of %s ended before a side was chosen: it holds no test of a side",
                        line, recording.path);
    print_error(refusal);
    return EXIT_REFUSED;
  }
  const char* work_order = text_of(fields, COLUMN_WORK_ORDER, &texts[0]);
  const char* serial = text_of(fields, COLUMN_SERIAL_NUMBER, &texts[1]);
  static char shown[6 * sizeof(field_text_t)];  // static: kept off the stack
  (void)std::snprintf(shown, sizeof shown,
                      "Line %s: %s, %s, work order %s, serial number %s, %s, %s", line,
                      text_of(fields, COLUMN_RECORDED_AT, &texts[2]),
                      text_of(fields, COLUMN_PART_NUMBER, &texts[3]), work_order, serial,
                      text_of(fields, COLUMN_SIDE, &texts[4]), result_name(row->result));
  run_recording = &recording;
  output_on_failure(settle_record);
  console_prepare();
  output_line(shown);
  output_literal("\n");
  if (!ask_operator(&recording)) {
    output_literal("Goodbye.\n");
    return 0;
  }
  output_literal("\n");
  get_reason(&test.reason, "Enter the reason for voiding it");
  if (test.reason[0] == '\0') {
    output_literal("Goodbye.\n");
    return 0;
  }
  output_literal("\n");
  refused_entries_clear(&test.refused);
  start_row(recording, &test);
  record_values_t& values = test.values;
  values.work_order = work_order;
  values.unit = text_of(fields, COLUMN_UNIT, &texts[5]);
  values.part_number = texts[3].text;
  values.serial_number = serial;
  values.side = texts[4].text;
  values.pressure_unit = text_of(fields, COLUMN_PRESSURE_UNIT, &texts[6]);
  values.density_corrected = yes_no_name(record_field_is(
      fields[RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].position[COLUMN_DENSITY_CORRECTED]],
      yes_no_name(true)));
  record_values_set_result(&values, RESULT_VOID);
  std::memcpy(test.refers_to, row->chain, SHA256_HEX_SIZE);
  values.refers_to = test.refers_to;
  values.reason = test.reason;
  test_owed = &test;
  const bool recorded = record_test(&recording, &test, "VOID recorded in: ");
  output_literal("Goodbye.\n");
  return recorded ? 0 : EXIT_UNRECORDED;
}

int recorded_run(const recorded_run_t& run) {
  static recording_t recording;  // static: the run's one record, kept off the stack
  recording = recording_t{};
  recording.run = &run;
  recording.bench = run.bench;
  recording.path = run.record_path;
  if (!start(&recording)) return EXIT_REFUSED;
  run_recording = &recording;
  output_on_failure(settle_record);
  console_prepare();
  if (recording.bench != nullptr) show_bench(*recording.bench);
  if (!ask_operator(&recording)) {
    output_literal("Goodbye.\n");
    return 0;
  }
  output_literal("\n");
  test_end_t end = TEST_REPEAT;
  while ((end = test_unit(&recording)) == TEST_REPEAT) {
  }
  output_literal("Goodbye.\n");
  return end == TEST_QUIT_UNRECORDED ? EXIT_UNRECORDED : 0;
}
