// How a SHA-256 digest is shown to people (digest_text.h).
#include "vantrel/digest_text.h"

// Formats a digest's hex digits for display, filling buffers sized to fit exactly; hex must be
// long enough, as its length is not checked.
void grouped_digest(const char* hex, char (&grouped)[GROUPED_DIGEST_SIZE]) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < SHA256_HEX_SIZE; i++) {
    if (i > 0 && i % 8 == 0) grouped[n++] = ' ';
    grouped[n++] = hex[i];
  }
  grouped[n] = '\0';
}

void document_number(const char* prefix, const char* hex, char (&number)[DOCUMENT_NUMBER_SIZE]) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < 2 && prefix[i] != '\0'; i++) number[n++] = prefix[i];
  for (std::size_t at = 0; at < 12; at++) {
    if (at % 4 == 0) number[n++] = '-';
    const char c = hex[at];
    // Only a to f are changed, so "a9d8" becomes "A9D8".
    number[n++] = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  number[n] = '\0';
}
