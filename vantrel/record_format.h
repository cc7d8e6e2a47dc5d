// The test record's header: written at the top of a new record, and read
// back, both as a file to append to (which only the written format may
// be) and as a record to check (any format, also a copy that a
// spreadsheet saved with every field quoted). One file for both, so that
// what is written is what is recognised.
#ifndef VANTREL_RECORD_FORMAT_H
#define VANTREL_RECORD_FORMAT_H

#include <cstddef>

#include "vantrel/record_columns.h"

// A format's header line: its header and CR LF, as a record begins.
struct record_header_line_t {
  char text[RECORD_HEADER_MAX + 2];
  std::size_t length;
};
constexpr record_header_line_t record_header_line_of(record_format_t format) {
  record_header_line_t line{{}, 0};
  for (std::size_t i = 0; i < RECORD_HEADERS[format].length; i++)
    line.text[line.length++] = RECORD_HEADERS[format].text[i];
  line.text[line.length++] = '\r';
  line.text[line.length++] = '\n';
  return line;
}
constexpr record_header_line_t RECORD_HEADER_LINE = record_header_line_of(RECORD_FORMAT_WRITTEN);

// The most of a file's first bytes that tell how it begins.
constexpr std::size_t record_start_bytes() {
  std::size_t most = 0;
  for (const record_header_t& header : RECORD_HEADERS)
    most = header.length + 2 > most ? header.length + 2 : most;
  return most;
}
constexpr std::size_t RECORD_START_BYTES = record_start_bytes();

// How a file begins, as a file to append to.
enum record_start_t {
  START_HEADER,   // with the header line of the written format
  START_NONE,     // empty, or with part of that header line only: a first write cut short
  START_EARLIER,  // with the header line of an earlier format
  START_FOREIGN   // with anything else
};

// How a file of size bytes begins whose first length bytes (all of them,
// or RECORD_START_BYTES) are these; *earlier is the format of an earlier
// header line.
record_start_t record_start_of(const char* bytes, std::size_t length, record_format_t* earlier);

// The format whose header the line is, given without its line break: as
// the program writes it, or (with *rewritten set) once its fields are read
// as RFC 4180 reads them, from a copy that another program saved; false
// for no header. storage holds at least length bytes.
bool record_header_format(const char* text, std::size_t length, char* storage,
                          record_format_t* format, bool* rewritten);

// True when a first line that the file's end cut short may be the start
// of a header.
bool record_header_start(const char* text, std::size_t length);

#endif  // VANTREL_RECORD_FORMAT_H
