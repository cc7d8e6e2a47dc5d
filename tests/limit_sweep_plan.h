// The limit sweep's plan: which airflows of which sides it runs through the
// program, the same on every run. The sweep test runs them; the README test
// counts them.
#ifndef TESTS_LIMIT_SWEEP_PLAN_H
#define TESTS_LIMIT_SWEEP_PLAN_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/catalogue_walk.h"

namespace limit_sweep {

struct sweep_case_t {
  catalogue_place_t place;
  double airflow;
};

// The sides whose every two-decimal airflow is swept: where the C
// libraries' ln and e^ disagreed most, and the side of the verdict that
// once flipped between the builds.
inline bool two_decimal_side(const catalogue_place_t& place) {
  const std::string part_number = place.part_number->part_number_description;
  const std::string side = place.side->air_passage_description;
  return (part_number == "2342176-1" && side == "Cold Air Side") ||
         (part_number == "968B0000-01" && side == "Cold Air Side");
}

// A fraction in [0, 1) from a small generator of fixed start (splitmix64),
// so that every run sweeps the same airflows and a failure repeats.
inline double next_fraction(uint64_t* state) {
  uint64_t z = (*state += 0x9e3779b97f4a7c15U);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9U;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebU;
  return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
}

// Every side of the index at random airflows, at each anchor and both its
// neighbours, and on the two-decimal sides at every two-decimal airflow.
inline std::vector<sweep_case_t> sweep_cases(const catalogue_index_t& index) {
  std::vector<sweep_case_t> cases;
  uint64_t random = 0x7377656570;
  for (const catalogue_place_t& place : sides_of(index)) {
    const airflow_to_pressure_anchors_data_t* curve = place.side->air_passage_anchors;
    const uint8_t n = place.side->anchors_data_size;
    const double first = curve[0].airflow, last = curve[n - 1].airflow;
    for (int i = 0; i < 30; i++) {
      cases.push_back({place, first + (last - first) * next_fraction(&random)});
    }
    for (uint8_t k = 0; k < n; k++) {
      const double a = curve[k].airflow;
      cases.push_back({place, a});
      if (k > 0) cases.push_back({place, std::nextafter(a, 0.0)});
      if (k + 1 < n) cases.push_back({place, std::nextafter(a, HUGE_VAL)});
    }
    if (two_decimal_side(place))
      for (long hundredths = std::lround(first * 100); hundredths <= std::lround(last * 100);
           hundredths++)
        cases.push_back({place, static_cast<double>(hundredths) / 100.0});
  }
  return cases;
}

}  // namespace limit_sweep

#endif  // TESTS_LIMIT_SWEEP_PLAN_H
