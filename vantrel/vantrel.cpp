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
#include "vantrel/host.h"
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

enum read_status_t { READ_LINE, READ_END, READ_FAILURE, READ_INTERRUPTED };

// One line as the prompts judge it and the test record keeps a refused one:
// its first 63 characters as typed (NUL bytes included, so the length is
// kept apart from the terminating zero; the carriage return that ends the
// line left out), and whether anything but spaces stood beyond them.
struct input_line_t {
  char text[INPUT_BUFFER_SIZE];
  int length;
  bool junk_beyond;
};

// Where the prompts note the answers they refuse, or nullptr.
refused_entries_t* refusals = nullptr;

// Reads the next byte of standard input; EOF at the end of the input, after
// a failed read, or after an interruption the record caught, as *status
// says. A read that finds no input ready yet (a non-blocking pipe or
// terminal) waits for it.
inline int _read_byte(read_status_t* status) {
  for (;;) {
    const int c = console_read_byte();
    if (c != EOF) return c;
    *status = READ_END;
    if (!std::ferror(stdin)) return EOF;
    if (host_interruption() != 0) {
      *status = READ_INTERRUPTED;
      return EOF;
    }
    if (!console_wait_for_input()) {
      *status = READ_FAILURE;
      return EOF;
    }
    std::clearerr(stdin);
  }
}

// Keeps one character of the line: in the first 63, or judged beyond them.
template <typename Take>
inline void _keep(input_line_t* line, int c, Take& take) {
  if (line->length < INPUT_LENGTH_MAX)
    line->text[line->length++] = static_cast<char>(c);
  else if (c != ' ')
    line->junk_beyond = true;
  take(c);
}

// The one reader of a typed line, under the number and the name prompts:
// reads standard input up to the line feed or the end of input, however
// long the line, keeps its first 63 characters and hands every character
// to take (a name prompt judges the whole line). One carriage return that
// ends the line is dropped. An interruption caught for the record ends the
// input at once, a part line unjudged.
template <typename Take>
read_status_t _read_line(input_line_t* line, Take take) {
  line->length = 0;
  line->junk_beyond = false;
  if (host_interruption() != 0) return READ_END;
  bool read_any = false;
  bool cr_pending = false;  // a carriage return not yet known to end the line
  for (;;) {
    read_status_t status = READ_LINE;
    const int c = _read_byte(&status);
    if (c == EOF) {
      if (status == READ_INTERRUPTED) return READ_END;
      if (status == READ_FAILURE) return READ_FAILURE;
      if (!read_any) return READ_END;
      break;  // a last line without a line feed is still judged
    }
    read_any = true;
    if (c == '\n') break;
    // A carriage return is rare: the plain character is kept at once.
    if (c != '\r' && !cr_pending) {
      _keep(line, c, take);
      continue;
    }
    if (cr_pending) _keep(line, '\r', take);
    cr_pending = c == '\r';
    if (!cr_pending) _keep(line, c, take);
  }
  line->text[line->length] = '\0';
  return READ_LINE;
}

// Takes nothing: the number prompts judge the first 63 characters only.
inline void _take_nothing(int c) { (void)c; }

// Notes a refused answer where the record keeps them and the prompt is one
// they name.
void _note_refusal(const char* prompt, const input_line_t& line) {
  if (refusals != nullptr && prompt != nullptr)
    refused_entries_add(refusals, prompt, line.text, static_cast<std::size_t>(line.length));
}

