// Test library: the line reader, the operator's prompts and the evaluation of
// one test, by the method of method.h.
//
// Console dialogue, all on standard output: a prompt prints its question once;
// every attempt to read begins with the marker "> " and a flush; a refused
// answer prints one message line ending in "Try again." and reads again.
//
// Assumptions: the numeric locale is "C"; standard input delivers bytes as
// typed (one carriage return before the line feed is tolerated, for scripts
// saved with Windows line endings).
#include "vantrel/vantrel.h"

#include <cstdio>
#include <cstring>

#include "vantrel/console.h"
#include "vantrel/cr_math.h"
#include "vantrel/method.h"
#include "vantrel/number.h"
#include "vantrel/output.h"

namespace {

// At most 63 characters of a line are judged; the terminating zero takes the
// last byte.
constexpr int INPUT_BUFFER_SIZE = 64;
constexpr int INPUT_LENGTH_MAX = INPUT_BUFFER_SIZE - 1;

// A persistent read error (stdin a directory, a broken device) would
// otherwise repeat its message for ever; after this many in a row the input
// counts as ended.
constexpr int READ_FAILURES_MAX = 3;

constexpr double QUIT_VALUE = USER_COMMAND_QUIT;
constexpr double REPEAT_VALUE = USER_COMMAND_REPEAT;

enum read_status_t { READ_LINE, READ_END, READ_FAILURE };

// One line as the reader judges it: its first 63 characters (NUL bytes
// included, so the length is kept apart from the terminating zero) and
// whether anything but spaces stood beyond them.
struct input_line_t {
  char text[INPUT_BUFFER_SIZE];
  int length;
  bool junk_beyond;
};

// Reads the next byte of standard input: EOF at the end of the input, and
// EOF with *failed set when the read failed. A read that finds no input
// ready yet (a non-blocking pipe or terminal) waits for it.
inline int _read_byte(bool* failed) {
  for (;;) {
    const int c = console_read_byte();
    if (c != EOF) return c;
    if (!std::ferror(stdin)) return EOF;
    if (!console_wait_for_input()) {
      *failed = true;
      return EOF;
    }
    std::clearerr(stdin);
  }
}

// Reads one line of standard input up to its line feed or the end of input,
// keeping the first 63 characters and dropping one carriage return that ends
// the line.
read_status_t _read_line(input_line_t* line) {
  int total = 0;
  bool read_any = false;
  bool cr_pending = false;  // a carriage return beyond the kept part, not yet known to end the line
  line->length = 0;
  line->junk_beyond = false;
  for (;;) {
    bool failed = false;
    const int c = _read_byte(&failed);
    if (c == EOF) {
      if (failed) return READ_FAILURE;
      if (!read_any) return READ_END;
      break;  // a last line without a line feed is still judged
    }
    read_any = true;
    if (c == '\n') break;
    total++;
    if (line->length < INPUT_LENGTH_MAX) {
      line->text[line->length++] = static_cast<char>(c);
    } else {
      if (cr_pending) line->junk_beyond = true;
      cr_pending = (c == '\r');
      if (c != ' ' && c != '\r') line->junk_beyond = true;
    }
  }
  if (total == line->length && line->length > 0 && line->text[line->length - 1] == '\r')
    line->length--;
  line->text[line->length] = '\0';
  return READ_LINE;
}

// Rewrites every decimal comma as a point, so "1,5" reads as 1.5.
void _normalize_decimal_separator(char* str) {
  char* src = str;
  char* dst = str;
  while (*src != '\0') {
    *dst = (*src == ',') ? '.' : *src;
    src++;
    dst++;
  }
  *dst = '\0';
}

// Prints a menu or value prompt's question line.
void _print_prompt(const char* prompt) {
  output_text(prompt);
  output_literal(" (or 'q' to quit):\n");
}

// True when the line is exactly the one letter, in either case.
bool _is_letter_command(const input_line_t* line, char lower, char upper) {
  return line->length == 1 && (line->text[0] == lower || line->text[0] == upper);
}

// Reports a failed read; true when it is one too many in a row, and the
// input counts as ended.
bool _count_read_failure(int* failures) {
  output_literal("Input error. Try again.\n");
  std::clearerr(stdin);
  return ++*failures == READ_FAILURES_MAX;
}

// Prints the marker of a new attempt to read, and shows what came before it.
void _print_marker() {
  output_literal("> ");
  output_flush();
}

// Reads lines until one holds a number, "q"/"Q" or "r"/"R", and writes the
// number or the sentinel; the end of input writes the quit sentinel.
void _get_user_input(double* data) {
  int failures = 0;
  for (;;) {
    _print_marker();
    input_line_t line;
    const read_status_t status = _read_line(&line);
    if (status == READ_END) {
      *data = QUIT_VALUE;
      return;
    }
    if (status == READ_FAILURE) {
      if (_count_read_failure(&failures)) {
        *data = QUIT_VALUE;
        return;
      }
      continue;
    }
    failures = 0;
    if (_is_letter_command(&line, 'q', 'Q')) {
      *data = QUIT_VALUE;
      return;
    }
    if (_is_letter_command(&line, 'r', 'R')) {
      *data = REPEAT_VALUE;
      return;
    }
    _normalize_decimal_separator(line.text);
    double value = 0.0;
    const char* end = parse_number(line.text, line.text + line.length, &value);
    if (end == line.text) {
      output_literal("Error: Not a valid number. Try again.\n");
      continue;
    }
    int pos = static_cast<int>(end - line.text);
    while (pos < line.length && line.text[pos] == ' ') pos++;
    if (pos < line.length || line.junk_beyond) {
      output_literal("Error: Unexpected characters after number. Try again.\n");
      continue;
    }
    *data = value;
    return;
  }
}

// Asks for a menu line from 1 to size and writes its 0-based index, or the
// quit sentinel.
void _get_selection(uint16_t* result, uint8_t size, const char* prompt, const char* error_msg) {
  _print_prompt(prompt);
  for (;;) {
    double value = 0.0;
    _get_user_input(&value);
    if (value == QUIT_VALUE) {
      *result = USER_COMMAND_QUIT;
      return;
    }
    // The range is checked before the conversion, which is undefined for
    // values outside uint16_t (1e300, inf) and for not-a-number.
    if (value >= 1.0 && value <= static_cast<double>(size)) {
      const uint16_t val = static_cast<uint16_t>(value);
      if (static_cast<double>(val) == value) {
        *result = static_cast<uint16_t>(val - 1);
        return;
      }
    }
    output_line(error_msg);
  }
}

// Asks for a value from min to max, both included, and writes it, or 65535.0
// to quit. A not-a-number fails both comparisons.
void _get_double_in_range(double* result, double min, double max, const char* prompt,
                          const char* error_msg) {
  _print_prompt(prompt);
  for (;;) {
    double value = 0.0;
    _get_user_input(&value);
    if (value == QUIT_VALUE) {
      *result = QUIT_VALUE;
      return;
    }
    if (value != REPEAT_VALUE && min <= value && value <= max) {
      *result = value;
      return;
    }
    output_line(error_msg);
  }
}

// One line as a name prompt judges it: its text without spaces at both
// ends, as far as NAME_LENGTH_MAX characters, and what else it held.
struct name_line_t {
  name_text_t text;
  std::size_t length;
  bool too_long;  // more than NAME_LENGTH_MAX characters between the spaces
  bool foreign;   // a character a name may not hold
  bool quit;      // exactly "q" or "Q"
};

// True for an ASCII letter or digit, whatever the locale.
bool _is_letter_or_digit(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// True for a character that a name may hold.
bool _is_name_character(int c) {
  return _is_letter_or_digit(c) || c == ' ' || c == '-' || c == '/' || c == '.' || c == '_' ||
         c == '\'';
}

// Takes one character of a name line that is not a line feed.
void _take_name_character(name_line_t* line, int c, bool* leading, std::size_t* spaces) {
  if (c == ' ') {
    if (!*leading) ++*spaces;  // kept only if something follows them
    return;
  }
  *leading = false;
  if (!_is_name_character(c)) line->foreign = true;
  if (line->length + *spaces + 1 > NAME_LENGTH_MAX) {
    line->too_long = true;
    return;
  }
  for (; *spaces > 0; --*spaces) line->text[line->length++] = ' ';
  line->text[line->length++] = static_cast<char>(c);
}

// Reads one whole line of standard input, however long, for a name prompt;
// one carriage return that ends the line is dropped, as the number lines'.
read_status_t _read_name_line(name_line_t* line) {
  line->length = 0;
  line->too_long = line->foreign = false;
  bool read_any = false, leading = true, cr_pending = false;
  std::size_t spaces = 0, raw_length = 0;
  int first = 0;
  for (;;) {
    bool failed = false;
    const int c = _read_byte(&failed);
    if (c == EOF && failed) return READ_FAILURE;
    if (c == EOF && !read_any) return READ_END;
    if (c == EOF || c == '\n') break;
    read_any = true;
    if (cr_pending) _take_name_character(line, '\r', &leading, &spaces);
    cr_pending = c == '\r';
    if (!cr_pending) _take_name_character(line, c, &leading, &spaces);
    if (++raw_length == 1) first = c;
  }
  if (cr_pending) raw_length--;
  line->text[line->length] = '\0';
  line->quit = raw_length == 1 && (first == 'q' || first == 'Q');
  return READ_LINE;
}

// Asks for a name (an operator's, a serial number) and writes it, or an
// empty text to quit. A name is 1 to NAME_LENGTH_MAX characters without the
// spaces at both ends, its first a letter or a digit (so that no
// spreadsheet takes it for a formula), the others letters, digits, spaces
// and - / . _ '.
void _get_name(name_text_t* name, const char* prompt, const char* error_msg) {
  _print_prompt(prompt);
  int failures = 0;
  for (;;) {
    _print_marker();
    name_line_t line;
    const read_status_t status = _read_name_line(&line);
    if (status == READ_FAILURE && !_count_read_failure(&failures)) continue;
    if (status != READ_LINE || line.quit) {
      (*name)[0] = '\0';
      return;
    }
    failures = 0;
    if (line.length > 0 && _is_letter_or_digit(line.text[0]) && !line.too_long && !line.foreign) {
      std::memcpy(*name, line.text, line.length + 1);
      return;
    }
    output_line(error_msg);
  }
}

// Asks the question and reads until the answer is a quit or a repeat.
void _get_command(uint16_t* user_command, const char* question) {
  output_line(question);
  for (;;) {
    double value = 0.0;
    _get_user_input(&value);
    if (value == QUIT_VALUE) {
      *user_command = USER_COMMAND_QUIT;
      return;
    }
    if (value == REPEAT_VALUE) {
      *user_command = USER_COMMAND_REPEAT;
      return;
    }
    output_literal("Incorrect command. Try again.\n");
  }
}

}  // namespace

void get_user_command(uint16_t* user_command) {
  _get_command(user_command, "Enter 'q' to quit or 'r' to REPEAT:");
}

void get_record_retry_command(uint16_t* user_command) {
  _get_command(user_command, "Enter 'r' to try the record again or 'q' to quit:");
}

void get_operator_name(name_text_t* name) {
  _get_name(name, "Enter the operator name", "Incorrect operator name. Try again.");
}

void get_serial_number(name_text_t* serial_number) {
  _get_name(serial_number, "Enter the heat exchanger serial number",
            "Incorrect heat exchanger serial number. Try again.");
}

void get_heat_exchanger_number(uint16_t* num, uint8_t size) {
  _get_selection(num, size, "Enter the heat exchanger number",
                 "Incorrect heat exchanger number. Try again.");
}

void get_heat_exchanger_part_number(uint16_t* num, uint8_t size) {
  _get_selection(num, size, "Enter the heat exchanger part number",
                 "Incorrect heat exchanger part number. Try again.");
}

void get_heat_exchanger_air_passage_number(uint16_t* num, uint8_t size) {
  _get_selection(num, size, "Enter the heat exchanger air passage number",
                 "Incorrect heat exchanger air passage number. Try again.");
}

void get_airflow(double* airflow, const air_passage_data_t* data) {
  _get_double_in_range(airflow, data->air_passage_anchors[0].airflow,
                       data->air_passage_anchors[data->anchors_data_size - 1].airflow,
                       "Enter airflow in LB/MIN", "Incorrect airflow. Try again.");
}

void get_airflow_pressure(double* airflow_pressure, const air_passage_data_t* data) {
  _get_double_in_range(airflow_pressure, data->min_airflow_pressure, data->max_airflow_pressure,
                       data->airflow_pressure_unit == KPA ? "Enter static inlet pressure in KPA"
                                                          : "Enter static inlet pressure in PSIG",
                       "Incorrect static inlet pressure. Try again.");
}

void get_barometric_pressure(double* barometric_pressure, const air_passage_data_t* data) {
  _get_double_in_range(barometric_pressure, data->min_barometric_pressure,
                       data->max_barometric_pressure, "Enter barometric pressure in MBAR",
                       "Incorrect barometric pressure. Try again.");
}

void get_airflow_temperature(double* airflow_temperature, const air_passage_data_t* data) {
  _get_double_in_range(airflow_temperature, data->min_airflow_temperature,
                       data->max_airflow_temperature, "Enter air temperature in C",
                       "Incorrect air temperature. Try again.");
}

void get_pressure_drop(double* pressure_drop_limit, const double* airflow,
                       const double* airflow_pressure, double* corrected_airflow_pressure,
                       const double* barometric_pressure, const double* airflow_temperature,
                       const air_passage_data_t* data) {
  // The same bits whatever rounding a process or a library it loaded left
  // set. The scope's calls are out of line, so every load of a reading
  // stays after its start and every store of a result before its end.
  const cr_math::default_rounding_scope rounding;
  if (data->recalculated_required)
    *corrected_airflow_pressure = method_corrected_pressure(
        BENCH_METHOD, *data, *airflow_pressure, *barometric_pressure, *airflow_temperature);
  *pressure_drop_limit = method_limit(*data, *airflow);
}
