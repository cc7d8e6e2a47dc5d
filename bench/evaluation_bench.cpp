// The evaluation against the bare arithmetic it has to do: one interpolation
// is five natural logarithms and one exponential. The goal is to stay within
// 1.5 times that bare cost, on corrected and uncorrected sides alike. The
// same arithmetic with the C library's log and exp, and each function
// alone, show what the program's own correctly rounded ones cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>

#include "vantrel/21_50_14.h"
#include "vantrel/21_53_88.h"
#include "vantrel/cr_math.h"
#include "vantrel/vantrel.h"

namespace {

// Airflows spread over the 30 to 300 LB/MIN curve of the 182820-1 cooling
// side (and within the 25 to 200 of the 969A0000-01 cold side), none on an
// anchor, so every call interpolates.
constexpr double airflows[] = {31.5, 47.0, 55.5, 64.0, 78.5, 83.0, 95.5, 120.0, 150.0, 180.0};
constexpr std::size_t airflow_count = sizeof(airflows) / sizeof(airflows[0]);

// The first side of each unit's first part number: 182820-1's cooling side
// and 969A0000-01's cold side.
const air_passage_data_t& corrected_side = heat_exchanger_21_50_14_data[0].air_passages_data[0];
const air_passage_data_t& uncorrected_side = heat_exchanger_21_53_88_data[0].air_passages_data[0];

void run_evaluation(benchmark::State& state, const air_passage_data_t& side) {
  const double pressure = 1.0, barometric = 1013.25, temperature = 20.0;
  std::size_t k = 0;
  for (auto _ : state) {
    double limit = 0.0, corrected = 0.0;
    const double airflow = airflows[k];
    k = (k + 1) % airflow_count;
    get_pressure_drop(&limit, &airflow, &pressure, &corrected, &barometric, &temperature, &side);
    benchmark::DoNotOptimize(limit);
    benchmark::DoNotOptimize(corrected);
  }
}

void BM_get_pressure_drop_corrected(benchmark::State& state) {
  run_evaluation(state, corrected_side);
}

void BM_get_pressure_drop_uncorrected(benchmark::State& state) {
  run_evaluation(state, uncorrected_side);
}

// The same five logarithms and one exponential on the same values, with the
// segment already known: what no implementation can avoid, with ln and e^
// from the given functions.
void run_bare(benchmark::State& state, double (*ln)(double), double (*e)(double)) {
  const airflow_to_pressure_anchors_data_t* curve = corrected_side.air_passage_anchors;
  std::size_t segment_of[airflow_count];
  for (std::size_t k = 0; k < airflow_count; k++) {
    std::size_t i = 0;
    while (curve[i + 1].airflow < airflows[k]) i++;
    segment_of[k] = i;
  }
  std::size_t k = 0;
  for (auto _ : state) {
    double a = airflows[k];
    const std::size_t i = segment_of[k];
    k = (k + 1) % airflow_count;
    benchmark::DoNotOptimize(a);
    const double log_x = ln(a);
    const double log_x1 = ln(curve[i].airflow);
    const double log_x2 = ln(curve[i + 1].airflow);
    const double log_y1 = ln(curve[i].pressure);
    const double log_y2 = ln(curve[i + 1].pressure);
    double limit = e((log_y2 - log_y1) * (log_x - log_x1) / (log_x2 - log_x1) + log_y1);
    benchmark::DoNotOptimize(limit);
  }
}

double c_library_log(double x) { return std::log(x); }
double c_library_exp(double x) { return std::exp(x); }

void BM_bare_log_log_arithmetic(benchmark::State& state) {
  run_bare(state, cr_math::log, cr_math::exp);
}

void BM_bare_log_log_arithmetic_c_library(benchmark::State& state) {
  run_bare(state, c_library_log, c_library_exp);
}

// One function alone over arguments spread like the catalogue's.
void run_one(benchmark::State& state, double (*f)(double), double scale) {
  std::size_t k = 0;
  for (auto _ : state) {
    double x = airflows[k] * scale;
    k = (k + 1) % airflow_count;
    benchmark::DoNotOptimize(x);
    double y = f(x);
    benchmark::DoNotOptimize(y);
  }
}

void BM_log(benchmark::State& state) { run_one(state, cr_math::log, 1.0); }
void BM_log_c_library(benchmark::State& state) { run_one(state, c_library_log, 1.0); }
void BM_exp(benchmark::State& state) { run_one(state, cr_math::exp, 0.02); }
void BM_exp_c_library(benchmark::State& state) { run_one(state, c_library_exp, 0.02); }

BENCHMARK(BM_bare_log_log_arithmetic);
BENCHMARK(BM_bare_log_log_arithmetic_c_library);
BENCHMARK(BM_log);
BENCHMARK(BM_log_c_library);
BENCHMARK(BM_exp);
BENCHMARK(BM_exp_c_library);
BENCHMARK(BM_get_pressure_drop_corrected);
BENCHMARK(BM_get_pressure_drop_uncorrected);

}  // namespace

BENCHMARK_MAIN();
