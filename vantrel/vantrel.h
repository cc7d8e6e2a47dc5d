// Test library of the airflow pressure-drop test: the catalogue record types,
// the operator's prompts and the evaluation of one test.
//
// Assumptions: one thread; standard input and output are the operator's
// console or a recorded script; the numeric locale is "C" (the test driver
// sets it at start). Every prompt writes its result through its first argument
// and repeats until it has an acceptable answer or a quit; the end of standard
// input counts as quit. Nothing here allocates or keeps state between calls.
#ifndef VANTREL_VANTREL_H
#define VANTREL_VANTREL_H

#include <cstddef>
#include <cstdint>
#include <iterator>

// Sentinels travel in the same double as a typed number, so typing 65535 quits
// exactly as "q" does and typing 65518 repeats exactly as "r" does.
constexpr uint16_t USER_COMMAND_QUIT = 0xFFFF;
constexpr uint16_t USER_COMMAND_REPEAT = 0xFFEE;

enum airflow_pressure_unit_t : uint32_t { KPA = 0, PSIG = 1 };

// The name the console, the catalogue CSV and the test record give a
// pressure unit: "KPA" for KPA, "PSIG" for every other value.
constexpr const char* pressure_unit_name(airflow_pressure_unit_t unit) {
  return unit == KPA ? "KPA" : "PSIG";
}

// One point of a limit curve: the maximum allowed pressure drop at an airflow.
struct airflow_to_pressure_anchors_data_t {
  double airflow;   // LB/MIN
  double pressure;  // in the unit of the side that owns the curve
};

// One air passage ("side") of a part number. Accepted airflows run from the
// first to the last anchor of its curve; every range includes both bounds.
struct air_passage_data_t {
  const char* air_passage_description;
  const airflow_to_pressure_anchors_data_t* air_passage_anchors;
  const uint8_t anchors_data_size;
  const bool recalculated_required;
  const airflow_pressure_unit_t airflow_pressure_unit;
  const double min_barometric_pressure;  // MBAR
  const double max_barometric_pressure;
  const double min_airflow_temperature;  // C
  const double max_airflow_temperature;
  const double min_airflow_pressure;  // in airflow_pressure_unit
  const double max_airflow_pressure;
};

// The side's accepted airflows: from its curve's first anchor to its last.
inline double first_airflow(const air_passage_data_t& side) {
  return side.air_passage_anchors[0].airflow;
}
inline double last_airflow(const air_passage_data_t& side) {
  return side.air_passage_anchors[side.anchors_data_size - 1].airflow;
}

struct heat_exchanger_type_data_t {
  const char* part_number_description;
  const air_passage_data_t* air_passages_data;
  const uint8_t air_passages_data_size;
};

struct heat_exchanger_data_t {
  const char* heat_exchanger_description;
  const heat_exchanger_type_data_t* heat_exchanger_type_data;
  const uint8_t heat_exchanger_type_data_size;
};

// A catalogue index with its number of units, for code that walks the whole
// catalogue rather than one operator's path through it.
struct catalogue_index_t {
  const heat_exchanger_data_t* units;
  uint8_t size;
};

// Compile-time checks of the catalogue's invariants. The unit headers and the
// index assert every table with these, so that a mistyped table (a
// count that disagrees with its array, an airflow out of order, a zero value,
// an upside-down range) does not compile.
namespace catalogue_check {

// Strictly ascending airflows, strictly positive values: the interpolation
// takes logarithms and searches the segments in order.
constexpr bool curve_is_valid(const airflow_to_pressure_anchors_data_t* anchors, uint8_t size) {
  if (size < 1) return false;
  for (uint8_t i = 0; i < size; i++) {
    if (!(anchors[i].airflow > 0.0) || !(anchors[i].pressure > 0.0)) return false;
    if (i > 0 && !(anchors[i - 1].airflow < anchors[i].airflow)) return false;
  }
  return true;
}

constexpr bool side_is_valid(const air_passage_data_t& side) {
  return side.air_passage_description != nullptr &&
         curve_is_valid(side.air_passage_anchors, side.anchors_data_size) &&
         side.min_barometric_pressure < side.max_barometric_pressure &&
         side.min_airflow_temperature < side.max_airflow_temperature &&
         side.min_airflow_pressure < side.max_airflow_pressure && side.min_airflow_pressure > 0.0;
}

// The side points at exactly this curve and counts all of it.
template <std::size_t N>
constexpr bool side_uses(const air_passage_data_t& side,
                         const airflow_to_pressure_anchors_data_t (&curve)[N]) {
  return N <= 255 && side.air_passage_anchors == curve && side.anchors_data_size == N;
}

// The part number points at exactly this side table, counts all of it, and
// every side in it is valid.
template <std::size_t N>
constexpr bool part_number_uses(const heat_exchanger_type_data_t& part_number,
                                const air_passage_data_t (&sides)[N]) {
  if (N > 255 || part_number.air_passages_data != sides ||
      part_number.air_passages_data_size != N || part_number.part_number_description == nullptr)
    return false;
  for (std::size_t i = 0; i < N; i++)
    if (!side_is_valid(sides[i])) return false;
  return true;
}

// The index entry points at exactly this unit table and counts all of it.
template <std::size_t N>
constexpr bool unit_uses(const heat_exchanger_data_t& unit,
                         const heat_exchanger_type_data_t (&part_numbers)[N]) {
  return N >= 1 && N <= 255 && unit.heat_exchanger_description != nullptr &&
         unit.heat_exchanger_type_data == part_numbers && unit.heat_exchanger_type_data_size == N;
}

}  // namespace catalogue_check

