// The header's writer (record_format.h) and its readers, side by side.
#include "vantrel/record_format.h"

#include <cstring>

#include "vantrel/csv.h"

namespace {

// The most fields a header line is split into: one more than any format
// has, so that a line of more fields is no header.
constexpr int HEADER_FIELDS_MAX = COLUMN_COUNT + 1;

// The format whose header the text is, to the byte; false for none.
bool format_of(const char* text, std::size_t length, record_format_t* format) {
  for (int f = 0; f < RECORD_FORMAT_COUNT; f++)
    if (length == RECORD_HEADERS[f].length &&
        std::memcmp(text, RECORD_HEADERS[f].text, length) == 0) {
      *format = static_cast<record_format_t>(f);
      return true;
    }
  return false;
}

}  // namespace

record_start_t record_start_of(const char* bytes, std::size_t length, record_format_t* earlier) {
  if (length == 0) return START_NONE;
  for (int f = 0; f < RECORD_FORMAT_COUNT; f++) {
    if (f == RECORD_FORMAT_WRITTEN) continue;
    const record_header_line_t line = record_header_line_of(static_cast<record_format_t>(f));
    if (length >= line.length && std::memcmp(bytes, line.text, line.length) == 0) {
      *earlier = static_cast<record_format_t>(f);
      return START_EARLIER;
    }
  }
  const std::size_t compared =
      length < RECORD_HEADER_LINE.length ? length : RECORD_HEADER_LINE.length;
  if (std::memcmp(bytes, RECORD_HEADER_LINE.text, compared) != 0) return START_FOREIGN;
  return compared == RECORD_HEADER_LINE.length ? START_HEADER : START_NONE;
}

bool record_header_format(const char* text, std::size_t length, char* storage,
                          record_format_t* format, bool* rewritten) {
  *rewritten = false;
  if (format_of(text, length, format)) return true;
  csv_field_t names[HEADER_FIELDS_MAX];
  int count = 0;
  if (!csv_split(text, length, names, HEADER_FIELDS_MAX, &count, storage)) return false;
  char joined[RECORD_HEADER_MAX];
  std::size_t used = 0;
  for (int i = 0; i < count; i++) {
    if (used + names[i].length + 1 > sizeof joined) return false;
    if (i > 0) joined[used++] = ',';
    std::memcpy(joined + used, names[i].text, names[i].length);
    used += names[i].length;
  }
  *rewritten = format_of(joined, used, format);
  return *rewritten;
}

bool record_header_start(const char* text, std::size_t length) {
  for (const record_header_t& header : RECORD_HEADERS)
    if (length <= header.length && std::memcmp(text, header.text, length) == 0) return true;
  return false;
}
