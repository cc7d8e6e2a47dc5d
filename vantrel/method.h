// The method: everything besides the catalogue's tables that turns a test's
// readings into a verdict. The constants of the pressure conversions and of
// the density correction have their one definition here, and the rules
// (correction, interpolation, rounding, verdict) have their words in
// method.cpp beside the code that applies them. The evaluation reads both,
// the catalogue CSV writes both, so the catalogue's digest covers the whole
// method: a changed constant or rule text is a different digest.
//
// Assumptions: the functions run at round to nearest with no flush to zero
// (get_pressure_drop holds that setting around them); every step is one
// IEEE binary64 operation, in the order the rules' words give, none fused
// with the next (method.cpp forbids it through vantrel/uncontracted.h).
#ifndef VANTREL_METHOD_H
#define VANTREL_METHOD_H

#include <cstddef>
#include <cstdint>

#include "vantrel/catalogue.h"

// How a pressure goes to hectopascals or back: one multiplication or one
// division by the constant. Which one is part of the method: x / 10 and
// x * 0.1 are not the same double for every x.
enum method_step_t : uint8_t { METHOD_MULTIPLY, METHOD_DIVIDE };

struct method_conversion_t {
  method_step_t to_hpa_step;
  double to_hpa;
  method_step_t from_hpa_step;
  double from_hpa;
};

// The constants, named as in the correction's formula
//   Pc = P x ((F x (B + H x P)) / (K + T))
// with P the static inlet pressure and Pc the corrected one in hPa, B the
// barometric pressure in MBAR (equal to hPa) and T the air temperature in C.
struct method_t {
  method_conversion_t kpa;   // KPA <-> hPa
  method_conversion_t psig;  // PSIG <-> hPa
  double pressure_share;     // H: the share of the static inlet pressure added to B
  double kelvin_offset;      // K: C to kelvin
  double density_factor;     // F: K per hPa, the density ratio to the manual's reference air
};

// The bench's method. The factor back from PSIG is the bench's own
// 0.0145038, not the reciprocal of 68.9476.
constexpr method_t BENCH_METHOD = {
    {METHOD_MULTIPLY, 10.0, METHOD_DIVIDE, 10.0},
    {METHOD_MULTIPLY, 68.9476, METHOD_MULTIPLY, 0.0145038},
    0.5,
    273.2,
    0.28443,
};

static_assert(BENCH_METHOD.kpa.to_hpa > 0.0 && BENCH_METHOD.kpa.from_hpa > 0.0 &&
                  BENCH_METHOD.psig.to_hpa > 0.0 && BENCH_METHOD.psig.from_hpa > 0.0,
              "a conversion by zero or a negative factor loses the pressure");
static_assert(BENCH_METHOD.pressure_share > 0.0 && BENCH_METHOD.kelvin_offset > 0.0 &&
                  BENCH_METHOD.density_factor > 0.0,
              "the correction's constants are positive");

// The conversion of the unit's pressures.
constexpr const method_conversion_t& method_conversion(const method_t& method,
                                                       airflow_pressure_unit_t unit) {
  return unit == KPA ? method.kpa : method.psig;
}

// One constant of the method, as the catalogue CSV and the sheet list it:
// its name, the pressure unit it converts (nullptr for the correction's),
// its value, and what it does, in ASCII.
struct method_term_t {
  const char* name;
  const char* pressure_unit;
  double value;
  const char* words;
};

constexpr std::size_t METHOD_TERM_COUNT = 7;
using method_terms_t = method_term_t[METHOD_TERM_COUNT];

// The method's constants, conversions first, then H, K and F.
void method_terms(const method_t& method, method_terms_t* terms);

// One rule of the method: a name for the CSV and its words, in ASCII.
struct method_rule_t {
  const char* name;
  const char* words;
};

constexpr std::size_t METHOD_RULE_COUNT = 4;
extern const method_rule_t METHOD_RULES[METHOD_RULE_COUNT];

// The correction's formula alone, as the density correction rule's words
// write it (method.cpp holds the two alike), for a page that shows it set
// apart.
extern const char METHOD_CORRECTION_FORMULA[];

// The limit at the airflow on the side's curve (the interpolation rule).
double method_limit(const air_passage_data_t& side, double airflow) noexcept;

// The static inlet pressure, in the side's unit, corrected for air density
// at the barometric pressure (MBAR) and air temperature (C) (the density
// correction rule).
double method_corrected_pressure(const method_t& method, const air_passage_data_t& side,
                                 double pressure, double barometric_pressure,
                                 double air_temperature) noexcept;

// The verdict rule: true for PASSED.
bool method_passed(double limit, double judged_pressure) noexcept;

#endif  // VANTREL_METHOD_H
