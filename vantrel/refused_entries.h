// The answers refused in one recorded test, as its row keeps them, and the
// field read back: written by the prompts, checked by --check, one
// definition for both.
//
// The field is "PROMPT=TEXT" entries joined by "; ", PROMPT the prompt's
// name (REFUSED_PROMPT_NAMES), TEXT the line as typed (at most its first
// 63 characters) with every byte outside printable ASCII and every ";"
// written as \xNN and a backslash as \\, so that the field splits back into
// its entries. At most REFUSED_ENTRIES_MAX characters: a field that would
// be longer is cut after a whole character and ends in "...".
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
  REFUSED_AIR_TEMPERATURE
};
constexpr const char* REFUSED_PROMPT_NAMES[] = {
    "serial_number",       "side",           "airflow", "static_inlet_pressure",
    "barometric_pressure", "air_temperature"};
static_assert(std::size(REFUSED_PROMPT_NAMES) == REFUSED_AIR_TEMPERATURE + 1,
              "a name for every prompt");

constexpr std::size_t REFUSED_ENTRIES_MAX = 500;
struct refused_entries_t {
  char text[REFUSED_ENTRIES_MAX + 1];
  std::size_t length;
  std::size_t cut_back_to;  // where the field ends should the next piece not fit
  bool cut;
};

void refused_entries_clear(refused_entries_t* entries);

// Adds the entry of a line refused at the prompt of that name.
void refused_entries_add(refused_entries_t* entries, const char* prompt, const char* text,
                         std::size_t length);

// True for a field as refused_entries_add writes one. A field cut at its
// limit ends in "...", and its last entry may stop anywhere.
bool is_refused_entries(const char* field, std::size_t field_length);

#endif  // VANTREL_REFUSED_ENTRIES_H
