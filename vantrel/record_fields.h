// A test record row's fields: how each kind of field (record_columns.h) is
// written into a row and read back from one, side by side, so that what
// --check accepts is what --record writes; the row made from one test's
// values; and a row's fields held to their format, each fault named.
//
// Assumptions: the numeric locale is "C"; a row fits RECORD_ROW_SIZE.
#ifndef VANTREL_RECORD_FIELDS_H
#define VANTREL_RECORD_FIELDS_H

#include <cstddef>
#include <cstring>

#include "vantrel/catalogue.h"
#include "vantrel/crypto.h"
#include "vantrel/csv.h"
#include "vantrel/record_columns.h"
#include "vantrel/time_text.h"

// How a test ended, as its row says; a VOID row takes an earlier one back.
enum record_result_t { RESULT_PASSED, RESULT_FAILED, RESULT_ABORTED, RESULT_VOID };

// The result column's words.
constexpr const char* RESULT_NAMES[] = {"PASSED", "FAILED", "ABORTED", "VOID"};
constexpr const char* result_name(record_result_t result) { return RESULT_NAMES[result]; }

// What ended an aborted test, as its row's aborted_by says.
enum record_abort_t {
  ABORT_QUIT,           // q, Q or 65535 typed
  ABORT_END_OF_INPUT,   // the input ended
  ABORT_INTERRUPT,      // SIGINT; Ctrl-C or Ctrl-Break at a Windows console
  ABORT_TERMINATE,      // SIGTERM
  ABORT_HANGUP,         // SIGHUP; a Windows console window closed
  ABORT_OUTPUT_FAILED,  // standard output could not be written
  ABORT_COUNT
};
constexpr const char* ABORT_NAMES[ABORT_COUNT] = {"quit",      "end_of_input", "interrupt",
                                                  "terminate", "hangup",       "output_failed"};

// The density correction column's words.
constexpr const char* yes_no_name(bool yes) { return yes ? "yes" : "no"; }

// Sets the texts of the chosen side (nullptr: none yet) that a row keeps:
// its name, its pressure unit and whether it is density corrected.
void record_values_set_side(record_values_t* values, const air_passage_data_t* side);

// Sets the row's result, and with it whether the method's results are in it.
void record_values_set_result(record_values_t* values, record_result_t result);

// The first column of a format's rows that is written under the lock.
constexpr int record_first_locked(record_format_t format) {
  for (int c = 0; c < COLUMN_COUNT; c++)
    if (record_has(format, static_cast<record_column_t>(c)) &&
        (RECORD_COLUMNS[c].need == NEED_SEAL || RECORD_COLUMNS[c].kind == KIND_CHAIN))
      return RECORD_LAYOUTS[format].position[c];
  return RECORD_LAYOUTS[format].columns;
}
static_assert(record_first_locked(RECORD_FORMAT_WRITTEN) ==
                  RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].columns - 4,
              "the seal's three fields and the chain end the row, as the lock writes them");

// One row as it is made: its bytes up to and including the comma before
// the fields written under the lock (key_id, seal_day, seal and
// chain_sha256), which are worked out from the row it follows, and the
// room for those and the CR LF.
constexpr std::size_t RECORD_ROW_SIZE = 4096;
constexpr std::size_t RECORD_CHAIN_SIZE = SHA256_HEX_SIZE - 1;
constexpr std::size_t RECORD_LOCKED_SIZE =
    16 + 1 + 10 + 1 + RECORD_CHAIN_SIZE + 1 + RECORD_CHAIN_SIZE + 2;
struct record_row_t {
  char text[RECORD_ROW_SIZE];
  std::size_t length;            // 0: the values did not fit
  char seal_day[DAY_TEXT_SIZE];  // the local date of its recorded_at, which seals it
};

// The row of one test's values, in the written format's column order.
void record_make_row(record_row_t* row, const record_values_t& values);

