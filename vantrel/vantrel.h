// Test library of the airflow pressure-drop test: the operator's prompts and
// the evaluation of one test, over the catalogue of catalogue.h.
//
// Assumptions: one thread; standard input and output are the operator's
// console or a recorded script; the numeric locale is "C" (the test driver
// sets it at start). Every prompt writes its result through its first argument
// and repeats until it has an acceptable answer or a quit; the end of standard
// input counts as quit. Nothing here allocates or keeps state between calls.
#ifndef VANTREL_VANTREL_H
#define VANTREL_VANTREL_H

#include <cstddef>
#include <cstdint>

#include "vantrel/catalogue.h"
#include "vantrel/name_rule.h"
#include "vantrel/refused_entries.h"

// Sentinels travel in the same double as a typed number, so typing 65535 quits
// exactly as "q" does and typing 65518 repeats exactly as "r" does.
constexpr uint16_t USER_COMMAND_QUIT = 0xFFFF;
constexpr uint16_t USER_COMMAND_REPEAT = 0xFFEE;

// Command prompt: writes USER_COMMAND_QUIT or USER_COMMAND_REPEAT.
void get_user_command(uint16_t* user_command);

// The test record's retry prompt, after a row could not be written, read
// as the command prompt is: USER_COMMAND_REPEAT to try again, or
// USER_COMMAND_QUIT.
void get_record_retry_command(uint16_t* user_command);

// Name prompts of the test record: write the name, or an empty text to
// quit. A name follows the name rule (name_rule.h); a longer line is
// refused whole.
void get_operator_name(name_text_t* name);
void get_serial_number(name_text_t* serial_number);

// From now on the prompts add every answer they refuse to entries, under
// their names (the unit and part-number menus, the operator's name and the
// command prompts have none); nullptr: to nothing.
void prompts_keep_refusals(refused_entries_t* entries);

// Menu prompts: write the 0-based index of the line the operator numbered
// (1 to size), or USER_COMMAND_QUIT.
void get_heat_exchanger_number(uint16_t* num, uint8_t size);
void get_heat_exchanger_part_number(uint16_t* num, uint8_t size);
void get_heat_exchanger_air_passage_number(uint16_t* num, uint8_t size);

// Value prompts: write a value within the side's range, or 65535.0 to quit.
void get_airflow(double* airflow, const air_passage_data_t* data);
void get_airflow_pressure(double* airflow_pressure, const air_passage_data_t* data);
void get_barometric_pressure(double* barometric_pressure, const air_passage_data_t* data);
void get_airflow_temperature(double* airflow_temperature, const air_passage_data_t* data);

// Evaluation: the limit at the airflow, always (on the log-log line between
// the curve's anchors; at an anchor's airflow its pressure exactly, outside
// the curve the end anchor's pressure); the density-corrected static
// inlet pressure only on a side with recalculated_required, otherwise
// corrected_airflow_pressure is left as the caller gave it. Each ln and e^
// is correctly rounded and every other step is one IEEE double operation,
// at round to nearest whatever the caller's setting: the same bits on
// every build and processor.
void get_pressure_drop(double* pressure_drop_limit, const double* airflow,
                       const double* airflow_pressure, double* corrected_airflow_pressure,
                       const double* barometric_pressure, const double* airflow_temperature,
                       const air_passage_data_t* data);

#endif  // VANTREL_VANTREL_H
