// Catalogue test: the whole index walked as the menus walk it, side by side
// with the figures of the maintenance manuals, one row per side.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vantrel/evaluate.h"
#include "vantrel/program_index.h"

namespace {

constexpr bool CORRECTED = true;
constexpr bool AS_MEASURED = false;

struct expected_side_t {
  const char* unit;  // manual number, at the end of the unit's description
  const char* part_number;
  const char* side;
  bool corrected;
  airflow_pressure_unit_t pressure_unit;
  double min_airflow, max_airflow;  // the accepted airflow range
  double limit_at_min, limit_at_max;
  double max_temperature;
};

// clang-format off
const expected_side_t expected_sides[] = {
    {"21-50-14", "182820-1",    "Cooling Air Side",       CORRECTED,   KPA,  30.0, 300.0, 0.14, 6.72,  35.0},
    {"21-50-14", "182820-1",    "Bleed Air Side",         CORRECTED,   PSIG, 30.0, 200.0, 1.18, 43.22, 35.0},
    {"21-50-14", "182820-2",    "Cooling Air Side",       CORRECTED,   KPA,  30.0, 300.0, 0.14, 6.72,  35.0},
    {"21-50-14", "182820-2",    "Bleed Air Side",         CORRECTED,   PSIG, 30.0, 200.0, 1.18, 43.22, 35.0},
    {"21-50-14", "182820-3",    "Cooling Air Side",       CORRECTED,   KPA,  30.0, 400.0, 0.12, 7.96,  35.0},
    {"21-50-14", "182820-3",    "Bleed Air Side",         CORRECTED,   PSIG, 30.0, 200.0, 1.67, 44.2,  35.0},
    {"21-50-14", "182820-4",    "Cooling Air Side",       CORRECTED,   KPA,  30.0, 400.0, 0.12, 7.96,  35.0},
    {"21-50-14", "182820-4",    "Bleed Air Side",         CORRECTED,   PSIG, 30.0, 200.0, 1.67, 44.2,  35.0},
    {"21-52-80", "67200152-00", "Cooling Air Side",       CORRECTED,   KPA,  50.0, 600.0, 0.06, 2.36,  35.0},
    {"21-52-80", "67200152-00", "Primary Bleed Air Side", CORRECTED,   PSIG, 25.0, 300.0, 0.14, 11.3,  35.0},
    {"21-52-80", "67200152-00", "Main Bleed Air Side",    CORRECTED,   PSIG, 25.0, 300.0, 0.34, 27.01, 35.0},
    {"21-52-80", "67200152-01", "Cooling Air Side",       CORRECTED,   KPA,  50.0, 600.0, 0.06, 2.36,  35.0},
    {"21-52-80", "67200152-01", "Primary Bleed Air Side", CORRECTED,   PSIG, 25.0, 300.0, 0.14, 11.3,  35.0},
    {"21-52-80", "67200152-01", "Main Bleed Air Side",    CORRECTED,   PSIG, 25.0, 300.0, 0.34, 27.01, 35.0},
    {"47-32-06", "2341790-1",   "Ram Air Side",           CORRECTED,   KPA,  2.6,  40.0,  0.02, 1.84,  35.0},
    {"47-32-06", "2341790-1",   "Bleed Air Side",         CORRECTED,   PSIG, 1.6,  35.0,  0.04, 3.61,  35.0},
    {"47-32-14", "2342176-1",   "Cold Air Side",          CORRECTED,   PSIG, 3.0,  10.0,  0.1,  0.79,  35.0},
    {"47-32-14", "2342176-1",   "Hot Air Side",           CORRECTED,   PSIG, 3.0,  10.0,  0.13, 1.01,  35.0},
    {"21-53-89", "968B0000-01", "Cold Air Side",          AS_MEASURED, PSIG, 20.0, 200.0, 0.11, 7.0,   35.0},
    {"21-53-89", "968B0000-01", "Hot Air Side",           AS_MEASURED, PSIG, 20.0, 200.0, 0.09, 5.6,   35.0},
    {"21-53-89", "968A0000-03", "Cold Air Side",          AS_MEASURED, PSIG, 20.0, 200.0, 0.09, 5.6,   35.0},
    {"21-53-89", "968A0000-03", "Hot Air Side",           AS_MEASURED, PSIG, 20.0, 200.0, 0.08, 4.7,   35.0},
    {"21-53-88", "969A0000-01", "Cold Air Side",          AS_MEASURED, KPA,  25.0, 200.0, 0.26, 13.2,  33.0},
    {"21-53-88", "969A0000-01", "Hot Air Side",           AS_MEASURED, PSIG, 20.0, 120.0, 0.25, 11.0,  33.0},
    {"21-53-88", "969A0000-02", "Cold Air Side",          AS_MEASURED, KPA,  25.0, 200.0, 0.26, 13.2,  33.0},
    {"21-53-88", "969A0000-02", "Hot Air Side",           AS_MEASURED, PSIG, 20.0, 120.0, 0.17, 9.51,  33.0},
};
// clang-format on

double limit_at(const air_passage_data_t& side, double airflow) {
  return evaluate(side, airflow).limit;
}

bool ends_with(const char* text, const char* suffix) {
  const std::size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

// Every side of the index, in menu order.
std::vector<catalogue_place_t> all_sides() {
  std::vector<catalogue_place_t> places;
  for_each_side(heat_exchanger_data,
                [&](const catalogue_place_t& place) { places.push_back(place); });
  return places;
}

TEST(Catalogue, CountsUnitsPartNumbersAndSides) {
  std::size_t part_numbers = 0;
  for (const heat_exchanger_data_t& unit : heat_exchanger_data)
    part_numbers += unit.heat_exchanger_type_data_size;
  EXPECT_EQ(std::size(heat_exchanger_data), 6u);
  EXPECT_EQ(part_numbers, 12u);
  EXPECT_EQ(all_sides().size(), std::size(expected_sides));
}

// Walks the index in menu order and holds every side against its row.
TEST(Catalogue, EverySideMatchesTheManuals) {
  const std::vector<catalogue_place_t> places = all_sides();
  ASSERT_EQ(places.size(), std::size(expected_sides));
  for (std::size_t row = 0; row < places.size(); row++) {
    const expected_side_t& want = expected_sides[row];
    const air_passage_data_t& side = *places[row].side;
    SCOPED_TRACE(std::string(want.unit) + " " + want.part_number + " " + want.side);
    EXPECT_TRUE(ends_with(places[row].unit->heat_exchanger_description, want.unit));
    EXPECT_STREQ(places[row].part_number->part_number_description, want.part_number);
    EXPECT_STREQ(side.air_passage_description, want.side);
    EXPECT_EQ(side.recalculated_required, want.corrected);
    EXPECT_EQ(side.airflow_pressure_unit, want.pressure_unit);

    EXPECT_EQ(side.air_passage_anchors[0].airflow, want.min_airflow);
    EXPECT_EQ(side.air_passage_anchors[side.anchors_data_size - 1].airflow, want.max_airflow);
    EXPECT_EQ(limit_at(side, want.min_airflow), want.limit_at_min);
    EXPECT_EQ(limit_at(side, want.max_airflow), want.limit_at_max);

    // Ranges shared by the whole catalogue: the static inlet range follows
    // the pressure unit; only 21-53-88 stores another temperature maximum.
    EXPECT_EQ(side.min_airflow_pressure, 0.01);
    EXPECT_EQ(side.max_airflow_pressure, side.airflow_pressure_unit == KPA ? 2.0 : 15.0);
    EXPECT_EQ(side.min_barometric_pressure, 840.0);
    EXPECT_EQ(side.max_barometric_pressure, 1070.0);
    EXPECT_EQ(side.min_airflow_temperature, 15.0);
    EXPECT_EQ(side.max_airflow_temperature, want.max_temperature);
  }
}

// Every anchor of every curve rises in pressure too, and the interpolation
// meets each inner anchor: a digit typed into the wrong column shows here.
TEST(Catalogue, CurvesRiseAndPassThroughTheirAnchors) {
  for (const catalogue_place_t& place : all_sides()) {
    const air_passage_data_t& side = *place.side;
    SCOPED_TRACE(std::string(place.part_number->part_number_description) + " " +
                 side.air_passage_description);
    EXPECT_GE(side.anchors_data_size, 8);
    EXPECT_LE(side.anchors_data_size, 13);
    for (uint8_t k = 0; k < side.anchors_data_size; k++) {
      const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[k];
      if (k > 0) {
        EXPECT_LT(side.air_passage_anchors[k - 1].pressure, anchor.pressure);
      }
      EXPECT_NEAR(limit_at(side, anchor.airflow), anchor.pressure, 1e-12 * anchor.pressure);
    }
  }
}

}  // namespace