// Copies the line's length characters with every decimal comma written as a
// point, so "1,5" reads as 1.5, and a terminating zero: the line itself is
// kept as typed, for the record of a refused answer.
void _normalize_decimal_separator(const char* str, int length, char* normalized) {
  for (int i = 0; i < length; i++) normalized[i] = (str[i] == ',') ? '.' : str[i];
  normalized[length] = '\0';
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
// number or the sentinel, and the line in *line; the end of input writes the
// quit sentinel. A line refused here is noted under the prompt's name.
void _get_user_input(double* data, input_line_t* line, const char* refusal_name) {
  int failures = 0;
  for (;;) {
    _print_marker();
    const read_status_t status = _read_line(line, _take_nothing);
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
    if (_is_letter_command(line, 'q', 'Q')) {
      *data = QUIT_VALUE;
      return;
    }
    if (_is_letter_command(line, 'r', 'R')) {
      *data = REPEAT_VALUE;
      return;
    }
    // The line is read as it stands unless it holds a decimal comma.
    char normalized[INPUT_BUFFER_SIZE];
    const char* number = line->text;
    if (std::memchr(line->text, ',', static_cast<std::size_t>(line->length)) != nullptr) {
      _normalize_decimal_separator(line->text, line->length, normalized);
      number = normalized;
    }
    double value = 0.0;
    const char* end = parse_number(number, number + line->length, &value);
    if (end == number) {
      output_literal("Error: Not a valid number. Try again.\n");
      _note_refusal(refusal_name, *line);
      continue;
    }
    int pos = static_cast<int>(end - number);
    while (pos < line->length && number[pos] == ' ') pos++;
    if (pos < line->length || line->junk_beyond) {
      output_literal("Error: Unexpected characters after number. Try again.\n");
      _note_refusal(refusal_name, *line);
      continue;
    }
    *data = value;
    return;
  }
}

// Asks for a menu line from 1 to size and writes its 0-based index, or the
// quit sentinel.
void _get_selection(uint16_t* result, uint8_t size, const char* prompt, const char* error_msg,
                    const char* refusal_name) {
  _print_prompt(prompt);
  for (;;) {
    double value = 0.0;
    input_line_t line;
    _get_user_input(&value, &line, refusal_name);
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
    _note_refusal(refusal_name, line);
  }
}

// Asks for a value from min to max, both included, and writes it, or 65535.0
// to quit. A not-a-number fails both comparisons.
void _get_double_in_range(double* result, double min, double max, const char* prompt,
                          const char* error_msg, const char* refusal_name) {
  _print_prompt(prompt);
  for (;;) {
    double value = 0.0;
    input_line_t line;
    _get_user_input(&value, &line, refusal_name);
    if (value == QUIT_VALUE) {
      *result = QUIT_VALUE;
      return;
    }
    if (value != REPEAT_VALUE && min <= value && value <= max) {
      *result = value;
      return;
    }
    output_line(error_msg);
    _note_refusal(refusal_name, line);
  }
}

// A name line as a name prompt judges it, character by character: its text
// without spaces at both ends, as far as NAME_LENGTH_MAX characters, and
// what else it held.
struct name_judge_t {
  name_text_t text;
  std::size_t length;
  std::size_t spaces;  // spaces after the text so far, kept only if something follows them
  bool leading;        // no character but spaces yet
  bool too_long;       // more than NAME_LENGTH_MAX characters between the spaces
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

// Takes one character of a name line that is not its line feed.
void _take_name_character(name_judge_t* judge, int c) {
  if (c == ' ') {
    if (!judge->leading) judge->spaces++;
    return;
  }
  judge->leading = false;
  if (judge->length + judge->spaces + 1 > NAME_LENGTH_MAX) {
    judge->too_long = true;
    return;
  }
  for (; judge->spaces > 0; judge->spaces--) judge->text[judge->length++] = ' ';
  judge->text[judge->length++] = static_cast<char>(c);
}

// Asks for a name (an operator's, a serial number) and writes it, or an
// empty text to quit. A name is 1 to NAME_LENGTH_MAX characters without the
// spaces at both ends, its first a letter or a digit (so that no
// spreadsheet takes it for a formula), the others letters, digits, spaces
// and - / . _ '.
void _get_name(name_text_t* name, const char* prompt, const char* error_msg,
               const char* refusal_name) {
  _print_prompt(prompt);
  int failures = 0;
  for (;;) {
    _print_marker();
    input_line_t line;
    name_judge_t judge{};
    judge.leading = true;
    const read_status_t status =
        _read_line(&line, [&judge](int c) { _take_name_character(&judge, c); });
    if (status == READ_FAILURE && !_count_read_failure(&failures)) continue;
    if (status != READ_LINE || _is_letter_command(&line, 'q', 'Q')) {
      (*name)[0] = '\0';
      return;
    }
    failures = 0;
    judge.text[judge.length] = '\0';
    if (!judge.too_long && is_accepted_name(judge.text, judge.length)) {
      std::memcpy(*name, judge.text, judge.length + 1);
      return;
    }
    output_line(error_msg);
    _note_refusal(refusal_name, line);
  }
}

// Asks the question and reads until the answer is a quit or a repeat.
void _get_command(uint16_t* user_command, const char* question) {
  output_line(question);
  for (;;) {
    double value = 0.0;
    input_line_t line;
    _get_user_input(&value, &line, nullptr);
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

void refused_entries_clear(refused_entries_t* entries) {
  entries->text[0] = '\0';
  entries->length = 0;
  entries->cut_back_to = 0;
  entries->cut = false;
}

namespace {

// Appends a piece of an entry; once one does not fit, the field is cut
// back to the last piece that leaves room for the "..." that ends it, so
// that no escape is cut in two.
void _add_piece(refused_entries_t* entries, const char* piece, std::size_t length) {
  constexpr std::size_t ELLIPSIS = sizeof "..." - 1;
  if (entries->cut) return;
  if (entries->length + length > REFUSED_ENTRIES_MAX) {
    entries->cut = true;
    std::memcpy(entries->text + entries->cut_back_to, "...", ELLIPSIS + 1);
    entries->length = entries->cut_back_to + ELLIPSIS;
    return;
  }
  std::memcpy(entries->text + entries->length, piece, length);
  entries->length += length;
  entries->text[entries->length] = '\0';
  if (entries->length <= REFUSED_ENTRIES_MAX - ELLIPSIS) entries->cut_back_to = entries->length;
}

}  // namespace

void refused_entries_add(refused_entries_t* entries, const char* prompt, const char* text,
                         std::size_t length) {
  if (entries->length > 0) _add_piece(entries, "; ", 2);
  _add_piece(entries, prompt, std::strlen(prompt));
  _add_piece(entries, "=", 1);
  for (std::size_t i = 0; i < length; i++) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      _add_piece(entries, "\\\\", 2);
    } else if (byte < ' ' || byte > '~' || byte == ';') {
      constexpr char HEX[] = "0123456789abcdef";
      const char escape[] = {'\\', 'x', HEX[byte >> 4], HEX[byte & 15]};
      _add_piece(entries, escape, sizeof escape);
    } else {
      _add_piece(entries, text + i, 1);
    }
  }
}

void prompts_keep_refusals(refused_entries_t* entries) { refusals = entries; }

void get_user_command(uint16_t* user_command) {
  _get_command(user_command, "Enter 'q' to quit or 'r' to REPEAT:");
}

void get_record_retry_command(uint16_t* user_command) {
  _get_command(user_command, "Enter 'r' to try the record again or 'q' to quit:");
}

void get_operator_name(name_text_t* name) {
  _get_name(name, "Enter the operator name", "Incorrect operator name. Try again.", nullptr);
}

void get_serial_number(name_text_t* serial_number) {
  _get_name(serial_number, "Enter the heat exchanger serial number",
            "Incorrect heat exchanger serial number. Try again.",
            REFUSED_PROMPT_NAMES[REFUSED_SERIAL_NUMBER]);
}

bool is_accepted_name(const char* text, std::size_t length) {
  if (length < 1 || length > NAME_LENGTH_MAX || !_is_letter_or_digit(text[0]) ||
      text[length - 1] == ' ')
    return false;
  for (std::size_t i = 0; i < length; i++)
    if (!_is_name_character(text[i])) return false;
  return true;
}

void get_heat_exchanger_number(uint16_t* num, uint8_t size) {
  _get_selection(num, size, "Enter the heat exchanger number",
                 "Incorrect heat exchanger number. Try again.", nullptr);
}

void get_heat_exchanger_part_number(uint16_t* num, uint8_t size) {
  _get_selection(num, size, "Enter the heat exchanger part number",
                 "Incorrect heat exchanger part number. Try again.", nullptr);
}

void get_heat_exchanger_air_passage_number(uint16_t* num, uint8_t size) {
  _get_selection(num, size, "Enter the heat exchanger air passage number",
                 "Incorrect heat exchanger air passage number. Try again.",
                 REFUSED_PROMPT_NAMES[REFUSED_SIDE]);
}

void get_airflow(double* airflow, const air_passage_data_t* data) {
  _get_double_in_range(airflow, first_airflow(*data), last_airflow(*data),
                       "Enter airflow in LB/MIN", "Incorrect airflow. Try again.",
                       REFUSED_PROMPT_NAMES[REFUSED_AIRFLOW]);
}

void get_airflow_pressure(double* airflow_pressure, const air_passage_data_t* data) {
  _get_double_in_range(airflow_pressure, data->min_airflow_pressure, data->max_airflow_pressure,
                       data->airflow_pressure_unit == KPA ? "Enter static inlet pressure in KPA"
                                                          : "Enter static inlet pressure in PSIG",
                       "Incorrect static inlet pressure. Try again.",
                       REFUSED_PROMPT_NAMES[REFUSED_STATIC_INLET_PRESSURE]);
}

void get_barometric_pressure(double* barometric_pressure, const air_passage_data_t* data) {
  _get_double_in_range(barometric_pressure, data->min_barometric_pressure,
                       data->max_barometric_pressure, "Enter barometric pressure in MBAR",
                       "Incorrect barometric pressure. Try again.",
                       REFUSED_PROMPT_NAMES[REFUSED_BAROMETRIC_PRESSURE]);
}

void get_airflow_temperature(double* airflow_temperature, const air_passage_data_t* data) {
  _get_double_in_range(airflow_temperature, data->min_airflow_temperature,
                       data->max_airflow_temperature, "Enter air temperature in C",
                       "Incorrect air temperature. Try again.",
                       REFUSED_PROMPT_NAMES[REFUSED_AIR_TEMPERATURE]);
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
