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
#include <iterator>

#include "vantrel/catalogue_csv.h"
#include "vantrel/command_line.h"
#include "vantrel/console.h"
#include "vantrel/output.h"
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
                   double corrected_airflow_pressure, double pressure_drop_limit) {
  const char* unit = apd->airflow_pressure_unit == KPA ? "KPA" : "PSIG";
  const double test_pressure =
      apd->recalculated_required ? corrected_airflow_pressure : airflow_pressure;
  // Compared in full, not as printed: a pressure above the limit fails even
  // when both show the same two decimals. An unordered comparison fails too.
  const bool passed = pressure_drop_limit >= test_pressure;

  output_literal("****************** Test summary *******************\n");
  print_line("Name: ", he->heat_exchanger_description);
  print_line("P/N:  ", hetd->part_number_description);
  print_line("Side: ", apd->air_passage_description);
  print_value_line("Airflow:                              ", airflow, "LB/MIN");
  print_value_line("Static inlet pressure:                ", airflow_pressure, unit);
  if (apd->recalculated_required) {
    print_value_line("Barometric pressure:                  ", barometric_pressure, "MBAR");
    print_value_line("Airflow temperature:                  ", airflow_temperature, "C");
    print_value_line("Corrected static inlet pressure:      ", corrected_airflow_pressure, unit);
  }
  print_value_line("Max allowed pressure drop:            ", pressure_drop_limit, unit);
  print_line("Test result:                          ", passed ? "PASSED" : "FAILED");
  output_literal("***************************************************\n");
}

// Runs one test from the menus to the command prompt; false when the
// operator quit (or the input ended) at any of its prompts.
bool run_test() {
  console_clear();
  output_literal(BANNER);
  output_literal("\n");

  const uint16_t heat_exchanger_number =
      choose(unit_count, get_heat_exchanger_number,
             [](uint8_t i) { return heat_exchanger_data[i].heat_exchanger_description; });
  if (heat_exchanger_number == USER_COMMAND_QUIT) return false;
  const heat_exchanger_data_t* he = &heat_exchanger_data[heat_exchanger_number];

  const uint16_t part_number =
      choose(he->heat_exchanger_type_data_size, get_heat_exchanger_part_number,
             [he](uint8_t i) { return he->heat_exchanger_type_data[i].part_number_description; });
  if (part_number == USER_COMMAND_QUIT) return false;
  const heat_exchanger_type_data_t* hetd = &he->heat_exchanger_type_data[part_number];

  const uint16_t air_passage_number =
      choose(hetd->air_passages_data_size, get_heat_exchanger_air_passage_number,
             [hetd](uint8_t i) { return hetd->air_passages_data[i].air_passage_description; });
  if (air_passage_number == USER_COMMAND_QUIT) return false;
  const air_passage_data_t* apd = &hetd->air_passages_data[air_passage_number];

  double airflow = 0.0;
  get_airflow(&airflow, apd);
  if (airflow == USER_COMMAND_QUIT) return false;
  output_literal("\n");

  double airflow_pressure = 0.0;
  get_airflow_pressure(&airflow_pressure, apd);
  if (airflow_pressure == USER_COMMAND_QUIT) return false;
  output_literal("\n");

  double barometric_pressure = 0.0;
  double airflow_temperature = 0.0;
  if (apd->recalculated_required) {
    get_barometric_pressure(&barometric_pressure, apd);
    if (barometric_pressure == USER_COMMAND_QUIT) return false;
    output_literal("\n");
    get_airflow_temperature(&airflow_temperature, apd);
    if (airflow_temperature == USER_COMMAND_QUIT) return false;
    output_literal("\n");
  }

  double pressure_drop_limit = 0.0;
  double corrected_airflow_pressure = 0.0;
  get_pressure_drop(&pressure_drop_limit, &airflow, &airflow_pressure, &corrected_airflow_pressure,
                    &barometric_pressure, &airflow_temperature, apd);
  print_summary(he, hetd, apd, airflow, airflow_pressure, barometric_pressure, airflow_temperature,
                corrected_airflow_pressure, pressure_drop_limit);
  output_literal("\n");

  uint16_t command = 0;
  get_user_command(&command);
  return command != USER_COMMAND_QUIT;
}

constexpr char HELP[] =
    "Usage: heat_exchander_airflow_pressure_drop [OPTION]\n"
    "Airflow pressure-drop test of aircraft heat exchangers. With no option, the\n"
    "test dialogue runs on standard input and output.\n"
    "\n"
    "  --version    print the program's version and the SHA-256 digest of its\n"
    "               catalogue, which together identify what judges a unit\n"
    "  --catalogue  write the catalogue built into the program as CSV (RFC 4180);\n"
    "               its SHA-256 is the digest that --version prints\n"
    "  --help       print this help\n";

// Exit statuses besides 0: a write that failed (output.h), a refused
// command line.
constexpr int EXIT_REFUSED = 2;

// Hands the catalogue CSV's bytes to standard output.
void output_sink(void* context, const char* bytes, std::size_t length) {
  (void)context;
  output_bytes(bytes, length);
}

// --version: the program's name and VERSION, then the catalogue's digest.
void print_version() {
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  output_literal("heat_exchander_airflow_pressure_drop ");
  output_line(program_version);
  output_literal("catalogue sha256 ");
  output_line(digest);
}

// --catalogue: the catalogue CSV, byte for byte as the catalogue sheet has it.
void print_catalogue() {
  if (!console_binary_output()) {
    (void)std::fputs(
        "heat_exchander_airflow_pressure_drop: cannot put standard output in binary mode\n",
        stderr);
    std::exit(1);
  }
  write_catalogue_csv(program_catalogue, byte_sink_t{output_sink, nullptr});
}

// Names what is wrong with the command line on standard error.
void print_refusal(const char* problem) {
  (void)std::fprintf(stderr,
                     "heat_exchander_airflow_pressure_drop: %s\n"
                     "Try 'heat_exchander_airflow_pressure_drop --help'.\n",
                     problem);
}

}  // namespace

int run_program(int argc, char** argv) {
  command_line_t line;
  read_command_line(&line, argc, argv);
  if (line.mode == MODE_REFUSED) {
    print_refusal(line.problem);
    return EXIT_REFUSED;
  }
  (void)std::setlocale(LC_NUMERIC, "C");
  output_prepare();
  switch (line.mode) {
    case MODE_VERSION:
      print_version();
      break;
    case MODE_CATALOGUE:
      print_catalogue();
      break;
    case MODE_HELP:
      output_literal(HELP);
      break;
    case MODE_DIALOGUE:
    case MODE_REFUSED:
      console_prepare();
      while (run_test()) {
      }
      output_literal("Goodbye.\n");
      break;
  }
  output_flush();
  return 0;
}

#ifndef VANTREL_PROGRAM_LIBRARY
int main(int argc, char** argv) { return run_program(argc, argv); }
#endif
