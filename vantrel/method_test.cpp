// The method against the manual's constants, each constant against the
// digest and the evaluation, and each rule's words against an example that
// the evaluation gives, worked out here step by step as the words say.
#include "vantrel/method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/evaluate.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/cr_math.h"

namespace {

// A side of the program's catalogue by its menu numbers, from 1.
const air_passage_data_t& side_at(int unit, int part_number, int side) {
  return program_catalogue.units[unit - 1]
      .heat_exchanger_type_data[part_number - 1]
      .air_passages_data[side - 1];
}

// 21-50-14, 182820-1: a corrected KPA side and a corrected PSIG side.
const air_passage_data_t& kpa_side() { return side_at(1, 1, 1); }
const air_passage_data_t& psig_side() { return side_at(1, 1, 2); }

const char* words_of(const char* rule) {
  for (const method_rule_t& r : METHOD_RULES)
    if (std::strcmp(r.name, rule) == 0) return r.words;
  return "";
}

std::string digest_of(const method_t& method) {
  char hex[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, hex, method);
  return hex;
}

// The constants as the maintenance manual gives them.
TEST(Method, HoldsTheManualsConstants) {
  ASSERT_EQ(kpa_side().airflow_pressure_unit, KPA);
  ASSERT_EQ(psig_side().airflow_pressure_unit, PSIG);
  EXPECT_EQ(BENCH_METHOD.kpa.to_hpa_step, METHOD_MULTIPLY);
  EXPECT_EQ(BENCH_METHOD.kpa.to_hpa, 10.0);
  EXPECT_EQ(BENCH_METHOD.kpa.from_hpa_step, METHOD_DIVIDE);
  EXPECT_EQ(BENCH_METHOD.kpa.from_hpa, 10.0);
  EXPECT_EQ(BENCH_METHOD.psig.to_hpa_step, METHOD_MULTIPLY);
  EXPECT_EQ(BENCH_METHOD.psig.to_hpa, 68.9476);
  EXPECT_EQ(BENCH_METHOD.psig.from_hpa_step, METHOD_MULTIPLY);
  EXPECT_EQ(BENCH_METHOD.psig.from_hpa, 0.0145038);
  EXPECT_EQ(BENCH_METHOD.pressure_share, 0.5);
  EXPECT_EQ(BENCH_METHOD.kelvin_offset, 273.2);
  EXPECT_EQ(BENCH_METHOD.density_factor, 0.28443);
}

// Whatever part of the method changes, the digest and the evaluation of a
// corrected reading change with it.
TEST(Method, EveryConstantChangesTheDigestAndTheEvaluation) {
  const struct {
    const char* what;
    void (*change)(method_t*);
    const air_passage_data_t& side;
  } changes[] = {
      {"KPA to hPa", [](method_t* m) { m->kpa.to_hpa = 10.01; }, kpa_side()},
      {"KPA to hPa's step", [](method_t* m) { m->kpa.to_hpa_step = METHOD_DIVIDE; }, kpa_side()},
      {"hPa to KPA", [](method_t* m) { m->kpa.from_hpa = 10.01; }, kpa_side()},
      {"hPa to KPA's step", [](method_t* m) { m->kpa.from_hpa_step = METHOD_MULTIPLY; },
       kpa_side()},
      {"PSIG to hPa", [](method_t* m) { m->psig.to_hpa = 68.95; }, psig_side()},
      {"hPa to PSIG", [](method_t* m) { m->psig.from_hpa = 0.0145; }, psig_side()},
      {"hPa to PSIG's step", [](method_t* m) { m->psig.from_hpa_step = METHOD_DIVIDE; },
       psig_side()},
      {"H", [](method_t* m) { m->pressure_share = 0.51; }, kpa_side()},
      {"K", [](method_t* m) { m->kelvin_offset = 273.15; }, kpa_side()},
      {"F", [](method_t* m) { m->density_factor = 0.30; }, kpa_side()},
  };
  const std::string bench_digest = digest_of(BENCH_METHOD);
  for (const auto& c : changes) {
    method_t changed = BENCH_METHOD;
    c.change(&changed);
    EXPECT_NE(digest_of(changed), bench_digest) << c.what;
    EXPECT_NE(method_corrected_pressure(changed, c.side, 1.05, 1003.0, 22.0),
              method_corrected_pressure(BENCH_METHOD, c.side, 1.05, 1003.0, 22.0))
        << c.what;
  }
  char program_digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, program_digest);
  EXPECT_EQ(bench_digest, program_digest) << "the program's digest is the bench method's";
}

