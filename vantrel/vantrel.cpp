// Test library: the line reader, the operator's prompts and the evaluation of
// one test (log-log interpolation of the limit curve, density correction).
//
// Console dialogue, all on standard output: a prompt prints its question once;
// every attempt to read begins with the marker "> " and a flush; a refused
// answer prints one message line ending in "Try again." and reads again.
//
// Assumptions: the numeric locale is "C"; standard input delivers bytes as
// typed (one carriage return before the line feed is tolerated, for scripts
// saved with Windows line endings).
#include "vantrel/vantrel.h"

#include <cmath>
#include <cstdio>

#include "vantrel/console.h"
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

// Reads one line of standard input up to its line feed or the end of input,
// keeping the first 63 characters and dropping one carriage return that ends
// the line. A read that finds no input ready yet (a non-blocking pipe or
// terminal) waits for it and goes on with the same line.
read_status_t _read_line(input_line_t* line) {
  int total = 0;
  bool read_any = false;
  bool cr_pending = false;  // a carriage return beyond the kept part, not yet known to end the line
  line->length = 0;
  line->junk_beyond = false;
  for (;;) {
    const int c = console_read_byte();
    if (c == EOF) {
      if (std::ferror(stdin)) {
        if (!console_wait_for_input()) return READ_FAILURE;
        std::clearerr(stdin);
        continue;
      }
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

// Reads lines until one holds a number, "q"/"Q" or "r"/"R", and writes the
// number or the sentinel; the end of input writes the quit sentinel.
void _get_user_input(double* data) {
  int failures = 0;
  for (;;) {
    output_literal("> ");
    output_flush();
    input_line_t line;
    const read_status_t status = _read_line(&line);
    if (status == READ_END) {
      *data = QUIT_VALUE;
      return;
    }
    if (status == READ_FAILURE) {
      output_literal("Input error. Try again.\n");
      std::clearerr(stdin);
      if (++failures == READ_FAILURES_MAX) {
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

// Interpolates the limit curve on logarithmic scales at the airflow; outside
// the curve the end anchor's pressure is given, never an extrapolation. An
// airflow on an anchor gives that anchor's pressure as tabulated.
void _get_log_interpolated_airflow_pressure_drop_limit(double* limit, const double* airflow,
                                                       const air_passage_data_t* data) {
  const airflow_to_pressure_anchors_data_t* anchors = data->air_passage_anchors;
  const uint8_t n = data->anchors_data_size;
  const double a = *airflow;
  if (anchors[0].airflow >= a) {
    *limit = anchors[0].pressure;
    return;
  }
  if (a >= anchors[n - 1].airflow) {
    *limit = anchors[n - 1].pressure;
    return;
  }
  for (uint8_t i = 0; i < n - 1; i++) {
    if (anchors[i].airflow <= a && a <= anchors[i + 1].airflow) {
      // The segment that ends on an inner anchor holds it, but the formula
      // gives its pressure only to within a unit in the last place, either
      // way: a unit measured at the manual's own limit would fail.
      if (a == anchors[i + 1].airflow) {
        *limit = anchors[i + 1].pressure;
        return;
      }
      const double log_x = std::log(a);
      const double log_x1 = std::log(anchors[i].airflow);
      const double log_x2 = std::log(anchors[i + 1].airflow);
      const double log_y1 = std::log(anchors[i].pressure);
      const double log_y2 = std::log(anchors[i + 1].pressure);
      const double log_y = ((log_y2 - log_y1) * (log_x - log_x1)) / (log_x2 - log_x1) + log_y1;
      *limit = std::exp(log_y);
      return;
    }
  }
  *limit = -1.0;  // no segment holds the airflow: a curve out of order, or a not-a-number
}

// Corrects a static inlet pressure (hPa) for air density at the barometric
// pressure (MBAR) and air temperature (C).
void _calculate_density_corrected_pressure(double* corrected_airflow_pressure,
                                           const double* airflow_pressure,
                                           const double* barometric_pressure,
                                           const double* airflow_temperature) {
  const double value_4 = 0.5 * *airflow_pressure;
  const double value_5 = *barometric_pressure + value_4;
  const double value_6 = 273.2 + *airflow_temperature;
  const double value_7 = (0.28443 * value_5) / value_6;
  *corrected_airflow_pressure = *airflow_pressure * value_7;
}

}  // namespace

void get_user_command(uint16_t* user_command) {
  output_literal("Enter 'q' to quit or 'r' to REPEAT:\n");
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
  if (data->recalculated_required) {
    // The correction works in hectopascals; the factor back from PSIG is the
    // bench's own 0.0145038, not the reciprocal of 68.9476.
    const bool kpa = data->airflow_pressure_unit == KPA;
    const double hpa_pressure = kpa ? 10.0 * *airflow_pressure : 68.9476 * *airflow_pressure;
    double hpa_corrected_pressure = 0.0;
    _calculate_density_corrected_pressure(&hpa_corrected_pressure, &hpa_pressure,
                                          barometric_pressure, airflow_temperature);
    *corrected_airflow_pressure =
        kpa ? hpa_corrected_pressure / 10.0 : 0.0145038 * hpa_corrected_pressure;
  }
  _get_log_interpolated_airflow_pressure_drop_limit(pressure_drop_limit, airflow, data);
}
