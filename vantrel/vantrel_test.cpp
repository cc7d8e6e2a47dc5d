// Evaluation tests: get_pressure_drop on small fixture sides, against values
// worked out by hand or with an independent script from the bench's
// formulas.
#include "vantrel/vantrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "support/evaluate.h"

namespace {

// Pressures chosen so that the log-log line has easy values: between 10 and
// 20 the limit is (a / 10)^2, between 20 and 40 it is 4 * (a / 20).
constexpr airflow_to_pressure_anchors_data_t fixture_curve[] = {
    {10.0, 1.0}, {20.0, 4.0}, {40.0, 8.0}, {100.0, 1.07}, {200.0, 3.48}};

constexpr air_passage_data_t side(bool corrected, airflow_pressure_unit_t unit) {
  return {"Fixture Side", fixture_curve, static_cast<uint8_t>(std::size(fixture_curve)),
          corrected,      unit,          840.0,
          1070.0,         15.0,          35.0,
          0.01,           15.0};
}

constexpr air_passage_data_t kpa_side = side(true, KPA);
constexpr air_passage_data_t psig_side = side(true, PSIG);
constexpr air_passage_data_t uncorrected_side = side(false, PSIG);

// At every anchor, inner ones included, the limit is the tabulated pressure
// itself: a unit measured exactly at the manual's limit passes.
TEST(PressureDropLimit, EveryAnchorGivesItsPressureExactly) {
  for (const airflow_to_pressure_anchors_data_t& anchor : fixture_curve)
    EXPECT_EQ(evaluate(kpa_side, anchor.airflow).limit, anchor.pressure) << anchor.airflow;
  // Never extrapolated: beyond the ends the end pressure stands.
  EXPECT_EQ(evaluate(kpa_side, 5.0).limit, 1.0);
  EXPECT_EQ(evaluate(kpa_side, 1000.0).limit, 3.48);
}

TEST(PressureDropLimit, InteriorPointsFollowTheLogLogLine) {
  const struct {
    double airflow;
    double limit;
  } cases[] = {
      {std::sqrt(10.0 * 20.0), 2.0},  // geometric mean of airflows: of pressures too
      {std::sqrt(20.0 * 40.0), std::sqrt(32.0)},
      {15.0, 2.25},                 // (15 / 10)^2
      {30.0, 6.0},                  // 4 * 30 / 20
      {150.0, 2.1330396012857062},  // exp of the interpolated logarithm
  };
  for (const auto& c : cases)
    EXPECT_NEAR(evaluate(kpa_side, c.airflow).limit, c.limit, 1e-12 * c.limit) << c.airflow;
}

TEST(PressureDropLimit, NotANumberAirflowFindsNoSegment) {
  EXPECT_EQ(evaluate(kpa_side, std::numeric_limits<double>::quiet_NaN()).limit, -1.0);
}

TEST(DensityCorrection, ConvertsThroughHectopascalsByTheSideUnit) {
  const struct {
    const air_passage_data_t* data;
    double pressure, barometric, temperature, corrected;
  } cases[] = {
      {&kpa_side, 1.0, 1013.25, 20.0, 0.987792795020464},
      {&kpa_side, 2.0, 840.0, 35.0, 1.5688870863075925},
      {&psig_side, 5.0, 950.0, 30.0, 5.26444784414313},
      {&psig_side, 15.0, 1070.0, 15.0, 23.49523790075159},
  };
  for (const auto& c : cases) {
    const evaluation_t r = evaluate(*c.data, 30.0, c.pressure, c.barometric, c.temperature);
    EXPECT_NEAR(r.corrected, c.corrected, 1e-13 * c.corrected) << c.pressure;
    EXPECT_NEAR(r.limit, 6.0, 1e-12) << "the correction leaves the limit alone";
  }
}

TEST(DensityCorrection, UncorrectedSideLeavesTheResultAndReadsNoAtmosphere) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const evaluation_t r = evaluate(uncorrected_side, 10.0, 1.0, nan, nan);
  EXPECT_EQ(r.corrected, CORRECTED_UNWRITTEN);
  EXPECT_EQ(r.limit, 1.0);
}

}  // namespace
