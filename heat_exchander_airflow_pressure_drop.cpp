// Airflow pressure-drop test of aircraft heat exchangers on a test bench.
//
// The operator picks a unit, a part number and a side from the catalogue
// below, types the measured values, and gets a test summary that ends in
// PASSED or FAILED; then repeats or quits. A quit, or the end of standard
// input, at any prompt ends the run with "Goodbye." and exit status 0.
//
// Built twice: as the program, and without main (VANTREL_PROGRAM_LIBRARY) as
// the library through which the tools and tests reach the index and the run.
#include "heat_exchander_airflow_pressure_drop.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "vantrel/audit.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/command_line.h"
#include "vantrel/console.h"
#include "vantrel/crypto.h"
#include "vantrel/host.h"
#include "vantrel/output.h"
#include "vantrel/record.h"
#include "vantrel/vantrel.h"
#include "vantrel/verdict.h"

// The unit headers, in index order.
// clang-format off
#include "vantrel/21_50_14.h"
#include "vantrel/21_52_80.h"
#include "vantrel/47_32_06.h"
#include "vantrel/47_32_14.h"
#include "vantrel/21_53_89.h"
#include "vantrel/21_53_88.h"
// clang-format on

// The catalogue index, in menu order.
// clang-format off
constexpr heat_exchanger_data_t heat_exchanger_data[] = {
    {"Honeywell Heat Exchanger CMM 21-50-14",           heat_exchanger_21_50_14_data, 4},
    {"Honeywell Ram Heat Exchanger CMM 21-52-80",       heat_exchanger_21_52_80_data, 2},
    {"Honeywell NGS Heat Exchanger CMM 47-32-06",       heat_exchanger_47_32_06_data, 1},
    {"Honeywell NGS Regen Heat Exchanger CMM 47-32-14", heat_exchanger_47_32_14_data, 1},
    {"Liebherr Reheater CMM 21-53-89",                  heat_exchanger_21_53_89_data, 2},
    {"Liebherr Condenser CMM 21-53-88",                 heat_exchanger_21_53_88_data, 2},
};
// clang-format on

static_assert(std::size(heat_exchanger_data) <= 255, "the unit menu counts in 8 bits");
constexpr uint8_t unit_count = std::size(heat_exchanger_data);
static_assert(catalogue_check::unit_uses(heat_exchanger_data[0], heat_exchanger_21_50_14_data));
static_assert(catalogue_check::unit_uses(heat_exchanger_data[1], heat_exchanger_21_52_80_data));
static_assert(catalogue_check::unit_uses(heat_exchanger_data[2], heat_exchanger_47_32_06_data));
static_assert(catalogue_check::unit_uses(heat_exchanger_data[3], heat_exchanger_47_32_14_data));
static_assert(catalogue_check::unit_uses(heat_exchanger_data[4], heat_exchanger_21_53_89_data));
static_assert(catalogue_check::unit_uses(heat_exchanger_data[5], heat_exchanger_21_53_88_data));

const catalogue_index_t program_catalogue = {heat_exchanger_data, unit_count};

