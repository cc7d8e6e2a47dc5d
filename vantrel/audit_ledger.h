// The units' ledger of --check: for every unit (a serial number, its
// letters folded, under a part number) the latest result of each of its
// sides with its line, latest meaning last in the file, since benches'
// clocks differ; and at the end one line per unit with its state. A serial
// number met under a second part number is another unit, and a finding.
//
// Assumptions: at most AUDIT_UNITS_MAX units and AUDIT_SIDES_MAX sides
// tested over all of them (beyond that the rest are counted, not listed,
// and said so); part numbers and side names up to 127 characters, at most
// 1024 of each.
#ifndef VANTREL_AUDIT_LEDGER_H
#define VANTREL_AUDIT_LEDGER_H

#include <cstddef>

#include "vantrel/audit_findings.h"
#include "vantrel/catalogue.h"
#include "vantrel/csv.h"
#include "vantrel/record_fields.h"

constexpr std::size_t AUDIT_UNITS_MAX = 65536;
constexpr std::size_t AUDIT_SIDES_MAX = 4 * AUDIT_UNITS_MAX;

// Empties the ledger, for a check of a new record.
void ledger_start();

// Notes the row's result as its side's latest for its unit (the side
// empty: a test quit at the side menu, which names the unit only).
void ledger_note(const audit_place_t& place, const csv_field_t& serial,
                 const csv_field_t& part_number, const csv_field_t& side, record_result_t result);

// How many units the ledger holds.
std::size_t ledger_units();

// Prints one line per unit, ordered by serial number and part number: each
// side's latest result with its line (the sides of the catalogue's part
// number in menu order, and any other the record names), and the unit's
// state.
void ledger_print(const catalogue_index_t& catalogue);

#endif  // VANTREL_AUDIT_LEDGER_H
