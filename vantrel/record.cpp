// The test record file: its rows, and the one way a row reaches it.
#include "vantrel/record.h"

#include <cstdio>
#include <cstring>

#include "vantrel/csv.h"

namespace {

constexpr std::size_t HEADER_LENGTH = sizeof RECORD_HEADER - 1;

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

// A sink that fills the row and notes when it overflows.
struct row_sink_t {
  record_row_t* row;
  bool overflow;
};

void fill_row(void* context, const char* bytes, std::size_t length) {
  auto* sink = static_cast<row_sink_t*>(context);
  if (sink->overflow || length > sizeof sink->row->text - sink->row->length) {
    sink->overflow = true;
    return;
  }
  std::memcpy(sink->row->text + sink->row->length, bytes, length);
  sink->row->length += length;
}

// Writes the reason: what failed on the file, and the system's words.
void say(record_reason_t* reason, const char* what, const char* path, const char* after = "") {
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  (void)std::snprintf(*reason, sizeof *reason, "%s %s%s: %s", what, path, after, error);
}

// How the file begins.
enum header_t {
  HEADER_WHOLE,    // with the header line
  HEADER_NONE,     // empty, or with part of the header line only: a first write cut short
  HEADER_FOREIGN,  // with anything else
  HEADER_UNREAD    // it could not be read
};

header_t header_of(const host_file_t& file, uint64_t size) {
  if (size == 0) return HEADER_NONE;
  char first[sizeof HEADER_LINE.text];
  const std::size_t wanted = size < sizeof first ? static_cast<std::size_t>(size) : sizeof first;
  std::size_t got = 0;
  if (!host_read_at(&file, 0, first, wanted, &got) || got != wanted) return HEADER_UNREAD;
  if (std::memcmp(first, HEADER_LINE.text, wanted) != 0) return HEADER_FOREIGN;
  return wanted == sizeof first ? HEADER_WHOLE : HEADER_NONE;
}

// Writes the reason for a file whose header could not be read or is not
// this program's.
void say_header(record_reason_t* reason, header_t header, const char* path, const char* problem) {
  if (header == HEADER_UNREAD)
    say(reason, "cannot read", path);
  else
    (void)std::snprintf(*reason, sizeof *reason, "%s %s", path, problem);
}

// Whether the row is already the file's last line.
bool ends_with_row(const host_file_t& file, uint64_t size, const record_row_t& row, bool* read) {
  *read = true;
  if (size < row.length + 1) return false;
  char tail[RECORD_ROW_SIZE + 1];
  std::size_t got = 0;
  *read = host_read_at(&file, size - row.length - 1, tail, row.length + 1, &got);
  return *read && got == row.length + 1 && tail[0] == '\n' &&
         std::memcmp(tail + 1, row.text, row.length) == 0;
}

// The file's last byte, or '\n' for an empty file.
bool last_byte(const host_file_t& file, uint64_t size, char* byte) {
  *byte = '\n';
  std::size_t got = 0;
  return size == 0 || (host_read_at(&file, size - 1, byte, 1, &got) && got == 1);
}

// Takes back what a failed attempt left after base, still under the lock,
// and adds to the reason when that too fails.
void take_back(const host_file_t& file, uint64_t base, record_reason_t* reason) {
  uint64_t size = 0;
  if (host_size(&file, &size) && size <= base) return;
  if (host_cut_back(&file, base) && host_sync(&file)) return;
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  const std::size_t used = std::strlen(*reason);
  (void)std::snprintf(*reason + used, sizeof *reason - used,
                      "; what was written of the row stays in the file (%s)", error);
}

// What record_append does while it holds the lock.
bool append_locked(const host_file_t& file, const char* path, const record_row_t& row, bool retry,
                   record_reason_t* reason) {
  uint64_t size = 0;
  if (!host_size(&file, &size)) {
    say(reason, "cannot read", path);
    return false;
  }
  const header_t header = header_of(file, size);
  if (header == HEADER_UNREAD || header == HEADER_FOREIGN) {
    say_header(reason, header, path,
               "no longer begins with this program's test record header (was it replaced?)");
    return false;
  }
  char bytes[2 + sizeof HEADER_LINE.text + RECORD_ROW_SIZE];
  std::size_t length = 0;
  if (header == HEADER_NONE) {
    // Part of a header alone holds no row: the first write that left it was
    // cut short by a crash or a power loss, and its row never recorded.
    if (size > 0 && !(host_cut_back(&file, 0) && host_sync(&file))) {
      say(reason, "cannot write", path);
      return false;
    }
    size = 0;
    std::memcpy(bytes, HEADER_LINE.text, sizeof HEADER_LINE.text);
    length = sizeof HEADER_LINE.text;
  } else {
    bool read = true;
    if (retry && ends_with_row(file, size, row, &read)) {
      // An earlier attempt wrote it, and then failed to take it back.
      if (host_sync(&file)) return true;
      say(reason, "cannot save", path, " to the disk");
      return false;
    }
    char last = '\n';
    if (!read || !last_byte(file, size, &last)) {
      (void)std::snprintf(*reason, sizeof *reason, "cannot read the end of %s", path);
      return false;
    }
    // A row torn by a crash or a power loss ends the file without its line
    // feed: the new row starts on a line of its own.
    if (last == '\r') bytes[length++] = '\n';
    if (last != '\n' && last != '\r') {
      bytes[length++] = '\r';
      bytes[length++] = '\n';
    }
  }
  std::memcpy(bytes + length, row.text, row.length);
  length += row.length;

  // Whatever fails from here on, the row is taken back: a row the operator
  // is told was not recorded is not left in the file, and a retry writes it
  // afresh rather than trusting a sync that failed once.
  std::size_t written = 0;
  if (!host_append(&file, size, bytes, length, &written)) {
    say(reason, "cannot write", path);
    take_back(file, size, reason);
    return false;
  }
  if (!host_sync(&file)) {
    say(reason, "cannot save", path, " to the disk");
    take_back(file, size, reason);
    return false;
  }
  // A file that got its header just now may be new: its folder's entry must
  // reach the disk too.
  if (size == 0 && !host_sync_folder(path)) {
    say(reason, "cannot save the folder of", path, " to the disk");
    take_back(file, size, reason);
    return false;
  }
  return true;
}

}  // namespace

