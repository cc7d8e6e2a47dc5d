// The arguments that ln and e^ are held to MPFR on: random ones from a
// fixed start, and every one the catalogue can produce. The ln and e^ test
// holds the functions to them; the README test counts them.
#ifndef TESTS_CR_MATH_ARGUMENTS_H
#define TESTS_CR_MATH_ARGUMENTS_H

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/catalogue_walk.h"
#include "vantrel/bits.h"
#include "vantrel/cr_math.h"

namespace cr_math_arguments {

// Random arguments, the same on every run: uniform in [low, high).
class arguments_t {
 public:
  explicit arguments_t(uint64_t seed) : generator_(seed) {}

  double uniform(double low, double high) {
    const double fraction = static_cast<double>(generator_() >> 11) * 0x1p-53;
    return low + (high - low) * fraction;
  }

  // Uniform over the doubles themselves (their bits) from low to high,
  // both positive: as many in each binade.
  double uniform_bits(double low, double high) {
    const uint64_t a = bits_of(low), b = bits_of(high);
    return double_of(a + generator_() % (b - a));
  }

  uint64_t next() { return generator_(); }

 private:
  std::mt19937_64 generator_;
};

// Every airflow and pressure of the index's anchors and ranges, each with
// the eight doubles on either side.
inline std::vector<double> catalogue_values_and_neighbours(const catalogue_index_t& index) {
  std::vector<double> values;
  const auto add = [&values](double v) {
    double below = v, above = v;
    values.push_back(v);
    for (int i = 0; i < 8; i++) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, HUGE_VAL);
      values.push_back(below);
      values.push_back(above);
    }
  };
  for (const catalogue_place_t& place : sides_of(index)) {
    const air_passage_data_t& side = *place.side;
    for (uint8_t i = 0; i < side.anchors_data_size; i++) {
      add(side.air_passage_anchors[i].airflow);
      add(side.air_passage_anchors[i].pressure);
    }
    add(side.min_airflow_pressure);
    add(side.max_airflow_pressure);
  }
  return values;
}

// ln's arguments: a million at random over [0.02, 600] (half uniform, half
// as many in each binade), every two-decimal airflow to 600, and every
// catalogue value with its neighbours.
inline std::vector<double> log_arguments(const catalogue_index_t& index) {
  arguments_t random(0x6c6f67);
  std::vector<double> xs;
  xs.reserve(1100000);
  for (int i = 0; i < 500000; i++) xs.push_back(random.uniform(0.02, 600.0));
  for (int i = 0; i < 500000; i++) xs.push_back(random.uniform_bits(0.02, 600.0));
  for (int hundredths = 2; hundredths <= 60000; hundredths++) xs.push_back(hundredths / 100.0);
  for (const double v : catalogue_values_and_neighbours(index)) xs.push_back(v);
  return xs;
}

// e^'s arguments: a million at random over [-4, 4] (three quarters
// uniform, a quarter as many in each binade of either sign), and the
// logarithm of every catalogue pressure (the e^ of an anchor's own
// logarithm) with its neighbours.
inline std::vector<double> exp_arguments(const catalogue_index_t& index) {
  arguments_t random(0x657870);
  std::vector<double> xs;
  xs.reserve(1100000);
  for (int i = 0; i < 750000; i++) xs.push_back(random.uniform(-4.0, 4.0));
  for (int i = 0; i < 250000; i++) {
    const double x = random.uniform_bits(0x1p-54, 4.0);
    xs.push_back(random.next() & 1 ? -x : x);
  }
  for (const double v : catalogue_values_and_neighbours(index)) {
    double x = cr_math::log(v);
    xs.push_back(x);
    for (int i = 0; i < 4; i++) xs.push_back(x = std::nextafter(x, HUGE_VAL));
  }
  return xs;
}

}  // namespace cr_math_arguments

#endif  // TESTS_CR_MATH_ARGUMENTS_H
