// ln and e^ tests: the program's own functions held to MPFR, which rounds
// correctly by construction, over every argument the catalogue can produce,
// every published hard-to-round argument (tests/hard_cases/) and random
// ones; each of their paths held to the error bound it claims; their tables
// held to MPFR entry by entry. The Windows build has no MPFR: it is held to
// the tables of arguments and MPFR's results that the Linux build's tests
// write when VANTREL_CR_MATH_TABLES names a folder (make test-windows does
// so), and reads the hard-to-round arguments from the same files, under
// Wine, as the Linux test does.
#include "vantrel/cr_math.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ios>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "tests/cr_math_arguments.h"
#include "vantrel/bits.h"

#ifdef VANTREL_MPFR
#include <mpfr.h>

#include <random>

#include "vantrel/cr_math_tables.h"
#endif

namespace {

// The C library's special values: the same class (NaN, infinity, zero) and
// sign, and the same value where it is one.
TEST(CrMath, SpecialValuesAsTheCLibraryGivesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double (*own)(double);
    double (*library)(double);
    double x;
  } cases[] = {
      {"log", cr_math::log, std::log, 0.0},    {"log", cr_math::log, std::log, -0.0},
      {"log", cr_math::log, std::log, inf},    {"log", cr_math::log, std::log, -inf},
      {"log", cr_math::log, std::log, -1.0},   {"log", cr_math::log, std::log, -5e-324},
      {"log", cr_math::log, std::log, nan},    {"log", cr_math::log, std::log, 1.0},
      {"exp", cr_math::exp, std::exp, 0.0},    {"exp", cr_math::exp, std::exp, -0.0},
      {"exp", cr_math::exp, std::exp, inf},    {"exp", cr_math::exp, std::exp, -inf},
      {"exp", cr_math::exp, std::exp, nan},    {"exp", cr_math::exp, std::exp, 710.0},
      {"exp", cr_math::exp, std::exp, 1e300},  {"exp", cr_math::exp, std::exp, -746.0},
      {"exp", cr_math::exp, std::exp, -1e300}, {"exp", cr_math::exp, std::exp, 5e-324},
  };
  for (const auto& c : cases) {
    const double own = c.own(c.x), library = c.library(c.x);
    SCOPED_TRACE(testing::Message() << c.name << "(" << c.x << ") = " << own);
    EXPECT_EQ(std::isnan(own), std::isnan(library));
    if (!std::isnan(library)) {
      EXPECT_EQ(own, library);
      EXPECT_EQ(std::signbit(own), std::signbit(library));
    }
  }
}

// Arguments whose result lies so close to a rounding boundary that neither
// the fast nor the double-double path can decide it: the last path does.
// e^x for an odd multiple of 2^-53 (above 1) or of 2^-54 (below) is 1 + x,
// a midpoint, plus x^2/2; 0x1.9e9cbbfd6080bp-31 is the hardest argument of
// e^ known, 2^-112 away; ln(1 - 2^-52) lies 2^-105 beyond a midpoint.
TEST(CrMath, ArgumentsNextToAMidpointAreDecidedByTheLastPath) {
  const struct {
    bool exp;
    double x, expected;
  } cases[] = {
      {true, 0x1p-53, 0x1.0000000000001p+0},
      {true, 0x1.8p-52, 0x1.0000000000002p+0},
      {true, -0x1p-54, 0x1p+0},
      {true, -0x1.8p-53, 0x1.fffffffffffffp-1},
      {true, 0x1.9e9cbbfd6080bp-31, 0x1.000000033d398p+0},
      {false, 0x1.ffffffffffffep-1, -0x1.0000000000001p-52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.exp ? "exp(" : "log(") << std::hexfloat << c.x << ")");
    const cr_math::detail::estimate_t fast =
        c.exp ? cr_math::detail::exp_fast(c.x) : cr_math::detail::log_fast(c.x);
    const cr_math::detail::estimate_t dd =
        c.exp ? cr_math::detail::exp_double_double(c.x) : cr_math::detail::log_double_double(c.x);
    EXPECT_FALSE(cr_math::detail::decides(fast));
    EXPECT_FALSE(cr_math::detail::decides(dd));
    EXPECT_EQ(bits_of(c.exp ? cr_math::exp(c.x) : cr_math::log(c.x)), bits_of(c.expected));
  }
}

