// The natural logarithm and the exponential, correctly rounded (to nearest,
// ties to even), so that the limit a side gives at an airflow is the same
// double on every build, C library and processor, and anyone can work it
// out again with a multiple-precision library.
//
// Built from IEEE double additions, subtractions, multiplications and
// divisions, and integer arithmetic, only: no fused multiply-add, no long
// double, nothing of the C library's mathematics. Ziv's strategy: a fast
// path in double with a rounding test, a double-double path when that test
// cannot decide, and a fixed-point path of 256 fractional bits that always
// decides. The error bound of each path is derived beside it in the source.
//
// Assumptions: IEEE binary64 doubles evaluated in SSE registers (x86-64),
// with the processor's rounding at its default, round to nearest (see
// default_rounding_scope), and no contraction of a*b+c into one fused
// operation (cr_math.cpp forbids it through vantrel/uncontracted.h, the
// build passes -ffp-contract=off and checks the object for it).
#ifndef VANTREL_CR_MATH_H
#define VANTREL_CR_MATH_H

#include <cstdint>

namespace cr_math {

// ln x, correctly rounded. Special values as the C library gives them:
// ln(+-0) = -inf, ln(+inf) = +inf, ln(1) = +0, a NaN for a negative x or
// a NaN.
double log(double x) noexcept;

// e^x, correctly rounded, subnormal results included. exp(+-inf) = +inf
// and +0, +inf above the largest finite result, a NaN for a NaN.
double exp(double x) noexcept;

// Holds the processor's floating-point control at the IEEE default for its
// lifetime: rounding to nearest, subnormal results and operands kept (no
// flush to zero, no denormals read as zero), every exception masked. The
// caller's setting comes back at its end. Whatever a process or a library
// it loads set, the arithmetic of an evaluation inside it is the same.
class default_rounding_scope {
 public:
  default_rounding_scope() noexcept;
  ~default_rounding_scope();
  default_rounding_scope(const default_rounding_scope&) = delete;
  default_rounding_scope& operator=(const default_rounding_scope&) = delete;

 private:
  unsigned saved_;
};

// The paths one by one, so that the tests can hold each to its bound.
namespace detail {

// f(x) = (hi + lo) * 2^scale, to within error * 2^scale.
struct estimate_t {
  double hi, lo, error;
  int scale;
};

// The rounding test that ends the fast and the double-double paths: true
// when hi + lo -+ error round to one double, hi + (lo - error) (see
// cr_math.cpp).
inline bool decides(const estimate_t& f) {
  return f.hi + (f.lo - f.error) == f.hi + (f.lo + f.error);
}

// ln x for a positive normal x, by the fast path and the double-double path.
estimate_t log_fast(double x);
estimate_t log_double_double(double x);

// e^x for 2^-54 <= |x| <= 708, by the fast path and the double-double path.
estimate_t exp_fast(double x);
estimate_t exp_double_double(double x);

// The fixed-point path: f(x) = +-magnitude * 2^(scale - 256), to within
// error_units * 2^(scale - 256); magnitude in 32-bit limbs, least
// significant first.
constexpr int FIXED_LIMBS = 10;
struct fixed_estimate_t {
  uint32_t magnitude[FIXED_LIMBS];
  bool negative;
  int scale;
  uint32_t error_units;
};

// For a positive normal x, and for 2^-54 <= |x| <= 746.
fixed_estimate_t log_fixed(double x);
fixed_estimate_t exp_fixed(double x);

// The double nearest to a fixed-point estimate.
double round_fixed(const fixed_estimate_t& estimate);

}  // namespace detail
}  // namespace cr_math

#endif  // VANTREL_CR_MATH_H
