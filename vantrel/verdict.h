// The verdict of one test: the one place that judges a unit, for the test
// summary and for a record judged again (--check), so that both give the
// same result from the same readings, to the last bit.
#ifndef VANTREL_VERDICT_H
#define VANTREL_VERDICT_H

#include "vantrel/vantrel.h"

struct verdict_t {
  double pressure_drop_limit;
  double corrected_airflow_pressure;  // 0.0 on a side without density correction
  bool passed;
};

// The limit at the airflow, the pressure corrected where the side says so,
// and PASSED when the limit is at least the pressure judged (the corrected
// one, or the typed one on a side without correction), compared in full;
// an unordered comparison fails.
verdict_t judge_test(const air_passage_data_t* side, double airflow, double airflow_pressure,
                     double barometric_pressure, double airflow_temperature);

#endif  // VANTREL_VERDICT_H
