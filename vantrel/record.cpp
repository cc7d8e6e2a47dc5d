// The test record file: its rows, their chain, and the one way a row
// reaches the file.
#include "vantrel/record.h"

#include <cstdio>
#include <cstring>

namespace {

// The last line's tail and its break: all a new row needs to see of the end.
constexpr std::size_t END_WINDOW = RECORD_CHAIN_TAIL + 2;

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

// The end of the file as a new row sees it: the text of its last line
// before the break (as far as the window reaches), and the break that the
// row must bring for a line torn by a crash or a power loss elsewhere.
struct file_end_t {
  const char* line;
  std::size_t line_length;
  const char* missing_break;  // "", "\n" or "\r\n"
};

// Splits the window of the file's last bytes (all of the file when it is
// no longer) into its last line and the break that line lacks.
file_end_t end_of(const char* window, std::size_t length) {
  if (length > 0 && window[length - 1] == '\n') {
    length--;
    if (length > 0 && window[length - 1] == '\r') length--;
    return {window, length, ""};
  }
  if (length > 0 && window[length - 1] == '\r') return {window, length - 1, "\n"};
  return {window, length, "\r\n"};
}

// Reads the last bytes of the file, up to length, into window; *got says
// how many.
bool read_end(const host_file_t& file, uint64_t size, char* window, std::size_t length,
              std::size_t* got) {
  const std::size_t wanted = size < length ? static_cast<std::size_t>(size) : length;
  return host_read_at(&file, size - wanted, window, wanted, got) && *got == wanted;
}

// Whether the file's last line is the row, begun where the attempt wrote
// it, its chain holding to the line before it: the row an attempt wrote and
// could not take back.
bool ends_with_row(const host_file_t& file, uint64_t size, const record_row_t& row, uint64_t row_at,
                   bool* read) {
  char window[END_WINDOW + RECORD_ROW_SIZE];
  const std::size_t whole = row.length + RECORD_CHAIN_SIZE + 2;
  if (size < whole || size - whole != row_at) return false;
  std::size_t got = 0;
  *read = read_end(file, size, window, END_WINDOW + whole, &got);
  if (!*read || got < whole + 1) return false;
  const char* own = window + got - whole;
  if (own[-1] != '\n' || std::memcmp(own, row.text, row.length) != 0 ||
      std::memcmp(own + whole - 2, "\r\n", 2) != 0)
    return false;
  const file_end_t before = end_of(window, got - whole);
  char chain[SHA256_HEX_SIZE];
  record_chain(before.line, before.line_length, row.text, row.length, chain);
  return std::memcmp(own + row.length, chain, RECORD_CHAIN_SIZE) == 0;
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
                             record_attempt_t* attempt, record_reason_t* reason, const char* what,
                             const char* path, const char* after = "") {
  record_say(reason, what, path, after);
  if (take_back(file, base, reason)) return APPEND_FAILED;
  attempt->left_in_file = true;
  attempt->row_at = row_at;
  return APPEND_FAILED_IN_FILE;
}

// What record_append does while it holds the lock.
record_append_t append_locked(const host_file_t& file, const char* path, const record_row_t& row,
                              record_attempt_t* attempt, record_reason_t* reason) {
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
  char bytes[2 + sizeof RECORD_HEADER_LINE.text + RECORD_ROW_SIZE];
  std::size_t length = 0;
  char window[END_WINDOW];
  file_end_t end{RECORD_HEADER_LINE.text, RECORD_HEADER_LINE.length - 2, ""};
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
  } else {
    bool read = true;
    if (look && ends_with_row(file, size, row, attempt->row_at, &read)) {
      if (host_sync(&file)) return APPEND_DONE;
      record_say(reason, "cannot save", path, " to the disk");
      return APPEND_FAILED_IN_FILE;
    }
    std::size_t got = 0;
    if (!read || !read_end(file, size, window, sizeof window, &got)) {
      (void)std::snprintf(*reason, sizeof *reason, "cannot read the end of %s", path);
      return look ? APPEND_FAILED_IN_FILE : APPEND_FAILED;
    }
    end = end_of(window, got);
    const std::size_t added = std::strlen(end.missing_break);
    std::memcpy(bytes, end.missing_break, added);
    length = added;
  }
  std::memcpy(bytes + length, row.text, row.length);
  length += row.length;
  char chain[SHA256_HEX_SIZE];
  record_chain(end.line, end.line_length, row.text, row.length, chain);
  std::memcpy(bytes + length, chain, RECORD_CHAIN_SIZE);
  length += RECORD_CHAIN_SIZE;
  bytes[length++] = '\r';
  bytes[length++] = '\n';

  // Whatever fails from here on, the row is taken back: a row the operator
  // is told was not recorded is not left in the file, and a retry writes it
  // afresh rather than trusting a sync that failed once.
  const uint64_t row_at = size + (length - row.length - RECORD_CHAIN_SIZE - 2);
  std::size_t written = 0;
  if (!host_append(&file, size, bytes, length, &written))
    return fail_written(file, size, row_at, attempt, reason, "cannot write", path);
  if (!host_sync(&file))
    return fail_written(file, size, row_at, attempt, reason, "cannot save", path, " to the disk");
  // A file that got its header just now may be new: its folder's entry must
  // reach the disk too.
  if (size == 0 && !host_sync_folder(path))
    return fail_written(file, size, row_at, attempt, reason, "cannot save the folder of", path,
                        " to the disk");
  return APPEND_DONE;
}

}  // namespace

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

record_append_t record_append(const char* path, const record_row_t& row, record_attempt_t* attempt,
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
  const record_append_t result = append_locked(file, path, row, attempt, reason);
  // Once the row is synced it is recorded: a failure to let go of the lock
  // or to close the file after that loses nothing (closing lets go of the
  // lock too), and reporting it would only have the row tried again.
  (void)host_unlock(&file);
  (void)host_close(&file);
  return result;
}
