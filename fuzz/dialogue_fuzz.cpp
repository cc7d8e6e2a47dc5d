// Fuzz target over the whole dialogue: the input bytes are the operator's
// standard input, the program runs to its end in process, and its standard
// output is checked. Beyond not crashing, every run must end with
// "Goodbye.", and every test summary it prints must show values that the
// chosen side accepts: a summary built from a value that was not typed, or
// not within range, is a finding.
//
// An input of odd length runs with --record on a temporary file (so that
// both modes are searched without a byte of the input spent on choosing):
// then every "Test recorded in:" must stand for a row of the file, whole,
// in order, naming the side and the verdict of its summary, with an
// operator name and a serial number that the name rules allow, a test quit
// after its serial number must end in an ABORTED row, and the file must
// pass --check, but for the findings a sound run may give its record.
#include "fuzz/dialogue_fuzz.h"

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "vantrel/crypto.h"
#include "vantrel/record_format.h"

namespace {

constexpr char SUMMARY_HEAD[] = "****************** Test summary *******************\n";
constexpr char GOODBYE[] = "Goodbye.\n";

// Reports a broken rule with the offending output and stops the run, so
// that libFuzzer saves the input.
[[noreturn]] void finding(const char* rule, const char* output) {
  (void)std::fprintf(stderr, "dialogue rule broken: %s\n--- output:\n%s\n", rule, output);
  std::abort();
}

// The text after the label on the line that starts at *cursor, which then
// moves to the next line; nullptr when the line does not start so.
const char* take_line(const char** cursor, const char* label) {
  const std::size_t n = std::strlen(label);
  if (std::strncmp(*cursor, label, n) != 0) return nullptr;
  const char* value = *cursor + n;
  const char* end = std::strchr(value, '\n');
  *cursor = end != nullptr ? end + 1 : value + std::strlen(value);
  return value;
}

// True when the printed two-decimal value lies within [min, max]; the
// bounds have at most two decimals, so rounding never carries a value out.
bool printed_within(const char* text, double min, double max) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && value >= min - 1e-9 && value <= max + 1e-9;
}

// The catalogue entry whose descriptions the summary names.
const air_passage_data_t* find_side(const char* name, const char* part_number, const char* side) {
  auto same = [](const char* line, const char* text) {
    const std::size_t n = std::strlen(text);
    return std::strncmp(line, text, n) == 0 && line[n] == '\n';
  };
  const air_passage_data_t* found = nullptr;
  for_each_side(program_catalogue, [&](const catalogue_place_t& place) {
    if (same(name, place.unit->heat_exchanger_description) &&
        same(part_number, place.part_number->part_number_description) &&
        same(side, place.side->air_passage_description))
      found = place.side;
  });
  return found;
}

// What a summary names, each a line's text up to its line feed.
struct summary_t {
  const char* name;
  const char* part_number;
  const char* side;
  const char* result;
};

// True when the field, of the length, is a name the prompts accept: 1 to
// 40 characters, the first a letter or a digit, the others letters,
// digits, spaces and - / . _ ', none at either end a space; capitals only:
// a serial number or a work order as the record folds it.
bool is_name(const char* field, std::size_t length, bool capitals);

// The length of a summary line's value, up to its line feed.
std::size_t value_length(const char* value) { return std::strcspn(value, "\n"); }

