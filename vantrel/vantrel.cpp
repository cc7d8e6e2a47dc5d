// Test library: the operator's prompts, each reading its answers through the
// line reader and judging them against the chosen side's ranges.
//
// Console dialogue, all on standard output: a prompt prints its question once;
// every attempt to read begins with the marker "> " and a flush; a refused
// answer prints one message line ending in "Try again." and reads again.
//
// Assumptions: the numeric locale is "C".
#include "vantrel/vantrel.h"

#include <cstdio>
#include <cstring>

#include "vantrel/line_reader.h"
#include "vantrel/number.h"
#include "vantrel/output.h"

namespace {

// A persistent read error (stdin a directory, a broken device) would
// otherwise repeat its message for ever; after this many in a row the input
// counts as ended.
constexpr int READ_FAILURES_MAX = 3;

constexpr double QUIT_VALUE = USER_COMMAND_QUIT;
constexpr double REPEAT_VALUE = USER_COMMAND_REPEAT;

// Where the prompts note the answers they refuse, or nullptr.
refused_entries_t* refusals = nullptr;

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
    const read_status_t status = read_line(line, take_nothing);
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

// Asks for a reading within the side's range for it, and writes it, or
// 65535.0 to quit; a refused answer is noted under the prompt's name.
void _get_reading(double* result, const air_passage_data_t& side, reading_t reading,
                  const char* prompt, const char* error_msg, refused_prompt_t refusal) {
  const reading_range_t range = reading_range(side, reading);
  _get_double_in_range(result, range.low, range.high, prompt, error_msg,
                       REFUSED_PROMPT_NAMES[refusal]);
}

// Asks for a name (an operator's, a serial number) and writes it, or an
// empty text to quit; the whole line is held to the name rule.
void _get_name(name_text_t* name, const char* prompt, const char* error_msg,
               const char* refusal_name) {
  _print_prompt(prompt);
  int failures = 0;
  for (;;) {
    _print_marker();
    input_line_t line;
    name_judge_t judge;
    name_judge_start(&judge);
    const read_status_t status = read_line(&line, [&judge](int c) { name_judge_take(&judge, c); });
    if (status == READ_FAILURE && !_count_read_failure(&failures)) continue;
    if (status != READ_LINE || _is_letter_command(&line, 'q', 'Q')) {
      (*name)[0] = '\0';
      return;
    }
    failures = 0;
    if (name_judge_accepts(&judge)) {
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
  _get_reading(airflow, *data, READING_AIRFLOW, "Enter airflow in LB/MIN",
               "Incorrect airflow. Try again.", REFUSED_AIRFLOW);
}

void get_airflow_pressure(double* airflow_pressure, const air_passage_data_t* data) {
  _get_reading(airflow_pressure, *data, READING_STATIC_INLET_PRESSURE,
               data->airflow_pressure_unit == KPA ? "Enter static inlet pressure in KPA"
                                                  : "Enter static inlet pressure in PSIG",
               "Incorrect static inlet pressure. Try again.", REFUSED_STATIC_INLET_PRESSURE);
}

void get_barometric_pressure(double* barometric_pressure, const air_passage_data_t* data) {
  _get_reading(barometric_pressure, *data, READING_BAROMETRIC_PRESSURE,
               "Enter barometric pressure in MBAR", "Incorrect barometric pressure. Try again.",
               REFUSED_BAROMETRIC_PRESSURE);
}

void get_airflow_temperature(double* airflow_temperature, const air_passage_data_t* data) {
  _get_reading(airflow_temperature, *data, READING_AIR_TEMPERATURE, "Enter air temperature in C",
               "Incorrect air temperature. Try again.", REFUSED_AIR_TEMPERATURE);
}
