// Correctly rounded ln and e^ (see cr_math.h).
//
// Notation in the error bounds: u = 2^-53, the unit roundoff; RN(a) is a
// rounded to nearest, |RN(a) - a| <= u|a|. Every bound is an upper bound,
// rounded up. "Exact" steps are error-free for the reason given beside
// them. The double-double building blocks and their bounds are those of
// Joldes, Muller and Popescu, "Tight and rigorous error bounds for basic
// building blocks of double-word arithmetic", ACM TOMS 44(2), 2017
// (Algorithms 4, 6, 10 there; without a fused multiply-add, the exact
// product is Dekker's).
//
// Each path ends in the same rounding test. With y the true value, v the
// estimate hi + lo and |v - y| <= E:
//   left = RN(hi + RN(lo - E)), right = RN(hi + RN(lo + E)).
// RN is monotone, so left <= RN(y) <= right as long as the roundings of
// lo -+ E move by less than the margin that E carries for them (each path's
// E includes u(|lo| + E)); left == right then is RN(y). Where they differ
// the next path is tried. The last path is accurate to 2^-190, far inside
// the 2^-120 by which every binary64 ln and e^ is known to stay away from
// a rounding boundary, so it always decides.
#include "vantrel/cr_math.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "vantrel/bits.h"
#include "vantrel/cr_math_tables.h"
// Last: the functions after it keep every a*b+c as two roundings.
#include "vantrel/uncontracted.h"

