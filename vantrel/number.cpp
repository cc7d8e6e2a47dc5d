// Numbers in the dialogue's text. std::from_chars and std::to_chars are
// exact and locale-free; strtod and snprintf parse formats and consult the
// locale on every call, which made them half of a test's instructions.
//
// Where from_chars reads a number differently from strtod, strtod decides:
// from_chars skips no leading white space, takes no "+", no hexadecimal
// form, and leaves an out-of-range value unconverted. So the fast path only
// takes text that starts with a digit, a point or a minus sign, and only a
// result that is a normal, nonzero number; strtod gets everything else. On
// that ground the two are both correctly rounded decimal conversions, and
// the tests hold them equal bit for bit, end position included.
#include "vantrel/number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

const char* parse_number(const char* text, const char* end, double* value) {
  const char first = text < end ? text[0] : '\0';
  if ((first >= '0' && first <= '9') || first == '.' || first == '-') {
    double fast = 0.0;
    const std::from_chars_result result = std::from_chars(text, end, fast);
    if (result.ec == std::errc() && std::isnormal(fast)) {
      *value = fast;
      return result.ptr;
    }
  }
  char* stop = nullptr;
  *value = std::strtod(text, &stop);
  return stop;
}

std::size_t format_fixed2(char* text, double value) {
  const std::to_chars_result result =
      std::to_chars(text, text + FIXED2_TEXT_MAX, value, std::chars_format::fixed, 2);
  if (result.ec == std::errc()) return static_cast<std::size_t>(result.ptr - text);
  // Not reached: FIXED2_TEXT_MAX holds the longest double. snprintf stays
  // the reference should it ever be.
  char fallback[FIXED2_TEXT_MAX + 1];
  const int n = std::snprintf(fallback, sizeof fallback, "%.2f", value);
  const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
  for (std::size_t i = 0; i < length && i < FIXED2_TEXT_MAX; i++) text[i] = fallback[i];
  return length < FIXED2_TEXT_MAX ? length : FIXED2_TEXT_MAX;
}

std::size_t format_shortest(char* text, double value) {
  const std::to_chars_result result = std::to_chars(text, text + SHORTEST_TEXT_MAX, value);
  // Not reached: SHORTEST_TEXT_MAX holds the longest form of any double.
  if (result.ec != std::errc()) return 0;
  return static_cast<std::size_t>(result.ptr - text);
}