// The scope sets rounding to nearest and keeps subnormals, whatever it
// finds, and gives the caller's setting back.
TEST(CrMath, DefaultRoundingScopeOverridesAndRestoresTheCallersSetting) {
  const double x = 0x1.87ep-1;
  const double nearest = cr_math::log(x) * 3.0;
  const unsigned before = _mm_getcsr();
  // Rounding toward +infinity, flush to zero and denormals are zero.
  const unsigned odd = (before & ~0x6000U) | 0x4000U | 0x8000U | 0x0040U;
  _mm_setcsr(odd);
  volatile double tiny = 0x1p-1060, one = 1.0;
  const double flushed = tiny * one;
  const double upward = cr_math::log(x) * 3.0;
  double scoped = 0.0, subnormal = 0.0;
  {
    const cr_math::default_rounding_scope scope;
    scoped = cr_math::log(x) * 3.0;
    subnormal = tiny * one;
  }
  const unsigned after = _mm_getcsr();
  _mm_setcsr(before);
  EXPECT_EQ(flushed, 0.0) << "the odd setting took effect";
  EXPECT_NE(upward, nearest) << "the odd setting took effect";
  EXPECT_EQ(scoped, nearest);
  EXPECT_EQ(subnormal, 0x1p-1060);
  EXPECT_EQ(after, odd);
}

// One function's arguments and correctly rounded results, as the Linux
// test writes them and the Windows test reads them.
struct reference_t {
  std::vector<double> arguments, results;
};

constexpr char TABLE_MAGIC[] = "cr_math reference table 1\n";

#if defined(_WIN32) || defined(VANTREL_MPFR)
// Whether a result is the correctly rounded one: the same bits, or a NaN
// for a NaN, whose sign and payload IEEE 754 leaves open.
bool agrees(double got, double correct) {
  return bits_of(got) == bits_of(correct) || (std::isnan(got) && std::isnan(correct));
}

// Holds f to the correctly rounded results, naming the first ten it misses.
void expect_correctly_rounded(const char* name, double (*f)(double), const reference_t& table) {
  long wrong = 0;
  for (std::size_t i = 0; i < table.arguments.size(); i++) {
    const double x = table.arguments[i], got = f(x);
    if (!agrees(got, table.results[i]) && ++wrong <= 10)
      ADD_FAILURE() << name << "(" << std::hexfloat << x << ") = " << got << ", correctly "
                    << table.results[i];
  }
  EXPECT_EQ(wrong, 0) << name << " over " << table.arguments.size() << " arguments";
}

// The table of one set of arguments ("catalogue", "hard_cases"), in the
// folder that VANTREL_CR_MATH_TABLES names, or else in the working
// directory (the Windows build's folder, where ctest runs its tests).
std::string table_path(const char* set) {
  const char* folder = std::getenv("VANTREL_CR_MATH_TABLES");
  return std::string(folder != nullptr ? folder : ".") + "/cr_math_" + set + ".table";
}

// What one line of a hard-case file is (tests/hard_cases/README.md).
enum class hard_case_line_t { COMMENT, ARGUMENT, UNREADABLE };

constexpr uint64_t SIGN_BIT = uint64_t{1} << 63;

// The double a field spells: C99 hexadecimal or decimal, inf, nan or snan
// (a signalling NaN), each with an optional sign.
bool hard_case_value(std::string_view field, double* x) {
  const bool negative = !field.empty() && field.front() == '-';
  if (!field.empty() && (negative || field.front() == '+')) field.remove_prefix(1);
  // from_chars would take a second minus sign.
  if (field.empty() || field.front() == '-') return false;
  double magnitude = std::numeric_limits<double>::signaling_NaN();
  if (field != "snan") {
    const bool hex = field.substr(0, 2) == "0x";
    if (hex) field.remove_prefix(2);
    const char* end = field.data() + field.size();
    const std::from_chars_result read = std::from_chars(
        field.data(), end, magnitude, hex ? std::chars_format::hex : std::chars_format::general);
    if (read.ec != std::errc() || read.ptr != end) return false;
  }
  // The sign set by its bit: negating would quiet a signalling NaN on some
  // processors.
  *x = double_of(bits_of(magnitude) | (negative ? SIGN_BIT : 0));
  return true;
}

// One line of a hard-case file, its argument (if it is one) into *x. A
// second field, as published a comma, a space and an errno name, says what
// the C library sets for the argument; ln and e^ here set no errno, so the
// argument counts as any other once the field is one of the two the C
// library's mathematics sets.
hard_case_line_t read_hard_case_line(std::string_view line, double* x) {
  if (!line.empty() && line.front() == '#') return hard_case_line_t::COMMENT;
  const std::size_t comma = line.find(',');
  if (comma != std::string_view::npos) {
    const std::string_view errno_name = line.substr(comma + 1);
    if (errno_name != " ERANGE" && errno_name != " EDOM") return hard_case_line_t::UNREADABLE;
    line = line.substr(0, comma);
  }
  return hard_case_value(line, x) ? hard_case_line_t::ARGUMENT : hard_case_line_t::UNREADABLE;
}

