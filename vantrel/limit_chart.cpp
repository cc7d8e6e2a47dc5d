// A limit curve's chart worked out: its samples, axes, band and tics.
#include "vantrel/limit_chart.h"

#include <algorithm>

#include "vantrel/cr_math.h"
#include "vantrel/method.h"
#include "vantrel/verdict.h"

namespace {

// The decades the axes may reach: a double's whole range.
constexpr int DECADE_LOWEST = -330, DECADE_HIGHEST = 310;

// 10^k as a double: exact up to 10^22, one rounding beyond; below 1, one
// correctly rounded division, so that 0.01 is the double nearest 0.01.
double power_of_ten(int k) {
  double power = 1.0;
  const int steps = k < 0 ? -k : k;
  for (int i = 0; i < steps && i < DECADE_HIGHEST; i++) power *= 10.0;
  return k < 0 ? 1.0 / power : power;
}

// m x 10^k as the nearest double where that takes one operation: the tic
// values, 0.03 among them, print as they read.
double tic_value(int m, int k) { return k < 0 ? m / power_of_ten(-k) : m * power_of_ten(k); }

// The k of the decade that holds the positive value: 10^k <= value < 10^(k+1).
int decade_of(double value) {
  int k = 0;
  while (k > DECADE_LOWEST && power_of_ten(k) > value) k--;
  while (k < DECADE_HIGHEST && power_of_ten(k + 1) <= value) k++;
  return k;
}

// The largest of 1, 2, 3, 5 times a power of ten that is at most value.
double step_below(double value) {
  const int k = decade_of(value);
  for (const int m : {5, 3, 2})
    if (tic_value(m, k) <= value) return tic_value(m, k);
  return tic_value(1, k);
}

// The smallest of 1, 2, 3, 5 times a power of ten that is at least value.
double step_above(double value) {
  const int k = decade_of(value);
  for (const int m : {1, 2, 3, 5})
    if (tic_value(m, k) >= value) return tic_value(m, k);
  return tic_value(1, k + 1);
}

// An axis from labelled tic to labelled tic, wide enough that a mark of
// mark points at either end of the data stays inside a frame of this many
// points: each end steps out to the next tic until it does. Each step
// widens the axis by a third at least, so a few dozen always do.
chart_range_t axis_of(double low, double high, double frame_points, double mark_points) {
  chart_range_t axis = {step_below(low), step_above(high)};
  const double share = mark_points / frame_points;
  for (int step = 0; step < 64; step++) {
    const double span = cr_math::log(axis.high / axis.low);
    const bool low_clear = cr_math::log(low / axis.low) >= share * span;
    const bool high_clear = cr_math::log(axis.high / high) >= share * span;
    if (low_clear && high_clear) break;
    if (!low_clear) axis.low = step_below(axis.low * (1 - 1e-9));
    if (!high_clear) axis.high = step_above(axis.high * (1 + 1e-9));
  }
  return axis;
}

// The limit at the airflow, through the evaluation that judges a test.
double limit_at(const air_passage_data_t& side, double airflow) {
  return judge_test(&side, airflow, side.max_airflow_pressure, side.max_barometric_pressure,
                    side.min_airflow_temperature)
      .pressure_drop_limit;
}

// Samples the curve: every anchor's airflow and the spread ones between
// the first and the last, merged in ascending order, each once.
void sample(const air_passage_data_t& side, limit_chart_t* chart) {
  const double low = cr_math::log(first_airflow(side)), high = cr_math::log(last_airflow(side));
  std::size_t anchor = 0, count = 0;
  for (std::size_t k = 0; k < CHART_SPREAD_SAMPLES; k++) {
    // The spread's ends are the anchors' ends themselves.
    const bool end = k == 0 || k + 1 == CHART_SPREAD_SAMPLES;
    const double spread =
        end ? (k == 0 ? first_airflow(side) : last_airflow(side))
            : cr_math::exp(low + (high - low) * static_cast<double>(k) /
                                     static_cast<double>(CHART_SPREAD_SAMPLES - 1));
    for (; anchor < side.anchors_data_size && side.air_passage_anchors[anchor].airflow <= spread;
         anchor++) {
      const double airflow = side.air_passage_anchors[anchor].airflow;
      if (count == 0 || chart->samples[count - 1].airflow < airflow)
        chart->samples[count++] = {airflow, limit_at(side, airflow)};
    }
    if (count == 0 || chart->samples[count - 1].airflow < spread)
      chart->samples[count++] = {spread, limit_at(side, spread)};
  }
  chart->sample_count = count;
}

}  // namespace

