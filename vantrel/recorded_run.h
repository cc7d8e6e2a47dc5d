// A run that keeps a test record (--record FILE, or --bench FILE with the
// bench file's record): the operator once, then unit after unit, each with
// its work order and serial number typed once for all of its sides, every
// started test a row, PASSED, FAILED or ABORTED (and why), a re-test with
// the earlier row it follows and its reason. With a bench file the bench's
// name is every row's station, the operator types an ID the bench file
// names, a side is tested only with instruments in calibration and each
// reading held to its instrument's range, and every row is sealed with the
// bench's key.
//
// Assumptions: one thread; the numeric locale is "C"; the output buffer is
// prepared; the library of crypto.h is started.
#ifndef VANTREL_RECORDED_RUN_H
#define VANTREL_RECORDED_RUN_H

#include "vantrel/bench_file.h"
#include "vantrel/catalogue.h"

// What a recorded run is started with.
struct recorded_run_t {
  const catalogue_index_t* catalogue;
  const char* record_path;
  const bench_t* bench;  // nullptr: --record alone
  const char* program_version;
};

// Runs it: the record checked before anything is shown (status 2 with one
// line on standard error when it cannot be kept), then the tests; the exit
// status.
int recorded_run(const recorded_run_t& run);

// Takes back the row at the line (the text of --void LINE) of the bench
// run's record: shows the row, asks for an operator ID and a reason, and
// appends a sealed VOID row that refers to it and copies what names its
// test. A line that is no PASSED, FAILED or ABORTED row, an ABORTED row of
// a test quit before its side was chosen, or a row taken back already is
// refused with status 2 and one line.
int recorded_void(const recorded_run_t& run, const char* line);

#endif  // VANTREL_RECORDED_RUN_H