// Every argument of a hard-case file, in its order; a line that is neither
// an argument nor a comment fails the test, named by its number.
std::vector<double> hard_case_arguments(const char* name) {
  const std::string path = std::string(VANTREL_HARD_CASES) + "/" + name;
  std::ifstream in(path, std::ios::binary);
  std::vector<double> xs;
  if (!in) {
    ADD_FAILURE() << "cannot open " << path;
    return xs;
  }
  std::string line;
  for (long number = 1; std::getline(in, line); number++) {
    double x = 0.0;
    const hard_case_line_t kind = read_hard_case_line(line, &x);
    if (kind == hard_case_line_t::ARGUMENT) xs.push_back(x);
    if (kind == hard_case_line_t::UNREADABLE)
      ADD_FAILURE() << path << ":" << number << ": neither an argument nor a comment: " << line;
  }
  if (in.bad()) ADD_FAILURE() << "cannot read " << path;
  return xs;
}

// Each form of line that the hard-case files hold, and forms that they
// must not, read as their format says.
TEST(CrMath, HardCaseLinesReadAsTheirFormatSays) {
  constexpr hard_case_line_t ARGUMENT = hard_case_line_t::ARGUMENT;
  constexpr hard_case_line_t UNREADABLE = hard_case_line_t::UNREADABLE;
  const uint64_t snan = bits_of(std::numeric_limits<double>::signaling_NaN());
  const struct {
    const char* line;
    hard_case_line_t kind;
    uint64_t bits;
  } cases[] = {
      {"0x1.a6ae5142326b5p+0", ARGUMENT, 0x3ffa6ae5142326b5},
      {"+0x.fffffffffffffp-1022", ARGUMENT, 0x000fffffffffffff},
      {"-0x1p-1074", ARGUMENT, 0x8000000000000001},
      {"0x1", ARGUMENT, 0x3ff0000000000000},
      {"-0", ARGUMENT, 0x8000000000000000},
      {"-1", ARGUMENT, 0xbff0000000000000},
      {"-inf", ARGUMENT, 0xfff0000000000000},
      {"-snan", ARGUMENT, snan | SIGN_BIT},
      {"+snan", ARGUMENT, snan},
      {"-0x0p+0, ERANGE", ARGUMENT, 0x8000000000000000},
      {"# special values", hard_case_line_t::COMMENT, 0},
      {"0x1p+0, ENOENT", UNREADABLE, 0},
      {"0x1p+0,ERANGE", UNREADABLE, 0},
      {"0x1.g", UNREADABLE, 0},
      {"0x1p+0 ", UNREADABLE, 0},
      {"--1", UNREADABLE, 0},
      {"", UNREADABLE, 0},
  };
  ASSERT_EQ(snan & (uint64_t{1} << 51), 0U) << "signaling_NaN() has its quiet bit set here";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    double x = 0.0;
    EXPECT_EQ(read_hard_case_line(c.line, &x), c.kind);
    if (c.kind == ARGUMENT) {
      EXPECT_EQ(bits_of(x), c.bits);
    }
  }
}
#endif

#ifdef _WIN32

// The table the Linux build's MPFR test wrote: both functions, in order.
bool read_table(const std::string& path, reference_t* log_table, reference_t* exp_table) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char magic[sizeof TABLE_MAGIC - 1];
  bool ok = std::fread(magic, 1, sizeof magic, file) == sizeof magic &&
            std::memcmp(magic, TABLE_MAGIC, sizeof magic) == 0;
  for (reference_t* table : {log_table, exp_table}) {
    uint64_t count = 0;
    ok = ok && std::fread(&count, sizeof count, 1, file) == 1 && count < (uint64_t{1} << 24);
    for (uint64_t i = 0; ok && i < count; i++) {
      uint64_t pair[2];
      ok = std::fread(pair, sizeof pair, 1, file) == 1;
      table->arguments.push_back(double_of(pair[0]));
      table->results.push_back(double_of(pair[1]));
    }
  }
  return std::fclose(file) == 0 && ok;
}

// Whether a table holds these arguments, bit for bit, all and in order.
bool holds_arguments(const reference_t& table, const std::vector<double>& arguments) {
  return std::equal(table.arguments.begin(), table.arguments.end(), arguments.begin(),
                    arguments.end(), [](double a, double b) { return bits_of(a) == bits_of(b); });
}