namespace cr_math {
namespace {

using namespace tables;

static_assert((-1 >> 1) == -1, "a right shift of a negative integer is arithmetic");

// 2^n for -1022 <= n <= 1023.
double power_of_two(int n) { return double_of(static_cast<uint64_t>(n + 1023) << 52); }

// --- Error-free transformations and double-double arithmetic ---

// s + e = a + b exactly, when a = 0 or exponent(a) >= exponent(b).
dd_t fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// s + e = a + b exactly, for any a and b (Knuth).
dd_t two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a = hi + lo, each of at most 26 significant bits (Veltkamp).
dd_t split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// p + e = a * b exactly (Dekker), for products far from overflow and
// underflow, as every product here is.
dd_t two_prod(double a, double b) {
  const double p = a * b;
  const dd_t as = split(a);
  const dd_t bs = split(b);
  return {p, (((as.hi * bs.hi - p) + as.hi * bs.lo) + as.lo * bs.hi) + as.lo * bs.lo};
}

// x + y, relative error at most 2u^2 (DWPlusFP).
dd_t dd_add_d(dd_t x, double y) {
  const dd_t s = two_sum(x.hi, y);
  return fast_two_sum(s.hi, x.lo + s.lo);
}

// x + y, relative error at most 3u^2 / (1 - 4u) (AccurateDWPlusDW).
dd_t dd_add(dd_t x, dd_t y) {
  const dd_t s = two_sum(x.hi, y.hi);
  const dd_t t = two_sum(x.lo, y.lo);
  const dd_t v = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(v.hi, t.lo + v.lo);
}

// x * y, relative error at most 7u^2 (DWTimesDW1).
dd_t dd_mul(dd_t x, dd_t y) {
  const dd_t c = two_prod(x.hi, y.hi);
  return fast_two_sum(c.hi, c.lo + (x.hi * y.lo + x.lo * y.hi));
}

// Whether the estimate rounds to one double, written to *result (times
// 2^scale, exact: every caller's result is a normal number).
bool decided(const detail::estimate_t& f, double* result) {
  if (!detail::decides(f)) return false;
  const double left = f.hi + (f.lo - f.error);
  *result = f.scale == 0 ? left : left * power_of_two(f.scale);
  return true;
}

// --- Fixed point: 320-bit magnitudes in units of 2^-256 ---
//
// Every operation truncates, so a computed value never exceeds the exact
// one it stands for and each error below is one-sided.

using detail::FIXED_LIMBS;
constexpr int FRACTION_LIMBS = 8;  // 256 bits

struct fixed_t {
  uint32_t limb[FIXED_LIMBS];
};

// The whole number v.
fixed_t fixed_integer(uint32_t v) {
  fixed_t a{};
  a.limb[FRACTION_LIMBS] = v;
  return a;
}

// value * 2^shift in units, for shift >= 0 and a result below 2^320.
fixed_t fixed_shifted(uint64_t value, int shift) {
  fixed_t a{};
  for (int i = 0; i < 64; i++) {
    if ((value >> i) & 1) {
      const int bit = shift + i;
      a.limb[bit / 32] |= 1U << (bit % 32);
    }
  }
  return a;
}

bool fixed_is_zero(const fixed_t& a) {
  return std::all_of(std::begin(a.limb), std::end(a.limb), [](uint32_t limb) { return limb == 0; });
}

// a < b.
bool fixed_less(const fixed_t& a, const fixed_t& b) {
  for (int i = FIXED_LIMBS - 1; i >= 0; i--)
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
  return false;
}

// a + b, below 2^320.
fixed_t fixed_add(const fixed_t& a, const fixed_t& b) {
  fixed_t s{};
  uint64_t carry = 0;
  for (int i = 0; i < FIXED_LIMBS; i++) {
    const uint64_t t = uint64_t{a.limb[i]} + b.limb[i] + carry;
    s.limb[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  return s;
}

// a - b, for a >= b.
fixed_t fixed_sub(const fixed_t& a, const fixed_t& b) {
  fixed_t d{};
  uint64_t borrow = 0;
  for (int i = 0; i < FIXED_LIMBS; i++) {
    const uint64_t t = uint64_t{a.limb[i]} - b.limb[i] - borrow;
    d.limb[i] = static_cast<uint32_t>(t);
    borrow = (t >> 32) & 1;
  }
  return d;
}

// floor(a * b) in units, for a product below 2^64: its error is below one
// unit.
fixed_t fixed_mul(const fixed_t& a, const fixed_t& b) {
  uint32_t p[2 * FIXED_LIMBS] = {};
  for (int i = 0; i < FIXED_LIMBS; i++) {
    uint64_t carry = 0;
    for (int j = 0; j < FIXED_LIMBS; j++) {
      const uint64_t t = uint64_t{a.limb[i]} * b.limb[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    p[i + FIXED_LIMBS] = static_cast<uint32_t>(carry);
  }
  fixed_t r{};
  for (int k = 0; k < FIXED_LIMBS; k++) r.limb[k] = p[k + FRACTION_LIMBS];
  return r;
}

// a * k, exact, below 2^320.
fixed_t fixed_mul_small(const fixed_t& a, uint32_t k) {
  fixed_t r{};
  uint64_t carry = 0;
  for (int i = 0; i < FIXED_LIMBS; i++) {
    const uint64_t t = uint64_t{a.limb[i]} * k + carry;
    r.limb[i] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  return r;
}

// floor(a / d) in units, for d >= 1: its error is below one unit.
fixed_t fixed_div_small(const fixed_t& a, uint32_t d) {
  fixed_t q{};
  uint64_t rest = 0;
  for (int i = FIXED_LIMBS - 1; i >= 0; i--) {
    const uint64_t t = (rest << 32) | a.limb[i];
    q.limb[i] = static_cast<uint32_t>(t / d);
    rest = t % d;
  }
  return q;
}

// floor(n / d) in units, for n < d < 2^62, one bit at a time.
fixed_t fixed_ratio(uint64_t n, uint64_t d) {
  fixed_t q{};
  uint64_t rest = n;
  for (int bit = 32 * FRACTION_LIMBS - 1; bit >= 0; bit--) {
    rest <<= 1;
    if (rest >= d) {
      rest -= d;
      q.limb[bit / 32] |= 1U << (bit % 32);
    }
  }
  return q;
}

bool fixed_bit(const fixed_t& a, int bit) { return (a.limb[bit / 32] >> (bit % 32)) & 1; }

// The highest bit set, or -1 for zero.
int fixed_top_bit(const fixed_t& a) {
  for (int bit = 32 * FIXED_LIMBS - 1; bit >= 0; bit--)
    if (fixed_bit(a, bit)) return bit;
  return -1;
}

// Whether any bit below bit is set.
bool fixed_any_below(const fixed_t& a, int bit) {
  for (int i = 0; i < bit; i++)
    if (fixed_bit(a, i)) return true;
  return false;
}

// Bits low .. low + count - 1 (count <= 64) as a number.
uint64_t fixed_field(const fixed_t& a, int low, int count) {
  uint64_t v = 0;
  for (int i = count - 1; i >= 0; i--) v = (v << 1) | (fixed_bit(a, low + i) ? 1 : 0);
  return v;
}

// ln 2 in units, to nearest: within half a unit.
fixed_t fixed_ln2() {
  fixed_t a{};
  for (int i = 0; i < FRACTION_LIMBS; i++) a.limb[i] = LN2_FIXED[i];
  return a;
}

detail::fixed_estimate_t estimate_of(const fixed_t& magnitude, bool negative, int scale,
                                     uint32_t error_units) {
  detail::fixed_estimate_t e{};
  for (int i = 0; i < FIXED_LIMBS; i++) e.magnitude[i] = magnitude.limb[i];
  e.negative = negative;
  e.scale = scale;
  e.error_units = error_units;
  return e;
}

// y * 2^n, exact when the result is a double (normal or subnormal): no
// step leaves the normal range before the last.
double times_power_of_two(double y, int n) {
  for (int step = 0; step < 3 && (n > 1023 || n < -1022); step++) {
    const int part = n > 0 ? 1023 : -1022;
    y *= power_of_two(part);
    n -= part;
  }
  return y * power_of_two(n);
}

// --- ln ---

constexpr uint64_t POSITIVE_NORMAL_MIN = 0x0010000000000000;  // bits of 2^-1022
constexpr uint64_t POSITIVE_INFINITY = 0x7ff0000000000000;
// The interval of m that holds 1 and has r = 1: [1 - 2^-9, 1 + 2^-8).
constexpr uint64_t NEAR_ONE_LOW = 0x3feff00000000000;
constexpr uint64_t NEAR_ONE_HIGH = 0x3ff0100000000000;
static_assert(NEAR_ONE_LOW == LOG_OFFSET + (uint64_t{LOG_ONE_INTERVAL} << 45), "");
static_assert(NEAR_ONE_HIGH == NEAR_ONE_LOW + (uint64_t{1} << 45), "");

bool near_one(uint64_t b) { return b - NEAR_ONE_LOW < NEAR_ONE_HIGH - NEAR_ONE_LOW; }

// ln x = k ln 2 - ln r + ln(1 + z), z = m r - 1 = t + u exactly.
//
// x = 2^k m with m in [0.705, 1.410) (its bits less k << 52); m falls in
// one of 128 intervals, each of 2^45 in the bits, whose row gives r, a
// 26-bit approximation of 1/m there, and -ln r. |z| <= 2^-8 on every
// interval (the table generator's figure, checked by the test).
// mh is m with its 26 low bits cleared, ml = m - mh exactly (a field of m's
// bits). mh has 27 significant bits and r 26, so mh r is exact; it lies in
// [1 - 2^-8, 1 + 2^-8], so t = mh r - 1 is exact (Sterbenz). ml < 2^-26
// has 26 bits, so u = ml r is exact, |u| < 2^-25.5.
struct log_reduction_t {
  double t, u, kd;
  const log_row_t* row;
};

log_reduction_t reduce_log(uint64_t b, int extra_k) {
  const uint64_t tmp = b - LOG_OFFSET;
  const int k = static_cast<int>(static_cast<int64_t>(tmp) >> 52) + extra_k;
  const uint64_t iz = b - (tmp & (uint64_t{0xfff} << 52));
  const log_row_t* row = &LOG_TABLE[(tmp >> 45) & 127];
  const double m = double_of(iz);
  const double mh = double_of(iz & ~((uint64_t{1} << 26) - 1));
  const double ml = m - mh;
  return {mh * row->r - 1.0, ml * row->r, static_cast<double>(k), row};
}

// ln(1 + z) - z, for |z| <= 2^-8, by the Taylor series to z^8:
// z^2 (-1/2 + z P(z)), P(z) = 1/3 - z/4 + z^2/5 - z^3/6 + z^4/7 - z^5/8.
// Against the exact value at the same z: the series left out is at most
// |z|^9/9 / (1 - |z|) <= 2^-75.16 (and <= 0.1116 |z|^8 |z|). The Horner
// steps of P, each damped by |z| <= 2^-8 before the last, leave P within
// 0.671u (coefficients 1/3 and its rounding, u each); then -1/2 + z P is
// within 0.5053u, and the two products z^2 and z^2 (...) within
// 1.508u z^2 of the whole.
double log1p_less_z(double z) {
  const dd_t* c = LOG1P_COEFFICIENTS;
  const double p =
      c[3].hi + z * (c[4].hi + z * (c[5].hi + z * (c[6].hi + z * (c[7].hi + z * c[8].hi))));
  return z * z * (-0.5 + z * p);
}

// Fast path near 1 (x in [1 - 2^-9, 1 + 2^-8)): z = x - 1, exact
// (Sterbenz), and ln x = z + (ln(1 + z) - z). The error is relative to
// |z|, |z| <= 2^-8: 1.508u|z| + 0.1116|z|^8 <= 2^-61.41 + 2^-67.16 for the
// tail, and u(|lo| + E) <= 0.502u|z| for the test: at most 2^-59.98 |z|.
// E = 1.5 * 2^-60 |z|, rounded, covers it.
constexpr double LOG_NEAR_ONE_ERROR = 0x1.8p-60;

detail::estimate_t log_fast_near_one(double x) {
  const double z = x - 1.0;
  const double error = LOG_NEAR_ONE_ERROR * (z < 0.0 ? -z : z);
  return {z, log1p_less_z(z), error, 0};
}

// Fast path elsewhere. H = k LN2_HI + l_hi is exact: k LN2_HI has at most
// 11 + 42 bits, and both terms are multiples of 2^-42 below 2^10 in
// magnitude. (h, e) = H + t exactly (two_sum). The rest goes into lo:
//   lo = (e + (u + (k LN2_MID + l_lo))) + q,   q = ln(1 + z) - z at z = RN(t + u).
// Absolute errors, with |k| <= 1075, |k LN2_MID| <= 2^-34, |l_lo| <= 2^-43,
// |e| <= u * 746 = 2^-43.46, |u| <= 2^-25.5, |q| <= 2^-17:
//   k LN2_MID + l_lo                rounding  2^-87
//   u + (...), e + (...)            roundings 2 * 2^-78.49
//   ... + q, |lo| <= 2^-16.99       rounding  2^-69.99
//   q at RN(t + u) for t + u        |z| * u|z| * 1.004 <= 2^-68.99
//   q itself (log1p_less_z)         1.508u z^2 + 2^-75.16 <= 2^-68.39 + 2^-75.16
//   k LN2_LO, l_lo2 left out        1075 * 2^-89.4 + 2^-97 <= 2^-79.29
// in all 6.11 * 2^-70, and 1.01 * 2^-70 for the test's own roundings:
// E = 2^-67 = 8 * 2^-70. The result is at least 2^-9 in magnitude here (k =
// 0 and m outside [1 - 2^-9, 1 + 2^-8), or |k ln 2| - 0.3495 >= 0.3436).
constexpr double LOG_FAST_ERROR = 0x1p-67;

detail::estimate_t log_fast_general(const log_reduction_t& red) {
  const dd_t s = two_sum(red.kd * LN2_HI + red.row->l_hi, red.t);
  const double q = log1p_less_z(red.t + red.u);
  const double lo = (s.lo + (red.u + (red.kd * LN2_MID + red.row->l_lo))) + q;
  return {s.hi, lo, LOG_FAST_ERROR, 0};
}

// ln(1 + z) in double-double, for |z| <= 2^-8: the Taylor series to z^13
// (left out: |z|^13 / 14 <= 2^-107.8 relative). The terms from z^8 on are
// summed in double from z.hi: their sum is below 2^-67 |z| and within
// 3u of itself, 2^-118.9 |z|. The Horner steps z^7 .. z^1 in double-double:
// each is within 3u^2 (the addition) + 2u^2 (the coefficient) + 2^-8 (7u^2
// + the step before), so the last within 5.03u^2; times z, 7u^2 more: in
// all 12.5u^2 relative.
dd_t log1p_double_double(dd_t z) {
  const dd_t* c = LOG1P_COEFFICIENTS;
  double high = c[13].hi;
  for (int n = 12; n >= 8; n--) high = c[n].hi + z.hi * high;
  dd_t p{high, 0.0};
  for (int n = 7; n >= 1; n--) p = dd_add(c[n], dd_mul(z, p));
  return dd_mul(z, p);
}

// Double-double path. The error is relative to the result |S|:
//   near 1: ln(1 + z), z = x - 1, 12.5u^2;
//   elsewhere: S = K + ln(1 + z), with K = k ln 2 - ln r summed from the
//   exact H, k LN2_MID and l_lo by two_sum, their errors and k LN2_LO +
//   l_lo2 rounded into one double (within 4u^2 |K|, u^2 |K| for k = 0),
//   then added to ln(1 + z) (within 12.5u^2 of it) by dd_add (3u^2 |S|).
//   For k != 0, |K| / |S| <= 3.04 and |ln(1 + z)| / |S| <= 0.0114: 15.4u^2.
//   For k = 0, |K| / |S| <= 179 and |ln(1 + z)| / |S| <= 2.004: 207u^2.
// E = 2^-96 |S| = 1024u^2 |S| covers every case and the test's rounding.
constexpr double LOG_DOUBLE_DOUBLE_ERROR = 0x1p-96;

detail::estimate_t log_double_double_near_one(double x) {
  const dd_t s = log1p_double_double({x - 1.0, 0.0});
  return {s.hi, s.lo, LOG_DOUBLE_DOUBLE_ERROR * (s.hi < 0.0 ? -s.hi : s.hi), 0};
}

detail::estimate_t log_double_double_general(const log_reduction_t& red) {
  const dd_t l1p = log1p_double_double(two_sum(red.t, red.u));
  const dd_t k1 = two_sum(red.kd * LN2_HI + red.row->l_hi, red.kd * LN2_MID);
  const dd_t k2 = two_sum(k1.hi, red.row->l_lo);
  const double low = (k1.lo + k2.lo) + (red.kd * LN2_LO + red.row->l_lo2);
  const dd_t s = dd_add(fast_two_sum(k2.hi, low), l1p);
  return {s.hi, s.lo, LOG_DOUBLE_DOUBLE_ERROR * (s.hi < 0.0 ? -s.hi : s.hi), 0};
}

// Fixed-point path: x = 2^e m with m in [1/sqrt 2, sqrt 2], and
//   ln m = 2 atanh s = 2 s (1 + s^2/3 + s^4/5 + ...),  s = (m - 1)/(m + 1),
// |s| <= 0.1716, s^2 <= 0.0295. In units of 2^-256 (each step truncates,
// so each error is one-sided): s within 1; s^2 within 2s + 1 <= 1.35;
// each power s^2n within 0.0295 * (the one before) + 1.35 * 0.0295^(n-1)
// + 1 <= 2.5; the series, one quotient per term, within 2 a term over at
// most 63 terms plus 1 for what follows the first power that comes out 0:
// 127; 2 s T within 2 (0.1716 * 127 + 1.0103 + 1) <= 48. e ln 2, with ln 2
// within half a unit and |e| <= 1075: 538. In all 586 <= 1024 units, while
// |ln x| >= 0.3436 for e != 0 and |ln x| >= 2|s| >= 2^-54 for e = 0: a
// relative error below 2^-192.
constexpr uint32_t LOG_FIXED_ERROR_UNITS = 1024;
constexpr uint64_t SQRT2_MANTISSA = 0x16a09e667f3bcc;  // floor(sqrt 2 * 2^52)

detail::fixed_estimate_t log_fixed_path(uint64_t b, int extra_k) {
  int e = static_cast<int>(b >> 52) - 1023 + extra_k;
  const uint64_t mantissa = (b & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  int shift = 52;  // m = mantissa / 2^shift
  if (mantissa > SQRT2_MANTISSA) {
    shift = 53;
    e++;
  }
  const uint64_t one = uint64_t{1} << shift;
  const bool below_one = mantissa < one;
  const fixed_t s = fixed_ratio(below_one ? one - mantissa : mantissa - one, mantissa + one);
  const fixed_t s2 = fixed_mul(s, s);
  fixed_t power = fixed_integer(1);
  fixed_t series = power;
  for (uint32_t n = 1; n < 64; n++) {
    power = fixed_mul(power, s2);
    if (fixed_is_zero(power)) break;
    series = fixed_add(series, fixed_div_small(power, 2 * n + 1));
  }
  const fixed_t ln_m = fixed_mul_small(fixed_mul(s, series), 2);
  if (e == 0) return estimate_of(ln_m, below_one, 0, LOG_FIXED_ERROR_UNITS);
  const fixed_t e_ln2 = fixed_mul_small(fixed_ln2(), static_cast<uint32_t>(e < 0 ? -e : e));
  // |e ln 2| >= 0.69 > |ln m|: the sign is e's.
  const bool same_sign = (e < 0) == below_one;
  return estimate_of(same_sign ? fixed_add(e_ln2, ln_m) : fixed_sub(e_ln2, ln_m), e < 0, 0,
                     LOG_FIXED_ERROR_UNITS);
}

// --- e^ ---

// e^x = 2^e 2^(j/128) e^r, x = (128 e + j) ln 2 / 128 + r, |r| <= 2^-8.4712.
// kd = RN(x * 128/ln 2) rounded to an integer (the shift by 1.5 * 2^52),
// |kd| <= 130743 < 2^17 for |x| <= 708. kd C_HI is exact (17 + 36 bits)
// and r1 = x - kd C_HI exact (Sterbenz: kd C_HI lies within x/2 .. 2x, or
// kd = 0); kd C_MID is exact (17 + 36 bits).
struct exp_reduction_t {
  double kd, r1, m;
  int j, e;
};

exp_reduction_t reduce_exp(double x) {
  constexpr double SHIFT = 0x1.8p52;
  const double kd = (x * INV_LN2_128 + SHIFT) - SHIFT;
  const int k = static_cast<int>(kd);
  return {kd, x - kd * C_HI, kd * C_MID, k & 127, k >> 7};
}

// Fast path: T = 2^(j/128) = Th + Tl (|Tl| <= 2^-53), r = rh + rl with
// (rh, rl) = r1 - kd C_MID exactly (two_sum) and kd C_LO (<= 2^-68.1)
// taken off rl (rounding 2^-114), |rl| <= 2^-61.4. Then
//   T e^r = Th + Th rh + Th s + Tl (1 + rh + s),  s = rl + q,
//   q = rh^2 (1/2 + rh/6 + rh^2/24 + rh^3/120 + rh^4/720) ~ e^rh - 1 - rh,
// with Th rh exact (two_prod). Absolute errors, T e^r in [0.996, 2.008],
// |q| <= 2^-17.94, Th < 2:
//   q: series left out, rh^7/5040 * 1.001     2 * 2^-71.60
//   q: its roundings, 1.5028u rh^2            2 * 2^-69.35
//   rl rh, left out of e^(rh + rl)            2 * 2^-69.93
//   s = rl + q                                2 * 2^-70.94
//   Th s, + Tl (1 + g), + pl, + e: 4 roundings of at most u * 2^-16.94
// in all 11.11 * 2^-70, and 1.04 * 2^-70 for the test: E = 2^-66.
constexpr double EXP_FAST_ERROR = 0x1p-66;

detail::estimate_t exp_fast_reduced(const exp_reduction_t& red) {
  const dd_t r = two_sum(red.r1, -red.m);
  const double rh = r.hi;
  const double rl = r.lo - red.kd * C_LO;
  const dd_t* c = EXP_COEFFICIENTS;
  const double q =
      rh * rh * (c[2].hi + rh * (c[3].hi + rh * (c[4].hi + rh * (c[5].hi + rh * c[6].hi))));
  const double s = rl + q;
  const exp_row_t& t = EXP_TABLE[red.j];
  const dd_t p = two_prod(t.hi, rh);
  const dd_t h = fast_two_sum(t.hi, p.hi);
  const double lo = h.lo + (p.lo + (t.hi * s + (t.lo + t.lo * (rh + s))));
  return {h.hi, lo, EXP_FAST_ERROR, red.e};
}

// Double-double path: r = r1 - kd C_MID (exact) - kd C_LO (dd_add_d:
// within 2u^2 |r| + 2^-117 of ln 2 / 128's own error, 2^-113.4 in all).
// e^r - 1 = r + r^2 P(r), P the Taylor series 1/2! + r/3! + ... + r^9/11!
// (left out: r^12/12! <= 2^-130); its terms from r^5/7! on in double
// (below 2^-71.6, within 3u of themselves), the rest by Horner in
// double-double (within 5u^2 of P), r^2 P within 19u^2 of itself, so below
// 2^-118 absolutely; r + r^2 P within 3u^2 |r| (dd_add). Then T e^r =
// T + T (e^r - 1) (dd_mul 7u^2 of a term below 2^-7.4, dd_add 3u^2 |T e^r|)
// and + Tlo2 (1 + ...) (dd_add_d, 2u^2): 5u^2 and 2^-112 relative to T e^r
// >= 0.996. E = 2^-100 |result| = 64u^2 covers them and the test.
constexpr double EXP_DOUBLE_DOUBLE_ERROR = 0x1p-100;

detail::estimate_t exp_double_double_reduced(const exp_reduction_t& red) {
  const dd_t r = dd_add_d(two_sum(red.r1, -red.m), -red.kd * C_LO);
  const dd_t* c = EXP_COEFFICIENTS;
  double high = c[11].hi;
  for (int n = 10; n >= 7; n--) high = c[n].hi + r.hi * high;
  dd_t p{high, 0.0};
  for (int n = 6; n >= 2; n--) p = dd_add(c[n], dd_mul(r, p));
  const dd_t e_r_less_1 = dd_add(r, dd_mul(dd_mul(r, r), p));
  const exp_row_t& row = EXP_TABLE[red.j];
  const dd_t t{row.hi, row.lo};
  const dd_t s = dd_add_d(dd_add(t, dd_mul(t, e_r_less_1)), row.lo2 * (1.0 + e_r_less_1.hi));
  return {s.hi, s.lo, EXP_DOUBLE_DOUBLE_ERROR * s.hi, red.e};
}

// Fixed-point path: e^x = 2^k e^r, k = x / ln 2 rounded to an integer, r =
// x - k ln 2, |r| <= 0.3466 + 2^-200. x is exact in units (its lowest bit
// is at least 2^-106); k ln 2 within |k|/2 <= 538 units (|k| <= 1076). The
// series 1 + r + r^2/2! + ..., each term the one before times |r| (<= 1
// unit) over n (<= 1 more), is within 2/(1 - 0.35) = 3.1 units a term over
// at most 63 terms, plus 2 for the terms after the first that comes out
// 0: 200 units. With r's own error times e^r <= 1.4143: 762 more. In all
// 962 <= 2048 units of a result of at least 0.7: below 2^-244 relative.
// For r < 0 the terms alternate and every partial sum stays above 0.65.
constexpr uint32_t EXP_FIXED_ERROR_UNITS = 2048;

detail::fixed_estimate_t exp_fixed_path(double x) {
  constexpr double SHIFT = 0x1.8p52;
  const int k = static_cast<int>((x * INV_LN2 + SHIFT) - SHIFT);
  const uint64_t b = bits_of(x);
  const uint64_t mantissa = (b & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int exponent = static_cast<int>((b >> 52) & 0x7ff) - 1075;  // |x| = mantissa 2^exponent
  const fixed_t ax = fixed_shifted(mantissa, exponent + 256);
  const fixed_t k_ln2 = fixed_mul_small(fixed_ln2(), static_cast<uint32_t>(k < 0 ? -k : k));
  const bool x_negative = x < 0.0;
  const bool ax_smaller = fixed_less(ax, k_ln2);
  const fixed_t r = ax_smaller ? fixed_sub(k_ln2, ax) : fixed_sub(ax, k_ln2);
  const bool r_negative = x_negative != ax_smaller;
  fixed_t term = fixed_integer(1);
  fixed_t sum = term;
  for (uint32_t n = 1; n < 64; n++) {
    term = fixed_div_small(fixed_mul(term, r), n);
    if (fixed_is_zero(term)) break;
    sum = (r_negative && (n & 1)) ? fixed_sub(sum, term) : fixed_add(sum, term);
  }
  return estimate_of(sum, false, k, EXP_FIXED_ERROR_UNITS);
}

}  // namespace

namespace detail {

double round_fixed(const fixed_estimate_t& estimate) {
  fixed_t a{};
  for (int i = 0; i < FIXED_LIMBS; i++) a.limb[i] = estimate.magnitude[i];
  const double sign = estimate.negative ? -1.0 : 1.0;
  const int top = fixed_top_bit(a);
  if (top < 0) return sign * 0.0;
  const int exponent =
      top - 256 + estimate.scale;  // the value lies in [2^exponent, 2^(exponent+1))
  if (exponent >= 1024) return sign * std::numeric_limits<double>::infinity();
  // The significant bits a double has at that exponent: 53, fewer where
  // the result is subnormal.
  const int precision = exponent >= -1022 ? 53 : exponent + 1075;
  if (precision <= 0) {
    // Below the smallest subnormal, 2^-1074: its half, 2^-1075, or above
    // rounds up (the half itself, a tie, to even: 0).
    const bool up = precision == 0 && fixed_any_below(a, top);
    return sign * (up ? double_of(1) : 0.0);
  }
  const int drop = top + 1 - precision;  // >= 1: every estimate has 200 or more bits
  uint64_t q = fixed_field(a, drop, precision);
  if (fixed_bit(a, drop - 1) && (fixed_any_below(a, drop - 1) || (q & 1))) q++;
  return sign * times_power_of_two(static_cast<double>(q), drop - 256 + estimate.scale);
}

estimate_t log_fast(double x) {
  const uint64_t b = bits_of(x);
  return near_one(b) ? log_fast_near_one(x) : log_fast_general(reduce_log(b, 0));
}

estimate_t log_double_double(double x) {
  const uint64_t b = bits_of(x);
  return near_one(b) ? log_double_double_near_one(x) : log_double_double_general(reduce_log(b, 0));
}

estimate_t exp_fast(double x) { return exp_fast_reduced(reduce_exp(x)); }

estimate_t exp_double_double(double x) { return exp_double_double_reduced(reduce_exp(x)); }

fixed_estimate_t log_fixed(double x) { return log_fixed_path(bits_of(x), 0); }

fixed_estimate_t exp_fixed(double x) { return exp_fixed_path(x); }

}  // namespace detail

double log(double x) noexcept {
  uint64_t b = bits_of(x);
  int extra_k = 0;
  if (b - POSITIVE_NORMAL_MIN >= POSITIVE_INFINITY - POSITIVE_NORMAL_MIN) {
    // Not a positive normal number.
    if (x != x) return x + x;
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (b == POSITIVE_INFINITY) return x;
    b = bits_of(x * 0x1p52);  // subnormal: exact
    extra_k = -52;
  }
  double result = 0.0;
  if (near_one(b)) {  // only a positive normal x, never one rescaled from a subnormal
    if (decided(log_fast_near_one(x), &result)) return result;
    if (decided(log_double_double_near_one(x), &result)) return result;
  } else {
    const log_reduction_t red = reduce_log(b, extra_k);
    if (decided(log_fast_general(red), &result)) return result;
    if (decided(log_double_double_general(red), &result)) return result;
  }
  return detail::round_fixed(log_fixed_path(b, extra_k));
}

double exp(double x) noexcept {
  if (x != x) return x + x;
  const double ax = x < 0.0 ? -x : x;
  if (ax < 0x1p-54) return 1.0;  // e^x is within 2^-54 of 1: 1 is nearest
  if (x > 710.0) return std::numeric_limits<double>::infinity();
  if (x < -746.0) return 0.0;
  if (ax <= 708.0) {
    const exp_reduction_t red = reduce_exp(x);
    double result = 0.0;
    if (decided(exp_fast_reduced(red), &result)) return result;
    if (decided(exp_double_double_reduced(red), &result)) return result;
  }
  // Near overflow and underflow (subnormal results), and where the paths
  // before could not decide.
  return detail::round_fixed(exp_fixed_path(x));
}

// The bits of MXCSR: rounding control, flush to zero, denormals are zero,
// and the six exception masks.
constexpr unsigned MXCSR_ROUNDING = 0x6000;
constexpr unsigned MXCSR_FLUSH_TO_ZERO = 0x8000;
constexpr unsigned MXCSR_DENORMALS_ARE_ZERO = 0x0040;
constexpr unsigned MXCSR_EXCEPTION_MASKS = 0x1f80;

default_rounding_scope::default_rounding_scope() noexcept : saved_(_mm_getcsr()) {
  _mm_setcsr((saved_ & ~(MXCSR_ROUNDING | MXCSR_FLUSH_TO_ZERO | MXCSR_DENORMALS_ARE_ZERO)) |
             MXCSR_EXCEPTION_MASKS);
}

default_rounding_scope::~default_rounding_scope() { _mm_setcsr(saved_); }

}  // namespace cr_math
