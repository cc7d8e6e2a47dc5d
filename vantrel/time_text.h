// The test record's time text, ISO 8601 to the second with the offset from
// UTC ("2026-12-31T09:14:03+01:00", "+00:00" for UTC): written from a local
// time's fields by the host's clock on either platform, and read back by
// --check, one definition for both.
#ifndef VANTREL_TIME_TEXT_H
#define VANTREL_TIME_TEXT_H

#include <cstddef>

constexpr std::size_t TIME_TEXT_SIZE = sizeof "2026-12-31T09:14:03+01:00";

// A local time as a clock gives it.
struct time_fields_t {
  int year, month, day, hour, minute, second;
  long offset_minutes;  // east of UTC
};

// Writes the time, and its terminating zero; false when a field cannot be
// written in its digits (a year beyond 9999, say).
bool time_text_write(char (&text)[TIME_TEXT_SIZE], const time_fields_t& time);

// True for a time as time_text_write writes one: its form, and every field
// within its range.
bool is_time_text(const char* text, std::size_t length);

// The instant a time text names, in seconds since 1970-01-01 UTC; the text
// must be a time text.
long long time_text_instant(const char* text);

// A local date, "2026-12-31" (a time text's first ten characters), and its
// terminating zero.
constexpr std::size_t DAY_TEXT_LENGTH = sizeof "2026-12-31" - 1;
constexpr std::size_t DAY_TEXT_SIZE = DAY_TEXT_LENGTH + 1;

// True for a date of the proleptic Gregorian calendar written as above,
// its day within its month.
bool is_day_text(const char* text, std::size_t length);

// The number of the date's day, counted from 1970-01-01 (day 0); the text
// must be a day text.
long day_number(const char* day);

// Writes the date of the day's number.
void day_text_of(long number, char (&day)[DAY_TEXT_SIZE]);

// Writes the date of a time text (its first DAY_TEXT_LENGTH characters,
// the local date where it was written).
void day_of(const char* time, char (&day)[DAY_TEXT_SIZE]);

#endif  // VANTREL_TIME_TEXT_H