namespace {

// Nine lines of 60 characters; an empty line follows it on the screen.
constexpr const char BANNER[] =
    "************************************************************\n"
    "*                                                          *\n"
    "* Heat Exchanger Airflow Pressure Drop Calculation Program *\n"
    "*                                                          *\n"
    "* Developed by @mellow_quintex                             *\n"
    "* Participation by @tovrinde                               *\n"
    "*                                                          *\n"
    "*                                                          *\n"
    "************************************************************\n";

static_assert(sizeof(BANNER) == 9 * 61 + 1, "nine banner lines of 60 characters");

// Prints a label and a text as one line.
template <std::size_t N>
void print_line(const char (&label)[N], const char* text) {
  output_literal(label);
  output_line(text);
}

// Prints a label, a value with two decimals and its unit as one line.
template <std::size_t N>
void print_value_line(const char (&label)[N], double value, const char* unit) {
  output_literal(label);
  output_fixed2(value);
  output_literal(" ");
  output_line(unit);
}

// Lists a menu's size entries, numbered from 1, and asks for one with ask;
// the 0-based index of the chosen entry, or USER_COMMAND_QUIT. describe
// gives an entry's text.
template <typename Describe>
uint16_t choose(uint8_t size, void (*ask)(uint16_t*, uint8_t), Describe describe) {
  for (uint8_t i = 0; i < size; i++) output_menu_line(static_cast<uint8_t>(i + 1), describe(i));
  output_literal("\n");
  uint16_t chosen = 0;
  ask(&chosen, size);
  if (chosen != USER_COMMAND_QUIT) output_literal("\n");
  return chosen;
}

// Prints the test summary: nine lines, or twelve on a side with correction.
void print_summary(const heat_exchanger_data_t* he, const heat_exchanger_type_data_t* hetd,
                   const air_passage_data_t* apd, double airflow, double airflow_pressure,
                   double barometric_pressure, double airflow_temperature,
                   const verdict_t& verdict) {
  const char* unit = pressure_unit_name(apd->airflow_pressure_unit);
  output_literal("****************** Test summary *******************\n");
  print_line("Name: ", he->heat_exchanger_description);
  print_line("P/N:  ", hetd->part_number_description);
  print_line("Side: ", apd->air_passage_description);
  print_value_line("Airflow:                              ", airflow, "LB/MIN");
  print_value_line("Static inlet pressure:                ", airflow_pressure, unit);
  if (apd->recalculated_required) {
    print_value_line("Barometric pressure:                  ", barometric_pressure, "MBAR");
    print_value_line("Airflow temperature:                  ", airflow_temperature, "C");
    print_value_line("Corrected static inlet pressure:      ", verdict.corrected_airflow_pressure,
                     unit);
  }
  print_value_line("Max allowed pressure drop:            ", verdict.pressure_drop_limit, unit);
  print_line("Test result:                          ",
             result_name(verdict.passed ? RESULT_PASSED : RESULT_FAILED));
  output_literal("***************************************************\n");
}

// Names a problem on standard error, after the program's name: what, and
// the details that follow it.
void print_error(const char* what, const char* detail = "", const char* more = "") {
  (void)std::fprintf(stderr, "heat_exchander_airflow_pressure_drop: %s%s%s\n", what, detail, more);
}

// The test record of a run with --record: the file, and what every row
// says besides the test's own values.
struct recording_t {
  const char* path;
  name_text_t operator_name;
  char station[HOST_NAME_TEXT_SIZE];
  char digest[SHA256_HEX_SIZE];
};

// A test under way in a run with --record, from its serial number on: what
// its row is to hold.
struct recorded_test_t {
  record_values_t values;
  name_text_t serial_number;  // its letters folded to capitals: one unit, one key
  char started_at[HOST_TIME_TEXT_SIZE];
  char recorded_at[HOST_TIME_TEXT_SIZE];
  bool started_at_read;
  refused_entries_t refused;
  // The row once made, with the time its verdict was printed or it was
  // quit, so that every attempt writes the same row; what they left.
  bool made;
  record_row_t row;
  record_attempt_t attempt;
};

// The run's record, and its test whose row is not yet written, or nullptr:
// what a run whose output fails still owes the record.
const recording_t* run_recording = nullptr;
recorded_test_t* test_owed = nullptr;

// One attempt at the test's row: made first, with its times, should it not
// have been; true once it is on the disk, else the reason.
bool try_recording(const recording_t& recording, recorded_test_t* test, record_reason_t* reason) {
  if (!test->made) {
    // A clock that could not be read when the test started is read now.
    if (!test->started_at_read) test->started_at_read = host_local_time(test->started_at);
    test->made = test->started_at_read && host_local_time(test->recorded_at);
    if (!test->made) {
      (void)std::snprintf(*reason, sizeof *reason, "cannot read the clock");
      return false;
    }
    record_make_row(&test->row, test->values);
  }
  return record_append(recording.path, test->row, &test->attempt, reason) == APPEND_DONE;
}

// How a test ended.
enum test_end_t { TEST_REPEAT, TEST_QUIT, TEST_QUIT_UNRECORDED };

// Appends the test's row to the record, asking whether to try again for as
// long as it cannot be, then says so with recorded (and the file's name);
// false when the operator quits with it unrecorded. The row is made once,
// with the time at which the verdict was printed or the test quit, so that
// a retry writes the same row.
bool record_test(const recording_t& recording, recorded_test_t* test, const char* recorded) {
  prompts_keep_refusals(nullptr);  // what the retry prompt refuses is not the test's
  record_reason_t reason;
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
  output_text(recorded);
  output_line(recording.path);
  return true;
}

// Starts the row of a test whose serial number was just accepted.
void start_recorded_test(const recording_t& recording, recorded_test_t* test,
                         const heat_exchanger_data_t* he, const heat_exchanger_type_data_t* hetd) {
  fold_to_capitals(test->serial_number, std::strlen(test->serial_number));
  test->started_at_read = host_local_time(test->started_at);
  record_values_t& values = test->values;
  values = record_values_t{};
  values.started_at = test->started_at;
  values.recorded_at = test->recorded_at;
  values.station = recording.station;
  values.operator_name = recording.operator_name;
  values.unit = he->heat_exchanger_description;
  values.part_number = hetd->part_number_description;
  values.serial_number = test->serial_number;
  record_values_set_side(&values, nullptr);
  values.readings = 0;
  record_values_set_result(&values, RESULT_ABORTED);
  values.refused_entries = test->refused.text;
  values.program_version = program_version;
  values.platform = HOST_PLATFORM;
  values.catalogue_sha256 = recording.digest;
  test->made = false;
  test->attempt = record_attempt_t{};
  test_owed = test;
}

// The last words of a run with --record whose output failed: the test it
// owes a row gets that row, tried once (no one can be asked to retry), then
// the run ends as a signal that broke it would have ended it.
void settle_record(void) {
  if (test_owed != nullptr && run_recording != nullptr) {
    record_reason_t reason;
    if (!try_recording(*run_recording, test_owed, &reason))
      print_error("Test not recorded: ", reason);
    test_owed = nullptr;
  }
  host_end_interrupted();
}

// Ends a test that was quit: in a run with --record, once its serial
// number was accepted, with its ABORTED row.
test_end_t quit_test(const recording_t* recording, recorded_test_t* test) {
  if (recording == nullptr) return TEST_QUIT;
  record_values_set_result(&test->values, RESULT_ABORTED);
  return record_test(*recording, test, "Test recorded as ABORTED in: ") ? TEST_QUIT
                                                                        : TEST_QUIT_UNRECORDED;
}

// Notes one more accepted reading in the row of a recorded test.
void take_reading(recorded_test_t* test, double* field, double value) {
  *field = value;
  test->values.readings++;
}

// Clears the screen between tests on an interactive console, once what was
// written before it is shown.
void clear_screen() {
  if (!console_can_clear()) return;
  output_flush();
  console_clear();
}

// Runs one test from the menus to the command prompt, keeping it in the
// record when there is one (recording not nullptr).
test_end_t run_test(const recording_t* recording) {
  clear_screen();
  output_literal(BANNER);
  output_literal("\n");

  const uint16_t heat_exchanger_number =
      choose(unit_count, get_heat_exchanger_number,
             [](uint8_t i) { return heat_exchanger_data[i].heat_exchanger_description; });
  if (heat_exchanger_number == USER_COMMAND_QUIT) return TEST_QUIT;
  const heat_exchanger_data_t* he = &heat_exchanger_data[heat_exchanger_number];

  const uint16_t part_number =
      choose(he->heat_exchanger_type_data_size, get_heat_exchanger_part_number,
             [he](uint8_t i) { return he->heat_exchanger_type_data[i].part_number_description; });
  if (part_number == USER_COMMAND_QUIT) return TEST_QUIT;
  const heat_exchanger_type_data_t* hetd = &he->heat_exchanger_type_data[part_number];

  // static: one test at a time, kept off the stack.
  static recorded_test_t test;
  if (recording != nullptr) {
    refused_entries_clear(&test.refused);
    prompts_keep_refusals(&test.refused);
    get_serial_number(&test.serial_number);
    if (test.serial_number[0] == '\0') {
      prompts_keep_refusals(nullptr);
      return TEST_QUIT;
    }
    start_recorded_test(*recording, &test, he, hetd);
    output_literal("\n");
  }
  record_values_t& row = test.values;

  const uint16_t air_passage_number =
      choose(hetd->air_passages_data_size, get_heat_exchanger_air_passage_number,
             [hetd](uint8_t i) { return hetd->air_passages_data[i].air_passage_description; });
  if (air_passage_number == USER_COMMAND_QUIT) return quit_test(recording, &test);
  const air_passage_data_t* apd = &hetd->air_passages_data[air_passage_number];
  record_values_set_side(&row, apd);

  double airflow = 0.0;
  get_airflow(&airflow, apd);
  if (airflow == USER_COMMAND_QUIT) return quit_test(recording, &test);
  take_reading(&test, &row.airflow, airflow);
  output_literal("\n");

  double airflow_pressure = 0.0;
  get_airflow_pressure(&airflow_pressure, apd);
  if (airflow_pressure == USER_COMMAND_QUIT) return quit_test(recording, &test);
  take_reading(&test, &row.airflow_pressure, airflow_pressure);
  output_literal("\n");

  double barometric_pressure = 0.0;
  double airflow_temperature = 0.0;
  if (apd->recalculated_required) {
    get_barometric_pressure(&barometric_pressure, apd);
    if (barometric_pressure == USER_COMMAND_QUIT) return quit_test(recording, &test);
    take_reading(&test, &row.barometric_pressure, barometric_pressure);
    output_literal("\n");
    get_airflow_temperature(&airflow_temperature, apd);
    if (airflow_temperature == USER_COMMAND_QUIT) return quit_test(recording, &test);
    take_reading(&test, &row.airflow_temperature, airflow_temperature);
    output_literal("\n");
  }

  const verdict_t verdict =
      judge_test(apd, airflow, airflow_pressure, barometric_pressure, airflow_temperature);
  print_summary(he, hetd, apd, airflow, airflow_pressure, barometric_pressure, airflow_temperature,
                verdict);
  output_literal("\n");
  if (recording != nullptr) {
    row.corrected_airflow_pressure = verdict.corrected_airflow_pressure;
    row.pressure_drop_limit = verdict.pressure_drop_limit;
    record_values_set_result(&row, verdict.passed ? RESULT_PASSED : RESULT_FAILED);
    if (!record_test(*recording, &test, "Test recorded in: ")) return TEST_QUIT_UNRECORDED;
    output_literal("\n");
  }

  uint16_t command = 0;
  get_user_command(&command);
  return command == USER_COMMAND_QUIT ? TEST_QUIT : TEST_REPEAT;
}

// Runs tests until the operator quits; the exit status: 1 when a test was
// left unrecorded.
int run_tests(const recording_t* recording) {
  test_end_t end = TEST_REPEAT;
  while ((end = run_test(recording)) == TEST_REPEAT) {
  }
  output_literal("Goodbye.\n");
  return end == TEST_QUIT_UNRECORDED ? 1 : 0;
}

// Exit statuses besides 0: a write that failed (output.h), a refused
// command line or record file.
constexpr int EXIT_REFUSED = 2;

// A run with --record FILE: the file checked before anything is shown,
// then the operator's name once, then the tests.
int run_recorded_tests(const char* path) {
  static recording_t recording;  // static: the run's one record, kept off the stack
  recording.path = path;
  record_reason_t reason;
  if (!record_can_append(path, &reason)) {
    print_error(reason);
    return EXIT_REFUSED;
  }
  if (!host_name(recording.station)) {
    char error[HOST_ERROR_TEXT_SIZE];
    host_error_text(error);
    print_error("cannot find the computer's name: ", error);
    return EXIT_REFUSED;
  }
  if (!host_folder_can_be_synced(path))
    print_error("the folder of ", path,
                " cannot be opened for reading, so it is not saved to the disk after a new "
                "file is made in it (every row still is)");
  if (!host_catch_interruptions()) {
    char error[HOST_ERROR_TEXT_SIZE];
    host_error_text(error);
    print_error("cannot catch interruptions for the record: ", error);
    return EXIT_REFUSED;
  }
  catalogue_digest(program_catalogue, recording.digest);
  run_recording = &recording;
  output_on_failure(settle_record);
  console_prepare();
  get_operator_name(&recording.operator_name);
  if (recording.operator_name[0] == '\0') {
    output_literal("Goodbye.\n");
    return 0;
  }
  output_literal("\n");
  return run_tests(&recording);
}

// --check FILE: the record judged again; its findings, summary and units
// on standard output, the reason it cannot be read on standard error.
int check_record(const char* path) {
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  record_reason_t reason;
  const int status = audit_record(path, program_catalogue, digest, &reason);
  if (status == AUDIT_NOT_A_RECORD) print_error(reason);
  return status;
}

// Hands the catalogue CSV's bytes to standard output.
void output_sink(void* context, const char* bytes, std::size_t length) {
  (void)context;
  output_bytes(bytes, length);
}

// --version: the program's name, VERSION and platform; then the catalogue's
// digest, once whole and once in groups of eight for a person to hold
// against a signed sheet.
void print_version() {
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  output_literal("heat_exchander_airflow_pressure_drop ");
  output_text(program_version);
  output_literal(" ");
  output_line(HOST_PLATFORM);
  output_literal("catalogue sha256 ");
  output_line(digest);
  output_literal("catalogue sha256");
  for (std::size_t i = 0; i + 1 < SHA256_HEX_SIZE; i += 8) {
    output_literal(" ");
    output_bytes(digest + i, 8);
  }
  output_literal("\n");
}

// --catalogue: the catalogue CSV, byte for byte as the catalogue sheet has it.
void print_catalogue() {
  if (!console_binary_output()) {
    print_error("cannot put standard output in binary mode");
    std::exit(1);
  }
  write_catalogue_csv(program_catalogue, byte_sink_t{output_sink, nullptr});
}

// Names what is wrong with the command line on standard error.
void print_refusal(const char* problem) {
  print_error(problem);
  (void)std::fputs("Try 'heat_exchander_airflow_pressure_drop --help'.\n", stderr);
}

// The options, in the order the forms below name them.
enum option_index_t { OPTION_VERSION, OPTION_CATALOGUE, OPTION_HELP, OPTION_RECORD, OPTION_CHECK };
constexpr command_option_t OPTIONS[] = {
    {"--version", nullptr, nullptr},    {"--catalogue", nullptr, nullptr},
    {"--help", nullptr, nullptr},       {"--record", "FILE", "a file name"},
    {"--check", "FILE", "a file name"},
};
static_assert(std::size(OPTIONS) <= COMMAND_OPTIONS_MAX, "every option has its bit");

constexpr command_options_t with(option_index_t option) { return command_option_bit(option); }

// Starts the crypto library for a mode that hashes; false, with the reason
// said, when it cannot be started. The plain dialogue never calls it, so
// that the library costs its start-up nothing.
bool start_crypto() {
  char reason[CRYPTO_REASON_SIZE];
  if (crypto_start(reason)) return true;
  print_error(reason);
  return false;
}

int run_dialogue(const command_line_t& line) {
  (void)line;
  console_prepare();
  return run_tests(nullptr);
}

int run_version(const command_line_t& line) {
  (void)line;
  if (!start_crypto()) return 1;
  print_version();
  return 0;
}

int run_catalogue(const command_line_t& line) {
  (void)line;
  if (!start_crypto()) return 1;
  print_catalogue();
  return 0;
}

int run_help(const command_line_t& line);

int run_record(const command_line_t& line) {
  if (!start_crypto()) return 1;
  return run_recorded_tests(line.values[OPTION_RECORD]);
}

int run_check(const command_line_t& line) {
  if (!start_crypto()) return 1;
  return check_record(line.values[OPTION_CHECK]);
}

// The forms of the command line, in the order --help lists them; the
// dialogue, which takes no option, first.
constexpr command_form_t FORMS[] = {
    {run_dialogue, 0, 0, nullptr, nullptr},
    {run_version, with(OPTION_VERSION), with(OPTION_VERSION), "--version",
     "print the program's version and the SHA-256 digest of its\n"
     "catalogue, which together identify what judges a unit\n"},
    {run_catalogue, with(OPTION_CATALOGUE), with(OPTION_CATALOGUE), "--catalogue",
     "write the catalogue built into the program as CSV (RFC 4180);\n"
     "its SHA-256 is the digest that --version prints\n"},
    {run_record, with(OPTION_RECORD), with(OPTION_RECORD), "--record FILE, --record=FILE",
     "keep a test record: ask for the operator's name once and\n"
     "for every unit's serial number, and append every test to\n"
     "FILE (CSV), created if missing\n"},
    {run_check, with(OPTION_CHECK), with(OPTION_CHECK), "--check FILE, --check=FILE",
     "check a test record: every row's format and chain, every\n"
     "verdict judged again, every unit's state; changes nothing\n"},
    {run_help, with(OPTION_HELP), with(OPTION_HELP), "--help", "print this help\n"},
};

constexpr command_table_t COMMAND_TABLE = {OPTIONS, std::size(OPTIONS), FORMS, std::size(FORMS)};

int run_help(const command_line_t& line) {
  (void)line;
  output_literal(
      "Usage: heat_exchander_airflow_pressure_drop [OPTION]\n"
      "Airflow pressure-drop test of aircraft heat exchangers. With no option, the\n"
      "test dialogue runs on standard input and output.\n"
      "\n");
  write_command_help(COMMAND_TABLE, byte_sink_t{output_sink, nullptr});
  return 0;
}

}  // namespace

