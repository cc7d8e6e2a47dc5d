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
#include "vantrel/bench_file.h"
#include "vantrel/bench_key.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/command_line.h"
#include "vantrel/console.h"
#include "vantrel/crypto.h"
#include "vantrel/dialogue.h"
#include "vantrel/digest_text.h"
#include "vantrel/host.h"
#include "vantrel/output.h"
#include "vantrel/recorded_run.h"
#include "vantrel/report.h"
#include "vantrel/vantrel.h"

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

// --check FILE: the record judged again; its findings, summary and units
// on standard output, the reason it cannot be read on standard error.
int check_record(const char* path, const audit_options_t& options) {
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  record_reason_t reason;
  const int status = audit_record(path, program_catalogue, digest, options, &reason);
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
  char grouped[GROUPED_DIGEST_SIZE];
  grouped_digest(digest, grouped);
  output_literal("catalogue sha256 ");
  output_line(grouped);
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

// The options, in the order of their rows in OPTIONS below.
enum option_index_t {
  OPTION_VERSION,
  OPTION_CATALOGUE,
  OPTION_HELP,
  OPTION_RECORD,
  OPTION_BENCH,
  OPTION_VOID,
  OPTION_NEW_BENCH_KEY,
  OPTION_CHECK,
  OPTION_KEYS,
  OPTION_CSV,
  OPTION_REPORT,
  OPTION_SERIAL,
  OPTION_PART_NUMBER
};
// clang-format off
constexpr command_option_t OPTIONS[] = {
    {"--version",       nullptr,    nullptr},
    {"--catalogue",     nullptr,    nullptr},
    {"--help",          nullptr,    nullptr},
    {"--record",        "FILE",     "a file name"},
    {"--bench",         "FILE",     "a file name"},
    {"--void",          "LINE",     "a line number"},
    {"--new-bench-key", nullptr,    nullptr},
    {"--check",         "FILE",     "a file name"},
    {"--keys",          "REGISTER", "a file name"},
    {"--csv",           "DIR",      "a folder name"},
    {"--report",        "FILE",     "a file name"},
    {"--serial",        "SN",       "a serial number"},
    {"--part-number",   "PN",       "a part number"},
};
// clang-format on
static_assert(std::size(OPTIONS) == OPTION_PART_NUMBER + 1, "a row for every option, in its order");

// True when the option's row names it so: the dispatch goes by the index.
constexpr bool row_names(option_index_t option, const char* name) {
  const char* own = OPTIONS[option].name;
  std::size_t i = 0;
  for (; own[i] != '\0' && own[i] == name[i]; i++) {
  }
  return own[i] == name[i];
}
static_assert(row_names(OPTION_VERSION, "--version") &&
                  row_names(OPTION_CATALOGUE, "--catalogue") && row_names(OPTION_HELP, "--help") &&
                  row_names(OPTION_RECORD, "--record") && row_names(OPTION_BENCH, "--bench") &&
                  row_names(OPTION_VOID, "--void") &&
                  row_names(OPTION_NEW_BENCH_KEY, "--new-bench-key") &&
                  row_names(OPTION_CHECK, "--check") && row_names(OPTION_KEYS, "--keys") &&
                  row_names(OPTION_CSV, "--csv") && row_names(OPTION_REPORT, "--report") &&
                  row_names(OPTION_SERIAL, "--serial") &&
                  row_names(OPTION_PART_NUMBER, "--part-number"),
              "each option's row at its index");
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
  return dialogue_run(program_catalogue);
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
  const recorded_run_t run{&program_catalogue, line.values[OPTION_RECORD], nullptr,
                           program_version};
  return recorded_run(run);
}

// The bench file of the command line, read; nullptr, said on standard
// error, when it is refused.
const bench_t* read_bench(const command_line_t& line) {
  static bench_t bench;  // static: the run's one bench, kept off the stack
  bench_reason_t reason;
  if (bench_read(line.values[OPTION_BENCH], &bench, &reason)) return &bench;
  print_error(reason);
  return nullptr;
}

int run_bench(const command_line_t& line) {
  if (!start_crypto()) return 1;
  const bench_t* bench = read_bench(line);
  if (bench == nullptr) return EXIT_REFUSED;
  const recorded_run_t run{&program_catalogue, bench->record, bench, program_version};
  return recorded_run(run);
}

int run_void(const command_line_t& line) {
  if (!start_crypto()) return 1;
  const bench_t* bench = read_bench(line);
  if (bench == nullptr) return EXIT_REFUSED;
  const recorded_run_t run{&program_catalogue, bench->record, bench, program_version};
  return recorded_void(run, line.values[OPTION_VOID]);
}

