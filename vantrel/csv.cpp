// CSV fields and records (RFC 4180), written through a sink and split back.
#include "vantrel/csv.h"

#include <cstdint>
#include <cstring>

#include "vantrel/number.h"

namespace {

// True when RFC 4180 wants the field quoted.
bool needs_quotes(const char* text) { return std::strpbrk(text, ",\"\r\n") != nullptr; }

void put(const byte_sink_t& sink, const char* bytes, std::size_t length) {
  sink.write(sink.context, bytes, length);
}

// The lowest bytes of a word read with memcpy are the first in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the builds are x86-64");

// The number of the lowest set bit of a word that has one.
int lowest_bit(uint64_t word) { return __builtin_ctzll(word); }

// Where the first comma or quote is in text[at, length), or length: eight
// bytes at a time, as --check splits every row of a record.
std::size_t comma_or_quote(const char* text, std::size_t at, std::size_t length) {
  constexpr uint64_t ONES = 0x0101010101010101U, HIGHS = 0x8080808080808080U;
  for (; at + 8 <= length; at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text + at, 8);
    const uint64_t comma = word ^ (ONES * ','), quote = word ^ (ONES * '"');
    // A byte of either is zero where the text has that character; the
    // lowest high bit so found is exact (a borrow only marks bytes above).
    const uint64_t found = (((comma - ONES) & ~comma) | ((quote - ONES) & ~quote)) & HIGHS;
    if (found != 0) return at + static_cast<std::size_t>(lowest_bit(found)) / 8;
  }
  while (at < length && text[at] != ',' && text[at] != '"') at++;
  return at;
}

}  // namespace

void csv_text(const byte_sink_t& sink, const char* text, bool first) {
  if (!first) put(sink, ",", 1);
  if (!needs_quotes(text)) {
    put(sink, text, std::strlen(text));
    return;
  }
  put(sink, "\"", 1);
  // Each run up to and including a quote, then the quote once more.
  for (const char* quote; (quote = std::strchr(text, '"')) != nullptr; text = quote + 1) {
    put(sink, text, static_cast<std::size_t>(quote - text) + 1);
    put(sink, "\"", 1);
  }
  put(sink, text, std::strlen(text));
  put(sink, "\"", 1);
}

void csv_number(const byte_sink_t& sink, double value) {
  char text[1 + SHORTEST_TEXT_MAX];
  text[0] = ',';
  put(sink, text, 1 + format_shortest(text + 1, value));
}

void csv_number_or_empty(const byte_sink_t& sink, bool present, double value) {
  if (present)
    csv_number(sink, value);
  else
    csv_text(sink, "");
}

void csv_count(const byte_sink_t& sink, unsigned value) {
  static_assert(sizeof(unsigned) <= 4, "at most ten decimal digits");
  char text[1 + 10];  // a comma and the digits of the largest unsigned value
  std::size_t n = sizeof text;
  do {
    text[--n] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n > 1);
  text[--n] = ',';
  put(sink, text + n, sizeof text - n);
}

void csv_end_record(const byte_sink_t& sink) { put(sink, "\r\n", 2); }

bool csv_split(const char* text, std::size_t length, csv_field_t* fields, int max, int* count,
               char* storage) {
  *count = 0;
  std::size_t at = 0, stored = 0;
  for (;;) {
    if (*count == max) return false;
    csv_field_t& field = fields[(*count)++];
    if (at < length && text[at] == '"') {
      field.text = storage + stored;
      field.length = 0;
      for (at++;; at++) {
        if (at >= length) return false;
        if (text[at] == '"') {
          if (at + 1 < length && text[at + 1] == '"') {
            storage[stored++] = '"';
            field.length++;
            at++;
            continue;
          }
          at++;
          break;
        }
        storage[stored++] = text[at];
        field.length++;
      }
      if (at < length && text[at] != ',') return false;
    } else {
      const std::size_t start = at;
      at = comma_or_quote(text, at, length);
      if (at < length && text[at] == '"') return false;
      field.text = text + start;
      field.length = at - start;
    }
    if (at >= length) return true;
    at++;  // the comma
  }
}