TEST(CrMath, CorrectlyRoundedAsTheLinuxBuildsMpfrTableSays) {
  const std::string path = table_path("catalogue");
  reference_t log_table, exp_table;
  ASSERT_TRUE(read_table(path, &log_table, &exp_table))
      << "no reference table at " << path
      << ": make test-windows writes it with the Linux build's MPFR test";
  ASSERT_GE(log_table.arguments.size(), 1000000U);
  ASSERT_GE(exp_table.arguments.size(), 1000000U);
  ASSERT_TRUE(holds_arguments(log_table, cr_math_arguments::log_arguments(program_catalogue)))
      << path << " is not of this build's catalogue: write it again (make test-windows)";
  ASSERT_TRUE(holds_arguments(exp_table, cr_math_arguments::exp_arguments(program_catalogue)))
      << path << " is not of this build's catalogue: write it again (make test-windows)";
  expect_correctly_rounded("log", cr_math::log, log_table);
  expect_correctly_rounded("exp", cr_math::exp, exp_table);
}

// Every argument of the hard-case files, read here as the Linux test reads
// them, held to the result that the Linux build's MPFR gave for it.
TEST(CrMath, EveryPublishedHardToRoundArgumentAsTheLinuxBuildsMpfrTableSays) {
  const std::string path = table_path("hard_cases");
  reference_t log_table, exp_table;
  ASSERT_TRUE(read_table(path, &log_table, &exp_table))
      << "no reference table at " << path
      << ": make test-windows writes it with the Linux build's MPFR test";
  ASSERT_TRUE(holds_arguments(log_table, hard_case_arguments("log.wc")))
      << path << " is not of log.wc as it is now: write it again (make test-windows)";
  ASSERT_TRUE(holds_arguments(exp_table, hard_case_arguments("exp.wc")))
      << path << " is not of exp.wc as it is now: write it again (make test-windows)";
  expect_correctly_rounded("log", cr_math::log, log_table);
  expect_correctly_rounded("exp", cr_math::exp, exp_table);
}

#endif  // _WIN32

#ifdef VANTREL_MPFR

// MPFR with binary64's exponent range, so that mpfr_subnormalize rounds a
// subnormal result as a double holds it; the default range comes back at
// the end.
class binary64_range {
 public:
  binary64_range() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    (void)mpfr_set_emin(-1073);
    (void)mpfr_set_emax(1024);
  }
  ~binary64_range() {
    (void)mpfr_set_emin(emin_);
    (void)mpfr_set_emax(emax_);
  }
  binary64_range(const binary64_range&) = delete;
  binary64_range& operator=(const binary64_range&) = delete;

 private:
  mpfr_exp_t emin_, emax_;
};

using mpfr_function = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// f(x) correctly rounded to a double, by MPFR (inside a binary64_range).
double correctly_rounded(mpfr_function f, double x) {
  mpfr_t a, y;
  mpfr_init2(a, 53);
  mpfr_init2(y, 53);
  (void)mpfr_set_d(a, x, MPFR_RNDN);
  const int inexact = f(y, a, MPFR_RNDN);
  (void)mpfr_subnormalize(y, inexact, MPFR_RNDN);
  const double r = mpfr_get_d(y, MPFR_RNDN);
  mpfr_clear(a);
  mpfr_clear(y);
  return r;
}

using cr_math_arguments::arguments_t;

// Writes the reference table for the Windows build's test.
void write_table(const std::string& path, const reference_t& log_table,
                 const reference_t& exp_table) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(TABLE_MAGIC, sizeof TABLE_MAGIC - 1);
  for (const reference_t* table : {&log_table, &exp_table}) {
    const uint64_t count = table->arguments.size();
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    for (std::size_t i = 0; i < count; i++) {
      const uint64_t pair[2] = {bits_of(table->arguments[i]), bits_of(table->results[i])};
      out.write(reinterpret_cast<const char*>(pair), sizeof pair);
    }
  }
  out.close();
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// Holds f to MPFR on every argument and keeps MPFR's results.
reference_t hold_to_mpfr(const char* name, double (*f)(double), mpfr_function reference,
                         const std::vector<double>& arguments) {
  const binary64_range range;
  reference_t table{arguments, {}};
  for (const double x : arguments) table.results.push_back(correctly_rounded(reference, x));
  expect_correctly_rounded(name, f, table);
  return table;
}

// Writes a set's table for the Windows build's test, when asked to.
void write_table_if_asked(const char* set, const reference_t& log_table,
                          const reference_t& exp_table) {
  if (std::getenv("VANTREL_CR_MATH_TABLES") != nullptr)
    write_table(table_path(set), log_table, exp_table);
}

