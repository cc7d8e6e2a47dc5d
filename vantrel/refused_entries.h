// The answers refused in one recorded test, as its row keeps them, and the
// field read back: written by the prompts, checked by --check, one
// definition for both.
//
// The field is "PROMPT=TEXT" entries joined by "; ", PROMPT the prompt's
// name (REFUSED_PROMPT_NAMES), TEXT the line as typed (at most its first
// 63 characters) with every byte outside printable ASCII and every ";"
// written as \xNN and a backslash as \\, so that the field splits back into
// its entries. At most REFUSED_ENTRIES_MAX characters: a field that would
// be longer ends in "; ..." after its last whole entry, so that it still
// splits into the entries typed. (Records of format 1.2 cut the field
// after any whole character and ended it in "...": --check still reads
// them so.)
#ifndef VANTREL_REFUSED_ENTRIES_H
#define VANTREL_REFUSED_ENTRIES_H

#include <cstddef>
#include <iterator>

// The prompts whose refused answers a recorded test keeps, and their names
// in its row.
enum refused_prompt_t {
  REFUSED_SERIAL_NUMBER,
  REFUSED_SIDE,
  REFUSED_AIRFLOW,
  REFUSED_STATIC_INLET_PRESSURE,
  REFUSED_BAROMETRIC_PRESSURE,
  REFUSED_AIR_TEMPERATURE,
  REFUSED_REASON
};
constexpr const char* REFUSED_PROMPT_NAMES[] = {
    "serial_number",   "side",  "airflow", "static_inlet_pressure", "barometric_pressure",
    "air_temperature", "reason"};
static_assert(std::size(REFUSED_PROMPT_NAMES) == REFUSED_REASON + 1, "a name for every prompt");

constexpr std::size_t REFUSED_ENTRIES_MAX = 500;
struct refused_entries_t {
  char text[REFUSED_ENTRIES_MAX + 1];
  std::size_t length;
  std::size_t cut_back_to;  // the last whole entry's end that leaves room for "; ..."
  bool cut;
};

void refused_entries_clear(refused_entries_t* entries);

// Adds the entry of a line refused at the prompt of that name.
void refused_entries_add(refused_entries_t* entries, const char* prompt, const char* text,
                         std::size_t length);

// How a field that reached its limit was cut: after its last whole entry
// (as refused_entries_add cuts it), or anywhere (format 1.2).
enum refused_cut_t { CUT_AFTER_AN_ENTRY, CUT_ANYWHERE };

// True for a field of entries as a record of that cut writes one.
bool is_refused_entries(const char* field, std::size_t field_length, refused_cut_t cut);

#endif  // VANTREL_REFUSED_ENTRIES_H
