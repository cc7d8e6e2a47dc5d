// The verdict of one test, from the evaluation and the comparison.
#include "vantrel/verdict.h"

verdict_t judge_test(const air_passage_data_t* side, double airflow, double airflow_pressure,
                     double barometric_pressure, double airflow_temperature) {
  verdict_t verdict{0.0, 0.0, false};
  get_pressure_drop(&verdict.pressure_drop_limit, &airflow, &airflow_pressure,
                    &verdict.corrected_airflow_pressure, &barometric_pressure, &airflow_temperature,
                    side);
  const double test_pressure =
      side->recalculated_required ? verdict.corrected_airflow_pressure : airflow_pressure;
  // Compared in full, not as printed: a pressure above the limit fails even
  // when both show the same two decimals.
  verdict.passed = verdict.pressure_drop_limit >= test_pressure;
  return verdict;
}
