// The test record file: its rows, their chain, and the one way a row
// reaches the file.
#include "vantrel/record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Reads how the file of that size begins; false when it cannot be read.
bool start_of(const host_file_t& file, uint64_t size, record_start_t* start,
              record_format_t* earlier) {
  char first[RECORD_START_BYTES];
  const std::size_t wanted = size < sizeof first ? static_cast<std::size_t>(size) : sizeof first;
  std::size_t got = 0;
  if (!host_read_at(&file, 0, first, wanted, &got) || got != wanted) return false;
  *start = record_start_of(first, wanted, earlier);
  return true;
}

// Writes the reason for a file that does not begin as a record this
// program appends to.
void say_start(record_reason_t* reason, record_start_t start, record_format_t earlier,
               const char* path, const char* problem) {
  if (start == START_EARLIER)
    (void)std::snprintf(*reason, sizeof *reason,
                        "%s is a test record of an earlier format (%s): start a new file for "
                        "this version; --check reads it",
                        path, RECORD_FORMATS[earlier].name);
  else
    (void)std::snprintf(*reason, sizeof *reason, "%s %s", path, problem);
}

// The fields of a line read back to tell whether it is torn.
struct line_split_t {
  csv_field_t fields[COLUMN_COUNT + 1];
  char storage[2 * RECORD_ROW_SIZE];
};

// True when the line, given without its break, is a row of the written
// format cut short; a line longer than any row is none.
bool torn(const char* text, std::size_t length) {
  static line_split_t split;  // static: kept off the stack
  if (length > sizeof split.storage) return false;
  int count = 0;
  const bool whole = csv_split(text, length, split.fields, COLUMN_COUNT + 1, &count, split.storage);
  return record_torn(RECORD_FORMAT_WRITTEN, whole, count, split.fields);
}

// The last characters of the line a new row at end follows: the last line
// before it that is not torn (a row cut short is passed over, so that no
// line but a whole row can carry the chain on), the header for the first
// row. The window is read from the end, and grown until it holds that
// line's start. *missing, when asked for, gets the break that the last
// line before end lacks: none after a whole line, a line feed after a
// carriage return, both after a line torn by a crash or a power loss
// elsewhere.
bool previous_of(const host_file_t& file, uint64_t end, char (&tail)[RECORD_CHAIN_TAIL],
                 std::size_t* tail_length, const char** missing = nullptr) {
  static char window[1 << 20];  // static: kept off the stack; more than any run of torn lines
  std::size_t wanted = 4 * RECORD_ROW_SIZE;
  for (;;) {
    const std::size_t length = end < wanted ? static_cast<std::size_t>(end) : wanted;
    const uint64_t base = end - length;
    std::size_t got = 0;
    if (!host_read_at(&file, base, window, length, &got) || got != length) return false;
    if (missing != nullptr) {  // every window ends at end
      const char last = length > 0 ? window[length - 1] : '\n';
      *missing = last == '\n' ? "" : last == '\r' ? "\n" : "\r\n";
    }
    std::size_t at = length;
    // A last line without its break was cut short by a crash.
    while (at > 0 && window[at - 1] != '\n') at--;
    for (;;) {
      if (at == 0) break;         // no whole line in the window: a larger one
      std::size_t stop = at - 1;  // the line feed
      if (stop > 0 && window[stop - 1] == '\r') stop--;
      std::size_t start = stop;
      while (start > 0 && window[start - 1] != '\n') start--;
      if (start == 0 && base > 0) break;  // its start is further back
      if ((start == 0 && base == 0) || !torn(window + start, stop - start)) {
        *tail_length = std::min<std::size_t>(stop - start, RECORD_CHAIN_TAIL);
        std::memcpy(tail, window + stop - *tail_length, *tail_length);
        return true;
      }
      at = start;
    }
    if (length == end || wanted == sizeof window) return false;
    wanted = std::min(sizeof window, 2 * wanted);
  }
}

// Whether the file's last line is the row that the attempt wrote and
// could not take back: begun where it wrote it, of the length it wrote,
// the row's own bytes, and its chain holding to the line before it.
bool ends_with_row(const host_file_t& file, uint64_t size, const record_row_t& row,
                   const record_attempt_t& attempt, bool* read, char (&chain)[SHA256_HEX_SIZE]) {
  char own[RECORD_ROW_SIZE];
  *read = true;
  if (attempt.row_length > sizeof own || size != attempt.row_at + attempt.row_length ||
      attempt.row_length < row.length + RECORD_CHAIN_SIZE + 2)
    return false;
  std::size_t got = 0;
  *read = host_read_at(&file, attempt.row_at, own, attempt.row_length, &got) &&
          got == attempt.row_length;
  const std::size_t whole = attempt.row_length;
  if (!*read || std::memcmp(own, row.text, row.length) != 0 ||
      std::memcmp(own + whole - 2, "\r\n", 2) != 0)
    return false;
  char previous[RECORD_CHAIN_TAIL];
  std::size_t previous_length = 0;
  *read = previous_of(file, attempt.row_at, previous, &previous_length);
  if (!*read) return false;
  const std::size_t chained = whole - 2 - RECORD_CHAIN_SIZE;
  record_chain(previous, previous_length, own, chained, chain);
  return std::memcmp(own + chained, chain, RECORD_CHAIN_SIZE) == 0;
}

