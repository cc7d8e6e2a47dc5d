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

// A value that is recorded only on sides with density correction.
void corrected_only(const byte_sink_t& sink, bool corrected, double value) {
  if (corrected)
    csv_number(sink, value);
  else
    csv_text(sink, "");
}

// Writes the reason: what failed on the file, and the system's words.
void say(record_reason_t* reason, const char* what, const char* path, const char* after = "") {
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  (void)std::snprintf(*reason, sizeof *reason, "%s %s: %s%s", what, path, error, after);
}

// Whether the file, of the size, begins with the header line.
bool begins_with_header(const host_file_t& file, uint64_t size, bool* read) {
  char first[sizeof HEADER_LINE.text];
  std::size_t got = 0;
  *read = host_read_at(&file, 0, first, sizeof first, &got);
  return *read && size >= sizeof first && got == sizeof first &&
         std::memcmp(first, HEADER_LINE.text, sizeof first) == 0;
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

// What record_append does while it holds the lock.
bool append_locked(const host_file_t& file, const char* path, const record_row_t& row, bool retry,
                   record_reason_t* reason) {
  uint64_t size = 0;
  if (!host_size(&file, &size)) {
    say(reason, "cannot read", path);
    return false;
  }
  char bytes[2 + sizeof HEADER_LINE.text + RECORD_ROW_SIZE];
  std::size_t length = 0;
  if (size == 0) {
    std::memcpy(bytes, HEADER_LINE.text, sizeof HEADER_LINE.text);
    length = sizeof HEADER_LINE.text;
  } else {
    bool read = false;
    if (!begins_with_header(file, size, &read)) {
      if (!read)
        say(reason, "cannot read", path);
      else
        (void)std::snprintf(*reason, sizeof *reason,
                            "%s no longer begins with this program's test record header "
                            "(was it replaced?)",
                            path);
      return false;
    }
    if (retry && ends_with_row(file, size, row, &read)) {
      // The earlier attempt wrote it; only its sync may not have finished.
      if (host_sync(&file)) return true;
      say(reason, "cannot save", path, " to the disk");
      return false;
    }
    char last = '\n';
    if (!read || !last_byte(file, size, &last)) {
      say(reason, "cannot read", path);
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

  std::size_t written = 0;
  if (!host_append(&file, size, bytes, length, &written)) {
    say(reason, "cannot write", path);
    // The part that did reach the file is taken back, still under the lock.
    if (written > 0 && !(host_cut_back(&file, size) && host_sync(&file)))
      say(reason, "cannot write", path, ", and the part of the row written stays in the file");
    return false;
  }
  if (!host_sync(&file)) {
    say(reason, "cannot save", path, " to the disk");
    return false;
  }
  // A file that got its header just now may be new: its folder's entry must
  // reach the disk too.
  if (size == 0 && !host_sync_folder(path)) {
    say(reason, "cannot save the folder of", path, " to the disk");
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
  bool read = false;
  if (ok && size > 0 && !begins_with_header(file, size, &read)) {
    ok = false;
    if (!read)
      say(reason, "cannot read", path);
    else
      (void)std::snprintf(*reason, sizeof *reason,
                          "%s does not begin with this program's test record header", path);
  }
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
  csv_text(sink, side.airflow_pressure_unit == KPA ? "KPA" : "PSIG");
  csv_text(sink, corrected ? "yes" : "no");
  csv_number(sink, values.airflow);
  csv_number(sink, values.airflow_pressure);
  corrected_only(sink, corrected, values.barometric_pressure);
  corrected_only(sink, corrected, values.airflow_temperature);
  corrected_only(sink, corrected, values.corrected_airflow_pressure);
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
  bool ok = host_lock(&file);
  if (!ok) {
    say(reason, "cannot lock", path);
  } else {
    ok = append_locked(file, path, row, retry, reason);
    if (!host_unlock(&file) && ok) {
      ok = false;
      say(reason, "cannot unlock", path);
    }
  }
  if (!host_close(&file) && ok) {
    ok = false;
    say(reason, "cannot close", path);
  }
  return ok;
}
