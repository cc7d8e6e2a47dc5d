// Fuzz target for the dialogue's number conversions. On every text the line
// reader can pass it (at most 63 bytes, zero bytes included), parse_number
// must give strtod's value bit for bit and stop where strtod stops; and the
// first eight bytes, taken as a double, must print through format_fixed2
// exactly as through printf's "%.2f".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vantrel/bits.h"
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
  if (bits_of(value) != bits_of(want) || end != stop) {
    std::fprintf(stderr, "\"%s\": %a ending at %d, strtod %a ending at %d\n", text, value,
                 static_cast<int>(end - text), want, static_cast<int>(stop - text));
    std::abort();
  }

  if (size >= sizeof(double)) {
    double printed = 0.0;
    std::memcpy(&printed, data, sizeof printed);
    char text_fast[FIXED2_TEXT_MAX];
    const std::size_t n = format_fixed2(text_fast, printed);
    char text_printf[FIXED2_TEXT_MAX + 1];
    const int m = std::snprintf(text_printf, sizeof text_printf, "%.2f", printed);
    if (m < 0 || static_cast<std::size_t>(m) != n || std::memcmp(text_fast, text_printf, n) != 0) {
      (void)std::fprintf(stderr, "%a: \"%.*s\", printf \"%s\"\n", printed, static_cast<int>(n),
                         text_fast, text_printf);
      std::abort();
    }
  }
  return 0;
}
