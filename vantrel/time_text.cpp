// The time text's writer and reader, side by side.
#include "vantrel/time_text.h"

#include <cstdio>
#include <cstring>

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

namespace {

// True for a leap year of the Gregorian calendar.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The days of the month of the year.
int days_in(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

}  // namespace

bool is_day_text(const char* text, std::size_t length) {
  if (length != DAY_TEXT_LENGTH) return false;
  for (std::size_t i = 0; i < length; i++)
    if (i == 4 || i == 7 ? text[i] != '-' : !is_digit(text[i])) return false;
  const int year = digits(text, 4), month = digits(text + 5, 2), day = digits(text + 8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in(year, month);
}

long day_number(const char* day) {
  // Days from the civil date, counting years from March so that the leap
  // day comes last (H. Hinnant's days_from_civil).
  const long year = digits(day, 4), month = digits(day + 5, 2), date = digits(day + 8, 2);
  const long y = month <= 2 ? year - 1 : year;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long year_of_era = y - era * 400;
  const long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + date - 1;
  const long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void day_text_of(long number, char (&day)[DAY_TEXT_SIZE]) {
  // The inverse of day_number (civil_from_days).
  const long z = number + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long day_of_era = z - era * 146097;
  const long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long mp = (5 * day_of_year + 2) / 153;
  const long date = day_of_year - (153 * mp + 2) / 5 + 1;
  const long month = mp < 10 ? mp + 3 : mp - 9;
  const long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  // Digit by digit: the fields are within their ranges by construction.
  const long fields[] = {year / 1000 % 10, year / 100 % 10, year / 10 % 10, year % 10,
                         month / 10,       month % 10,      date / 10,      date % 10};
  std::size_t f = 0;
  for (std::size_t i = 0; i < DAY_TEXT_LENGTH; i++)
    day[i] = i == 4 || i == 7 ? '-' : static_cast<char>('0' + fields[f++]);
  day[DAY_TEXT_LENGTH] = '\0';
}

long long time_text_instant(const char* text) {
  const long long days = day_number(text);
  const long long local = days * 86400 + digits(text + 11, 2) * 3600LL +
                          digits(text + 14, 2) * 60LL + digits(text + 17, 2);
  const long long east = (digits(text + 20, 2) * 60LL + digits(text + 23, 2)) * 60;
  return text[19] == '+' ? local - east : local + east;
}

void day_of(const char* time, char (&day)[DAY_TEXT_SIZE]) {
  std::memcpy(day, time, DAY_TEXT_LENGTH);
  day[DAY_TEXT_LENGTH] = '\0';
}
