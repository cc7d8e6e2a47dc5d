// A double's bits and the double of given bits, copied rather than cast, as
// the language allows: for building a value from its fields and for
// comparing two values to the last bit (where == would call 0 and -0 equal
// and a NaN unequal to itself).
#ifndef VANTREL_BITS_H
#define VANTREL_BITS_H

#include <cstdint>
#include <cstring>

inline uint64_t bits_of(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double double_of(uint64_t bits) {
  double x = 0.0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

#endif  // VANTREL_BITS_H
