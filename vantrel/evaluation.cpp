// The evaluation of one test: the limit at the airflow and, on a side with
// density correction, the corrected pressure, by the method of method.h,
// at the rounding that makes them the same bits on every build.
#include "vantrel/cr_math.h"
#include "vantrel/method.h"
#include "vantrel/vantrel.h"

void get_pressure_drop(double* pressure_drop_limit, const double* airflow,
                       const double* airflow_pressure, double* corrected_airflow_pressure,
                       const double* barometric_pressure, const double* airflow_temperature,
                       const air_passage_data_t* data) {
  // The same bits whatever rounding a process or a library it loaded left
  // set. The scope's calls are out of line, so every load of a reading
  // stays after its start and every store of a result before its end.
  const cr_math::default_rounding_scope rounding;
  if (data->recalculated_required)
    *corrected_airflow_pressure = method_corrected_pressure(
        BENCH_METHOD, *data, *airflow_pressure, *barometric_pressure, *airflow_temperature);
  *pressure_drop_limit = method_limit(*data, *airflow);
}
