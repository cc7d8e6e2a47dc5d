// The test dialogue's lines and the run without a record. Every question
// is asked by a prompt of vantrel.h; this file prints what the dialogue
// says itself, and the empty line after every accepted answer.
#include "vantrel/dialogue.h"

#include <cstddef>

#include "vantrel/console.h"
#include "vantrel/output.h"
#include "vantrel/record_fields.h"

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

// The 61 is 60 characters and the newline, the last 1 the terminating zero: 550 bytes. Only the
// total is checked, so a line one too long and another one too short would still build.
static_assert(sizeof(BANNER) == 9 * 61 + 1, "nine banner lines of 60 characters");

// Prints a label and a text as one line.
template <std::size_t N>
void print_line(const char (&label)[N], const char* text) {
  // N is deduced from an array, so a label must be a string literal or another char array; a plain
  // pointer does not match the template.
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
// writes an entry's line, given its position.
template <typename Describe, typename Ask>
uint16_t choose(uint8_t size, Ask ask, Describe describe) {
  // Positions run from 1, as the operator types them, so each describe below subtracts 1 to index
  // its array.
  for (uint8_t i = 0; i < size; i++) describe(static_cast<uint8_t>(i + 1));
  output_literal("\n");
  uint16_t chosen = 0;
  // The answer is returned unconverted, so ask itself has to store the 0-based index: the callers
  // use it directly as an array index.
  ask(&chosen, size);
  if (chosen != USER_COMMAND_QUIT) output_literal("\n");
  return chosen;
}

// The prompt of each reading.
using reading_prompt_t = void (*)(double*, const air_passage_data_t*, const reading_bound_t*);
// dialogue_readings indexes this table by reading_t, so the prompts stand in the order of that
// enum. A list that is too short still compiles and leaves a null pointer, so a new reading needs
// its prompt here.
constexpr reading_prompt_t READING_PROMPTS[READING_COUNT] = {
    get_airflow, get_airflow_pressure, get_barometric_pressure, get_airflow_temperature};

// Runs one test from the menus to the command prompt: USER_COMMAND_QUIT
// when the operator quits.
uint16_t run_test(const catalogue_index_t& catalogue) {
  dialogue_banner();
  const uint16_t unit = dialogue_choose_unit(catalogue);
  // Each menu's answer is tested before it is used, as USER_COMMAND_QUIT is a command and not an
  // index.
  if (unit == USER_COMMAND_QUIT) return USER_COMMAND_QUIT;
  const heat_exchanger_data_t& he = catalogue.units[unit];
  const uint16_t part_number = dialogue_choose_part_number(he);
  if (part_number == USER_COMMAND_QUIT) return USER_COMMAND_QUIT;
  const heat_exchanger_type_data_t& hetd = he.heat_exchanger_type_data[part_number];
  const uint16_t side = dialogue_choose_side(hetd);
  if (side == USER_COMMAND_QUIT) return USER_COMMAND_QUIT;
  const air_passage_data_t& apd = hetd.air_passages_data[side];
  // Zeroed here because dialogue_readings leaves a reading that the side does not ask for
  // untouched, while judge_test is handed all of them.
  dialogue_readings_t readings{};
  if (!dialogue_readings(apd, nullptr, nullptr, &readings)) return USER_COMMAND_QUIT;
  const verdict_t verdict = judge_test(
      &apd, readings.value[READING_AIRFLOW], readings.value[READING_STATIC_INLET_PRESSURE],
      readings.value[READING_BAROMETRIC_PRESSURE], readings.value[READING_AIR_TEMPERATURE]);
  dialogue_summary(he, hetd, apd, readings, verdict);
  output_literal("\n");
  // Whatever command comes back other than USER_COMMAND_QUIT makes dialogue_run start the next
  // test from the banner.
  uint16_t command = 0;
  get_user_command(&command);
  return command;
}

}  // namespace

void dialogue_banner() {
  if (console_can_clear()) {
    output_flush();  // what came before lands before the clear
    console_clear();
  }
  output_literal(BANNER);
  output_literal("\n");
}

uint16_t dialogue_choose_unit(const catalogue_index_t& catalogue) {
  return choose(catalogue.size, get_heat_exchanger_number, [&catalogue](uint8_t position) {
    output_menu_line(position, catalogue.units[position - 1].heat_exchanger_description);
  });
}

uint16_t dialogue_choose_part_number(const heat_exchanger_data_t& unit) {
  return choose(unit.heat_exchanger_type_data_size, get_heat_exchanger_part_number,
                [&unit](uint8_t position) {
                  output_menu_line(
                      position,
                      unit.heat_exchanger_type_data[position - 1].part_number_description);
                });
}