TEST(CrMath, CorrectlyRoundedOnEveryArgumentTheCatalogueCanProduce) {
  const reference_t log_table = hold_to_mpfr("log", cr_math::log, mpfr_log,
                                             cr_math_arguments::log_arguments(program_catalogue));
  const reference_t exp_table = hold_to_mpfr("exp", cr_math::exp, mpfr_exp,
                                             cr_math_arguments::exp_arguments(program_catalogue));
  write_table_if_asked("catalogue", log_table, exp_table);
}

// Every published hard-to-round argument (tests/hard_cases/): the results
// that lie closest to a rounding boundary, where a path that claims a
// tighter error bound than it keeps rounds wrong first.
TEST(CrMath, CorrectlyRoundedOnEveryPublishedHardToRoundArgument) {
  const reference_t log_table =
      hold_to_mpfr("log", cr_math::log, mpfr_log, hard_case_arguments("log.wc"));
  const reference_t exp_table =
      hold_to_mpfr("exp", cr_math::exp, mpfr_exp, hard_case_arguments("exp.wc"));
  write_table_if_asked("hard_cases", log_table, exp_table);
}

// Beyond the catalogue's ranges: every positive double for ln (subnormals
// included, as many in each binade), and for e^ everything from below the
// smallest subnormal result to beyond the largest finite one.
TEST(CrMath, CorrectlyRoundedBeyondTheCatalogueRanges) {
  arguments_t random(0x77696465);
  std::vector<double> logs, exps;
  for (int i = 0; i < 100000; i++)
    logs.push_back(random.uniform_bits(5e-324, 1.7976931348623157e308));
  for (int i = 0; i < 50000; i++) exps.push_back(random.uniform(-746.0, 710.0));
  for (int i = 0; i < 10000; i++) exps.push_back(random.uniform(-745.2, -707.0));
  for (int i = 0; i < 10000; i++) exps.push_back(random.uniform(707.0, 709.8));
  for (int i = 0; i < 30000; i++) {
    const double x = random.uniform_bits(0x1p-60, 746.0);
    exps.push_back(random.next() & 1 ? -x : x);
  }
  (void)hold_to_mpfr("log", cr_math::log, mpfr_log, logs);
  (void)hold_to_mpfr("exp", cr_math::exp, mpfr_exp, exps);
}

// f(x) at 400 bits, or at the precision given.
struct exact_t {
  mpfr_t value;
  exact_t(mpfr_function f, double x, mpfr_prec_t precision = 400) {
    mpfr_init2(value, precision);
    mpfr_t a;
    mpfr_init2(a, 53);
    (void)mpfr_set_d(a, x, MPFR_RNDN);
    (void)f(value, a, MPFR_RNDN);
    mpfr_clear(a);
  }
  ~exact_t() { mpfr_clear(value); }
  exact_t(const exact_t&) = delete;
  exact_t& operator=(const exact_t&) = delete;
};

// |estimate - exact| over the estimate's error bound.
double error_over_bound(const exact_t& exact, const cr_math::detail::estimate_t& e) {
  mpfr_t v;
  mpfr_init2(v, 400);
  (void)mpfr_set_d(v, e.hi, MPFR_RNDN);
  (void)mpfr_add_d(v, v, e.lo, MPFR_RNDN);
  (void)mpfr_mul_2si(v, v, e.scale, MPFR_RNDN);
  (void)mpfr_sub(v, v, exact.value, MPFR_RNDN);
  (void)mpfr_abs(v, v, MPFR_RNDN);
  (void)mpfr_div_d(v, v, e.error, MPFR_RNDN);
  (void)mpfr_div_2si(v, v, e.scale, MPFR_RNDN);
  const double ratio = mpfr_get_d(v, MPFR_RNDU);
  mpfr_clear(v);
  return ratio;
}