// Checks one summary, starting after its head line; a recorded run's also
// names its work order, serial number and operator.
summary_t check_summary(const char* at, const char* output, bool record) {
  const char* name = take_line(&at, "Name: ");
  const char* part_number = name ? take_line(&at, "P/N:  ") : nullptr;
  const char* side_name = part_number ? take_line(&at, "Side: ") : nullptr;
  if (side_name == nullptr) finding("summary names no unit, part number and side", output);
  const air_passage_data_t* side = find_side(name, part_number, side_name);
  if (side == nullptr) finding("summary names a side not in the catalogue", output);
  if (record) {
    const char* work_order = take_line(&at, "Work order:                           ");
    const char* serial =
        work_order ? take_line(&at, "Serial number:                        ") : nullptr;
    const char* tester =
        serial ? take_line(&at, "Operator:                             ") : nullptr;
    if (tester == nullptr)
      finding("a recorded summary without its work order, serial number and operator", output);
    if (!is_name(work_order, value_length(work_order), true) ||
        !is_name(serial, value_length(serial), true))
      finding("a work order or serial number that the prompts refuse", output);
  }

  const airflow_to_pressure_anchors_data_t* curve = side->air_passage_anchors;
  const uint8_t n = side->anchors_data_size;
  const char* airflow = take_line(&at, "Airflow:                              ");
  if (!airflow || !printed_within(airflow, curve[0].airflow, curve[n - 1].airflow))
    finding("airflow outside the side's curve", output);
  const char* pressure = take_line(&at, "Static inlet pressure:                ");
  if (!pressure ||
      !printed_within(pressure, side->min_airflow_pressure, side->max_airflow_pressure))
    finding("static inlet pressure outside the side's range", output);
  if (side->recalculated_required) {
    const char* barometric = take_line(&at, "Barometric pressure:                  ");
    if (!barometric ||
        !printed_within(barometric, side->min_barometric_pressure, side->max_barometric_pressure))
      finding("barometric pressure outside the side's range", output);
    const char* temperature = take_line(&at, "Airflow temperature:                  ");
    if (!temperature ||
        !printed_within(temperature, side->min_airflow_temperature, side->max_airflow_temperature))
      finding("air temperature outside the side's range", output);
    if (!take_line(&at, "Corrected static inlet pressure:      "))
      finding("corrected side without its corrected pressure", output);
  }
  // The curves rise, so the limit lies between the end anchors' pressures.
  const char* limit = take_line(&at, "Max allowed pressure drop:            ");
  if (!limit || !printed_within(limit, curve[0].pressure, curve[n - 1].pressure))
    finding("limit outside the side's curve", output);
  const char* result = take_line(&at, "Test result:                          ");
  if (!result ||
      (std::strncmp(result, "PASSED\n", 7) != 0 && std::strncmp(result, "FAILED\n", 7) != 0))
    finding("summary without a verdict", output);
  return {name, part_number, side_name, result};
}

constexpr char RECORDED_IN[] = "Test recorded in: ";
constexpr char RECORDED_ABORTED[] = "Test recorded as ABORTED in: ";
constexpr char NOT_RECORDED[] = "Test not recorded: ";
// Where the columns the rules read stand in a row that --record writes.
constexpr std::size_t column_at(record_column_t column) {
  return static_cast<std::size_t>(RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].position[column]);
}
constexpr std::size_t RECORD_COLUMNS =
    static_cast<std::size_t>(RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].columns);
constexpr std::size_t OPERATOR = column_at(COLUMN_OPERATOR), UNIT = column_at(COLUMN_UNIT),
                      PART_NUMBER = column_at(COLUMN_PART_NUMBER),
                      SERIAL_NUMBER = column_at(COLUMN_SERIAL_NUMBER),
                      SIDE = column_at(COLUMN_SIDE), RESULT = column_at(COLUMN_RESULT),
                      WORK_ORDER = column_at(COLUMN_WORK_ORDER);

// True when the field, of the length, is the line's text up to its line feed.
bool same_text(const char* field, std::size_t length, const char* line) {
  return std::strncmp(field, line, length) == 0 && line[length] == '\n';
}

bool is_name(const char* field, std::size_t length, bool capitals) {
  if (length < 1 || length > 40 || std::isalnum(static_cast<unsigned char>(field[0])) == 0 ||
      field[length - 1] == ' ')
    return false;
  for (std::size_t i = 0; i < length; i++) {
    if (std::isalnum(static_cast<unsigned char>(field[i])) == 0 &&
        std::strchr(" -/._'", field[i]) == nullptr)
      return false;
    if (capitals && std::islower(static_cast<unsigned char>(field[i])) != 0) return false;
  }
  return true;
}