uint16_t dialogue_choose_side(const heat_exchanger_type_data_t& part_number,
                              const char* const* marks, const selection_check_t* check) {
  // choose calls ask with two arguments; this lambda adds check as the third that the side's
  // prompt takes.
  return choose(
      part_number.air_passages_data_size,
      [check](uint16_t* chosen, uint8_t size) {
        get_heat_exchanger_air_passage_number(chosen, size, check);
      },
      [&part_number, marks](uint8_t position) {
        const char* name = part_number.air_passages_data[position - 1].air_passage_description;
        // marks runs parallel to air_passages_data: it needs an entry for every side, nullptr for
        // a side without a mark.
        const char* mark = marks != nullptr ? marks[position - 1] : nullptr;
        if (mark == nullptr) return output_menu_line(position, name);
        output_menu_number(position);
        output_text(name);
        output_literal(" (");
        output_text(mark);
        output_literal(")\n");
      });
}

// Stops at the first quit. Readings accepted before it stay in readings and have already been
// handed to taker, so false does not mean that nothing was taken.
bool dialogue_readings(const air_passage_data_t& side, const reading_bound_t* const* bounds,
                       const reading_taker_t* taker, dialogue_readings_t* readings) {
  for (int r = 0; r < READING_COUNT; r++) {
    const auto reading = static_cast<reading_t>(r);
    if (!reading_asked(side, reading)) continue;
    double value = 0.0;
    READING_PROMPTS[r](&value, &side, bounds != nullptr ? bounds[r] : nullptr);
    // The prompt reports a quit through the reading itself, so this test comes before the value is
    // stored or handed on; otherwise the quit code would pass for a measurement.
    if (value == USER_COMMAND_QUIT) return false;
    readings->value[r] = value;
    if (taker != nullptr) taker->taken(taker->context, reading, value);
    output_literal("\n");
  }
  return true;
}

// Prints only what it is given: the verdict is not worked out again from the figures shown. Those
// have two decimals, so a pressure and a limit that differ by less than that can look equal beside
// either result.
void dialogue_summary(const heat_exchanger_data_t& unit,
                      const heat_exchanger_type_data_t& part_number, const air_passage_data_t& side,
                      const dialogue_readings_t& readings, const verdict_t& verdict,
                      const summary_identity_t* identity) {
  // The static inlet pressure, the corrected one and the limit are all shown in the side's own
  // unit; only the barometric pressure is fixed to MBAR.
  const char* pressure_unit = pressure_unit_name(side.airflow_pressure_unit);
  output_literal("****************** Test summary *******************\n");
  print_line("Name: ", unit.heat_exchanger_description);
  print_line("P/N:  ", part_number.part_number_description);
  print_line("Side: ", side.air_passage_description);
  if (identity != nullptr) {
    print_line("Work order:                           ", identity->work_order);
    print_line("Serial number:                        ", identity->serial_number);
    print_line("Operator:                             ", identity->operator_text);
    // Without a bench the line is left out altogether, so the identity takes three lines instead
    // of four.
    if (identity->bench != nullptr)
      print_line("Bench:                                ", identity->bench);
  }
  print_value_line("Airflow:                              ", readings.value[READING_AIRFLOW],
                   "LB/MIN");
  print_value_line("Static inlet pressure:                ",
                   readings.value[READING_STATIC_INLET_PRESSURE], pressure_unit);
  // get_pressure_drop writes a corrected pressure only under this same flag, so on other sides
  // there is none to show, nor the two atmosphere readings that go into it.
  if (side.recalculated_required) {
    print_value_line("Barometric pressure:                  ",
                     readings.value[READING_BAROMETRIC_PRESSURE], "MBAR");
    print_value_line(
        "Airflow temperature:                  ", readings.value[READING_AIR_TEMPERATURE], "C");
    print_value_line("Corrected static inlet pressure:      ", verdict.corrected_airflow_pressure,
                     pressure_unit);
  }
  print_value_line("Max allowed pressure drop:            ", verdict.pressure_drop_limit,
                   pressure_unit);
  print_line("Test result:                          ",
             result_name(verdict.passed ? RESULT_PASSED : RESULT_FAILED));
  output_literal("***************************************************\n");
}

int dialogue_run(const catalogue_index_t& catalogue) {
  console_prepare();
  // The body is empty because run_test does a whole test in the condition. A quit at a menu, a
  // reading or the command prompt comes back as the same value and ends the loop.
  while (run_test(catalogue) != USER_COMMAND_QUIT) {
  }
  output_literal("Goodbye.\n");
  // The status tells nothing of the verdicts: a run whose tests failed returns 0 as well.
  return 0;
}
