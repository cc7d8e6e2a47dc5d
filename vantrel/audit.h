// The auditor's check of a test record (--check FILE): every row's fields
// and its chain link, every completed row judged again by this build when
// its catalogue digest is this build's, and every unit's state from the
// latest result of each of its sides. It reads the file from start to end
// and changes nothing; it holds a shared lock only while it reads the
// file's size, so that it never stands in a bench's way, and reads no
// further than that size.
//
// Assumptions: the numeric locale is "C"; the units fit the ledger
// (audit_ledger.h).
#ifndef VANTREL_AUDIT_H
#define VANTREL_AUDIT_H

#include "vantrel/catalogue.h"
#include "vantrel/record.h"

// The exit statuses of a check.
constexpr int AUDIT_CLEAN = 0;         // every row whole, chained and, where judged, equal
constexpr int AUDIT_FINDINGS = 1;      // anything differs, breaks or is torn
constexpr int AUDIT_NOT_A_RECORD = 2;  // the file cannot be read, or is no record

// Checks the record at path against this build's catalogue and its digest,
// printing one line per finding, then the summary, then one line per unit,
// on standard output; the exit status. For AUDIT_NOT_A_RECORD, *reason
// says why, and nothing was printed.
int audit_record(const char* path, const catalogue_index_t& catalogue, const char* digest,
                 record_reason_t* reason);

#endif  // VANTREL_AUDIT_H
