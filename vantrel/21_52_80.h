// Catalogue data of the Honeywell ram heat exchanger, maintenance manual 21-52-80:
// two part numbers, each with a cooling air side and two bleed air sides.
// Included only by the catalogue index (and by the tests that check it).
#ifndef VANTREL_21_52_80_H
#define VANTREL_21_52_80_H

#include "vantrel/catalogue.h"

namespace unit_21_52_80 {

// clang-format off
// Limit curves: {airflow LB/MIN, max allowed pressure drop in the side's unit}.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_67200152_00[] = {  // KPA
    {50.0, 0.06}, {60.0, 0.08}, {70.0, 0.1}, {80.0, 0.13}, {90.0, 0.15}, {100.0, 0.17},
    {200.0, 0.47}, {300.0, 0.85}, {400.0, 1.3}, {500.0, 1.74}, {600.0, 2.36}};
constexpr airflow_to_pressure_anchors_data_t _cooling_side_67200152_01[] = {  // KPA
    {50.0, 0.06}, {60.0, 0.08}, {70.0, 0.1}, {80.0, 0.13}, {90.0, 0.15}, {100.0, 0.17},
    {200.0, 0.47}, {300.0, 0.85}, {400.0, 1.3}, {500.0, 1.74}, {600.0, 2.36}};

constexpr airflow_to_pressure_anchors_data_t _primary_hot_side_67200152_00[] = {  // PSIG
    {25.0, 0.14}, {30.0, 0.19}, {40.0, 0.29}, {50.0, 0.42}, {60.0, 0.61}, {70.0, 0.8},
    {80.0, 0.92}, {90.0, 1.14}, {100.0, 1.38}, {200.0, 4.91}, {300.0, 11.3}};
constexpr airflow_to_pressure_anchors_data_t _primary_hot_side_67200152_01[] = {  // PSIG
    {25.0, 0.14}, {30.0, 0.19}, {40.0, 0.29}, {50.0, 0.42}, {60.0, 0.61}, {70.0, 0.8},
    {80.0, 0.92}, {90.0, 1.14}, {100.0, 1.38}, {200.0, 4.91}, {300.0, 11.3}};

constexpr airflow_to_pressure_anchors_data_t _main_hot_side_67200152_00[] = {  // PSIG
    {25.0, 0.34}, {30.0, 0.43}, {40.0, 0.68}, {50.0, 0.89}, {60.0, 1.18}, {70.0, 1.47},
    {80.0, 1.82}, {90.0, 2.26}, {100.0, 2.75}, {200.0, 9.82}, {300.0, 27.01}};
constexpr airflow_to_pressure_anchors_data_t _main_hot_side_67200152_01[] = {  // PSIG
    {25.0, 0.34}, {30.0, 0.43}, {40.0, 0.68}, {50.0, 0.89}, {60.0, 1.18}, {70.0, 1.47},
    {80.0, 1.82}, {90.0, 2.26}, {100.0, 2.75}, {200.0, 9.82}, {300.0, 27.01}};

// Sides: description, curve, anchors, corrected, unit,
//        barometric MBAR min/max, temperature C min/max, static inlet min/max.
constexpr air_passage_data_t _air_passage_67200152_00_data[] = {
    {"Cooling Air Side",       _cooling_side_67200152_00,     11, true, KPA,  840.0, 1070.0, 15.0, 35.0, 0.01, 2.0},
    {"Primary Bleed Air Side", _primary_hot_side_67200152_00, 11, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0},
    {"Main Bleed Air Side",    _main_hot_side_67200152_00,    11, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
constexpr air_passage_data_t _air_passage_67200152_01_data[] = {
    {"Cooling Air Side",       _cooling_side_67200152_01,     11, true, KPA,  840.0, 1070.0, 15.0, 35.0, 0.01, 2.0},
    {"Primary Bleed Air Side", _primary_hot_side_67200152_01, 11, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0},
    {"Main Bleed Air Side",    _main_hot_side_67200152_01,    11, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
// clang-format on

}  // namespace unit_21_52_80

constexpr heat_exchanger_type_data_t heat_exchanger_21_52_80_data[] = {
    {"67200152-00", unit_21_52_80::_air_passage_67200152_00_data, 3},
    {"67200152-01", unit_21_52_80::_air_passage_67200152_01_data, 3},
};

namespace unit_21_52_80 {
using catalogue_check::part_number_uses;
using catalogue_check::side_uses;
static_assert(side_uses(_air_passage_67200152_00_data[0], _cooling_side_67200152_00));
static_assert(side_uses(_air_passage_67200152_00_data[1], _primary_hot_side_67200152_00));
static_assert(side_uses(_air_passage_67200152_00_data[2], _main_hot_side_67200152_00));
static_assert(side_uses(_air_passage_67200152_01_data[0], _cooling_side_67200152_01));
static_assert(side_uses(_air_passage_67200152_01_data[1], _primary_hot_side_67200152_01));
static_assert(side_uses(_air_passage_67200152_01_data[2], _main_hot_side_67200152_01));
static_assert(part_number_uses(heat_exchanger_21_52_80_data[0], _air_passage_67200152_00_data));
static_assert(part_number_uses(heat_exchanger_21_52_80_data[1], _air_passage_67200152_01_data));
}  // namespace unit_21_52_80

#endif  // VANTREL_21_52_80_H
