// The method's rules: each one's words, then the code that applies them,
// step for step in the order the words give. The constants are in method.h.
#include "vantrel/method.h"

#include <iterator>
#include <string_view>

#include "vantrel/cr_math.h"
// Last: the functions after it keep every a*b+c as two roundings.
#include "vantrel/uncontracted.h"

namespace {

constexpr char DENSITY_CORRECTION[] =
    "On a side with density correction the static inlet pressure P goes to hPa by its unit's "
    "conversion and is corrected as Pc = P x ((F x (B + H x P)) / (K + T)), with B the "
    "barometric pressure in MBAR and T the air temperature in C, in this order: H x P, "
    "B + (H x P), K + T, F x (B + H x P), that divided by (K + T), P times that. Pc goes back "
    "to the side's unit by the conversion from hPa and is the pressure judged.";

}  // namespace

constexpr char METHOD_CORRECTION_FORMULA[] = "Pc = P x ((F x (B + H x P)) / (K + T))";
static_assert(std::string_view(DENSITY_CORRECTION).find(METHOD_CORRECTION_FORMULA) !=
                  std::string_view::npos,
              "the formula shown apart is the one the rule's words give");

namespace {

// One conversion step of a pressure.
double convert_pressure(method_step_t step, double constant, double pressure) {
  return step == METHOD_MULTIPLY ? constant * pressure : pressure / constant;
}

// The correction of a pressure in hPa.
double correct_hpa(const method_t& method, double p, double b, double t) {
  const double share = method.pressure_share * p;
  const double density_pressure = b + share;
  const double kelvin = method.kelvin_offset + t;
  const double ratio = (method.density_factor * density_pressure) / kelvin;
  return p * ratio;
}

constexpr char INTERPOLATION[] =
    "The limit at airflow x on the side's curve: at an anchor's airflow, that anchor's pressure "
    "as tabulated; between neighbouring anchors (x1, y1) and (x2, y2), "
    "y = e^(((ln y2 - ln y1) x (ln x - ln x1)) / (ln x2 - ln x1) + ln y1), in this order; "
    "below the first anchor the first anchor's pressure, above the last the last's.";

// The interpolation; -1 when no segment holds the airflow (a not-a-number).
double interpolate_curve(const airflow_to_pressure_anchors_data_t* anchors, uint8_t n, double x) {
  if (anchors[0].airflow >= x) return anchors[0].pressure;
  if (x >= anchors[n - 1].airflow) return anchors[n - 1].pressure;
  for (uint8_t i = 0; i + 1 < n; i++) {
    const airflow_to_pressure_anchors_data_t& low = anchors[i];
    const airflow_to_pressure_anchors_data_t& high = anchors[i + 1];
    if (!(low.airflow <= x && x <= high.airflow)) continue;
    // The segment that ends on an inner anchor holds it, but the formula
    // gives its pressure only to within a unit in the last place, either
    // way: a unit measured at the manual's own limit would fail.
    if (x == high.airflow) return high.pressure;
    const double log_x = cr_math::log(x);
    const double log_x1 = cr_math::log(low.airflow);
    const double log_x2 = cr_math::log(high.airflow);
    const double log_y1 = cr_math::log(low.pressure);
    const double log_y2 = cr_math::log(high.pressure);
    const double log_y = ((log_y2 - log_y1) * (log_x - log_x1)) / (log_x2 - log_x1) + log_y1;
    return cr_math::exp(log_y);
  }
  return -1.0;
}

constexpr char ROUNDING[] =
    "Every ln and e^ correctly rounded: the double nearest the exact value, ties to even. Every "
    "other step one IEEE 754 binary64 operation rounded to nearest, ties to even, without fused "
    "multiply-add. The same bits on every build and processor.";

constexpr char VERDICT[] =
    "PASSED when the limit is at least the judged pressure (the corrected pressure on a side "
    "with density correction, the typed static inlet pressure otherwise), compared in full as "
    "doubles, not as printed; otherwise FAILED.";

// A conversion to hectopascals, by its step.
method_term_t to_hpa_term(const char* unit, method_step_t step, double value) {
  return step == METHOD_MULTIPLY
             ? method_term_t{"to_hpa_factor", unit, value, "P in hPa = P in the unit x this value"}
             : method_term_t{"to_hpa_divisor", unit, value,
                             "P in hPa = P in the unit / this value"};
}

// A conversion from hectopascals, by its step.
method_term_t from_hpa_term(const char* unit, method_step_t step, double value) {
  return step == METHOD_MULTIPLY ? method_term_t{"from_hpa_factor", unit, value,
                                                 "Pc in the unit = Pc in hPa x this value"}
                                 : method_term_t{"from_hpa_divisor", unit, value,
                                                 "Pc in the unit = Pc in hPa / this value"};
}

}  // namespace

void method_terms(const method_t& method, method_terms_t* terms) {
  const char* kpa = pressure_unit_name(KPA);
  const char* psig = pressure_unit_name(PSIG);
  const method_term_t all[] = {
      to_hpa_term(kpa, method.kpa.to_hpa_step, method.kpa.to_hpa),
      from_hpa_term(kpa, method.kpa.from_hpa_step, method.kpa.from_hpa),
      to_hpa_term(psig, method.psig.to_hpa_step, method.psig.to_hpa),
      from_hpa_term(psig, method.psig.from_hpa_step, method.psig.from_hpa),
      {"pressure_share", nullptr, method.pressure_share,
       "H: the share of the static inlet pressure P (hPa) added to the barometric pressure B"},
      {"kelvin_offset", nullptr, method.kelvin_offset,
       "K: added to the air temperature T in C, in K"},
      {"density_factor", nullptr, method.density_factor, "F: the density factor, in K per hPa"},
  };
  static_assert(std::size(all) == METHOD_TERM_COUNT);
  for (std::size_t i = 0; i < METHOD_TERM_COUNT; i++) (*terms)[i] = all[i];
}

// In the order the catalogue CSV lists them.
constexpr method_rule_t METHOD_RULES[METHOD_RULE_COUNT] = {
    {"density_correction", DENSITY_CORRECTION},
    {"interpolation", INTERPOLATION},
    {"rounding", ROUNDING},
    {"verdict", VERDICT},
};

double method_limit(const air_passage_data_t& side, double airflow) noexcept {
  return interpolate_curve(side.air_passage_anchors, side.anchors_data_size, airflow);
}

double method_corrected_pressure(const method_t& method, const air_passage_data_t& side,
                                 double pressure, double barometric_pressure,
                                 double air_temperature) noexcept {
  const method_conversion_t& conversion = method_conversion(method, side.airflow_pressure_unit);
  const double hpa = convert_pressure(conversion.to_hpa_step, conversion.to_hpa, pressure);
  const double corrected = correct_hpa(method, hpa, barometric_pressure, air_temperature);
  return convert_pressure(conversion.from_hpa_step, conversion.from_hpa, corrected);
}

bool method_passed(double limit, double judged_pressure) noexcept {
  // An unordered comparison (a not-a-number) fails too.
  return limit >= judged_pressure;
}
