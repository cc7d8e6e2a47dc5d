// Writes a recorded script of complete tests for the whole-program
// benchmark: TESTS tests cycling over every side of the catalogue, each with
// values spread over the side's accepted ranges, a repeat between tests and
// a quit at the end. With --record, for a run that keeps a test record: the
// operator's name first, and a work order and a serial number of its own in
// every test (a unit of its own: no test is a re-test).
//
// Usage: make_script TESTS [--record] > script
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"

namespace {

// A value a fraction of the way through [min, max].
double within(double min, double max, double fraction) { return min + (max - min) * fraction; }

}  // namespace

int main(int argc, char** argv) {
  const bool record = argc == 3 && std::strcmp(argv[2], "--record") == 0;
  const long tests = argc == 2 || record ? std::strtol(argv[1], nullptr, 10) : 0;
  if (tests < 1) {
    std::fprintf(stderr, "usage: %s TESTS [--record] > script\n", argv[0]);
    return 2;
  }
  if (record) std::puts("Bench Operator");
  long written = 0;
  for (long round = 0; written < tests; round++) {
    const double fraction = static_cast<double>(round % 97) / 96.0;
    for_each_side(program_catalogue, [&](const catalogue_place_t& place) {
      if (written == tests) return;
      const air_passage_data_t& side = *place.side;
      std::printf("%s%d\n%d\n", written > 0 ? "r\n" : "", place.unit_index + 1,
                  place.part_number_index + 1);
      if (record) std::printf("WO-%06ld\nSN-%06ld\n", written + 1, written + 1);
      std::printf("%d\n", place.side_index + 1);
      std::printf("%.3f\n", within(first_airflow(side), last_airflow(side), fraction));
      std::printf("%.3f\n",
                  within(side.min_airflow_pressure, side.max_airflow_pressure, 1 - fraction));
      if (side.recalculated_required)
        std::printf("%.2f\n%.2f\n",
                    within(side.min_barometric_pressure, side.max_barometric_pressure, fraction),
                    within(side.min_airflow_temperature, side.max_airflow_temperature, fraction));
      written++;
    });
  }
  std::puts("q");
  return 0;
}
