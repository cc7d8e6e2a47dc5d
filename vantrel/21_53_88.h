// Catalogue data of the Liebherr condenser, maintenance manual 21-53-88:
// two part numbers, each with a cold air side (KPA) and a hot air side (PSIG).
// No density correction: the limits apply to the static inlet pressure as
// measured, and the stored barometric and temperature ranges are never read.
// Included only by the catalogue index (and by the tests that check it).
#ifndef VANTREL_21_53_88_H
#define VANTREL_21_53_88_H

#include "vantrel/catalogue.h"

namespace unit_21_53_88 {

// clang-format off
// Limit curves: {airflow LB/MIN, max allowed pressure drop in the side's unit}.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_969A0000_01[] = {  // KPA
    {25.0, 0.26}, {30.0, 0.36}, {40.0, 0.61}, {50.0, 0.91}, {60.0, 1.26}, {70.0, 1.75},
    {80.0, 2.33}, {90.0, 2.8}, {100.0, 3.5}, {200.0, 13.2}};
constexpr airflow_to_pressure_anchors_data_t _cooling_side_969A0000_02[] = {  // KPA
    {25.0, 0.26}, {30.0, 0.36}, {40.0, 0.61}, {50.0, 0.91}, {60.0, 1.26}, {70.0, 1.75},
    {80.0, 2.33}, {90.0, 2.8}, {100.0, 3.5}, {200.0, 13.2}};

constexpr airflow_to_pressure_anchors_data_t _hot_side_969A0000_01[] = {  // PSIG
    {20.0, 0.25}, {30.0, 0.48}, {40.0, 0.8}, {50.0, 1.25}, {60.0, 1.67}, {70.0, 2.25},
    {80.0, 2.75}, {90.0, 3.57}, {100.0, 4.7}, {120.0, 11.0}};
constexpr airflow_to_pressure_anchors_data_t _hot_side_969A0000_02[] = {  // PSIG
    {20.0, 0.17}, {30.0, 0.34}, {40.0, 0.57}, {50.0, 0.83}, {60.0, 1.18}, {70.0, 1.56},
    {80.0, 1.93}, {90.0, 2.55}, {100.0, 3.42}, {120.0, 9.51}};

// Sides: description, curve, anchors, corrected, unit,
//        barometric MBAR min/max, temperature C min/max, static inlet min/max.
constexpr air_passage_data_t _air_passage_969A0000_01_data[] = {
    {"Cold Air Side", _cooling_side_969A0000_01, 10, false, KPA,  840.0, 1070.0, 15.0, 33.0, 0.01, 2.0},
    {"Hot Air Side",  _hot_side_969A0000_01,     10, false, PSIG, 840.0, 1070.0, 15.0, 33.0, 0.01, 15.0}};
constexpr air_passage_data_t _air_passage_969A0000_02_data[] = {
    {"Cold Air Side", _cooling_side_969A0000_02, 10, false, KPA,  840.0, 1070.0, 15.0, 33.0, 0.01, 2.0},
    {"Hot Air Side",  _hot_side_969A0000_02,     10, false, PSIG, 840.0, 1070.0, 15.0, 33.0, 0.01, 15.0}};
// clang-format on

}  // namespace unit_21_53_88

constexpr heat_exchanger_type_data_t heat_exchanger_21_53_88_data[] = {
    {"969A0000-01", unit_21_53_88::_air_passage_969A0000_01_data, 2},
    {"969A0000-02", unit_21_53_88::_air_passage_969A0000_02_data, 2},
};

namespace unit_21_53_88 {
using catalogue_check::part_number_uses;
using catalogue_check::side_uses;
static_assert(side_uses(_air_passage_969A0000_01_data[0], _cooling_side_969A0000_01));
static_assert(side_uses(_air_passage_969A0000_01_data[1], _hot_side_969A0000_01));
static_assert(side_uses(_air_passage_969A0000_02_data[0], _cooling_side_969A0000_02));
static_assert(side_uses(_air_passage_969A0000_02_data[1], _hot_side_969A0000_02));
static_assert(part_number_uses(heat_exchanger_21_53_88_data[0], _air_passage_969A0000_01_data));
static_assert(part_number_uses(heat_exchanger_21_53_88_data[1], _air_passage_969A0000_02_data));
}  // namespace unit_21_53_88

#endif  // VANTREL_21_53_88_H
