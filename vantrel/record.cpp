// The test record file: its rows, their chain, and the one way a row
// reaches the file.
#include "vantrel/record.h"

#include <cstdio>
#include <cstring>

#include "vantrel/csv.h"

namespace {

constexpr std::size_t HEADER_LENGTH = sizeof RECORD_HEADER - 1;
constexpr std::size_t HEADER_1_1_LENGTH = sizeof RECORD_HEADER_1_1 - 1;

// The last line's tail and its break: all a new row needs to see of the end.
constexpr std::size_t END_WINDOW = RECORD_CHAIN_TAIL + 2;

// The header and its CR LF, as the file begins.
struct header_line_t {
  char text[HEADER_LENGTH + 2];
  constexpr header_line_t() : text() {
    for (std::size_t i = 0; i < HEADER_LENGTH; i++) text[i] = RECORD_HEADER[i];
    text[HEADER_LENGTH] = '\r';
    text[HEADER_LENGTH + 1] = '\n';
  }
};
constexpr header_line_t HEADER_LINE;

// A sink that fills the row and notes when it overflows, keeping room for
// the chain and the CR LF.
struct row_sink_t {
  record_row_t* row;
  bool overflow;
};

void fill_row(void* context, const char* bytes, std::size_t length) {
  auto* sink = static_cast<row_sink_t*>(context);
  constexpr std::size_t room = RECORD_ROW_SIZE - RECORD_CHAIN_SIZE - 2;
  if (sink->overflow || length > room - sink->row->length) {
    sink->overflow = true;
    return;
  }
  std::memcpy(sink->row->text + sink->row->length, bytes, length);
  sink->row->length += length;
}

// How the file begins.
enum header_t {
  HEADER_WHOLE,    // with the header line
  HEADER_NONE,     // empty, or with part of the header line only: a first write cut short
  HEADER_EARLIER,  // with the header line of version 1.1
  HEADER_FOREIGN,  // with anything else
  HEADER_UNREAD    // it could not be read
};

header_t header_of(const host_file_t& file, uint64_t size) {
  if (size == 0) return HEADER_NONE;
  char first[sizeof HEADER_LINE.text];
  const std::size_t wanted = size < sizeof first ? static_cast<std::size_t>(size) : sizeof first;
  std::size_t got = 0;
  if (!host_read_at(&file, 0, first, wanted, &got) || got != wanted) return HEADER_UNREAD;
  if (wanted >= HEADER_1_1_LENGTH + 2 &&
      std::memcmp(first, RECORD_HEADER_1_1, HEADER_1_1_LENGTH) == 0 &&
      std::memcmp(first + HEADER_1_1_LENGTH, "\r\n", 2) == 0)
    return HEADER_EARLIER;
  if (std::memcmp(first, HEADER_LINE.text, wanted) != 0) return HEADER_FOREIGN;
  return wanted == sizeof first ? HEADER_WHOLE : HEADER_NONE;
}

// Writes the reason for a file that does not begin as a record this
// program appends to.
void say_header(record_reason_t* reason, header_t header, const char* path, const char* problem) {
  if (header == HEADER_UNREAD)
    record_say(reason, "cannot read", path);
  else if (header == HEADER_EARLIER)
    (void)std::snprintf(*reason, sizeof *reason,
                        "%s is a test record of an earlier format (1.1): start a new file for "
                        "this version; --check reads it",
                        path);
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
  const header_t header = header_of(file, size);
  if (header != HEADER_WHOLE && header != HEADER_NONE) {
    say_header(reason, header, path,
               "no longer begins with this program's test record header (was it replaced?)");
    return APPEND_FAILED;
  }
  char bytes[2 + sizeof HEADER_LINE.text + RECORD_ROW_SIZE];
  std::size_t length = 0;
  char window[END_WINDOW];
  file_end_t end{RECORD_HEADER, HEADER_LENGTH, ""};
  if (header == HEADER_NONE) {
    // Part of a header alone holds no row: the first write that left it was
    // cut short by a crash or a power loss, and its row never recorded.
    if (size > 0 && !(host_cut_back(&file, 0) && host_sync(&file))) {
      record_say(reason, "cannot write", path);
      return APPEND_FAILED;
    }
    size = 0;
    std::memcpy(bytes, HEADER_LINE.text, sizeof HEADER_LINE.text);
    length = sizeof HEADER_LINE.text;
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
  sha256_t hash;
  sha256_start(&hash);
  sha256_add(&hash, previous + from, previous_length - from);
  sha256_add(&hash, row, row_length);
  sha256_finish(&hash, hex);
}

void record_say(record_reason_t* reason, const char* what, const char* path, const char* after) {
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  (void)std::snprintf(*reason, sizeof *reason, "%s %s%s: %s", what, path, after, error);
}

bool record_check(const char* path, record_reason_t* reason) {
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
  const header_t header = ok ? header_of(file, size) : HEADER_NONE;
  if (header != HEADER_WHOLE && header != HEADER_NONE) {
    ok = false;
    say_header(reason, header, path, "does not begin with this program's test record header");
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

void record_make_row(record_row_t* row, const record_values_t& values) {
  row->length = 0;
  row_sink_t fill{row, false};
  const byte_sink_t sink{fill_row, &fill};
  const air_passage_data_t* side = values.side;
  const bool corrected = side != nullptr && side->recalculated_required;
  const bool judged = values.result != RESULT_ABORTED;
  csv_text(sink, values.started_at, true);
  csv_text(sink, values.recorded_at);
  csv_text(sink, values.station);
  csv_text(sink, values.operator_name);
  csv_text(sink, values.unit->heat_exchanger_description);
  csv_text(sink, values.part_number->part_number_description);
  csv_text(sink, values.serial_number);
  csv_text(sink, side != nullptr ? side->air_passage_description : "");
  csv_text(sink, side != nullptr ? pressure_unit_name(side->airflow_pressure_unit) : "");
  csv_text(sink, side == nullptr ? "" : corrected ? "yes" : "no");
  csv_number_or_empty(sink, values.readings >= 1, values.airflow);
  csv_number_or_empty(sink, values.readings >= 2, values.airflow_pressure);
  csv_number_or_empty(sink, corrected && values.readings >= 3, values.barometric_pressure);
  csv_number_or_empty(sink, corrected && values.readings >= 4, values.airflow_temperature);
  csv_number_or_empty(sink, corrected && judged, values.corrected_airflow_pressure);
  csv_number_or_empty(sink, judged, values.pressure_drop_limit);
  csv_text(sink, result_name(values.result));
  csv_text(sink, values.refused_entries);
  csv_text(sink, values.program_version);
  csv_text(sink, values.platform);
  csv_text(sink, values.catalogue_sha256);
  csv_text(sink, "");  // the comma before chain_sha256
  if (fill.overflow) row->length = 0;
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
