// Included last by the sources whose arithmetic makes a limit (cr_math.cpp,
// method.cpp): every function defined after it is compiled without
// contracting a*b+c into one fused multiply-add, which rounds once where
// the source rounds twice, whatever -ffp-contract the build passes. So
// each step is the one IEEE operation its source says, and the limit the
// same double on every build; ln's and e^'s error bounds count on it.
//
// GCC: its optimize pragma, which outranks the command line for the
// functions that follow. Clang: the STDC FP_CONTRACT pragma, which it
// honours except under -ffp-contract=fast (also implied by -ffast-math);
// there it gives no way to forbid contraction, and the build stops at the
// check of the evaluation's objects (cmake/check_uncontracted.cmake).
// Assumes GCC or Clang: any other compiler stops here, as does
// -ffast-math, which also lets the compiler reassociate and so undo the
// error-free transformations that ln and e^ are built from.
#ifndef VANTREL_UNCONTRACTED_H
#define VANTREL_UNCONTRACTED_H

#ifdef __FAST_MATH__
#error "-ffast-math reorders the evaluation's arithmetic: build without it"
#endif

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#else
#error "no known way to keep this compiler from fusing a*b+c: build with GCC or Clang"
#endif

#endif  // VANTREL_UNCONTRACTED_H