bool record_check(const char* path, record_reason_t* reason) {
  host_file_t file{};
  if (!host_open(&file, path)) {
    say(reason, "cannot open", path);
    return false;
  }
  bool ok = host_lock(&file);
  if (!ok) say(reason, "cannot lock", path);
  uint64_t size = 0;
  if (ok && !host_size(&file, &size)) {
    ok = false;
    say(reason, "cannot read", path);
  }
  const header_t header = ok ? header_of(file, size) : HEADER_NONE;
  if (header == HEADER_UNREAD || header == HEADER_FOREIGN) {
    ok = false;
    say_header(reason, header, path, "does not begin with this program's test record header");
  }
  // Nothing was written: letting go is all that is left, and a failure to
  // let go leaves nothing behind once the file is closed.
  if (ok) (void)host_unlock(&file);
  if (!host_close(&file) && ok) {
    ok = false;
    say(reason, "cannot close", path);
  }
  return ok;
}

void record_make_row(record_row_t* row, const record_values_t& values) {
  row->length = 0;
  row_sink_t fill{row, false};
  const byte_sink_t sink{fill_row, &fill};
  const air_passage_data_t& side = *values.side;
  const bool corrected = side.recalculated_required;
  csv_text(sink, values.recorded_at, true);
  csv_text(sink, values.station);
  csv_text(sink, values.operator_name);
  csv_text(sink, values.unit->heat_exchanger_description);
  csv_text(sink, values.part_number->part_number_description);
  csv_text(sink, values.serial_number);
  csv_text(sink, side.air_passage_description);
  csv_text(sink, pressure_unit_name(side.airflow_pressure_unit));
  csv_text(sink, corrected ? "yes" : "no");
  csv_number(sink, values.airflow);
  csv_number(sink, values.airflow_pressure);
  csv_number_or_empty(sink, corrected, values.barometric_pressure);
  csv_number_or_empty(sink, corrected, values.airflow_temperature);
  csv_number_or_empty(sink, corrected, values.corrected_airflow_pressure);
  csv_number(sink, values.pressure_drop_limit);
  csv_text(sink, values.passed ? "PASSED" : "FAILED");
  csv_text(sink, values.program_version);
  csv_text(sink, values.catalogue_sha256);
  csv_end_record(sink);
  if (fill.overflow) row->length = 0;
}

bool record_append(const char* path, const record_row_t& row, bool retry, record_reason_t* reason) {
  if (row.length == 0) {
    (void)std::snprintf(*reason, sizeof *reason, "the row is longer than %zu bytes",
                        RECORD_ROW_SIZE);
    return false;
  }
  host_file_t file{};
  if (!host_open(&file, path)) {
    say(reason, "cannot open", path);
    return false;
  }
  const bool locked = host_lock(&file);
  if (!locked) say(reason, "cannot lock", path);
  const bool ok = locked && append_locked(file, path, row, retry, reason);
  // Once the row is synced it is recorded: a failure to let go of the lock
  // or to close the file after that loses nothing (closing lets go of the
  // lock too), and reporting it would only have the row tried again.
  if (locked) (void)host_unlock(&file);
  (void)host_close(&file);
  return ok;
}
