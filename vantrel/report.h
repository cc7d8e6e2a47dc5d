// A unit's test report (--report FILE --serial SN [--part-number PN]
// [--keys REGISTER], and a bench's reports folder): one HTML page that a
// browser opens and prints, made from the record as --check judges it.
// Above everything, in red, the findings at the unit's rows; then the unit,
// its work orders, stations and operators, its state, the program that made
// the page, whether the seals were verified, and a document number from
// the unit's rows' bytes; then every side of its part number, in catalogue
// order, with its limit curve on log-log axes (the chart's definition of
// vantrel/limit_chart.h), each test a point on it, and the table of its
// tests; last, the lines to sign.
//
// The page is self-contained (styles inline, the charts inline SVG, no
// script, nothing fetched), plain ASCII with entities, LF line ends, and
// its bytes depend on the record alone: the same on every build, day and
// computer. Its print styles keep a side's chart on one page, repeat a
// long table's header on the next, and put the document number and
// "Page N of M" at the foot of every page, on A4 and on US Letter.
//
// Assumptions: the library of crypto.h is started; the numeric locale is
// "C".
#ifndef VANTREL_REPORT_H
#define VANTREL_REPORT_H

#include <cstddef>

#include "vantrel/catalogue.h"
#include "vantrel/csv.h"
#include "vantrel/record.h"

// What a report is of: the record, the unit's serial number (as typed; its
// letters are folded) and part number (nullptr: the one part number the
// serial number is tested under), and the key register its seals are
// verified against (nullptr: none).
struct report_request_t {
  const char* record;
  const char* serial;
  const char* part_number;
  const char* keys;
};

// The exit statuses of a report.
constexpr int REPORT_WRITTEN = 0;
// *reason says why. Nothing was written, but where a row could not be read
// again while the page was written (the record changed under it): then
// the page written so far is cut short, and is no report.
constexpr int REPORT_REFUSED = 2;

// Writes the unit's report to the sink; REPORT_REFUSED, with the reason,
// when the record cannot be read or is no record, the register cannot be
// read, or the record has no row of the unit (or the serial number is
// under several part numbers and none was named).
int report_write(const report_request_t& request, const catalogue_index_t& catalogue,
                 const char* version, const char* digest, const byte_sink_t& out,
                 record_reason_t* reason);

// The name of a unit's report in a reports folder: SERIAL_PARTNUMBER.html,
// every character but a letter, a digit, '-' and '.' written as '%' and its
// two hexadecimal digits (so that no two units share a name, and no name
// holds what a file system refuses), and '_' put first where Windows would
// take the name for a device's (NUL, COM1, ...).
constexpr std::size_t REPORT_NAME_SIZE = 2 * 3 * 128 + 16;
void report_file_name(const char* serial, const char* part_number, char (&name)[REPORT_NAME_SIZE]);

#endif  // VANTREL_REPORT_H