// One row split into its fields (RFC 4180: a quoted field unquoted into
// text); false when the row is not whole.
struct fields_t {
  char text[8192];
  const char* field[RECORD_COLUMNS];
  std::size_t length[RECORD_COLUMNS];
};
bool split_row(const char* row, const char* end, fields_t* into) {
  std::size_t n = 0, used = 0;
  const char* at = row;
  for (;; n++) {
    if (n == RECORD_COLUMNS) return false;
    into->field[n] = into->text + used;
    into->length[n] = 0;
    if (at < end && *at == '"') {
      for (at++;; at++) {
        if (at >= end || used == sizeof into->text) return false;
        if (*at == '"' && at + 1 < end && at[1] == '"')
          at++;
        else if (*at == '"')
          break;
        into->text[used++] = *at;
        into->length[n]++;
      }
      at++;
    } else {
      for (; at < end && *at != ','; at++) {
        if (*at == '"' || used == sizeof into->text) return false;
        into->text[used++] = *at;
        into->length[n]++;
      }
    }
    if (at == end) return n + 1 == RECORD_COLUMNS;
    if (*at != ',') return false;
    at++;
  }
}

// Checks the record file against the summaries that were recorded, in order,
// and the ABORTED row of a test quit after its serial number, when the run
// says it recorded one.
void check_record(const char* record, const summary_t* recorded, std::size_t count, bool aborted,
                  const char* output) {
  if (count == 0 && !aborted && record[0] == '\0') return;
  if (std::strncmp(record, RECORD_HEADER_LINE.text, RECORD_HEADER_LINE.length) != 0)
    finding("the record does not begin with its header", output);
  const char* row = record + RECORD_HEADER_LINE.length;
  static fields_t fields;
  for (std::size_t i = 0; i < count + (aborted ? 1 : 0); i++) {
    const char* end = std::strstr(row, "\r\n");
    if (end == nullptr) finding("a recorded test has no whole row", output);
    if (!split_row(row, end, &fields)) finding("a row without its columns", output);
    const char* const* f = fields.field;
    const std::size_t* n = fields.length;
    if (!is_name(f[OPERATOR], n[OPERATOR], false) ||
        !is_name(f[SERIAL_NUMBER], n[SERIAL_NUMBER], true) ||
        !is_name(f[WORK_ORDER], n[WORK_ORDER], true))
      finding("an operator name, work order or serial number that the prompts refuse", output);
    if (i == count) {
      if (n[RESULT] != 7 || std::strncmp(f[RESULT], "ABORTED", 7) != 0)
        finding("a quit test whose row is not ABORTED", output);
    } else if (!same_text(f[UNIT], n[UNIT], recorded[i].name) ||
               !same_text(f[PART_NUMBER], n[PART_NUMBER], recorded[i].part_number) ||
               !same_text(f[SIDE], n[SIDE], recorded[i].side) ||
               !same_text(f[RESULT], n[RESULT], recorded[i].result)) {
      finding("a row that is not its summary's", output);
    }
    row = end + 2;
  }
  if (*row != '\0') finding("rows that were not shown as recorded", output);
}

// A temporary file for a run's record, on a memory file system where there
// is one (its sync is cheap), or empty.
bool temporary_record(char (&path)[64]) {
  for (const char* folder : {"/dev/shm", "/tmp"}) {
    (void)std::snprintf(path, sizeof path, "%s/dialogue_fuzz_record.XXXXXX", folder);
    const int fd = mkstemp(path);
    if (fd >= 0) return close(fd) == 0;
  }
  return false;
}

}  // namespace

// Runs the program in process with the option and file (none when option
// is nullptr) on the input; its exit status, and its standard output in
// *output (*output_size bytes), which the caller frees.
int run_on(const uint8_t* data, std::size_t size, const char* option, char* file, char** output,
           std::size_t* output_size) {
  // fmemopen refuses an empty buffer; an empty file reads the same.
  FILE* input =
      size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
  FILE* console = open_memstream(output, output_size);
  if (input == nullptr || console == nullptr) std::abort();
  FILE* const saved_stdin = stdin;
  FILE* const saved_stdout = stdout;
  stdin = input;
  stdout = console;
  char name[] = "heat_exchander_airflow_pressure_drop";
  char option_text[16] = "";
  if (option != nullptr) (void)std::snprintf(option_text, sizeof option_text, "%s", option);
  char* argv[] = {name, option_text, file, nullptr};
  const int status = run_program(option != nullptr ? 3 : 1, argv);
  stdin = saved_stdin;
  stdout = saved_stdout;
  (void)std::fclose(input);
  (void)std::fclose(console);
  return status;
}

