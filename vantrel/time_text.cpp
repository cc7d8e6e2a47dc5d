// The time text's writer and reader, side by side.
#include "vantrel/time_text.h"

#include <cstdio>

namespace {

// The form of a time text: a digit where FORM has 'd', a sign where it has
// '+', and its own character everywhere else.
constexpr char FORM[] = "dddd-dd-ddTdd:dd:dd+dd:dd";
static_assert(sizeof FORM == TIME_TEXT_SIZE, "the form is the text's own length");

// True for a digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of the digits at text.
int digits(const char* text, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; i++) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

bool time_text_write(char (&text)[TIME_TEXT_SIZE], const time_fields_t& time) {
  const char sign = time.offset_minutes < 0 ? '-' : '+';
  const long magnitude = time.offset_minutes < 0 ? -time.offset_minutes : time.offset_minutes;
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                              time.year, time.month, time.day, time.hour, time.minute, time.second,
                              sign, magnitude / 60 % 100, magnitude % 60);
  return n == static_cast<int>(sizeof text - 1);
}

bool is_time_text(const char* text, std::size_t length) {
  if (length != sizeof FORM - 1) return false;
  for (std::size_t i = 0; i < length; i++) {
    const char c = text[i];
    const bool fits = FORM[i] == 'd'   ? is_digit(c)
                      : FORM[i] == '+' ? c == '+' || c == '-'
                                       : c == FORM[i];
    if (!fits) return false;
  }
  const int month = digits(text + 5, 2), day = digits(text + 8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && digits(text + 11, 2) <= 23 &&
         digits(text + 14, 2) <= 59 && digits(text + 17, 2) <= 60 && digits(text + 20, 2) <= 18 &&
         digits(text + 23, 2) <= 59;
}
