// The seal of a bench's rows. Under the record's lock the bench's key file
// is read again; a key behind the row's day is worked forward to it and
// the file replaced, so that the earlier day's key is gone (a key at or
// past the day is never replaced); the row is then sealed with the day's
// key. A key that would move forward more than ROW_SEAL_DAYS_UNASKED days
// at once does so only once the operator has said, before the lock, that
// the day is today's: a clock set forward would otherwise spend every
// day's key up to it. A row that cannot be sealed is written unsealed, and
// the operator is told why: a test is never lost for want of a seal.
#ifndef VANTREL_ROW_SEAL_H
#define VANTREL_ROW_SEAL_H

#include <cstddef>

#include "vantrel/record.h"
#include "vantrel/time_text.h"

constexpr long ROW_SEAL_DAYS_UNASKED = 7;

// A bench's sealing of its rows, and what its last seal did.
struct row_seal_t {
  const char* key_path;
  const char* bench;                  // the bench whose key the file must hold
  char confirmed_day[DAY_TEXT_SIZE];  // a day the operator said is today's, or empty
  bool sealed;
  char not_sealed[512];  // why the last row was not sealed, when it was not
  char not_moved[512];   // why the key file was not moved forward, when it was not
};

// Before a row of the day is appended: when the key file's key would move
// forward more than ROW_SEAL_DAYS_UNASKED days to reach it, asks the
// operator whether the day is today's.
void row_seal_ask(row_seal_t* seal, const char* day);

// The sealer that record_append seals the row with.
record_sealer_t row_sealer(row_seal_t* seal);

// Prints what the last seal did that the operator must know: that the row
// was not sealed, or that the key file was not moved forward.
void row_seal_tell(const row_seal_t& seal);

#endif  // VANTREL_ROW_SEAL_H
