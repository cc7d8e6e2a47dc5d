// A finding's line: "line N, serial S: what", or "line N: what".
#include "vantrel/audit_findings.h"

#include <cstdarg>
#include <cstdio>

#include "vantrel/name_rule.h"
#include "vantrel/output.h"

// NOLINTNEXTLINE(cert-dcl50-cpp)
void audit_finding(const audit_place_t& place, const char* format, ...) {
  char text[1024];
  const csv_field_t& serial = place.serial;
  const auto line = static_cast<unsigned long long>(place.line);
  int used = serial.length > 0 && serial.length <= NAME_LENGTH_MAX
                 ? std::snprintf(text, sizeof text, "line %llu, serial %.*s: ", line,
                                 static_cast<int>(serial.length), serial.text)
                 : std::snprintf(text, sizeof text, "line %llu: ", line);
  if (used < 0) used = 0;
  va_list arguments;
  va_start(arguments, format);
  (void)std::vsnprintf(text + used, sizeof text - static_cast<std::size_t>(used), format,
                       arguments);
  va_end(arguments);
  output_line(text);
}
