// The verdict of one test, from the evaluation and the comparison.
#include "vantrel/verdict.h"

#include "vantrel/method.h"

// Runs the readings through get_pressure_drop, then has method_passed compare the limit with the
// pressure the side calls for.
verdict_t judge_test(const air_passage_data_t* side, double airflow, double airflow_pressure,
                     double barometric_pressure, double airflow_temperature) {
  // The corrected pressure's 0.0 survives on an uncorrected side, where the evaluation leaves it
  // unwritten.
  verdict_t verdict{0.0, 0.0, false};
  get_pressure_drop(&verdict.pressure_drop_limit, &airflow, &airflow_pressure,
                    &verdict.corrected_airflow_pressure, &barometric_pressure, &airflow_temperature,
                    side);
  // Uncorrected, limit 4.0 and typed 5.0 must fail; the leftover 0.0 would pass.
  const double test_pressure =
      side->recalculated_required ? verdict.corrected_airflow_pressure : airflow_pressure;
  verdict.passed = method_passed(verdict.pressure_drop_limit, test_pressure);
  return verdict;
}
