// Fuzz target for the typed-number conversion: on every text the line reader
// can pass it (at most 63 bytes, zero bytes included), parse_number must give
// strtod's value bit for bit and stop where strtod stops.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vantrel/number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  char text[64];
  const std::size_t length = size < sizeof text - 1 ? size : sizeof text - 1;
  std::memcpy(text, data, length);
  text[length] = '\0';

  double value = 0.0;
  const char* end = parse_number(text, text + length, &value);
  char* stop = nullptr;
  const double want = std::strtod(text, &stop);
  std::uint64_t bits = 0, want_bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::memcpy(&want_bits, &want, sizeof want_bits);
  if (bits != want_bits || end != stop) {
    std::fprintf(stderr, "\"%s\": %a ending at %d, strtod %a ending at %d\n", text, value,
                 static_cast<int>(end - text), want, static_cast<int>(stop - text));
    std::abort();
  }
  return 0;
}
