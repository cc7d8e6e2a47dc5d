// Catalogue test: the whole index, walked as the menus walk it, held value by
// value against a second copy of the maintenance manuals' figures. The copy
// below is typed from the manuals' tables, not from the unit headers, so a
// digit changed in a header (or in the index) fails here with the unit, part
// number, side and field that differ. Both copies write the same decimal
// literals, so they compare exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "vantrel/evaluate.h"
#include "vantrel/program_index.h"

namespace {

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
const expected_unit_t expected_units[] = {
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
const expected_side_t expected_sides[] = {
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

// The manual number at the end of a unit's description ("21-50-14").
std::string manual_number(const char* description) {
  const char* last_space = std::strrchr(description, ' ');
  return last_space != nullptr ? last_space + 1 : description;
}

// "21-50-14 182820-1 Cooling Air Side": the side a failure message names.
std::string where(const expected_side_t& want) {
  return manual_number(want.unit) + " " + want.part_number + " " + want.side;
}

// The counts of the whole catalogue, both in the index and in the copy.
TEST(Catalogue, HoldsSixUnitsTwelvePartNumbersTwentySixSides) {
  std::size_t part_numbers = 0;
  for (const heat_exchanger_data_t& unit : heat_exchanger_data)
    part_numbers += unit.heat_exchanger_type_data_size;
  EXPECT_EQ(std::size(heat_exchanger_data), 6U);
  EXPECT_EQ(part_numbers, 12U);
  EXPECT_EQ(sides_of(heat_exchanger_data).size(), 26U);

  std::size_t expected_part_numbers = 0, expected_side_count = 0;
  for (const expected_unit_t& unit : expected_units) {
    expected_part_numbers += unit.part_numbers.size();
    for (const expected_part_number_t& part_number : unit.part_numbers)
      expected_side_count += part_number.sides;
  }
  EXPECT_EQ(std::size(expected_units), 6U);
  EXPECT_EQ(expected_part_numbers, 12U);
  EXPECT_EQ(expected_side_count, 26U);
  EXPECT_EQ(std::size(expected_sides), 26U);
}

// The unit and part-number menus: texts and counts, position by position.
TEST(Catalogue, UnitsAndPartNumbersMatchTheManuals) {
  ASSERT_EQ(std::size(heat_exchanger_data), std::size(expected_units));
  for (std::size_t u = 0; u < std::size(expected_units); u++) {
    const expected_unit_t& want = expected_units[u];
    const heat_exchanger_data_t& unit = heat_exchanger_data[u];
    const std::string unit_name =
        "unit " + std::to_string(u + 1) + " " + manual_number(want.description);
    EXPECT_STREQ(unit.heat_exchanger_description, want.description) << unit_name << ": description";
    EXPECT_EQ(std::size_t{unit.heat_exchanger_type_data_size}, want.part_numbers.size())
        << unit_name << ": part numbers";
    const std::size_t shared =
        std::min<std::size_t>(unit.heat_exchanger_type_data_size, want.part_numbers.size());
    for (std::size_t p = 0; p < shared; p++) {
      const heat_exchanger_type_data_t& part_number = unit.heat_exchanger_type_data[p];
      const std::string part_name = unit_name + " part number " + std::to_string(p + 1);
      EXPECT_STREQ(part_number.part_number_description, want.part_numbers[p].part_number)
          << part_name << ": part number";
      EXPECT_EQ(std::size_t{part_number.air_passages_data_size}, want.part_numbers[p].sides)
          << part_name << " " << want.part_numbers[p].part_number << ": sides";
    }
  }
}

// Walks the index in menu order and holds every field of every side, and
// every anchor of its curve, against its row.
TEST(Catalogue, EverySideMatchesTheManuals) {
  const std::vector<catalogue_place_t> places = sides_of(heat_exchanger_data);
  ASSERT_EQ(places.size(), std::size(expected_sides));
  for (std::size_t row = 0; row < places.size(); row++) {
    const expected_side_t& want = expected_sides[row];
    const air_passage_data_t& side = *places[row].side;
    const std::string at = where(want) + ": ";
    EXPECT_STREQ(places[row].unit->heat_exchanger_description, want.unit) << at << "unit";
    EXPECT_STREQ(places[row].part_number->part_number_description, want.part_number)
        << at << "part number";
    EXPECT_STREQ(side.air_passage_description, want.side) << at << "side";
    EXPECT_EQ(side.recalculated_required, want.corrected) << at << "corrected";
    EXPECT_EQ(side.airflow_pressure_unit, want.pressure_unit) << at << "pressure unit";
    EXPECT_EQ(side.min_barometric_pressure, want.barometric.min) << at << "barometric min";
    EXPECT_EQ(side.max_barometric_pressure, want.barometric.max) << at << "barometric max";
    EXPECT_EQ(side.min_airflow_temperature, want.temperature.min) << at << "temperature min";
    EXPECT_EQ(side.max_airflow_temperature, want.temperature.max) << at << "temperature max";
    EXPECT_EQ(side.min_airflow_pressure, want.static_inlet.min) << at << "static inlet min";
    EXPECT_EQ(side.max_airflow_pressure, want.static_inlet.max) << at << "static inlet max";

    // The two rows of the copy are typed separately; unequal lengths are a
    // fault of the copy, not of the header.
    ASSERT_EQ(want.airflow.size(), want.pressure.size()) << at << "copy's curve rows";
    EXPECT_EQ(std::size_t{side.anchors_data_size}, want.airflow.size()) << at << "anchors";
    const std::size_t shared = std::min<std::size_t>(side.anchors_data_size, want.airflow.size());
    for (std::size_t k = 0; k < shared; k++) {
      const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[k];
      const std::string anchor_name = at + "anchor " + std::to_string(k + 1);
      EXPECT_EQ(anchor.airflow, want.airflow[k]) << anchor_name << " airflow";
      EXPECT_EQ(anchor.pressure, want.pressure[k]) << anchor_name << " pressure";
    }
  }
}

// Every curve rises in pressure too, and the interpolation meets each
// anchor exactly, bit for bit: at the ends of the airflow range and inside.
TEST(Catalogue, CurvesRiseAndPassThroughTheirAnchors) {
  for (const catalogue_place_t& place : sides_of(heat_exchanger_data)) {
    const air_passage_data_t& side = *place.side;
    SCOPED_TRACE(manual_number(place.unit->heat_exchanger_description) + " " +
                 place.part_number->part_number_description + " " + side.air_passage_description);
    const uint8_t last = static_cast<uint8_t>(side.anchors_data_size - 1);
    for (uint8_t k = 0; k <= last; k++) {
      const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[k];
      if (k > 0) {
        EXPECT_LT(side.air_passage_anchors[k - 1].pressure, anchor.pressure) << "anchor " << k + 1;
      }
      EXPECT_EQ(evaluate(side, anchor.airflow).limit, anchor.pressure) << "anchor " << k + 1;
    }
  }
}

// Off the anchors the limit is the log-log formula's, bit for bit as the
// evaluation gave it before anchors were answered from the table: between
// anchors, and one double either side of an anchor. The limits were taken
// from that evaluation, in hexadecimal so that every bit shows.
TEST(Catalogue, OffTheAnchorsTheLimitIsTheFormulas) {
  const struct {
    uint8_t unit, part_number, side;  // 0-based menu positions
    const char* side_name;
    double airflow, limit;
  } cases[] = {
      {5, 0, 1, "Hot Air Side", 85.0, 0x1.929a9fcabf3a8p+1},
      {5, 0, 1, "Hot Air Side", 0x1.67fffffffffffp+6, 0x1.c8f5c28f5c28ep+1},  // below 90
      {5, 0, 1, "Hot Air Side", 0x1.6800000000001p+6, 0x1.c8f5c28f5c28ep+1},  // above 90
      {5, 0, 1, "Hot Air Side", 110.0, 0x1.d52b6e87b9153p+2},
      {0, 0, 0, "Cooling Air Side", 31.5, 0x1.37e7d5ace7d85p-3},
      {0, 0, 0, "Cooling Air Side", 150.0, 0x1.110771104c289p+1},
      {0, 0, 0, "Cooling Air Side", 0x1.8ffffffffffffp+6, 0x1.11eb851eb8517p+0},  // below 100
      {0, 0, 0, "Cooling Air Side", 0x1.9000000000001p+6, 0x1.11eb851eb851fp+0},  // above 100
      {0, 0, 0, "Cooling Air Side", 0x1.e000000000001p+4, 0x1.1eb851eb851ecp-3},  // above 30
      {0, 0, 0, "Cooling Air Side", 0x1.2bfffffffffffp+8, 0x1.ae147ae147ae1p+2},  // below 300
      {2, 0, 1, "Bleed Air Side", 1.7, 0x1.5c28f5c28f5c2p-5},
      {2, 0, 1, "Bleed Air Side", 2.5, 0x1.ecec8e9f8cc1ep-5},
      {2, 0, 1, "Bleed Air Side", 34.9, 0x1.cc2d0f5754e31p+1},
      {2, 0, 0, "Ram Air Side", 3.5, 0x1.1eb851eb851ecp-5},
      {1, 0, 2, "Main Bleed Air Side", 250.0, 0x1.1231aa036cdecp+4},
      {3, 0, 0, "Cold Air Side", 3.5, 0x1.102725aa4cd99p-3},
      {4, 1, 1, "Hot Air Side", 0x1.87eb1990b697ap+4, 0x1.ddabec9dbb2bcp-4},   // sqrt(20 * 30)
      {4, 0, 0, "Cold Air Side", 0x1.17fffffffffffp+6, 0x1.ffffffffffff3p-1},  // below 70
  };
  for (const auto& c : cases) {
    const heat_exchanger_type_data_t& part_number =
        heat_exchanger_data[c.unit].heat_exchanger_type_data[c.part_number];
    const air_passage_data_t& side = part_number.air_passages_data[c.side];
    SCOPED_TRACE(testing::Message() << part_number.part_number_description << " " << c.side_name
                                    << " at " << c.airflow);
    ASSERT_STREQ(side.air_passage_description, c.side_name);
    EXPECT_EQ(evaluate(side, c.airflow).limit, c.limit);
  }
}

}  // namespace
