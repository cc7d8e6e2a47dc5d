// Catalogue data of the Honeywell NGS regen heat exchanger, maintenance manual 47-32-14:
// one part number with a cold and a hot air side, both measured in PSIG.
// Included only by the catalogue index (and by the tests that check it).
#ifndef VANTREL_47_32_14_H
#define VANTREL_47_32_14_H

#include "vantrel/catalogue.h"

namespace unit_47_32_14 {

// clang-format off
// Limit curves: {airflow LB/MIN, max allowed pressure drop in the side's unit}.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_2342176_1[] = {  // PSIG
    {3.0, 0.1}, {4.0, 0.17}, {5.0, 0.23}, {6.0, 0.32}, {7.0, 0.41}, {8.0, 0.52},
    {9.0, 0.63}, {10.0, 0.79}};

constexpr airflow_to_pressure_anchors_data_t _hot_side_2342176_1[] = {  // PSIG
    {3.0, 0.13}, {4.0, 0.21}, {5.0, 0.3}, {6.0, 0.4}, {7.0, 0.52}, {8.0, 0.66},
    {9.0, 0.81}, {10.0, 1.01}};

// Sides: description, curve, anchors, corrected, unit,
//        barometric MBAR min/max, temperature C min/max, static inlet min/max.
constexpr air_passage_data_t _air_passage_2342176_1_data[] = {
    {"Cold Air Side", _cooling_side_2342176_1,  8, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0},
    {"Hot Air Side",  _hot_side_2342176_1,      8, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
// clang-format on

}  // namespace unit_47_32_14

constexpr heat_exchanger_type_data_t heat_exchanger_47_32_14_data[] = {
    {"2342176-1", unit_47_32_14::_air_passage_2342176_1_data, 2},
};

namespace unit_47_32_14 {
using catalogue_check::part_number_uses;
using catalogue_check::side_uses;
static_assert(side_uses(_air_passage_2342176_1_data[0], _cooling_side_2342176_1));
static_assert(side_uses(_air_passage_2342176_1_data[1], _hot_side_2342176_1));
static_assert(part_number_uses(heat_exchanger_47_32_14_data[0], _air_passage_2342176_1_data));
}  // namespace unit_47_32_14

#endif  // VANTREL_47_32_14_H