const command_table_t& program_command_table() { return COMMAND_TABLE; }

int run_program(int argc, char** argv) {
  command_line_t line;
  read_command_line(&line, argc, argv, COMMAND_TABLE);
  if (line.form == nullptr) {
    print_refusal(line.problem);
    return EXIT_REFUSED;
  }
  (void)std::setlocale(LC_NUMERIC, "C");
  if (!host_ignore_file_size_signal()) {
    char error[HOST_ERROR_TEXT_SIZE];
    host_error_text(error);
    print_error("cannot ignore SIGXFSZ: ", error);
    return EXIT_REFUSED;
  }
  output_prepare();
  const int status = line.form->run(line);
  output_flush();
  host_end_interrupted();
  return status;
}

#ifndef VANTREL_PROGRAM_LIBRARY
#ifdef _WIN32
// The command line as Windows holds it, in UTF-16, so that a record file's
// name may hold any character; the program reads it in UTF-8.
int wmain(int argc, wchar_t** wide_argv) {
  char** argv = nullptr;
  if (!host_utf8_arguments(argc, wide_argv, &argv)) {
    print_refusal("cannot read the command line");
    return EXIT_REFUSED;
  }
  return run_program(argc, argv);
}
#else
int main(int argc, char** argv) { return run_program(argc, argv); }
#endif
#endif