// True when every finding of the check's output is one that a sound run
// may give its record: that this build, from changed sources or a source
// archive, is one no commit names (every row of such a build has it), or
// that a serial number typed for one part number was typed again for
// another, which the dialogue lets an operator do and the check is right
// to point at.
bool only_findings_of_a_sound_run(const char* audit) {
  char own[256];
  (void)std::snprintf(own, sizeof own, ": program_version %s is a build that no commit names",
                      program_version);
  const bool unidentified = std::strstr(program_version, "-dirty.") != nullptr ||
                            std::strstr(program_version, "+sources.") != nullptr;
  constexpr char SECOND_PART_NUMBER[] = ": the serial number is also tested as part number ";
  bool any = false;
  for (const char* line = audit; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
    if (std::strncmp(line, "line ", 5) == 0) {
      const auto holds = [&](const char* text) {
        const char* found = std::strstr(line, text);
        return found != nullptr && found < line + length;
      };
      if (!(unidentified && holds(own)) && !holds(SECOND_PART_NUMBER)) return false;
      any = true;
    }
    line += length + (end != nullptr ? 1 : 0);
  }
  return any;
}

void check_dialogue(const uint8_t* data, std::size_t size, bool record) {
  char record_path[64] = "";
  if (record && !temporary_record(record_path)) std::abort();
  char* output = nullptr;
  std::size_t output_size = 0;
  const int status =
      run_on(data, size, record ? "--record" : nullptr, record_path, &output, &output_size);
  const bool unrecorded = std::strstr(output, NOT_RECORDED) != nullptr;
  if (status != 0 && !(status == 1 && unrecorded)) finding("exit status is not 0", output);
  const std::size_t tail = sizeof(GOODBYE) - 1;
  if (output_size < tail || std::strcmp(output + output_size - tail, GOODBYE) != 0 ||
      (output_size > tail && output[output_size - tail - 1] != ' ' &&
       output[output_size - tail - 1] != '\n'))
    finding("the run does not end with Goodbye.", output);
  static summary_t recorded[1 << 16];
  std::size_t count = 0;
  for (const char* at = std::strstr(output, SUMMARY_HEAD); at != nullptr;
       at = std::strstr(at, SUMMARY_HEAD)) {
    at += sizeof(SUMMARY_HEAD) - 1;
    const summary_t summary = check_summary(at, output, record);
    // The summary's last line, its empty line, then whether it was recorded.
    const char* after = std::strstr(at, "***\n\n");
    if (record && after != nullptr &&
        std::strncmp(after + 5, RECORDED_IN, sizeof RECORDED_IN - 1) == 0 &&
        count < sizeof recorded / sizeof recorded[0])
      recorded[count++] = summary;
  }
  if (record) {
    FILE* file = std::fopen(record_path, "rb");
    char* text = nullptr;
    std::size_t text_size = 0;
    FILE* copy = open_memstream(&text, &text_size);
    if (file == nullptr || copy == nullptr) std::abort();
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      (void)std::fwrite(buffer, 1, got, copy);
    (void)std::fclose(file);
    (void)std::fclose(copy);
    check_record(text, recorded, count, std::strstr(output, RECORDED_ABORTED) != nullptr, output);
    // The record the run made passes the auditor's check.
    char* audit = nullptr;
    std::size_t audit_size = 0;
    if (text_size > 0 && run_on(nullptr, 0, "--check", record_path, &audit, &audit_size) != 0 &&
        !only_findings_of_a_sound_run(audit))
      finding("the record does not pass --check", audit);
    std::free(audit);
    std::free(text);
    (void)std::remove(record_path);
  }
  std::free(output);
}

// Starts the crypto library once, before the first input, as a run of the
// program starts it in the modes that hash (the runs here start it again,
// which then does nothing): its one-time set-up is no input's.
// NOLINTNEXTLINE(readability-non-const-parameter): the signature is libFuzzer's
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  char reason[CRYPTO_REASON_SIZE];
  if (!crypto_start(reason)) {
    (void)std::fprintf(stderr, "%s\n", reason);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  check_dialogue(data, size, size % 2 == 1);
  return 0;
}