// Takes back what a failed attempt left after base, still under the lock;
// false, adding to the reason, when that too fails. Once cut back, the row
// is not in the file for anyone who reads it, whether or not the sync of
// the cut then succeeds.
bool take_back(const host_file_t& file, uint64_t base, record_reason_t* reason) {
  uint64_t size = 0;
  if (host_size(&file, &size) && size <= base) return true;
  if (host_cut_back(&file, base)) {
    (void)host_sync(&file);
    return true;
  }
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  const std::size_t used = std::strlen(*reason);
  (void)std::snprintf(*reason + used, sizeof *reason - used,
                      "; what was written of the row stays in the file (%s)", error);
  return false;
}

// Says why an attempt failed after it may have written, and takes back
// what it wrote from base on, its row beginning at row_at: the one way out
// of a failed write or sync.
record_append_t fail_written(const host_file_t& file, uint64_t base, uint64_t row_at,
                             std::size_t row_length, record_attempt_t* attempt,
                             record_reason_t* reason, const char* what, const char* path,
                             const char* after = "") {
  record_say(reason, what, path, after);
  if (take_back(file, base, reason)) return APPEND_FAILED;
  attempt->left_in_file = true;
  attempt->row_at = row_at;
  attempt->row_length = row_length;
  return APPEND_FAILED_IN_FILE;
}

// What record_append does while it holds the lock.
record_append_t append_locked(const host_file_t& file, const char* path, const record_row_t& row,
                              const record_sealer_t& sealer, record_attempt_t* attempt,
                              record_reason_t* reason) {
  const bool look = attempt->left_in_file;
  uint64_t size = 0;
  if (!host_size(&file, &size)) {
    record_say(reason, "cannot read", path);
    return APPEND_FAILED;
  }
  record_start_t start = START_FOREIGN;
  record_format_t earlier = RECORD_FORMAT_WRITTEN;
  if (!start_of(file, size, &start, &earlier)) {
    record_say(reason, "cannot read", path);
    return APPEND_FAILED;
  }
  if (start != START_HEADER && start != START_NONE) {
    say_start(reason, start, earlier, path,
              "no longer begins with this program's test record header (was it replaced?)");
    return APPEND_FAILED;
  }
  static char bytes[2 + sizeof RECORD_HEADER_LINE.text + RECORD_ROW_SIZE];  // off the stack
  std::size_t length = 0;
  char previous[RECORD_CHAIN_TAIL];
  std::size_t previous_length = 0;
  if (start == START_NONE) {
    // Part of a header alone holds no row: the first write that left it was
    // cut short by a crash or a power loss, and its row never recorded.
    if (size > 0 && !(host_cut_back(&file, 0) && host_sync(&file))) {
      record_say(reason, "cannot write", path);
      return APPEND_FAILED;
    }
    size = 0;
    std::memcpy(bytes, RECORD_HEADER_LINE.text, RECORD_HEADER_LINE.length);
    length = RECORD_HEADER_LINE.length;
    previous_length = std::min<std::size_t>(RECORD_HEADER_LINE.length - 2, RECORD_CHAIN_TAIL);
    std::memcpy(previous, RECORD_HEADER_LINE.text + RECORD_HEADER_LINE.length - 2 - previous_length,
                previous_length);
  } else {
    bool read = true;
    if (look && ends_with_row(file, size, row, *attempt, &read, attempt->chain)) {
      if (host_sync(&file)) return APPEND_DONE;
      record_say(reason, "cannot save", path, " to the disk");
      return APPEND_FAILED_IN_FILE;
    }
    const char* added = "";
    if (!read || !previous_of(file, size, previous, &previous_length, &added)) {
      (void)std::snprintf(*reason, sizeof *reason, "cannot read the end of %s", path);
      return look ? APPEND_FAILED_IN_FILE : APPEND_FAILED;
    }
    length = std::strlen(added);
    std::memcpy(bytes, added, length);
  }
  const std::size_t row_length =
      record_finish_row(row, previous, previous_length, sealer, bytes + length);
  std::memcpy(attempt->chain, bytes + length + row_length - 2 - RECORD_CHAIN_SIZE,
              RECORD_CHAIN_SIZE);
  attempt->chain[RECORD_CHAIN_SIZE] = '\0';
  length += row_length;

  // Whatever fails from here on, the row is taken back: a row the operator
  // is told was not recorded is not left in the file, and a retry writes it
  // afresh rather than trusting a sync that failed once.
  const uint64_t row_at = size + (length - row_length);
  std::size_t written = 0;
  if (!host_append(&file, size, bytes, length, &written))
    return fail_written(file, size, row_at, row_length, attempt, reason, "cannot write", path);
  if (!host_sync(&file))
    return fail_written(file, size, row_at, row_length, attempt, reason, "cannot save", path,
                        " to the disk");
  // A file that got its header just now may be new: its folder's entry must
  // reach the disk too.
  if (size == 0 && !host_sync_folder(path))
    return fail_written(file, size, row_at, row_length, attempt, reason,
                        "cannot save the folder of", path, " to the disk");
  return APPEND_DONE;
}

}  // namespace

