// Catalogue data of the Liebherr reheater, maintenance manual 21-53-89:
// two part numbers, each with a cold and a hot air side, both in PSIG. No
// density correction: the limits apply to the static inlet pressure as
// measured, and the stored barometric and temperature ranges are never read.
// Included only by the catalogue index (and by the tests that check it).
#ifndef VANTREL_21_53_89_H
#define VANTREL_21_53_89_H

#include "vantrel/catalogue.h"

namespace unit_21_53_89 {

// clang-format off
// Limit curves: {airflow LB/MIN, max allowed pressure drop in the side's unit}.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_968B0000_01[] = {  // PSIG
    {20.0, 0.11}, {30.0, 0.22}, {40.0, 0.37}, {50.0, 0.55}, {60.0, 0.78}, {70.0, 1.0},
    {80.0, 1.4}, {90.0, 1.7}, {100.0, 2.0}, {200.0, 7.0}};
constexpr airflow_to_pressure_anchors_data_t _cooling_side_968A0000_03[] = {  // PSIG
    {20.0, 0.09}, {30.0, 0.19}, {40.0, 0.32}, {50.0, 0.47}, {60.0, 0.65}, {70.0, 0.85},
    {80.0, 1.1}, {90.0, 1.4}, {100.0, 1.7}, {200.0, 5.6}};

constexpr airflow_to_pressure_anchors_data_t _hot_side_968B0000_01[] = {  // PSIG
    {20.0, 0.09}, {30.0, 0.19}, {40.0, 0.32}, {50.0, 0.47}, {60.0, 0.65}, {70.0, 0.85},
    {80.0, 1.1}, {90.0, 1.4}, {100.0, 1.7}, {200.0, 5.6}};
constexpr airflow_to_pressure_anchors_data_t _hot_side_968A0000_03[] = {  // PSIG
    {20.0, 0.08}, {30.0, 0.17}, {40.0, 0.27}, {50.0, 0.4}, {60.0, 0.55}, {70.0, 0.72},
    {80.0, 0.91}, {90.0, 1.25}, {100.0, 1.45}, {200.0, 4.7}};

// Sides: description, curve, anchors, corrected, unit,
//        barometric MBAR min/max, temperature C min/max, static inlet min/max.
constexpr air_passage_data_t _air_passage_968B0000_01_data[] = {
    {"Cold Air Side", _cooling_side_968B0000_01, 10, false, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0},
    {"Hot Air Side",  _hot_side_968B0000_01,     10, false, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
constexpr air_passage_data_t _air_passage_968A0000_03_data[] = {
    {"Cold Air Side", _cooling_side_968A0000_03, 10, false, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0},
    {"Hot Air Side",  _hot_side_968A0000_03,     10, false, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
// clang-format on

}  // namespace unit_21_53_89

constexpr heat_exchanger_type_data_t heat_exchanger_21_53_89_data[] = {
    {"968B0000-01", unit_21_53_89::_air_passage_968B0000_01_data, 2},
    {"968A0000-03", unit_21_53_89::_air_passage_968A0000_03_data, 2},
};

namespace unit_21_53_89 {
using catalogue_check::part_number_uses;
using catalogue_check::side_uses;
static_assert(side_uses(_air_passage_968B0000_01_data[0], _cooling_side_968B0000_01));
static_assert(side_uses(_air_passage_968B0000_01_data[1], _hot_side_968B0000_01));
static_assert(side_uses(_air_passage_968A0000_03_data[0], _cooling_side_968A0000_03));
static_assert(side_uses(_air_passage_968A0000_03_data[1], _hot_side_968A0000_03));
static_assert(part_number_uses(heat_exchanger_21_53_89_data[0], _air_passage_968B0000_01_data));
static_assert(part_number_uses(heat_exchanger_21_53_89_data[1], _air_passage_968A0000_03_data));
}  // namespace unit_21_53_89

#endif  // VANTREL_21_53_89_H