// The words of the density correction, step by step as they say.
TEST(Method, DensityCorrectionIsAsItsWordsSay) {
  const char* words = words_of("density_correction");
  EXPECT_NE(std::strstr(words, "Pc = P x ((F x (B + H x P)) / (K + T))"), nullptr) << words;
  EXPECT_NE(std::strstr(words,
                        "H x P, B + (H x P), K + T, F x (B + H x P), that divided by "
                        "(K + T), P times that"),
            nullptr)
      << words;
  const struct {
    const air_passage_data_t& side;
    double p, b, t;
    const char* printed;
  } cases[] = {
      // The reading whose printed verdict a changed F turns to FAILED.
      {kpa_side(), 1.05, 1003.0, 22.0, "1.02"},
      // Two readings whose corrected pressure in hPa gives another double
      // divided by 10 than multiplied by 0.1: the step back to KPA is held.
      {kpa_side(), 1.5, 1013.25, 20.0, "1.49"},
      {kpa_side(), 1.7, 1013.25, 20.0, "1.69"},
      {psig_side(), 7.5, 850.0, 35.0, "7.67"},
  };
  for (const auto& c : cases) {
    const bool kpa = c.side.airflow_pressure_unit == KPA;
    const double p = kpa ? 10.0 * c.p : 68.9476 * c.p;
    const double h_p = 0.5 * p;
    const double b_h_p = c.b + h_p;
    const double k_t = 273.2 + c.t;
    const double f_b_h_p = 0.28443 * b_h_p;
    const double ratio = f_b_h_p / k_t;
    const double pc = p * ratio;
    const evaluation_t e = evaluate(c.side, 100.0, c.p, c.b, c.t);
    EXPECT_EQ(e.corrected, kpa ? pc / 10.0 : 0.0145038 * pc) << c.p;
    char printed[32];
    (void)std::snprintf(printed, sizeof printed, "%.2f", e.corrected);
    EXPECT_STREQ(printed, c.printed);
  }
}

// The words of the interpolation: the anchors' own values, the log-log
// line between them, the ends outside.
TEST(Method, InterpolationIsAsItsWordsSay) {
  const char* words = words_of("interpolation");
  EXPECT_NE(std::strstr(words,
                        "y = e^(((ln y2 - ln y1) x (ln x - ln x1)) / (ln x2 - ln x1) + "
                        "ln y1)"),
            nullptr)
      << words;
  EXPECT_NE(std::strstr(words, "at an anchor's airflow, that anchor's pressure as tabulated"),
            nullptr);
  const air_passage_data_t& side = kpa_side();
  const airflow_to_pressure_anchors_data_t* a = side.air_passage_anchors;
  const uint8_t n = side.anchors_data_size;
  for (uint8_t i = 0; i < n; i++) EXPECT_EQ(method_limit(side, a[i].airflow), a[i].pressure);
  EXPECT_EQ(method_limit(side, a[0].airflow / 2), a[0].pressure);
  EXPECT_EQ(method_limit(side, a[n - 1].airflow * 2), a[n - 1].pressure);
  for (uint8_t i = 0; i + 1 < n; i++) {
    const double x = (a[i].airflow + a[i + 1].airflow) / 2;
    const double ln_y1 = cr_math::log(a[i].pressure);
    const double ln_y2 = cr_math::log(a[i + 1].pressure);
    const double ln_x = cr_math::log(x);
    const double ln_x1 = cr_math::log(a[i].airflow);
    const double ln_x2 = cr_math::log(a[i + 1].airflow);
    const double y = cr_math::exp(((ln_y2 - ln_y1) * (ln_x - ln_x1)) / (ln_x2 - ln_x1) + ln_y1);
    EXPECT_EQ(evaluate(side, x).limit, y) << x;
  }
}

// The words of the rounding: the one reading on which the C libraries'
// own ln and e^ once gave opposite verdicts, to the correctly rounded bit
// (worked out with MPFR at 200 bits).
TEST(Method, RoundingIsAsItsWordsSay) {
  EXPECT_NE(std::strstr(words_of("rounding"), "Every ln and e^ correctly rounded"), nullptr);
  const air_passage_data_t& side = side_at(5, 1, 1);
  ASSERT_STREQ(side.air_passage_description, "Cold Air Side");
  EXPECT_EQ(evaluate(side, 65.35).limit, 0.8951247669210503);
}

// The words of the verdict: at least the judged pressure, in full.
TEST(Method, VerdictIsAsItsWordsSay) {
  const char* words = words_of("verdict");
  EXPECT_NE(std::strstr(words, "PASSED when the limit is at least the judged pressure"), nullptr);
  EXPECT_NE(std::strstr(words, "compared in full"), nullptr);
  const double limit = 0.8951247669210503;
  EXPECT_TRUE(method_passed(limit, limit));
  EXPECT_TRUE(method_passed(limit, std::nextafter(limit, 0.0)));
  EXPECT_FALSE(method_passed(limit, std::nextafter(limit, 1.0)));  // both print 0.90
  EXPECT_FALSE(method_passed(limit, std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
