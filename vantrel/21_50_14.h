// Catalogue data of the Honeywell heat exchanger, maintenance manual 21-50-14:
// four part numbers, each with a cooling air side and a bleed air side.
// Included only by the catalogue index (and by the tests that check it).
#ifndef VANTREL_21_50_14_H
#define VANTREL_21_50_14_H

#include "vantrel/catalogue.h"

namespace unit_21_50_14 {

// clang-format off
// Limit curves: {airflow LB/MIN, max allowed pressure drop in the side's unit}.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_182820_1[] = {  // KPA
    {30.0, 0.14}, {40.0, 0.23}, {50.0, 0.33}, {60.0, 0.45}, {70.0, 0.57},
    {80.0, 0.72}, {90.0, 0.87}, {100.0, 1.07}, {200.0, 3.48}, {300.0, 6.72}};
// Holds the same ten points as _cooling_side_182820_1 in an array of its own, so a limit changed
// in one does not reach the other.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_182820_2[] = {  // KPA
    {30.0, 0.14}, {40.0, 0.23}, {50.0, 0.33}, {60.0, 0.45}, {70.0, 0.57},
    {80.0, 0.72}, {90.0, 0.87}, {100.0, 1.07}, {200.0, 3.48}, {300.0, 6.72}};
// Eleven points, one more than for -1 and -2, because this curve runs on to 400 LB/MIN. Its limits
// are lower: 0.85 KPA at 100 LB/MIN against 1.07.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_182820_3[] = {  // KPA
    {30.0, 0.12}, {40.0, 0.19}, {50.0, 0.29}, {60.0, 0.39}, {70.0, 0.47}, {80.0, 0.6},
    {90.0, 0.72}, {100.0, 0.85}, {200.0, 2.59}, {300.0, 4.85}, {400.0, 7.96}};
// Point for point the curve of -3; a change meant for both must be made in both.
constexpr airflow_to_pressure_anchors_data_t _cooling_side_182820_4[] = {  // KPA
    {30.0, 0.12}, {40.0, 0.19}, {50.0, 0.29}, {60.0, 0.39}, {70.0, 0.47}, {80.0, 0.6},
    {90.0, 0.72}, {100.0, 0.85}, {200.0, 2.59}, {300.0, 4.85}, {400.0, 7.96}};

// Nine points: the bleed side ends at 200 LB/MIN, while the cooling curve of the same part number
// goes on to 300.
constexpr airflow_to_pressure_anchors_data_t _hot_side_182820_1[] = {  // PSIG
    {30.0, 1.18}, {40.0, 1.96}, {50.0, 3.05}, {60.0, 4.13}, {70.0, 5.65},
    {80.0, 7.02}, {90.0, 8.94}, {100.0, 10.81}, {200.0, 43.22}};
constexpr airflow_to_pressure_anchors_data_t _hot_side_182820_2[] = {  // PSIG
    {30.0, 1.18}, {40.0, 1.96}, {50.0, 3.05}, {60.0, 4.13}, {70.0, 5.65},
    {80.0, 7.02}, {90.0, 8.94}, {100.0, 10.81}, {200.0, 43.22}};
// Here -3 is allowed more than -1, the reverse of the cooling side: 13.75 PSIG at 100 LB/MIN
// against 10.81.
constexpr airflow_to_pressure_anchors_data_t _hot_side_182820_3[] = {  // PSIG
    {30.0, 1.67}, {40.0, 2.65}, {50.0, 3.93}, {60.0, 5.6}, {70.0, 7.17},
    {80.0, 9.33}, {90.0, 11.3}, {100.0, 13.75}, {200.0, 44.2}};
constexpr airflow_to_pressure_anchors_data_t _hot_side_182820_4[] = {  // PSIG
    {30.0, 1.67}, {40.0, 2.65}, {50.0, 3.93}, {60.0, 5.6}, {70.0, 7.17},
    {80.0, 9.33}, {90.0, 11.3}, {100.0, 13.75}, {200.0, 44.2}};

