// A finding's line ("line N, serial S: what", or "line N: what"), its
// record in findings.csv, and the count.
#include "vantrel/audit_findings.h"

#include <cstdarg>
#include <cstdio>

#include "vantrel/name_rule.h"
#include "vantrel/output.h"

namespace {

// Formats each finding once into a local buffer and hands it to up to three places: the whole line
// to standard output, and the text after its prefix to a listener and a CSV sink. These variables
// are shared by all the functions here and have no lock. audit_findings_start must come first, as
// it resets them and writes the CSV header.
audit_findings_to_t to_where = {false, nullptr, nullptr};
bool kept = true;
uint64_t count = 0;
uint64_t last_line = 0;

}  // namespace

void audit_findings_start(const audit_findings_to_t& to) {
  // Copies only the pointers, so the sink and the listener must outlive the check's last finding.
  to_where = to;
  kept = true;
  count = 0;
  last_line = 0;
  const byte_sink_t* csv = to.csv;
  if (csv == nullptr) return;
  csv_text(*csv, "line", true);
  csv_text(*csv, "serial_number");
  csv_text(*csv, "code");
  csv_text(*csv, "text");
  csv_end_record(*csv);
}

// NOLINTNEXTLINE(cert-dcl50-cpp)
void audit_finding(const audit_place_t& place, finding_code_t code, const char* format, ...) {
  char text[1024];
  const csv_field_t& serial = place.serial;
  const bool named = serial.length > 0 && serial.length <= NAME_LENGTH_MAX;
  const auto line = static_cast<unsigned long long>(place.line);
  int used = named ? std::snprintf(text, sizeof text, "line %llu, serial %.*s: ", line,
                                   static_cast<int>(serial.length), serial.text)
                   : std::snprintf(text, sizeof text, "line %llu: ", line);
  if (used < 0) used = 0;
  va_list arguments;
  va_start(arguments, format);
  (void)std::vsnprintf(text + used, sizeof text - static_cast<std::size_t>(used), format,
                       arguments);
  va_end(arguments);
  // Counted before the test of kept, so findings that go nowhere still change the count and the
  // last line.
  count++;
  last_line = place.line;
  if (!kept) return;
  if (to_where.print) output_line(text);
  if (to_where.listener != nullptr)
    to_where.listener->take(to_where.listener->context, place.line, code, text + used);
  const byte_sink_t* findings_csv = to_where.csv;
  if (findings_csv == nullptr) return;
  char number[24];
  (void)std::snprintf(number, sizeof number, "%llu", line);
  name_text_t serial_text = "";
  if (named) {
    // The field carries a length, so the copy gets its own terminator.
    for (std::size_t i = 0; i < serial.length; i++) serial_text[i] = serial.text[i];
    serial_text[serial.length] = '\0';
  }
  csv_text(*findings_csv, number, true);
  csv_text(*findings_csv, serial_text);
  csv_text(*findings_csv, FINDING_CODES[code]);
  csv_text(*findings_csv, text + used);
  csv_end_record(*findings_csv);
}

void audit_findings_keep(bool keep) { kept = keep; }

uint64_t audit_findings_count() { return count; }

uint64_t audit_findings_last_line() { return last_line; }