double chart_largest_judged(const air_passage_data_t& side) {
  if (!side.recalculated_required) return side.max_airflow_pressure;
  // Pc = P x ((F x (B + H x P)) / (K + T)), every term positive: Pc rises
  // with P, both of whose factors rise with it, and with B, and falls as T
  // rises; the conversions multiply or divide by positive constants. Each
  // step is one correctly rounded operation, and rounding to nearest keeps
  // that order, so no accepted reading gives a larger double than the
  // corner of largest P and B and smallest T.
  return method_corrected_pressure(BENCH_METHOD, side, side.max_airflow_pressure,
                                   side.max_barometric_pressure, side.min_airflow_temperature);
}

void limit_chart_of(const air_passage_data_t& side, const chart_frame_t& frame,
                    const chart_sample_t* also, std::size_t also_count, limit_chart_t* chart) {
  sample(side, chart);
  chart->largest_judged = chart_largest_judged(side);
  double lowest = side.air_passage_anchors[0].pressure, highest = lowest;
  for (std::size_t i = 0; i < chart->sample_count; i++) {
    lowest = std::min(lowest, chart->samples[i].limit);
    highest = std::max(highest, chart->samples[i].limit);
  }
  highest = std::max({highest, side.max_airflow_pressure, chart->largest_judged});
  double least_airflow = first_airflow(side), most_airflow = last_airflow(side);
  for (std::size_t i = 0; i < also_count; i++) {
    if (also[i].airflow > 0) {
      least_airflow = std::min(least_airflow, also[i].airflow);
      most_airflow = std::max(most_airflow, also[i].airflow);
    }
    if (also[i].limit > 0) {
      lowest = std::min(lowest, also[i].limit);
      highest = std::max(highest, also[i].limit);
    }
  }
  chart->airflow_axis = axis_of(least_airflow, most_airflow, frame.width, frame.mark);
  chart->pressure_axis = axis_of(lowest, highest, frame.height, frame.mark);
  const reading_range_t airflows = reading_range(side, READING_AIRFLOW);
  const reading_range_t pressures = reading_range(side, READING_STATIC_INLET_PRESSURE);
  chart->accepted_airflow = {airflows.low, airflows.high};
  chart->accepted_pressure = {std::max(pressures.low, chart->pressure_axis.low),
                              std::min(pressures.high, chart->pressure_axis.high)};
}

double chart_place(const chart_range_t& axis, double value) {
  const double low = cr_math::log(axis.low);
  return (cr_math::log(value) - low) / (cr_math::log(axis.high) - low);
}

std::size_t chart_tics(const chart_range_t& axis, chart_tic_t (&tics)[CHART_TICS_MAX]) {
  std::size_t count = 0;
  const int first = decade_of(axis.low), last = decade_of(axis.high);
  for (int k = first; k <= last; k++)
    for (int m = 1; m <= 9 && count < CHART_TICS_MAX; m++) {
      const double value = tic_value(m, k);
      if (value < axis.low * (1 - 1e-9) || value > axis.high * (1 + 1e-9)) continue;
      tics[count++] = {value, m == 1 || m == 2 || m == 3 || m == 5, m == 1};
    }
  return count;
}
