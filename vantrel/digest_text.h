// How a SHA-256 digest is shown to people: its 64 hexadecimal digits in
// eight groups of eight, for the eye to compare, and a document number
// made from its first twelve, for the catalogue sheet and a unit's report.
#ifndef VANTREL_DIGEST_TEXT_H
#define VANTREL_DIGEST_TEXT_H

#include <cstddef>

#include "vantrel/crypto.h"

// "8aab7538 e9aecf73 ... 08519431": the digest's 64 digits (hex) in eight
// groups of eight, one space between each two, and a terminating zero.
constexpr std::size_t GROUPED_DIGEST_SIZE = SHA256_HEX_SIZE + 7;
void grouped_digest(const char* hex, char (&grouped)[GROUPED_DIGEST_SIZE]);

// The prefix (two letters) and the first twelve of the digest's digits
// (hex) in capitals, in three groups of four, each after a "-":
// "TR-A9D8-A1E7-C2BC".
constexpr std::size_t DOCUMENT_NUMBER_SIZE = 2 + 3 * 5 + 1;
void document_number(const char* prefix, const char* hex, char (&number)[DOCUMENT_NUMBER_SIZE]);

#endif  // VANTREL_DIGEST_TEXT_H
