// One finding of --check, printed on standard output as one line: the line
// of the record it is about, the serial number of that line's row where it
// has one, and what was found.
#ifndef VANTREL_AUDIT_FINDINGS_H
#define VANTREL_AUDIT_FINDINGS_H

#include <cstdint>

#include "vantrel/csv.h"

// Where a finding is: the line, and its row's serial number field (empty,
// or beyond the name rule's length, when there is none to name).
struct audit_place_t {
  uint64_t line;
  csv_field_t serial;
};

// Prints one finding, as a printf format and its arguments: a format
// rather than a parameter pack, so that the compiler holds every call's
// arguments to it.
__attribute__((format(printf, 2, 3))) void audit_finding(const audit_place_t& place,
                                                         const char* format, ...);

#endif  // VANTREL_AUDIT_FINDINGS_H
