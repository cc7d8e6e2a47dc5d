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

// How the last prompt that quit was quit.
quit_cause_t last_quit = QUIT_TYPED;

// Notes that a read ended the input: by an interruption the record caught,
// or by the input's own end (or its failing for good).
void _note_end_of_input() {
  last_quit = host_interruption() != 0 ? QUIT_INTERRUPTED : QUIT_END_OF_INPUT;
}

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
      _note_end_of_input();
      *data = QUIT_VALUE;
      return;
    }
    if (status == READ_FAILURE) {
      if (_count_read_failure(&failures)) {
        _note_end_of_input();
        *data = QUIT_VALUE;
        return;
      }
      continue;
    }
    failures = 0;
    last_quit = QUIT_TYPED;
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
// quit sentinel; a line the check refuses is asked for again.
void _get_selection(uint16_t* result, uint8_t size, const char* prompt, const char* error_msg,
                    const char* refusal_name, const selection_check_t* check = nullptr) {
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
      char refusal[SELECTION_REFUSAL_SIZE];
      if (static_cast<double>(val) == value &&
          (check == nullptr ||
           !check->refuses(check->context, static_cast<uint8_t>(val - 1), refusal))) {
        *result = static_cast<uint16_t>(val - 1);
        return;
      }
      if (static_cast<double>(val) == value) {
        output_line(refusal);
        _note_refusal(refusal_name, line);
        continue;
      }
    }
    output_line(error_msg);
    _note_refusal(refusal_name, line);
  }
}

// Asks for a value from min to max, both included, and within the bound
// where there is one, and writes it, or 65535.0 to quit. A not-a-number
// fails every comparison.
void _get_double_in_range(double* result, double min, double max, const char* prompt,
                          const char* error_msg, const char* refusal_name,
                          const reading_bound_t* bound) {
  _print_prompt(prompt);
  for (;;) {
    double value = 0.0;
    input_line_t line;
    _get_user_input(&value, &line, refusal_name);
    if (value == QUIT_VALUE) {
      *result = QUIT_VALUE;
      return;
    }
    const bool accepted = value != REPEAT_VALUE && min <= value && value <= max;
    if (accepted && (bound == nullptr || (bound->low <= value && value <= bound->high))) {
      *result = value;
      return;
    }
    output_line(accepted ? bound->refusal : error_msg);
    _note_refusal(refusal_name, line);
  }
}

// Asks for a reading within the side's range for it (and the bound), and
// writes it, or 65535.0 to quit; a refused answer is noted under the
// prompt's name.
void _get_reading(double* result, const air_passage_data_t& side, reading_t reading,
                  const char* prompt, const char* error_msg, refused_prompt_t refusal,
                  const reading_bound_t* bound) {
  const reading_range_t range = reading_range(side, reading);
  _get_double_in_range(result, range.low, range.high, prompt, error_msg,
                       REFUSED_PROMPT_NAMES[refusal], bound);
}

// Asks for a name (an operator's, a serial number, a work order) and
// writes it, or an empty text to quit; the whole line is held to the name
// rule, and to the acceptor where there is one.
void _get_name(name_text_t* name, const char* prompt, const char* error_msg,
               const char* refusal_name, const name_acceptor_t* acceptor = nullptr) {
  _print_prompt(prompt);
  int failures = 0;
  for (;;) {
    _print_marker();
    input_line_t line;
    name_judge_t judge;
    name_judge_start(&judge);
    const read_status_t status = read_line(&line, [&judge](int c) { name_judge_take(&judge, c); });
    if (status == READ_FAILURE && !_count_read_failure(&failures)) continue;
    if (status != READ_LINE) _note_end_of_input();
    if (status != READ_LINE || _is_letter_command(&line, 'q', 'Q')) {
      if (status == READ_LINE) last_quit = QUIT_TYPED;
      (*name)[0] = '\0';
      return;
    }
    failures = 0;
    if (name_judge_accepts(&judge) &&
        (acceptor == nullptr || acceptor->accepts(acceptor->context, judge.text))) {
      std::memcpy(*name, judge.text, judge.length + 1);
      return;
    }
    output_line(error_msg);
    _note_refusal(refusal_name, line);
  }
}

