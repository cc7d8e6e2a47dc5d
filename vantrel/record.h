// The test record: a CSV file (RFC 4180, CR LF, ASCII) to which every test
// that was started (its serial number accepted) appends one row, PASSED,
// FAILED or ABORTED, so that a quality system keeps, per serial number,
// what was measured, what judged it and what the verdict was.
//
// Nothing claimed recorded is ever lost, nothing is recorded twice and no
// row is torn. Each row is appended by itself: open, lock, check, one
// write, sync, unlock, close, so that a file renamed, moved or rotated
// between tests is never written blind. The check holds the file's first
// line to the header, which is written with the first row of an empty file
// (or of one that holds part of a header only: a first write cut short),
// and gives a torn last line its line break. An attempt that fails after
// its write (the write itself, or a sync) is cut back under the lock, so
// that a row the operator is told was not recorded is not in the file.
//
// Every row ends in chain_sha256: the SHA-256 of the last 64 characters of
// the last line before it that is not torn (for a whole row that is its
// chain_sha256; for the first row, the header's), and of its own bytes up
// to the comma before the field. So no two rows are alike, a row changed,
// removed, inserted or moved anywhere before the last breaks the chain at
// the next one, and a row cannot be put out of the chain by a line that
// merely ends in its chain. Before the chain stands the row's seal where
// the bench's key seals it: an HMAC-SHA256, keyed by the key of the row's
// day, of the same bytes up to the comma before the seal.
#ifndef VANTREL_RECORD_H
#define VANTREL_RECORD_H

#include <cstddef>
#include <cstdint>

#include "vantrel/crypto.h"
#include "vantrel/host.h"
#include "vantrel/record_fields.h"
#include "vantrel/record_format.h"

// The most of a line that the chain of the row after it takes.
constexpr std::size_t RECORD_CHAIN_TAIL = 64;
// Why a file could not be checked or a row not appended, for the operator.
constexpr std::size_t RECORD_REASON_SIZE = 512;
using record_reason_t = char[RECORD_REASON_SIZE];

// Writes the reason: what failed on the file (and after its path), and the
// system's words for the last failure of the host's calls.
void record_say(record_reason_t* reason, const char* what, const char* path,
                const char* after = "");

// The check at start that the file can be appended to: opens it (creating
// it when it is missing) and holds it to be empty or to begin with the
// header; writes nothing. False, with the reason (a record of an earlier
// format among them).
bool record_can_append(const char* path, record_reason_t* reason);

// How an attempt to append a row ended.
enum record_append_t {
  APPEND_DONE,           // the row is on the disk
  APPEND_FAILED,         // it is not in the file
  APPEND_FAILED_IN_FILE  // it failed after a write that could not be taken back
};

// What the attempts to append one row have left in the file: zero before
// the first, then handed to record_append again with every retry; and the
// chain_sha256 of the row once it is in the file.
struct record_attempt_t {
  bool left_in_file;       // an attempt failed after a write it could not take back
  uint64_t row_at;         // where in the file that attempt's row began
  std::size_t row_length;  // and how long it was, with its CR LF
  char chain[SHA256_HEX_SIZE];
};

// What seals a row under the record's lock. seal is given the row's seal
// day and the bytes its seal covers (the previous line's last characters,
// then the row up to the comma before key_id, then key_id, ",", seal_day
// and ","; key_id is the sealer's own) and writes key_id and the seal in
// hexadecimal; false leaves the row unsealed. A sealer whose seal is
// nullptr seals nothing.
constexpr std::size_t KEY_ID_TEXT_SIZE = 16 + 1;
struct record_sealer_t {
  bool (*seal)(void* context, const char* seal_day, const char* previous,
               std::size_t previous_length, const char* row, std::size_t row_length,
               char (&key_id)[KEY_ID_TEXT_SIZE], char (&seal)[SHA256_HEX_SIZE]);
  void* context;
};

// Appends the row, sealed by the sealer where it seals, with its
// chain_sha256. After an attempt that left its row in the file, the row is
// not written again when the file's last line is that row, where the
// attempt wrote it, its chain holding to the line before it: a row of the
// same bytes before it (two tests alike in the same second) is another
// test's.
record_append_t record_append(const char* path, const record_row_t& row,
                              const record_sealer_t& sealer, record_attempt_t* attempt,
                              record_reason_t* reason);

// The bytes of the row after the line whose last characters, at most
// RECORD_CHAIN_TAIL of them, are previous: the row, its key_id,
// seal_day and seal as the sealer seals it (empty when it does not), its
// chain_sha256 and CR LF, into bytes (RECORD_ROW_SIZE); their length.
std::size_t record_finish_row(const record_row_t& row, const char* previous,
                              std::size_t previous_length, const record_sealer_t& sealer,
                              char* bytes);

// The chain_sha256 of a row whose bytes up to the comma before it are row,
// after the line whose text (without its line break) ends in previous:
// the SHA-256 of previous's last 64 characters (all, when shorter, after
// its last line feed if it holds one) and of row.
void record_chain(const char* previous, std::size_t previous_length, const char* row,
                  std::size_t row_length, char (&hex)[SHA256_HEX_SIZE]);

#endif  // VANTREL_RECORD_H
