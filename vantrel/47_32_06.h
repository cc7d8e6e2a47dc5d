// Catalogue data of the Honeywell NGS heat exchanger, maintenance manual 47-32-06:
// one part number with a ram air side and a bleed air side.
// Included only by the catalogue index (and by the tests that check it).
#ifndef VANTREL_47_32_06_H
#define VANTREL_47_32_06_H

#include "vantrel/catalogue.h"

namespace unit_47_32_06 {

// clang-format off
// Limit curves: {airflow LB/MIN, max allowed pressure drop in the side's unit}.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_2341790_1[] = {  // KPA
    {2.6, 0.02}, {3.0, 0.03}, {4.0, 0.04}, {5.0, 0.06}, {6.0, 0.07}, {7.0, 0.09},
    {8.0, 0.11}, {9.0, 0.14}, {10.0, 0.17}, {20.0, 0.55}, {30.0, 1.12}, {40.0, 1.84}};

constexpr airflow_to_pressure_anchors_data_t _hot_side_2341790_1[] = {  // PSIG
    {1.6, 0.04}, {2.0, 0.05}, {3.0, 0.07}, {4.0, 0.1}, {5.0, 0.14}, {6.0, 0.18},
    {7.0, 0.24}, {8.0, 0.29}, {9.0, 0.35}, {10.0, 0.42}, {20.0, 1.37}, {30.0, 2.89},
    {35.0, 3.61}};

// Sides: description, curve, anchors, corrected, unit,
//        barometric MBAR min/max, temperature C min/max, static inlet min/max.
constexpr air_passage_data_t _air_passage_2341790_1_data[] = {
    {"Ram Air Side",   _cooling_side_2341790_1, 12, true, KPA,  840.0, 1070.0, 15.0, 35.0, 0.01, 2.0},
    {"Bleed Air Side", _hot_side_2341790_1,     13, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
// clang-format on

}  // namespace unit_47_32_06

constexpr heat_exchanger_type_data_t heat_exchanger_47_32_06_data[] = {
    {"2341790-1", unit_47_32_06::_air_passage_2341790_1_data, 2},
};

namespace unit_47_32_06 {
using catalogue_check::part_number_uses;
using catalogue_check::side_uses;
static_assert(side_uses(_air_passage_2341790_1_data[0], _cooling_side_2341790_1));
static_assert(side_uses(_air_passage_2341790_1_data[1], _hot_side_2341790_1));
static_assert(part_number_uses(heat_exchanger_47_32_06_data[0], _air_passage_2341790_1_data));
}  // namespace unit_47_32_06

#endif  // VANTREL_47_32_06_H
