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
//
// strtod itself differs between the C libraries in one place: see
// end_of_nan_before_foreign_parenthesis.
#include "vantrel/number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

// White space as the C locale's isspace has it, which strtod skips.
bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A character of the n-char-sequence that "nan(...)" may hold.
bool is_nan_sequence_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// For a text that is "nan(" (after white space and a sign, in any case)
// but holds anything other than letters, digits and '_' before its ")", or
// no ")": where the "nan" ends. C reads no more of it as the number, but
// MinGW-w64's strtod takes the whole up to the ")"; nullptr for any other
// text.
const char* end_of_nan_before_foreign_parenthesis(const char* text, const char* end) {
  const char* p = text;
  while (p < end && is_c_space(*p)) p++;
  if (p < end && (*p == '+' || *p == '-')) p++;
  if (end - p < 4 || (p[0] | 0x20) != 'n' || (p[1] | 0x20) != 'a' || (p[2] | 0x20) != 'n' ||
      p[3] != '(')
    return nullptr;
  const char* nan_end = p + 3;
  for (p += 4; p < end && is_nan_sequence_character(*p); p++) {
  }
  return p < end && *p == ')' ? nullptr : nan_end;
}

}  // namespace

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
  const char* nan_end = end_of_nan_before_foreign_parenthesis(text, end);
  if (nan_end != nullptr) {
    // A line is at most 63 characters; only its "nan" part is converted.
    char nan_text[64] = {};
    const std::size_t length = static_cast<std::size_t>(nan_end - text);
    std::memcpy(nan_text, text, length < sizeof nan_text ? length : sizeof nan_text - 1);
    *value = std::strtod(nan_text, &stop);
    return text + (stop - nan_text);
  }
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