// |estimate - exact| over the estimate's error bound, and its error bound
// over |exact|, for the fixed-point path.
void fixed_errors(const exact_t& exact, const cr_math::detail::fixed_estimate_t& e,
                  double* error_over_bound, double* relative_bound) {
  mpfr_t v, limb, bound;
  mpfr_inits2(400, v, limb, bound, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_zero(v, 1);
  for (int i = 0; i < cr_math::detail::FIXED_LIMBS; i++) {
    (void)mpfr_set_ui_2exp(limb, e.magnitude[i], mpfr_exp_t{32} * i + e.scale - 256, MPFR_RNDN);
    (void)mpfr_add(v, v, limb, MPFR_RNDN);
  }
  if (e.negative) (void)mpfr_neg(v, v, MPFR_RNDN);
  (void)mpfr_set_ui_2exp(bound, e.error_units, e.scale - 256, MPFR_RNDN);
  (void)mpfr_sub(v, v, exact.value, MPFR_RNDN);
  (void)mpfr_abs(v, v, MPFR_RNDN);
  (void)mpfr_div(v, v, bound, MPFR_RNDU);
  *error_over_bound = mpfr_get_d(v, MPFR_RNDU);
  (void)mpfr_abs(v, exact.value, MPFR_RNDN);
  (void)mpfr_div(bound, bound, v, MPFR_RNDU);
  *relative_bound = mpfr_get_d(bound, MPFR_RNDU);
  mpfr_clears(v, limb, bound, static_cast<mpfr_ptr>(nullptr));
}

// The largest error over bound seen, and where.
struct worst_t {
  double ratio = 0.0, x = 0.0;
  void see(double r, double at) {
    if (!(r <= ratio)) {
      ratio = r;
      x = at;
    }
  }
};

// Both sides of the bits where ln's reduction of x = 2^k m changes k
// (every k) or the interval of m (all 128 of them at every 64th k, and at
// the least k whose edges are all normal): the fast path's error grows
// with |k|, through k ln 2's parts, and with |z| = |m r - 1|, which is
// largest at an interval's edge.
std::vector<double> log_reduction_edges() {
  std::vector<double> xs;
  for (int k = -1022; k <= 1024; k++) {
    const uint64_t intervals = k % 64 == 0 || k == -1021 ? 128 : 1;
    for (uint64_t i = 0; i < intervals; i++) {
      const uint64_t edge =
          cr_math::tables::LOG_OFFSET + (static_cast<uint64_t>(k) << 52) + (i << 45);
      for (const uint64_t b : {edge - 1, edge, edge + 1}) {
        const double x = double_of(b);
        if (x >= 0x1p-1022 && x <= std::numeric_limits<double>::max()) xs.push_back(x);
      }
    }
  }
  return xs;
}

// The double nearest each point where e^'s reduction changes kd, x = (kd +
// 1/2) ln 2 / 128, over the fast path's range |x| <= 708: there |r| is at
// its largest, ln 2 / 256, and with it the fast path's rounding errors,
// which grow as T r^2 (T = 2^(j/128), every entry of the table in turn).
std::vector<double> exp_reduction_edges() {
  mpfr_t half_step, x;
  mpfr_inits2(200, half_step, x, static_cast<mpfr_ptr>(nullptr));
  (void)mpfr_const_log2(half_step, MPFR_RNDN);
  (void)mpfr_div_2ui(half_step, half_step, 8, MPFR_RNDN);
  std::vector<double> xs;
  const long last = static_cast<long>(708.0 * cr_math::tables::INV_LN2_128);
  for (long kd = -last - 1; kd <= last; kd++) {
    (void)mpfr_mul_si(x, half_step, 2 * kd + 1, MPFR_RNDN);
    const double edge = mpfr_get_d(x, MPFR_RNDN);
    if (std::fabs(edge) <= 708.0) xs.push_back(edge);
  }
  mpfr_clears(half_step, x, static_cast<mpfr_ptr>(nullptr));
  return xs;
}

// The worst error over bound that each path of one function showed.
struct path_errors_t {
  worst_t fast, dd, fixed, fixed_relative;
  long wrongly_rounded = 0;
};

// The fast and the double-double path of ln (is_exp false) or e^ at x.
void see_fast_paths(bool is_exp, double x, const exact_t& exact, path_errors_t* errors) {
  namespace detail = cr_math::detail;
  errors->fast.see(error_over_bound(exact, is_exp ? detail::exp_fast(x) : detail::log_fast(x)), x);
  errors->dd.see(
      error_over_bound(exact, is_exp ? detail::exp_double_double(x) : detail::log_double_double(x)),
      x);
}

// Every path at x, and the last one's rounding.
void see_every_path(bool is_exp, double x, path_errors_t* errors) {
  namespace detail = cr_math::detail;
  const mpfr_function f = is_exp ? mpfr_exp : mpfr_log;
  const exact_t exact(f, x);
  see_fast_paths(is_exp, x, exact, errors);
  const detail::fixed_estimate_t fixed = is_exp ? detail::exp_fixed(x) : detail::log_fixed(x);
  double over = 0.0, relative = 0.0;
  fixed_errors(exact, fixed, &over, &relative);
  errors->fixed.see(over, x);
  errors->fixed_relative.see(relative, x);
  const binary64_range range;
  if (bits_of(detail::round_fixed(fixed)) != bits_of(correctly_rounded(f, x)))
    errors->wrongly_rounded++;
}

// Each path within its bound, the last accurate to better than 2^-125 and
// rounded correctly.
void expect_within_bounds(const char* name, const path_errors_t& errors) {
  SCOPED_TRACE(name);
  EXPECT_LE(errors.fast.ratio, 1.0) << "fast path at " << std::hexfloat << errors.fast.x;
  EXPECT_LE(errors.dd.ratio, 1.0) << "double-double path at " << std::hexfloat << errors.dd.x;
  EXPECT_LE(errors.fixed.ratio, 1.0) << "fixed-point path at " << std::hexfloat << errors.fixed.x;
  EXPECT_LT(errors.fixed_relative.ratio, 0x1p-125)
      << "fixed-point path's bound at " << std::hexfloat << errors.fixed_relative.x;
  EXPECT_EQ(errors.wrongly_rounded, 0);
}

// Every path of both functions within its bound: near 1, at random over
// each function's range, and where each reduction changes its integer (ln's
// k and interval, e^'s kd), where the fast paths' errors are largest.
TEST(CrMath, EachPathWithinTheErrorBoundItClaims) {
  arguments_t random(0x7061746873);
  std::vector<double> logs, exps;
  for (int i = 0; i < 40000; i++) logs.push_back(random.uniform(0x1.ffp-1, 0x1.01p+0));
  for (int i = 0; i < 40000; i++) logs.push_back(random.uniform_bits(0x1p-1022, 0x1p+1023));
  for (int i = 0; i < 20000; i++) logs.push_back(random.uniform(0.5, 2.0));
  for (const double x : log_reduction_edges()) logs.push_back(x);
  for (int i = 0; i < 60000; i++) exps.push_back(random.uniform(-708.0, 708.0));
  for (int i = 0; i < 40000; i++) {
    const double x = random.uniform_bits(0x1p-54, 708.0);
    exps.push_back(random.next() & 1 ? -x : x);
  }
  path_errors_t log_errors, exp_errors;
  for (const double x : logs) see_every_path(false, x, &log_errors);
  for (const double x : exps) see_every_path(true, x, &exp_errors);
  // e^'s 261,000 edges by the fast paths alone, which the last path would
  // take seconds over; 160 bits are exact to 2^-60 of the double-double
  // path's bound.
  for (const double x : exp_reduction_edges())
    see_fast_paths(true, x, exact_t(mpfr_exp, x, 160), &exp_errors);
  expect_within_bounds("log", log_errors);
  expect_within_bounds("exp", exp_errors);
}

// The tables hold what their comments say, to the last bit: every value
// to nearest where it is one double, each split's parts of the width that
// keeps the products exact, and the reduction's |m r - 1| within 2^-8.
TEST(CrMath, TablesHoldTheirExactValues) {
  using namespace cr_math::tables;
  mpfr_t exact, sum, part;
  mpfr_inits2(400, exact, sum, part, static_cast<mpfr_ptr>(nullptr));
  // |exact - sum of parts| / |exact|, the parts added exactly.
  const auto relative_gap = [&](std::initializer_list<double> parts) {
    mpfr_set_zero(sum, 1);
    for (const double p : parts) (void)mpfr_add_d(sum, sum, p, MPFR_RNDN);
    (void)mpfr_sub(sum, sum, exact, MPFR_RNDN);
    (void)mpfr_div(sum, sum, exact, MPFR_RNDN);
    return std::fabs(mpfr_get_d(sum, MPFR_RNDN));
  };
  // Significant bits of a double.
  const auto width = [](double d) {
    if (d == 0.0) return 0;
    uint64_t m = (bits_of(d) & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    int w = 53;
    while ((m & 1) == 0) {
      m >>= 1;
      w--;
    }
    return w;
  };
  for (int i = 0; i < 128; i++) {
    SCOPED_TRACE(testing::Message() << "LOG_TABLE[" << i << "]");
    const log_row_t& row = LOG_TABLE[i];
    EXPECT_LE(width(row.r), 26);
    EXPECT_EQ(row.r == 1.0, i == LOG_ONE_INTERVAL);
    for (const uint64_t b :
         {LOG_OFFSET + (uint64_t(i) << 45), LOG_OFFSET + (uint64_t(i + 1) << 45)}) {
      (void)mpfr_set_d(part, double_of(b), MPFR_RNDN);
      (void)mpfr_mul_d(part, part, row.r, MPFR_RNDN);
      (void)mpfr_sub_ui(part, part, 1, MPFR_RNDN);
      EXPECT_LE(std::fabs(mpfr_get_d(part, MPFR_RNDN)), 0x1p-8);
    }
    if (row.r == 1.0) {
      EXPECT_EQ(row.l_hi, 0.0);
      EXPECT_EQ(row.l_lo, 0.0);
      continue;
    }
    (void)mpfr_set_d(exact, row.r, MPFR_RNDN);
    (void)mpfr_log(exact, exact, MPFR_RNDN);
    (void)mpfr_neg(exact, exact, MPFR_RNDN);
    EXPECT_LT(relative_gap({row.l_hi, row.l_lo, row.l_lo2}), 0x1p-145);
    EXPECT_EQ(std::ldexp(row.l_hi, 42), std::nearbyint(std::ldexp(row.l_hi, 42)));
    EXPECT_LE(std::fabs(row.l_lo), 0x1p-43);
  }
  (void)mpfr_const_log2(exact, MPFR_RNDN);
  EXPECT_LT(relative_gap({LN2_HI, LN2_MID, LN2_LO}), 0x1p-140);
  EXPECT_LE(width(LN2_HI), 42);
  EXPECT_LE(width(LN2_MID), 42);
  (void)mpfr_div_ui(exact, exact, 128, MPFR_RNDN);
  EXPECT_LT(relative_gap({C_HI, C_MID, C_LO}), 0x1p-130);
  EXPECT_LE(width(C_HI), 36);
  EXPECT_LE(width(C_MID), 36);
  (void)mpfr_ui_div(exact, 1, exact, MPFR_RNDN);
  EXPECT_EQ(INV_LN2_128, mpfr_get_d(exact, MPFR_RNDN));
  (void)mpfr_div_ui(exact, exact, 128, MPFR_RNDN);
  EXPECT_EQ(INV_LN2, mpfr_get_d(exact, MPFR_RNDN));
  for (int j = 0; j < 128; j++) {
    SCOPED_TRACE(testing::Message() << "EXP_TABLE[" << j << "]");
    (void)mpfr_set_si(exact, j, MPFR_RNDN);
    (void)mpfr_div_ui(exact, exact, 128, MPFR_RNDN);
    (void)mpfr_exp2(exact, exact, MPFR_RNDN);
    EXPECT_EQ(EXP_TABLE[j].hi, mpfr_get_d(exact, MPFR_RNDN));
    EXPECT_LT(relative_gap({EXP_TABLE[j].hi, EXP_TABLE[j].lo, EXP_TABLE[j].lo2}), 0x1p-155);
  }
  for (int n = 1; n <= 13; n++) {
    (void)mpfr_set_si(exact, n % 2 == 1 ? 1 : -1, MPFR_RNDN);
    (void)mpfr_div_ui(exact, exact, static_cast<unsigned long>(n), MPFR_RNDN);
    EXPECT_LT(relative_gap({LOG1P_COEFFICIENTS[n].hi, LOG1P_COEFFICIENTS[n].lo}), 0x1p-104) << n;
    EXPECT_EQ(LOG1P_COEFFICIENTS[n].hi, mpfr_get_d(exact, MPFR_RNDN)) << n;
  }
  for (int n = 0; n <= 11; n++) {
    (void)mpfr_fac_ui(exact, static_cast<unsigned long>(n), MPFR_RNDN);
    (void)mpfr_ui_div(exact, 1, exact, MPFR_RNDN);
    EXPECT_LT(relative_gap({EXP_COEFFICIENTS[n].hi, EXP_COEFFICIENTS[n].lo}), 0x1p-104) << n;
    EXPECT_EQ(EXP_COEFFICIENTS[n].hi, mpfr_get_d(exact, MPFR_RNDN)) << n;
  }
  // ln 2 * 2^256 to the nearest integer: within half of its last limb's unit.
  (void)mpfr_const_log2(exact, MPFR_RNDN);
  (void)mpfr_mul_2ui(exact, exact, 256, MPFR_RNDN);
  mpfr_set_zero(sum, 1);
  for (int i = 0; i < 8; i++) {
    (void)mpfr_set_ui_2exp(part, LN2_FIXED[i], mpfr_exp_t{32} * i, MPFR_RNDN);
    (void)mpfr_add(sum, sum, part, MPFR_RNDN);
  }
  (void)mpfr_sub(sum, sum, exact, MPFR_RNDN);
  EXPECT_LE(std::fabs(mpfr_get_d(sum, MPFR_RNDN)), 0.5);
  mpfr_clears(exact, sum, part, static_cast<mpfr_ptr>(nullptr));
}

#endif  // VANTREL_MPFR

}  // namespace
