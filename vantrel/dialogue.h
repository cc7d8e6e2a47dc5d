// The test dialogue's own lines, around the prompts of vantrel.h: the
// banner, the three menus, the readings asked in the order the side needs
// them, and the test summary with its verdict; and the dialogue without a
// record, one test after another until a quit. A recorded run
// (recorded_run.h) is made of the same pieces.
//
// Assumptions: one thread; the output buffer (output.h) is prepared.
#ifndef VANTREL_DIALOGUE_H
#define VANTREL_DIALOGUE_H

#include <cstdint>

#include "vantrel/catalogue.h"
#include "vantrel/vantrel.h"
#include "vantrel/verdict.h"

// Clears the screen of an interactive console and prints the banner and
// the empty line after it: every unit starts so.
void dialogue_banner();

// The three menus: each lists its lines numbered from 1 and asks for one;
// the 0-based index of the chosen line, or USER_COMMAND_QUIT. A side's line
// shows its mark after its name where there is one ("(FAILED)"), and the
// check refuses what it refuses.
uint16_t dialogue_choose_unit(const catalogue_index_t& catalogue);
uint16_t dialogue_choose_part_number(const heat_exchanger_data_t& unit);
uint16_t dialogue_choose_side(const heat_exchanger_type_data_t& part_number,
                              const char* const* marks = nullptr,
                              const selection_check_t* check = nullptr);

// The readings of a test, in the order they are asked for; an atmosphere
// that a side does not ask for stays 0.0.
struct dialogue_readings_t {
  double value[READING_COUNT];
};

// Asks for the side's readings in order, each within the side's range and
// within its bound where bounds has one (nullptr: none), and hands every
// accepted one to taken; false when the operator quits.
struct reading_taker_t {
  void (*taken)(void* context, reading_t reading, double value);
  void* context;
};
bool dialogue_readings(const air_passage_data_t& side, const reading_bound_t* const* bounds,
                       const reading_taker_t* taker, dialogue_readings_t* readings);

// What a recorded run's summary shows besides the test: who tested which
// unit for which job, and on which bench (nullptr: a run without a bench
// file, whose station is only the computer).
struct summary_identity_t {
  const char* work_order;
  const char* serial_number;
  const char* operator_text;
  const char* bench;
};

// Prints the test summary: nine lines, or twelve on a side with
// correction, and the identity's four after the side in a recorded run.
void dialogue_summary(const heat_exchanger_data_t& unit,
                      const heat_exchanger_type_data_t& part_number, const air_passage_data_t& side,
                      const dialogue_readings_t& readings, const verdict_t& verdict,
                      const summary_identity_t* identity = nullptr);

// Runs tests without a record until the operator quits; the exit status.
int dialogue_run(const catalogue_index_t& catalogue);

#endif  // VANTREL_DIALOGUE_H