// Sides: description, curve, anchors, corrected, unit,
//        barometric MBAR min/max, temperature C min/max, static inlet min/max.
constexpr air_passage_data_t _air_passage_182820_1_data[] = {
    {"Cooling Air Side", _cooling_side_182820_1, 10, true, KPA,  840.0, 1070.0, 15.0, 35.0, 0.01, 2.0},
    {"Bleed Air Side",   _hot_side_182820_1,      9, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
// The anchor count is written by hand and must follow the curve's length: 10 for the cooling side,
// 9 for the bleed side. Descriptions must differ within a table, since audit_side_of returns the
// first side whose text matches the record's.
constexpr air_passage_data_t _air_passage_182820_2_data[] = {
    {"Cooling Air Side", _cooling_side_182820_2, 10, true, KPA,  840.0, 1070.0, 15.0, 35.0, 0.01, 2.0},
    {"Bleed Air Side",   _hot_side_182820_2,      9, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
// The cooling count is 11 here; a 10 copied from -2 would leave the point {400.0, 7.96} outside
// the count.
constexpr air_passage_data_t _air_passage_182820_3_data[] = {
    {"Cooling Air Side", _cooling_side_182820_3, 11, true, KPA,  840.0, 1070.0, 15.0, 35.0, 0.01, 2.0},
    {"Bleed Air Side",   _hot_side_182820_3,      9, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
constexpr air_passage_data_t _air_passage_182820_4_data[] = {
    {"Cooling Air Side", _cooling_side_182820_4, 11, true, KPA,  840.0, 1070.0, 15.0, 35.0, 0.01, 2.0},
    {"Bleed Air Side",   _hot_side_182820_4,      9, true, PSIG, 840.0, 1070.0, 15.0, 35.0, 0.01, 15.0}};
// clang-format on

}  // namespace unit_21_50_14

// Stands outside the namespace, hence the qualified names. The last value is the number of sides,
// which bounds the search in audit_side_of: with 1 instead of 2, the bleed side would never be
// found.
constexpr heat_exchanger_type_data_t heat_exchanger_21_50_14_data[] = {
    {"182820-1", unit_21_50_14::_air_passage_182820_1_data, 2},
    {"182820-2", unit_21_50_14::_air_passage_182820_2_data, 2},
    {"182820-3", unit_21_50_14::_air_passage_182820_3_data, 2},
    {"182820-4", unit_21_50_14::_air_passage_182820_4_data, 2},
};

namespace unit_21_50_14 {
using catalogue_check::part_number_uses;
using catalogue_check::side_uses;
// Evaluated while compiling, so a row that fails its check stops the build. Index 0 is the cooling
// side and 1 the bleed side; reordering a table means changing these lines too.
static_assert(side_uses(_air_passage_182820_1_data[0], _cooling_side_182820_1));
static_assert(side_uses(_air_passage_182820_1_data[1], _hot_side_182820_1));
// Naming the curve matters most for -1 and -2: their numbers are equal, so a mix-up between them
// would not show in any limit.
static_assert(side_uses(_air_passage_182820_2_data[0], _cooling_side_182820_2));
static_assert(side_uses(_air_passage_182820_2_data[1], _hot_side_182820_2));
static_assert(side_uses(_air_passage_182820_3_data[0], _cooling_side_182820_3));
static_assert(side_uses(_air_passage_182820_3_data[1], _hot_side_182820_3));
static_assert(side_uses(_air_passage_182820_4_data[0], _cooling_side_182820_4));
static_assert(side_uses(_air_passage_182820_4_data[1], _hot_side_182820_4));
// The indices follow the order of heat_exchanger_21_50_14_data, so an entry inserted before the
// end shifts those after it. A fifth part number would need a line here with index 4 and two
// side_uses lines above.
static_assert(part_number_uses(heat_exchanger_21_50_14_data[0], _air_passage_182820_1_data));
static_assert(part_number_uses(heat_exchanger_21_50_14_data[1], _air_passage_182820_2_data));
static_assert(part_number_uses(heat_exchanger_21_50_14_data[2], _air_passage_182820_3_data));
static_assert(part_number_uses(heat_exchanger_21_50_14_data[3], _air_passage_182820_4_data));
}  // namespace unit_21_50_14

#endif  // VANTREL_21_50_14_H
