// A second copy of the maintenance manuals' figures, typed from the
// manuals' tables and not from the unit headers, so that a test holding the
// program against it catches a wrong digit in either place. The catalogue
// test holds every unit, part number and side of the index against it; the
// tests that run the program take the unit menu from it.
//
// Adding a unit: its row in expected_units and one row per side in
// expected_sides, in menu order, even where two sides carry the same figures.
#ifndef TESTS_MANUAL_CATALOGUE_H
#define TESTS_MANUAL_CATALOGUE_H

#include <cstddef>
#include <vector>

#include "vantrel/vantrel.h"

namespace manual {

constexpr bool CORRECTED = true;
constexpr bool AS_MEASURED = false;

// One part number as its unit lists it.
struct expected_part_number_t {
  const char* part_number;
  std::size_t sides;
};

// One unit of the index with its part numbers in menu order.
struct expected_unit_t {
  const char* description;
  std::vector<expected_part_number_t> part_numbers;
};

// An accepted range, both ends included.
struct range_t {
  double min, max;
};

// One side: where it sits, how it is judged, its ranges and its limit curve.
struct expected_side_t {
  const char* unit;  // the unit's full description
  const char* part_number;
  const char* side;
  bool corrected;
  airflow_pressure_unit_t pressure_unit;
  range_t barometric;            // MBAR
  range_t temperature;           // C
  range_t static_inlet;          // in the side's pressure unit
  std::vector<double> airflow;   // LB/MIN, in table order
  std::vector<double> pressure;  // limit at each airflow, in the side's pressure unit
};

// clang-format off
inline const expected_unit_t expected_units[] = {
    {"Honeywell Heat Exchanger CMM 21-50-14",
     {{"182820-1", 2}, {"182820-2", 2}, {"182820-3", 2}, {"182820-4", 2}}},
    {"Honeywell Ram Heat Exchanger CMM 21-52-80",
     {{"67200152-00", 3}, {"67200152-01", 3}}},
    {"Honeywell NGS Heat Exchanger CMM 47-32-06",
     {{"2341790-1", 2}}},
    {"Honeywell NGS Regen Heat Exchanger CMM 47-32-14",
     {{"2342176-1", 2}}},
    {"Liebherr Reheater CMM 21-53-89",
     {{"968B0000-01", 2}, {"968A0000-03", 2}}},
    {"Liebherr Condenser CMM 21-53-88",
     {{"969A0000-01", 2}, {"969A0000-02", 2}}},
};

// Rows: unit, part number, side; corrected, unit; barometric, temperature and
// static inlet ranges; then the airflow row and the pressure row of the curve.
inline const expected_side_t expected_sides[] = {
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-1", "Cooling Air Side",
     CORRECTED, KPA, {840, 1070}, {15, 35}, {0.01, 2},
     {30,   40,   50,   60,   70,   80,   90,   100,  200,  300},
     {0.14, 0.23, 0.33, 0.45, 0.57, 0.72, 0.87, 1.07, 3.48, 6.72}},
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-1", "Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {30,   40,   50,   60,   70,   80,   90,   100,   200},
     {1.18, 1.96, 3.05, 4.13, 5.65, 7.02, 8.94, 10.81, 43.22}},
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-2", "Cooling Air Side",
     CORRECTED, KPA, {840, 1070}, {15, 35}, {0.01, 2},
     {30,   40,   50,   60,   70,   80,   90,   100,  200,  300},
     {0.14, 0.23, 0.33, 0.45, 0.57, 0.72, 0.87, 1.07, 3.48, 6.72}},
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-2", "Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {30,   40,   50,   60,   70,   80,   90,   100,   200},
     {1.18, 1.96, 3.05, 4.13, 5.65, 7.02, 8.94, 10.81, 43.22}},
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-3", "Cooling Air Side",
     CORRECTED, KPA, {840, 1070}, {15, 35}, {0.01, 2},
     {30,   40,   50,   60,   70,   80,  90,   100,  200,  300,  400},
     {0.12, 0.19, 0.29, 0.39, 0.47, 0.6, 0.72, 0.85, 2.59, 4.85, 7.96}},
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-3", "Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {30,   40,   50,   60,  70,   80,   90,   100,   200},
     {1.67, 2.65, 3.93, 5.6, 7.17, 9.33, 11.3, 13.75, 44.2}},
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-4", "Cooling Air Side",
     CORRECTED, KPA, {840, 1070}, {15, 35}, {0.01, 2},
     {30,   40,   50,   60,   70,   80,  90,   100,  200,  300,  400},
     {0.12, 0.19, 0.29, 0.39, 0.47, 0.6, 0.72, 0.85, 2.59, 4.85, 7.96}},
    {"Honeywell Heat Exchanger CMM 21-50-14", "182820-4", "Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {30,   40,   50,   60,  70,   80,   90,   100,   200},
     {1.67, 2.65, 3.93, 5.6, 7.17, 9.33, 11.3, 13.75, 44.2}},

    {"Honeywell Ram Heat Exchanger CMM 21-52-80", "67200152-00", "Cooling Air Side",
     CORRECTED, KPA, {840, 1070}, {15, 35}, {0.01, 2},
     {50,   60,   70,  80,   90,   100,  200,  300,  400, 500,  600},
     {0.06, 0.08, 0.1, 0.13, 0.15, 0.17, 0.47, 0.85, 1.3, 1.74, 2.36}},
    {"Honeywell Ram Heat Exchanger CMM 21-52-80", "67200152-00", "Primary Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {25,   30,   40,   50,   60,   70,  80,   90,   100,  200,  300},
     {0.14, 0.19, 0.29, 0.42, 0.61, 0.8, 0.92, 1.14, 1.38, 4.91, 11.3}},
    {"Honeywell Ram Heat Exchanger CMM 21-52-80", "67200152-00", "Main Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {25,   30,   40,   50,   60,   70,   80,   90,   100,  200,  300},
     {0.34, 0.43, 0.68, 0.89, 1.18, 1.47, 1.82, 2.26, 2.75, 9.82, 27.01}},
    {"Honeywell Ram Heat Exchanger CMM 21-52-80", "67200152-01", "Cooling Air Side",
     CORRECTED, KPA, {840, 1070}, {15, 35}, {0.01, 2},
     {50,   60,   70,  80,   90,   100,  200,  300,  400, 500,  600},
     {0.06, 0.08, 0.1, 0.13, 0.15, 0.17, 0.47, 0.85, 1.3, 1.74, 2.36}},
    {"Honeywell Ram Heat Exchanger CMM 21-52-80", "67200152-01", "Primary Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {25,   30,   40,   50,   60,   70,  80,   90,   100,  200,  300},
     {0.14, 0.19, 0.29, 0.42, 0.61, 0.8, 0.92, 1.14, 1.38, 4.91, 11.3}},
    {"Honeywell Ram Heat Exchanger CMM 21-52-80", "67200152-01", "Main Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {25,   30,   40,   50,   60,   70,   80,   90,   100,  200,  300},
     {0.34, 0.43, 0.68, 0.89, 1.18, 1.47, 1.82, 2.26, 2.75, 9.82, 27.01}},

    {"Honeywell NGS Heat Exchanger CMM 47-32-06", "2341790-1", "Ram Air Side",
     CORRECTED, KPA, {840, 1070}, {15, 35}, {0.01, 2},
     {2.6,  3,    4,    5,    6,    7,    8,    9,    10,   20,   30,   40},
     {0.02, 0.03, 0.04, 0.06, 0.07, 0.09, 0.11, 0.14, 0.17, 0.55, 1.12, 1.84}},
    {"Honeywell NGS Heat Exchanger CMM 47-32-06", "2341790-1", "Bleed Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {1.6,  2,    3,    4,   5,    6,    7,    8,    9,    10,   20,   30,   35},
     {0.04, 0.05, 0.07, 0.1, 0.14, 0.18, 0.24, 0.29, 0.35, 0.42, 1.37, 2.89, 3.61}},

    {"Honeywell NGS Regen Heat Exchanger CMM 47-32-14", "2342176-1", "Cold Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {3,   4,    5,    6,    7,    8,    9,    10},
     {0.1, 0.17, 0.23, 0.32, 0.41, 0.52, 0.63, 0.79}},
    {"Honeywell NGS Regen Heat Exchanger CMM 47-32-14", "2342176-1", "Hot Air Side",
     CORRECTED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {3,    4,    5,   6,   7,    8,    9,    10},
     {0.13, 0.21, 0.3, 0.4, 0.52, 0.66, 0.81, 1.01}},

    {"Liebherr Reheater CMM 21-53-89", "968B0000-01", "Cold Air Side",
     AS_MEASURED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {20,   30,   40,   50,   60,   70, 80,  90,  100, 200},
     {0.11, 0.22, 0.37, 0.55, 0.78, 1,  1.4, 1.7, 2,   7}},
    {"Liebherr Reheater CMM 21-53-89", "968B0000-01", "Hot Air Side",
     AS_MEASURED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {20,   30,   40,   50,   60,   70,   80,  90,  100, 200},
     {0.09, 0.19, 0.32, 0.47, 0.65, 0.85, 1.1, 1.4, 1.7, 5.6}},
    {"Liebherr Reheater CMM 21-53-89", "968A0000-03", "Cold Air Side",
     AS_MEASURED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {20,   30,   40,   50,   60,   70,   80,  90,  100, 200},
     {0.09, 0.19, 0.32, 0.47, 0.65, 0.85, 1.1, 1.4, 1.7, 5.6}},
    {"Liebherr Reheater CMM 21-53-89", "968A0000-03", "Hot Air Side",
     AS_MEASURED, PSIG, {840, 1070}, {15, 35}, {0.01, 15},
     {20,   30,   40,   50,  60,   70,   80,   90,   100,  200},
     {0.08, 0.17, 0.27, 0.4, 0.55, 0.72, 0.91, 1.25, 1.45, 4.7}},

    {"Liebherr Condenser CMM 21-53-88", "969A0000-01", "Cold Air Side",
     AS_MEASURED, KPA, {840, 1070}, {15, 33}, {0.01, 2},
     {25,   30,   40,   50,   60,   70,   80,   90,  100, 200},
     {0.26, 0.36, 0.61, 0.91, 1.26, 1.75, 2.33, 2.8, 3.5, 13.2}},
    {"Liebherr Condenser CMM 21-53-88", "969A0000-01", "Hot Air Side",
     AS_MEASURED, PSIG, {840, 1070}, {15, 33}, {0.01, 15},
     {20,   30,   40,  50,   60,   70,   80,   90,   100, 120},
     {0.25, 0.48, 0.8, 1.25, 1.67, 2.25, 2.75, 3.57, 4.7, 11}},
    {"Liebherr Condenser CMM 21-53-88", "969A0000-02", "Cold Air Side",
     AS_MEASURED, KPA, {840, 1070}, {15, 33}, {0.01, 2},
     {25,   30,   40,   50,   60,   70,   80,   90,  100, 200},
     {0.26, 0.36, 0.61, 0.91, 1.26, 1.75, 2.33, 2.8, 3.5, 13.2}},
    {"Liebherr Condenser CMM 21-53-88", "969A0000-02", "Hot Air Side",
     AS_MEASURED, PSIG, {840, 1070}, {15, 33}, {0.01, 15},
     {20,   30,   40,   50,   60,   70,   80,   90,   100,  120},
     {0.17, 0.34, 0.57, 0.83, 1.18, 1.56, 1.93, 2.55, 3.42, 9.51}},
};
// clang-format on

}  // namespace manual

#endif  // TESTS_MANUAL_CATALOGUE_H