// Reads one line for a command prompt, its letters judged by command;
// USER_COMMAND_QUIT at the end of the input.
template <typename Judge>
uint16_t _read_command(Judge command) {
  int failures = 0;
  for (;;) {
    _print_marker();
    input_line_t line;
    const read_status_t status = read_line(&line, take_nothing);
    if (status == READ_FAILURE && !_count_read_failure(&failures)) continue;
    if (status != READ_LINE) {
      _note_end_of_input();
      return USER_COMMAND_QUIT;
    }
    failures = 0;
    last_quit = QUIT_TYPED;
    const uint16_t chosen = command(line);
    if (chosen != 0) return chosen;
    output_literal("Incorrect command. Try again.\n");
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

void get_heat_exchanger_air_passage_number(uint16_t* num, uint8_t size,
                                           const selection_check_t* check) {
  _get_selection(num, size, "Enter the heat exchanger air passage number",
                 "Incorrect heat exchanger air passage number. Try again.",
                 REFUSED_PROMPT_NAMES[REFUSED_SIDE], check);
}

void get_airflow(double* airflow, const air_passage_data_t* data, const reading_bound_t* bound) {
  _get_reading(airflow, *data, READING_AIRFLOW, "Enter airflow in LB/MIN",
               "Incorrect airflow. Try again.", REFUSED_AIRFLOW, bound);
}

void get_airflow_pressure(double* airflow_pressure, const air_passage_data_t* data,
                          const reading_bound_t* bound) {
  _get_reading(airflow_pressure, *data, READING_STATIC_INLET_PRESSURE,
               data->airflow_pressure_unit == KPA ? "Enter static inlet pressure in KPA"
                                                  : "Enter static inlet pressure in PSIG",
               "Incorrect static inlet pressure. Try again.", REFUSED_STATIC_INLET_PRESSURE, bound);
}

void get_barometric_pressure(double* barometric_pressure, const air_passage_data_t* data,
                             const reading_bound_t* bound) {
  _get_reading(barometric_pressure, *data, READING_BAROMETRIC_PRESSURE,
               "Enter barometric pressure in MBAR", "Incorrect barometric pressure. Try again.",
               REFUSED_BAROMETRIC_PRESSURE, bound);
}

void get_airflow_temperature(double* airflow_temperature, const air_passage_data_t* data,
                             const reading_bound_t* bound) {
  _get_reading(airflow_temperature, *data, READING_AIR_TEMPERATURE, "Enter air temperature in C",
               "Incorrect air temperature. Try again.", REFUSED_AIR_TEMPERATURE, bound);
}

quit_cause_t prompts_quit_cause() { return last_quit; }

void get_work_order(name_text_t* work_order) {
  _get_name(work_order, "Enter the work order number", "Incorrect work order number. Try again.",
            nullptr);
}

void get_operator_id(name_text_t* id, const name_acceptor_t& known) {
  _get_name(id, "Enter your operator ID", "Unknown operator ID. Try again.", nullptr, &known);
}

void get_unit_command(uint16_t* user_command) {
  output_line("Enter 'n' for another side of this unit, 'r' to REPEAT or 'q' to quit:");
  *user_command = _read_command([](const input_line_t& line) -> uint16_t {
    if (_is_letter_command(&line, 'q', 'Q')) return USER_COMMAND_QUIT;
    if (_is_letter_command(&line, 'r', 'R')) return USER_COMMAND_REPEAT;
    if (_is_letter_command(&line, 'n', 'N')) return USER_COMMAND_NEXT_SIDE;
    return 0;
  });
}

void get_reason(reason_text_t* reason, const char* question) {
  _print_prompt(question);
  int failures = 0;
  for (;;) {
    _print_marker();
    input_line_t line;
    // The whole line, without the spaces at both ends, judged by the
    // reason rule that --check holds a recorded reason to.
    std::size_t length = 0, spaces = 0;
    bool leading = true, too_long = false;
    const read_status_t status = read_line(&line, [&](int c) {
      if (c == ' ') {
        if (!leading) spaces++;
        return;
      }
      leading = false;
      if (length + spaces + 1 > REASON_LENGTH_MAX) {
        too_long = true;
        return;
      }
      for (; spaces > 0; spaces--) (*reason)[length++] = ' ';
      (*reason)[length++] = static_cast<char>(c);
    });
    if (status == READ_FAILURE && !_count_read_failure(&failures)) continue;
    if (status != READ_LINE) _note_end_of_input();
    if (status != READ_LINE || _is_letter_command(&line, 'q', 'Q')) {
      if (status == READ_LINE) last_quit = QUIT_TYPED;
      (*reason)[0] = '\0';
      return;
    }
    failures = 0;
    (*reason)[length] = '\0';
    if (!too_long && is_accepted_reason(*reason, length)) return;
    output_literal("Incorrect reason. Try again.\n");
    _note_refusal(REFUSED_PROMPT_NAMES[REFUSED_REASON], line);
  }
}

bool get_confirmation(const char* question) {
  output_line(question);
  _print_marker();
  input_line_t line;
  const read_status_t status = read_line(&line, take_nothing);
  if (status != READ_LINE) _note_end_of_input();
  return status == READ_LINE && _is_letter_command(&line, 'y', 'Y');
}
