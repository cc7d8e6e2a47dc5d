// What a run knows of its record's rows, so that a test finds the earlier
// tests of its unit's side, and a VOID the row it takes back, without the
// record being read again for each: the file is read once at start, then
// only what was appended since it was last read. For every unit (serial
// number, part number) and side it keeps its rows, newest first, and for
// every row whether a VOID has taken it back.
//
// Assumptions: the record is of the written format (the run refused any
// other at start); at most RECORD_INDEX_ROWS_MAX rows are kept, and a
// record that holds more is said to, so that no earlier test goes unseen.
#ifndef VANTREL_RECORD_INDEX_H
#define VANTREL_RECORD_INDEX_H

#include <cstddef>
#include <cstdint>

#include "vantrel/record.h"

constexpr std::size_t RECORD_INDEX_ROWS_MAX = std::size_t{1} << 20;

// One row as the index keeps it.
struct record_index_row_t {
  uint64_t offset;  // where its line begins in the file
  uint32_t line;    // its line number, the header's being 1
  record_result_t result;
  bool voided;                  // a VOID refers to it
  char chain[SHA256_HEX_SIZE];  // its chain_sha256, in hexadecimal
  uint32_t earlier;             // the same unit's side's row before it + 1; 0 for none
};

// Reads what was appended to the record at path since the index last read
// it (all of it the first time), whole lines only; false, with the reason,
// when it cannot be read or holds more rows than the index keeps.
bool record_index_read(const char* path, record_reason_t* reason);

// The latest PASSED or FAILED row of the unit's side that no VOID has taken
// back, or nullptr.
const record_index_row_t* record_index_latest(const char* serial_number, const char* part_number,
                                              const char* side);

// The row at the line, or nullptr when the line is no whole row the index
// holds (the header, a torn line, beyond the end).
const record_index_row_t* record_index_at_line(uint32_t line);

// Reads the line of the row from the file into text (without its break);
// false when it cannot be read as the index found it.
bool record_index_line_text(const char* path, const record_index_row_t& row, char* text,
                            std::size_t size, std::size_t* length);

#endif  // VANTREL_RECORD_INDEX_H