// True when the field is exactly the text. Inline, as --check compares
// every row's fields with constant words, whose length is then known.
inline bool record_field_is(const csv_field_t& field, const char* text) {
  return field.length == std::strlen(text) && std::memcmp(field.text, text, field.length) == 0;
}

// Reads a finite number written in any way the program reads one; false
// when the field holds none.
bool record_number_of(const csv_field_t& field, double* value);

// True for 64 lower-case hexadecimal digits.
bool record_is_digest(const csv_field_t& field);

// True for a line of the format that is a row cut short (by a crash, a
// power loss), given how it split: fewer fields than the format's rows
// have, or all of them, split whole, with the chain cut short. The one
// rule for the row that a new one follows and for --check.
bool record_torn(record_format_t format, bool split_whole, int count, const csv_field_t* fields);

namespace record_fields_detail {
// 1 for each byte that is a lower-case hexadecimal digit.
struct hex_digits_t {
  unsigned char is[256];
  constexpr hex_digits_t() : is() {
    for (int c = '0'; c <= '9'; c++) is[c] = 1;
    for (int c = 'a'; c <= 'f'; c++) is[c] = 1;
  }
};
inline constexpr hex_digits_t HEX_DIGITS;

// Eight bytes at a time: the high bit of each byte of the word (read in
// any byte order) that is ASCII from lo to hi. On the low seven bits no sum
// carries into the next byte: x + (0x80 - lo) sets the high bit where
// x >= lo, x + (0x7f - hi) where x > hi.
constexpr uint64_t ONES = 0x0101010101010101U, HIGHS = 0x8080808080808080U;
constexpr uint64_t bytes_within(uint64_t x, unsigned lo, unsigned hi) {
  const uint64_t low = x & ~HIGHS;
  return (low + ONES * (0x80 - lo)) & ~(low + ONES * (0x7f - hi)) & ~x & HIGHS;
}
// The same for lower-case hexadecimal digits.
constexpr uint64_t hex_digit_bits(uint64_t x) {
  return bytes_within(x, '0', '9') | bytes_within(x, 'a', 'f');
}
static_assert(hex_digit_bits(0x3039616630396166U) == HIGHS, "09af09af");
static_assert(hex_digit_bits(0x2f3a604767b0c041U) == 0, "/ : ` G g and bytes beyond ASCII");
static_assert(bytes_within(0x7e207f1f80ff4141U, ' ', '~') == 0x8080000000008080U,
              "~ and space printable, DEL, US and bytes beyond ASCII not");
}  // namespace record_fields_detail

// True for a run of lower-case hexadecimal digits, of any length (a chain
// cut short among them). Inline and eight digits at a time: every row has
// several digests.
inline bool record_is_hex(const csv_field_t& field) {
  std::size_t i = 0;
  for (; i + 8 <= field.length; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, field.text + i, 8);
    if (record_fields_detail::hex_digit_bits(word) != record_fields_detail::HIGHS) return false;
  }
  unsigned all = 1;
  for (; i < field.length; i++)
    all &= record_fields_detail::HEX_DIGITS.is[static_cast<unsigned char>(field.text[i])];
  return all != 0;
}

// Where a row's faults go, each as one line of text.
struct record_fault_sink_t {
  void (*say)(void* context, const char* text);
  void* context;
};

// The numbers of a row as its check read them: the value of each number
// column whose field reads as one (written in full or not), so that the
// row is judged again without reading them twice.
struct record_numbers_t {
  double value[COLUMN_COUNT];
  bool read[COLUMN_COUNT];
};

// Holds the fields of a row of the format to their kinds and to what its
// result needs, naming each fault; false when any is wrong. *result is the
// row's result when that field is one of the format's (ABORTED otherwise);
// *numbers the numbers it read.
bool record_check_fields(record_format_t format, const csv_field_t* fields,
                         const record_fault_sink_t& faults, record_result_t* result,
                         record_numbers_t* numbers);

#endif  // VANTREL_RECORD_FIELDS_H
