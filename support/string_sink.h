// A byte sink that appends to a std::string, for the tests and tools that
// want what one of the program's writers writes (the catalogue CSV, a CSV
// field) as text.
#ifndef SUPPORT_STRING_SINK_H
#define SUPPORT_STRING_SINK_H

#include <cstddef>
#include <string>

#include "vantrel/csv.h"

inline void append_to_string(void* text, const char* bytes, std::size_t length) {
  static_cast<std::string*>(text)->append(bytes, length);
}

// A sink that appends everything to *text.
inline byte_sink_t string_sink(std::string* text) { return byte_sink_t{append_to_string, text}; }

#endif  // SUPPORT_STRING_SINK_H
