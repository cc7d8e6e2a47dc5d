// The SHA-256 of a string's bytes as text, for the tests that work out a
// digest or a chain on their own.
#ifndef SUPPORT_SHA256_TEXT_H
#define SUPPORT_SHA256_TEXT_H

#include <string>

#include "vantrel/crypto.h"

// The SHA-256 of the bytes, in 64 lower-case hexadecimal digits.
inline std::string sha256_text(const std::string& bytes) {
  char hex[SHA256_HEX_SIZE];
  sha256_of(bytes.data(), bytes.size(), hex);
  return hex;
}

#endif  // SUPPORT_SHA256_TEXT_H
