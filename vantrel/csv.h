// CSV records as RFC 4180 writes them, for the files the program writes,
// and read back, for the records it checks: fields separated by commas,
// records ending in CR LF, a field that holds a comma, a quote, CR or LF
// quoted, with its quotes doubled. The bytes go to a sink piece by piece,
// through fixed buffers only.
#ifndef VANTREL_CSV_H
#define VANTREL_CSV_H

#include <cstddef>

// Where written bytes go: write(context, bytes, length), each piece in order.
struct byte_sink_t {
  void (*write)(void* context, const char* bytes, std::size_t length);
  void* context;
};

// One field, as is or quoted as RFC 4180 needs it. first: no comma before it.
void csv_text(const byte_sink_t& sink, const char* text, bool first = false);

// One field holding a number in its shortest round-trip form (0.14, 300).
void csv_number(const byte_sink_t& sink, double value);

// One field holding the number where it is present, empty where it is not
// (a bound or a reading of a side that asks for none).
void csv_number_or_empty(const byte_sink_t& sink, bool present, double value);

// One field holding a whole number (an anchor's position).
void csv_count(const byte_sink_t& sink, unsigned value);

// The CR LF that ends a record.
void csv_end_record(const byte_sink_t& sink);

// One field of a record read back: its text, without the quotes that RFC
// 4180 put around it.
struct csv_field_t {
  const char* text;
  std::size_t length;
};

// Splits one record, given without its line break, into its fields, at
// most max; a quoted field is unquoted into storage, which holds at least
// length bytes. *count is the number of fields split, also when it fails:
// false when a quote stands where it may not or is not closed, or there
// are more than max fields.
bool csv_split(const char* text, std::size_t length, csv_field_t* fields, int max, int* count,
               char* storage);

#endif  // VANTREL_CSV_H