std::size_t record_finish_row(const record_row_t& row, const char* previous,
                              std::size_t previous_length, const record_sealer_t& sealer,
                              char* bytes) {
  std::size_t length = 0;
  std::memcpy(bytes, row.text, row.length);
  length += row.length;
  char key_id[KEY_ID_TEXT_SIZE] = "";
  char seal[SHA256_HEX_SIZE] = "";
  const bool sealed = sealer.seal != nullptr && row.seal_day[0] != '\0' &&
                      sealer.seal(sealer.context, row.seal_day, previous, previous_length, row.text,
                                  row.length, key_id, seal);
  const auto put = [bytes, &length](const char* text) {
    const std::size_t n = std::strlen(text);
    std::copy_n(text, n, bytes + length);  // no terminating zero: more of the row follows
    length += n;
  };
  put(sealed ? key_id : "");
  put(",");
  put(sealed ? row.seal_day : "");
  put(",");
  put(sealed ? seal : "");
  put(",");
  char chain[SHA256_HEX_SIZE];
  record_chain(previous, previous_length, bytes, length, chain);
  put(chain);
  put("\r\n");
  return length;
}

void record_chain(const char* previous, std::size_t previous_length, const char* row,
                  std::size_t row_length, char (&hex)[SHA256_HEX_SIZE]) {
  std::size_t from = previous_length > RECORD_CHAIN_TAIL ? previous_length - RECORD_CHAIN_TAIL : 0;
  for (std::size_t i = previous_length; i > from; i--)
    if (previous[i - 1] == '\n') {
      from = i;
      break;
    }
  const crypto_piece_t pieces[] = {{previous + from, previous_length - from}, {row, row_length}};
  unsigned char digest[SHA256_SIZE];
  sha256_pieces(pieces, sizeof pieces / sizeof pieces[0], digest);
  hex_of(digest, sizeof digest, hex);
}

void record_say(record_reason_t* reason, const char* what, const char* path, const char* after) {
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  (void)std::snprintf(*reason, sizeof *reason, "%s %s%s: %s", what, path, after, error);
}

bool record_can_append(const char* path, record_reason_t* reason) {
  host_file_t file{};
  if (!host_open(&file, path)) {
    record_say(reason, "cannot open", path);
    return false;
  }
  bool ok = host_lock(&file);
  if (!ok) record_say(reason, "cannot lock", path);
  uint64_t size = 0;
  if (ok && !host_size(&file, &size)) {
    ok = false;
    record_say(reason, "cannot read", path);
  }
  record_start_t start = START_NONE;
  record_format_t earlier = RECORD_FORMAT_WRITTEN;
  if (ok && !start_of(file, size, &start, &earlier)) {
    ok = false;
    record_say(reason, "cannot read", path);
  }
  if (ok && start != START_HEADER && start != START_NONE) {
    ok = false;
    say_start(reason, start, earlier, path,
              "does not begin with this program's test record header");
  }
  // Nothing was written: letting go is all that is left, and a failure to
  // let go leaves nothing behind once the file is closed.
  if (ok) (void)host_unlock(&file);
  if (!host_close(&file) && ok) {
    ok = false;
    record_say(reason, "cannot close", path);
  }
  return ok;
}

record_append_t record_append(const char* path, const record_row_t& row,
                              const record_sealer_t& sealer, record_attempt_t* attempt,
                              record_reason_t* reason) {
  if (row.length == 0) {
    (void)std::snprintf(*reason, sizeof *reason, "the row is longer than %zu bytes",
                        RECORD_ROW_SIZE);
    return APPEND_FAILED;
  }
  host_file_t file{};
  if (!host_open(&file, path)) {
    record_say(reason, "cannot open", path);
    return APPEND_FAILED;
  }
  if (!host_lock(&file)) {
    record_say(reason, "cannot lock", path);
    (void)host_close(&file);
    return APPEND_FAILED;
  }
  const record_append_t result = append_locked(file, path, row, sealer, attempt, reason);
  // Once the row is synced it is recorded: a failure to let go of the lock
  // or to close the file after that loses nothing (closing lets go of the
  // lock too), and reporting it would only have the row tried again.
  (void)host_unlock(&file);
  (void)host_close(&file);
  return result;
}
