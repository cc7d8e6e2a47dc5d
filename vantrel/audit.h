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

#include "vantrel/audit_findings.h"
#include "vantrel/catalogue.h"
#include "vantrel/record.h"

// The exit statuses of a check.
constexpr int AUDIT_CLEAN = 0;         // no finding at all
constexpr int AUDIT_FINDINGS = 1;      // any finding
constexpr int AUDIT_NOT_A_RECORD = 2;  // the file cannot be read or is no record, or the check
                                       // cannot be made as asked

// A check for one unit's report: the serial number (its letters folded)
// whose rows alone are held to everything, their findings handed to the
// listener. Every other row is read only as far as those rows need it
// (the chain's line before, the station's clock), and nothing is printed.
struct audit_focus_t {
  const char* serial;
  audit_finding_listener_t listener;
};

// What a check is asked for besides the record: the key register its
// seals are verified against, the folder its results go to as CSV
// (units.csv and findings.csv), and the unit it is for; nullptr for none.
struct audit_options_t {
  const char* keys;
  const char* csv_folder;
  const audit_focus_t* focus;
};

// The side of this build's catalogue that a row's unit, part number and
// side name, or nullptr.
const air_passage_data_t* audit_side_of(const catalogue_index_t& catalogue, const csv_field_t& unit,
                                        const csv_field_t& part_number, const csv_field_t& side);

// Checks the record at path against this build's catalogue and its digest,
// printing one line per finding, then the summary, then one line per unit,
// on standard output (for a focus, nothing: the ledger holds the units);
// the exit status. For AUDIT_NOT_A_RECORD, *reason
// says why (a record that cannot be read, a key register that cannot, or
// results that cannot be written), and a result file that could not be
// written is left as it was (units.csv may be new when findings.csv
// failed after it).
int audit_record(const char* path, const catalogue_index_t& catalogue, const char* digest,
                 const audit_options_t& options, record_reason_t* reason);

#endif  // VANTREL_AUDIT_H
