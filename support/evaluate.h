// One evaluation with its inputs by value, for the tests and tools that hold
// the evaluation against expected figures. The corrected pressure starts at a
// recognisable value, so a caller can tell whether it was written.
#ifndef SUPPORT_EVALUATE_H
#define SUPPORT_EVALUATE_H

#include "vantrel/vantrel.h"

struct evaluation_t {
  double limit;
  double corrected;
};

// The value the corrected pressure keeps when no correction is made.
constexpr double CORRECTED_UNWRITTEN = -123.0;

inline evaluation_t evaluate(const air_passage_data_t& side, double airflow, double pressure = 1.0,
                             double barometric = 1013.25, double temperature = 20.0) {
  evaluation_t result{0.0, CORRECTED_UNWRITTEN};
  get_pressure_drop(&result.limit, &airflow, &pressure, &result.corrected, &barometric,
                    &temperature, &side);
  return result;
}

#endif  // SUPPORT_EVALUATE_H
