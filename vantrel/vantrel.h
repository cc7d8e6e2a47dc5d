// Test library of the airflow pressure-drop test: the operator's prompts and
// the evaluation of one test, over the catalogue of catalogue.h.
//
// Assumptions: one thread; standard input and output are the operator's
// console or a recorded script; the numeric locale is "C" (the test driver
// sets it at start). Every prompt writes its result through its first argument
// and repeats until it has an acceptable answer or a quit; the end of standard
// input counts as quit. Nothing here allocates; between calls only the
// run's refused entries and how the last prompt was quit are kept.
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

// A recorded run's command after a verdict: another side of the same unit.
constexpr uint16_t USER_COMMAND_NEXT_SIDE = 0xFFED;

// How the last prompt that quit was quit: by what the operator typed (q,
// Q, 65535), by the end of the input (or its failing for good), or by an
// interruption the record caught.
enum quit_cause_t { QUIT_TYPED, QUIT_END_OF_INPUT, QUIT_INTERRUPTED };
quit_cause_t prompts_quit_cause();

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
void get_work_order(name_text_t* work_order);

// What else a name must be to be accepted: accepts(context, name).
struct name_acceptor_t {
  bool (*accepts)(void* context, const char* name);
  void* context;
};

// The operator ID prompt of a bench run: a name that the acceptor knows.
void get_operator_id(name_text_t* id, const name_acceptor_t& known);

// A recorded run's command prompt after a verdict: USER_COMMAND_NEXT_SIDE,
// USER_COMMAND_REPEAT or USER_COMMAND_QUIT.
void get_unit_command(uint16_t* user_command);

// The reason for a re-test or a VOID, asked with the question: 1 to
// REASON_LENGTH_MAX characters of printable ASCII, the spaces at both
// ends dropped; an empty text to quit.
constexpr std::size_t REASON_SIZE = REASON_LENGTH_MAX + 1;
using reason_text_t = char[REASON_SIZE];
void get_reason(reason_text_t* reason, const char* question);

// Asks the question once; true when the answer is y or Y.
bool get_confirmation(const char* question);

// From now on the prompts add every answer they refuse to entries, under
// their names (the unit and part-number menus, the operator's name and the
// command prompts have none); nullptr: to nothing.
void prompts_keep_refusals(refused_entries_t* entries);

// Menu prompts: write the 0-based index of the line the operator numbered
// (1 to size), or USER_COMMAND_QUIT.
void get_heat_exchanger_number(uint16_t* num, uint8_t size);
void get_heat_exchanger_part_number(uint16_t* num, uint8_t size);
// What the side menu of a bench run refuses besides a line that is not in
// it: refuses(context, index, refusal) writes the refusal's line (ending
// in "Try again.") and returns true.
constexpr std::size_t SELECTION_REFUSAL_SIZE = 256;
struct selection_check_t {
  bool (*refuses)(void* context, uint8_t index, char (&refusal)[SELECTION_REFUSAL_SIZE]);
  void* context;
};
void get_heat_exchanger_air_passage_number(uint16_t* num, uint8_t size,
                                           const selection_check_t* check = nullptr);

// A range that a reading must be within besides the side's: the
// instrument's that measures it, and the line that refuses a reading
// beyond it ("Instrument FM-12 reads 0 to 600 LB/MIN. Try again.").
struct reading_bound_t {
  double low, high;
  const char* refusal;
};

// Value prompts: write a value within the side's range (and the bound, where
// there is one), or 65535.0 to quit.
void get_airflow(double* airflow, const air_passage_data_t* data,
                 const reading_bound_t* bound = nullptr);
void get_airflow_pressure(double* airflow_pressure, const air_passage_data_t* data,
                          const reading_bound_t* bound = nullptr);
void get_barometric_pressure(double* barometric_pressure, const air_passage_data_t* data,
                             const reading_bound_t* bound = nullptr);
void get_airflow_temperature(double* airflow_temperature, const air_passage_data_t* data,
                             const reading_bound_t* bound = nullptr);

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