// --new-bench-key: the bench's key file made, and its line for the key
// register printed once.
int run_new_bench_key(const command_line_t& line) {
  if (!start_crypto()) return 1;
  const bench_t* bench = read_bench(line);
  if (bench == nullptr) return EXIT_REFUSED;
  char now[HOST_TIME_TEXT_SIZE];
  if (!host_local_time(now)) {
    print_error("cannot read the clock");
    return EXIT_REFUSED;
  }
  char today[DAY_TEXT_SIZE];
  day_of(now, today);
  bench_key_t key;
  bench_key_reason_t reason;
  if (!bench_key_create(bench->key, bench->name, today, &key, &reason)) {
    print_error(reason);
    return EXIT_REFUSED;
  }
  char register_line[KEY_REGISTER_LINE_SIZE];
  bench_key_register_line(key, register_line);
  output_literal("Key file made: ");
  output_line(bench->key);
  output_literal(
      "The line for the key register, as secret as the key itself (keep it where the keys are "
      "kept, never in the record or with the bench):\n");
  output_line(KEY_REGISTER_HEADER);
  output_line(register_line);
  return 0;
}

// --report FILE --serial SN: the unit's report, one HTML page, on standard
// output in binary mode (its bytes the same on every build); the reason it
// cannot be made on standard error.
int run_report(const command_line_t& line) {
  if (!start_crypto()) return 1;
  if (!console_binary_output()) {
    print_error("cannot put standard output in binary mode");
    return 1;
  }
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  const report_request_t request = {line.values[OPTION_REPORT], line.values[OPTION_SERIAL],
                                    line.values[OPTION_PART_NUMBER], line.values[OPTION_KEYS]};
  record_reason_t reason;
  const int status = report_write(request, program_catalogue, program_version, digest,
                                  byte_sink_t{output_sink, nullptr}, &reason);
  if (status != REPORT_WRITTEN) print_error(reason);
  return status;
}

int run_check(const command_line_t& line) {
  if (!start_crypto()) return 1;
  const audit_options_t options{line.values[OPTION_KEYS], line.values[OPTION_CSV], nullptr};
  return check_record(line.values[OPTION_CHECK], options);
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
     "keep a test record, for a first try: ask for the operator's name\n"
     "once and for every unit's work order and serial number, and\n"
     "append every test to FILE (CSV), created if missing; unsealed\n"},
    {run_bench, with(OPTION_BENCH), with(OPTION_BENCH), "--bench FILE, --bench=FILE",
     "test on the bench that the bench file FILE describes: its record,\n"
     "operators and calibrated instruments; every row sealed with the\n"
     "bench's key\n"},
    {run_void, with(OPTION_BENCH) | with(OPTION_VOID), with(OPTION_BENCH) | with(OPTION_VOID),
     "--bench FILE --void LINE",
     "take the row at LINE of the bench's record back, with a reason:\n"
     "a VOID row appended, the row itself left as it is\n"},
    {run_new_bench_key, with(OPTION_BENCH) | with(OPTION_NEW_BENCH_KEY),
     with(OPTION_BENCH) | with(OPTION_NEW_BENCH_KEY), "--bench FILE --new-bench-key",
     "make the bench's key file, and print its line for the quality\n"
     "department's key register\n"},
    {run_check, with(OPTION_CHECK), with(OPTION_CHECK) | with(OPTION_KEYS) | with(OPTION_CSV),
     "--check FILE [--keys REGISTER] [--csv DIR]",
     "check a test record: every row's format, chain and seal (held\n"
     "to the key register with --keys), every verdict judged again,\n"
     "every unit's state; changes nothing; with --csv, also writes\n"
     "DIR/units.csv and DIR/findings.csv\n"},
    {run_report, with(OPTION_REPORT) | with(OPTION_SERIAL),
     with(OPTION_REPORT) | with(OPTION_SERIAL) | with(OPTION_PART_NUMBER) | with(OPTION_KEYS),
     "--report FILE --serial SN [--part-number PN] [--keys REGISTER]",
     "write the test report of the unit of serial number SN (under part\n"
     "number PN where it is under several) from the record FILE, as\n"
     "--check judges it: one HTML page on standard output, for a\n"
     "browser to show and print\n"},
    {run_help, with(OPTION_HELP), with(OPTION_HELP), "--help", "print this help\n"},
};

constexpr command_table_t COMMAND_TABLE = {OPTIONS, std::size(OPTIONS), FORMS, std::size(FORMS)};

int run_help(const command_line_t& line) {
  (void)line;
  output_literal(
      "Usage: heat_exchander_airflow_pressure_drop [OPTION]...\n"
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
