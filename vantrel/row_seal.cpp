// A bench's seal of its rows: its key file brought to a row's day, and the
// row's HMAC-SHA256 with that day's key.
#include "vantrel/row_seal.h"

#include <cstdio>
#include <cstring>

#include "vantrel/bench_key.h"
#include "vantrel/crypto.h"
#include "vantrel/output.h"
#include "vantrel/vantrel.h"

namespace {

// Notes why the row is not sealed; false, for returning.
bool not_sealed(row_seal_t* seal, const char* why) {
  (void)std::snprintf(seal->not_sealed, sizeof seal->not_sealed, "%s", why);
  return false;
}

// Seals the row under the lock, as row_seal.h says.
bool seal_row(void* context, const char* seal_day, const char* previous,
              std::size_t previous_length, const char* row, std::size_t row_length,
              char (&key_id)[KEY_ID_TEXT_SIZE], char (&seal_hex)[SHA256_HEX_SIZE]) {
  auto* seal = static_cast<row_seal_t*>(context);
  // Cleared before any check, so that each early return leaves the row marked unsealed and
  // row_seal_tell never repeats an earlier row's message.
  seal->sealed = false;
  seal->not_sealed[0] = seal->not_moved[0] = '\0';
  bench_key_t key;
  bench_key_reason_t reason;
  const bench_key_found_t found = bench_key_read(seal->key_path, &key, &reason);
  char why[512];
  if (found == KEY_MISSING) {
    (void)std::snprintf(why, sizeof why, "there is no key file %s", seal->key_path);
    return not_sealed(seal, why);
  }
  if (found == KEY_REFUSED) return not_sealed(seal, reason);
  if (std::strcmp(key.bench, seal->bench) != 0) {
    (void)std::snprintf(why, sizeof why, "the key file %s is bench %s's", seal->key_path,
                        key.bench);
    return not_sealed(seal, why);
  }
  // Counted in day numbers, so month ends need no care: a key of 2026-02-27 is 7 days behind a row
  // of 2026-03-06, which passes unasked, and 8 behind one of 2026-03-07, which needs the
  // confirmation.
  const long behind = day_number(seal_day) - day_number(key.day);
  if (behind < 0) {
    (void)std::snprintf(why, sizeof why,
                        "the key file is of %s, after the row's day %s (was the clock set back?)",
                        key.day, seal_day);
    return not_sealed(seal, why);
  }
  // The confirmation holds for that exact date only: a row dated a day later, still too far ahead
  // of the key, is not covered by it.
  if (behind > ROW_SEAL_DAYS_UNASKED && std::strcmp(seal->confirmed_day, seal_day) != 0) {
    (void)std::snprintf(why, sizeof why,
                        "the key would move forward %ld days, from %s to %s, and %s was not "
                        "confirmed as today's date",
                        behind, key.day, seal_day, seal_day);
    return not_sealed(seal, why);
  }
  // A failed replacement does not stop the seal: the key in memory has already moved, so the row
  // is sealed with it, and not_moved carries the reason beside sealed being true.
  if (behind > 0) {
    bench_key_forward(&key, seal_day);
    if (!bench_key_replace(seal->key_path, key, &reason))
      (void)std::snprintf(seal->not_moved, sizeof seal->not_moved, "%s", reason);
  }
  // The key is now of the row's day.
  bench_key_seal(key, previous, previous_length, row, row_length, seal_hex);
  (void)std::snprintf(key_id, sizeof key_id, "%s", key.key_id);
  seal->sealed = true;
  return true;
}

}  // namespace

void row_seal_ask(row_seal_t* seal, const char* day) {
  bench_key_t key;
  bench_key_reason_t reason;
  // An unreadable key file asks nothing here; seal_row reads it again and notes the reason.
  if (bench_key_read(seal->key_path, &key, &reason) != KEY_FOUND) return;
  // A key later than the day gives a negative difference and also returns here, leaving the
  // refusal to seal_row.
  if (day_number(day) - day_number(key.day) <= ROW_SEAL_DAYS_UNASKED) return;
  if (std::strcmp(seal->confirmed_day, day) == 0) return;
  char question[128];
  (void)std::snprintf(question, sizeof question, "Enter 'y' if %s is today's date:", day);
  // Any answer but 'y' leaves confirmed_day as it was, so seal_row refuses the long move.
  if (get_confirmation(question))
    (void)std::snprintf(seal->confirmed_day, DAY_TEXT_SIZE, "%s", day);
  output_literal("\n");
}

// The sealer keeps the pointer, and seal_row writes its outcome through it, so the seal must
// outlive the sealer's use.
record_sealer_t row_sealer(row_seal_t* seal) { return {seal_row, seal}; }

void row_seal_tell(const row_seal_t& seal) {
  if (!seal.sealed) {
    output_literal("Row not sealed: ");
    output_line(seal.not_sealed);
  }
  if (seal.not_moved[0] != '\0') {
    output_literal("Bench key not moved forward: ");
    output_line(seal.not_moved);
  }
}