// Command prompt: writes USER_COMMAND_QUIT or USER_COMMAND_REPEAT.
void get_user_command(uint16_t* user_command);

// The test record's retry prompt, after a row could not be written, read
// as the command prompt is: USER_COMMAND_REPEAT to try again, or
// USER_COMMAND_QUIT.
void get_record_retry_command(uint16_t* user_command);

// The longest operator name or serial number, without its spaces at both
// ends.
constexpr std::size_t NAME_LENGTH_MAX = 40;
using name_text_t = char[NAME_LENGTH_MAX + 1];

// Name prompts of the test record: write the name, or an empty text to
// quit. A name is 1 to NAME_LENGTH_MAX ASCII letters, digits, spaces and
// - / . _ ', its first a letter or a digit; a longer line is refused whole.
void get_operator_name(name_text_t* name);
void get_serial_number(name_text_t* serial_number);

// True for a name as those prompts accept one, its spaces at both ends
// already dropped: the one rule, for the prompts and for a record checked
// again.
bool is_accepted_name(const char* text, std::size_t length);

// The prompts whose refused answers a recorded test keeps, and their names
// in its row, which a record checked again is held to.
enum refused_prompt_t {
  REFUSED_SERIAL_NUMBER,
  REFUSED_SIDE,
  REFUSED_AIRFLOW,
  REFUSED_STATIC_INLET_PRESSURE,
  REFUSED_BAROMETRIC_PRESSURE,
  REFUSED_AIR_TEMPERATURE
};
constexpr const char* REFUSED_PROMPT_NAMES[] = {
    "serial_number",       "side",           "airflow", "static_inlet_pressure",
    "barometric_pressure", "air_temperature"};
static_assert(std::size(REFUSED_PROMPT_NAMES) == REFUSED_AIR_TEMPERATURE + 1,
              "a name for every prompt");

// The answers refused in one recorded test, from its serial number on, as
// its row keeps them: "PROMPT=TEXT" entries joined by "; ", PROMPT the
// prompt's name (REFUSED_PROMPT_NAMES), TEXT the line as typed (at most
// its first 63 characters) with every byte outside printable ASCII and
// every ";" written as \xNN and a backslash as \\, so that the field splits
// back into its entries. At most REFUSED_ENTRIES_MAX characters: a field
// that would be longer is cut after a whole character and ends in "...".
constexpr std::size_t REFUSED_ENTRIES_MAX = 500;
struct refused_entries_t {
  char text[REFUSED_ENTRIES_MAX + 1];
  std::size_t length;
  std::size_t cut_back_to;  // where the field ends should the next piece not fit
  bool cut;
};

void refused_entries_clear(refused_entries_t* entries);
void refused_entries_add(refused_entries_t* entries, const char* prompt, const char* text,
                         std::size_t length);

// From now on the prompts add every answer they refuse to entries, under
// their names (the unit and part-number menus, the operator's name and the
// command prompts have none); nullptr: to nothing.
void prompts_keep_refusals(refused_entries_t* entries);

// Menu prompts: write the 0-based index of the line the operator numbered
// (1 to size), or USER_COMMAND_QUIT.
void get_heat_exchanger_number(uint16_t* num, uint8_t size);
void get_heat_exchanger_part_number(uint16_t* num, uint8_t size);
void get_heat_exchanger_air_passage_number(uint16_t* num, uint8_t size);

// Value prompts: write a value within the side's range, or 65535.0 to quit.
void get_airflow(double* airflow, const air_passage_data_t* data);
void get_airflow_pressure(double* airflow_pressure, const air_passage_data_t* data);
void get_barometric_pressure(double* barometric_pressure, const air_passage_data_t* data);
void get_airflow_temperature(double* airflow_temperature, const air_passage_data_t* data);

// Evaluation: the limit at the airflow, always (on the log-log line between
// the curve's anchors; at an anchor's airflow its pressure exactly, outside
// the curve the end anchor's pressure); the density-corrected static
// inlet pressure only on a side with recalculated_required, otherwise
// corrected_airflow_pressure is left as the caller gave it. Each ln and e^
// is correctly rounded and every other step is one IEEE double operation,
// at round to nearest whatever the caller's setting: the same bits on
// every build and processor.
void get_pressure_drop(double* pressure_drop_limit, const double* airflow,
                       const double* airflow_pressure, double* corrected_airflow_pressure,
                       const double* barometric_pressure, const double* airflow_temperature,
                       const air_passage_data_t* data);

#endif  // VANTREL_VANTREL_H
