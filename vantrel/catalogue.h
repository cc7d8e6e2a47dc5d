// The heat exchanger catalogue's record types: a unit has part numbers, a
// part number has sides (air passages), a side has its accepted ranges and
// its limit curve. Below everything that reads the catalogue (the method,
// the prompts, the record), so that no file that needs the types reaches
// up for them.
//
// Assumptions: the catalogue is a tree of constant arrays that lives for
// the whole run; every list is a pointer to its first element with an
// 8-bit count beside it, and every table is held to its invariants at
// compile time (catalogue_check below), so nothing checks it at run time.
#ifndef VANTREL_CATALOGUE_H
#define VANTREL_CATALOGUE_H

#include <cstddef>
#include <cstdint>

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

// The readings of a test, in the order they are asked for.
enum reading_t : uint8_t {
  READING_AIRFLOW,
  READING_STATIC_INLET_PRESSURE,
  READING_BAROMETRIC_PRESSURE,
  READING_AIR_TEMPERATURE,
  READING_COUNT
};

// The range a side accepts for a reading, both ends included: the one
// definition for the prompts and for a record judged again.
struct reading_range_t {
  double low, high;
};
inline reading_range_t reading_range(const air_passage_data_t& side, reading_t reading) {
  switch (reading) {
    case READING_AIRFLOW:
      return {first_airflow(side), last_airflow(side)};
    case READING_STATIC_INLET_PRESSURE:
      return {side.min_airflow_pressure, side.max_airflow_pressure};
    case READING_BAROMETRIC_PRESSURE:
      return {side.min_barometric_pressure, side.max_barometric_pressure};
    case READING_AIR_TEMPERATURE:
    case READING_COUNT:
      break;
  }
  return {side.min_airflow_temperature, side.max_airflow_temperature};
}

// True when the side asks for the reading: the atmosphere's only where its
// pressure is corrected for air density.
inline bool reading_asked(const air_passage_data_t& side, reading_t reading) {
  return reading < READING_BAROMETRIC_PRESSURE || side.recalculated_required;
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

#endif  // VANTREL_CATALOGUE_H
