// Fuzz target over the whole dialogue: the input bytes are the operator's
// standard input, the program runs to its end in process, and its standard
// output is checked. Beyond not crashing, every run must end with
// "Goodbye." and status 0, and every test summary it prints must show
// values that the chosen side accepts: a summary built from a value that was
// not typed, or not within range, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"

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

// Checks one summary, starting after its head line.
void check_summary(const char* at, const char* output) {
  const char* name = take_line(&at, "Name: ");
  const char* part_number = name ? take_line(&at, "P/N:  ") : nullptr;
  const char* side_name = part_number ? take_line(&at, "Side: ") : nullptr;
  if (side_name == nullptr) finding("summary names no unit, part number and side", output);
  const air_passage_data_t* side = find_side(name, part_number, side_name);
  if (side == nullptr) finding("summary names a side not in the catalogue", output);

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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // fmemopen refuses an empty buffer; an empty file reads the same.
  FILE* input =
      size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
  char* output = nullptr;
  std::size_t output_size = 0;
  FILE* console = open_memstream(&output, &output_size);
  if (input == nullptr || console == nullptr) std::abort();

  FILE* const saved_stdin = stdin;
  FILE* const saved_stdout = stdout;
  stdin = input;
  stdout = console;
  char name[] = "heat_exchander_airflow_pressure_drop";
  char* argv[] = {name, nullptr};
  const int status = run_program(1, argv);
  stdin = saved_stdin;
  stdout = saved_stdout;
  (void)std::fclose(input);
  (void)std::fclose(console);

  if (status != 0) finding("exit status is not 0", output);
  const std::size_t tail = sizeof(GOODBYE) - 1;
  if (output_size < tail || std::strcmp(output + output_size - tail, GOODBYE) != 0 ||
      (output_size > tail && output[output_size - tail - 1] != ' ' &&
       output[output_size - tail - 1] != '\n'))
    finding("the run does not end with Goodbye.", output);
  for (const char* at = std::strstr(output, SUMMARY_HEAD); at != nullptr;
       at = std::strstr(at, SUMMARY_HEAD)) {
    at += sizeof(SUMMARY_HEAD) - 1;
    check_summary(at, output);
  }
  std::free(output);
  return 0;
}
