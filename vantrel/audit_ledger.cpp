// The units' ledger: fixed tables, a unit found by its key through open
// addressing, its sides in a pool of side states linked unit by unit, so
// that a part number of any number of sides is kept whole.
#include "vantrel/audit_ledger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vantrel/name_rule.h"
#include "vantrel/output.h"

namespace {

// The latest result of one side of a unit, and the unit's next side.
struct side_state_t {
  uint16_t name;  // in side_names
  record_result_t result;
  uint64_t line;
  uint32_t next;  // the unit's next side state + 1; 0 for none
};

// One unit: its key, its sides in the order they were first met.
struct unit_t {
  name_text_t serial;
  uint16_t part_number;  // in part_numbers
  uint32_t first_side;   // side state + 1; 0 for none
  uint32_t last_side;
  uint64_t first_line;
};

// Texts met in the record (part numbers, sides), each kept once.
constexpr std::size_t TEXTS_MAX = 1024, TEXT_LENGTH_MAX = 127;
struct texts_t {
  char text[TEXTS_MAX][TEXT_LENGTH_MAX + 1];
  std::size_t count;
};

// The tables, static: a record's units are too many for the stack.
constexpr std::size_t SLOTS = 2 * AUDIT_UNITS_MAX;  // a power of two
unit_t units[AUDIT_UNITS_MAX];
std::size_t unit_count = 0;
bool units_overflowed = false;
side_state_t sides[AUDIT_SIDES_MAX];
std::size_t side_count = 0;
bool sides_overflowed = false;
uint32_t unit_slots[SLOTS];    // unit index + 1 by serial number and part number; 0 free
uint32_t serial_slots[SLOTS];  // the first unit index + 1 by serial number alone
uint32_t unit_order[AUDIT_UNITS_MAX];
texts_t part_numbers, side_names;

// The text's place among the texts, which gains it when it is new; -1 when
// it is too long or the table is full.
int text_index(texts_t* texts, const char* text, std::size_t length) {
  if (length > TEXT_LENGTH_MAX) return -1;
  for (std::size_t i = 0; i < texts->count; i++)
    if (std::strncmp(texts->text[i], text, length) == 0 && texts->text[i][length] == '\0')
      return static_cast<int>(i);
  if (texts->count == TEXTS_MAX) return -1;
  std::memcpy(texts->text[texts->count], text, length);
  texts->text[texts->count][length] = '\0';
  return static_cast<int>(texts->count++);
}

// FNV-1a over the bytes, onward from hash.
uint32_t mix(uint32_t hash, const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; i++) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 16777619U;
  }
  return hash;
}

// The unit of the serial number and part number, made when it is new;
// nullptr when the table is full. A serial number met before under another
// part number is a finding.
unit_t* unit_of(const audit_place_t& place, const csv_field_t& serial, int part_number) {
  name_text_t key;
  std::memcpy(key, serial.text, serial.length);
  key[serial.length] = '\0';
  fold_to_capitals(key, serial.length);  // a record of 1.1 kept them as typed
  const uint32_t serial_hash = mix(2166136261U, key, serial.length);
  const uint16_t part = static_cast<uint16_t>(part_number);
  const uint32_t hash = mix(serial_hash, reinterpret_cast<const char*>(&part), sizeof part);
  std::size_t slot = hash & (SLOTS - 1);
  for (; unit_slots[slot] != 0; slot = (slot + 1) & (SLOTS - 1)) {
    unit_t& unit = units[unit_slots[slot] - 1];
    if (unit.part_number == part && std::strcmp(unit.serial, key) == 0) return &unit;
  }
  if (unit_count == AUDIT_UNITS_MAX) {
    units_overflowed = true;
    return nullptr;
  }
  unit_t& unit = units[unit_count];
  unit = unit_t{};
  std::memcpy(unit.serial, key, sizeof key);
  unit.part_number = part;
  unit.first_line = place.line;
  unit_slots[slot] = static_cast<uint32_t>(++unit_count);
  std::size_t by_serial = serial_hash & (SLOTS - 1);
  for (; serial_slots[by_serial] != 0; by_serial = (by_serial + 1) & (SLOTS - 1)) {
    const unit_t& first = units[serial_slots[by_serial] - 1];
    if (std::strcmp(first.serial, key) != 0) continue;
    audit_finding(place, "the serial number is also tested as part number %s (line %llu)",
                  part_numbers.text[first.part_number],
                  static_cast<unsigned long long>(first.first_line));
    return &unit;
  }
  serial_slots[by_serial] = static_cast<uint32_t>(unit_count);
  return &unit;
}

// The unit's state of the side of that name, made when it is new; nullptr
// when the pool is full.
side_state_t* side_of(unit_t* unit, uint16_t name) {
  for (uint32_t s = unit->first_side; s != 0; s = sides[s - 1].next)
    if (sides[s - 1].name == name) return &sides[s - 1];
  if (side_count == AUDIT_SIDES_MAX) {
    sides_overflowed = true;
    return nullptr;
  }
  side_state_t& side = sides[side_count++];
  side = side_state_t{name, RESULT_ABORTED, 0, 0};
  const auto index = static_cast<uint32_t>(side_count);
  if (unit->last_side != 0)
    sides[unit->last_side - 1].next = index;
  else
    unit->first_side = index;
  unit->last_side = index;
  return &side;
}

// Orders units by serial number, then by part number.
bool unit_before(uint32_t a, uint32_t b) {
  const int serials = std::strcmp(units[a].serial, units[b].serial);
  return serials != 0 ? serials < 0
                      : std::strcmp(part_numbers.text[units[a].part_number],
                                    part_numbers.text[units[b].part_number]) < 0;
}

// The part number of the catalogue of that text, or nullptr.
const heat_exchanger_type_data_t* find_part_number(const catalogue_index_t& catalogue,
                                                   const char* text) {
  for (uint8_t u = 0; u < catalogue.size; u++)
    for (uint8_t p = 0; p < catalogue.units[u].heat_exchanger_type_data_size; p++)
      if (std::strcmp(catalogue.units[u].heat_exchanger_type_data[p].part_number_description,
                      text) == 0)
        return &catalogue.units[u].heat_exchanger_type_data[p];
  return nullptr;
}

// One unit's line as it is put together, and the state its sides give.
struct unit_line_t {
  char text[4096];
  std::size_t used;
  bool any_failed, incomplete;

  // Appends a printf format's text, as far as the line holds it.
  __attribute__((format(printf, 2, 3))) void add(const char* format, ...);
};

// NOLINTNEXTLINE(cert-dcl50-cpp)
void unit_line_t::add(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int n = std::vsnprintf(text + used, sizeof text - used, format, arguments);
  va_end(arguments);
  if (n > 0) used = std::min(sizeof text - 1, used + static_cast<std::size_t>(n));
}

// Adds a side of the unit to its line: its latest result, or untested.
void add_side(unit_line_t* line, const char* name, const side_state_t* side) {
  if (side == nullptr) {
    line->incomplete = true;
    line->add(" %s untested;", name);
    return;
  }
  line->any_failed = line->any_failed || side->result == RESULT_FAILED;
  line->incomplete = line->incomplete || side->result == RESULT_ABORTED;
  line->add(" %s %s (line %llu);", name, result_name(side->result),
            static_cast<unsigned long long>(side->line));
}

// The unit's state of the side of that name, or nullptr when untested.
const side_state_t* tested(const unit_t& unit, const char* name) {
  for (uint32_t s = unit.first_side; s != 0; s = sides[s - 1].next)
    if (std::strcmp(side_names.text[sides[s - 1].name], name) == 0) return &sides[s - 1];
  return nullptr;
}

}  // namespace

void ledger_start() {
  unit_count = side_count = 0;
  units_overflowed = sides_overflowed = false;
  std::memset(unit_slots, 0, sizeof unit_slots);
  std::memset(serial_slots, 0, sizeof serial_slots);
  part_numbers.count = side_names.count = 0;
}

void ledger_note(const audit_place_t& place, const csv_field_t& serial,
                 const csv_field_t& part_number, const csv_field_t& side, record_result_t result) {
  const int part = text_index(&part_numbers, part_number.text, part_number.length);
  if (part < 0) return;
  unit_t* unit = unit_of(place, serial, part);
  if (unit == nullptr || side.length == 0) return;
  const int name = text_index(&side_names, side.text, side.length);
  if (name < 0) return;
  side_state_t* state = side_of(unit, static_cast<uint16_t>(name));
  if (state == nullptr) return;
  state->result = result;
  state->line = place.line;
}

std::size_t ledger_units() { return unit_count; }

void ledger_print(const catalogue_index_t& catalogue) {
  for (std::size_t i = 0; i < unit_count; i++) unit_order[i] = static_cast<uint32_t>(i);
  std::sort(unit_order, unit_order + unit_count, unit_before);
  static unit_line_t line;  // static: kept off the stack
  for (std::size_t i = 0; i < unit_count; i++) {
    const unit_t& unit = units[unit_order[i]];
    const char* part = part_numbers.text[unit.part_number];
    line.used = 0;
    line.any_failed = line.incomplete = false;
    line.add("unit %s, part number %s:", unit.serial, part);
    // The catalogue's sides of the part number first, in menu order; then
    // any other side the record names, as it first named it.
    const heat_exchanger_type_data_t* known = find_part_number(catalogue, part);
    const auto in_catalogue = [known](const char* name) {
      for (uint8_t s = 0; known != nullptr && s < known->air_passages_data_size; s++)
        if (std::strcmp(known->air_passages_data[s].air_passage_description, name) == 0)
          return true;
      return false;
    };
    for (uint8_t s = 0; known != nullptr && s < known->air_passages_data_size; s++) {
      const char* name = known->air_passages_data[s].air_passage_description;
      add_side(&line, name, tested(unit, name));
    }
    for (uint32_t s = unit.first_side; s != 0; s = sides[s - 1].next) {
      const char* name = side_names.text[sides[s - 1].name];
      if (!in_catalogue(name)) add_side(&line, name, &sides[s - 1]);
    }
    if (known == nullptr && unit.first_side == 0) line.incomplete = true;
    line.add(" %s", line.any_failed   ? result_name(RESULT_FAILED)
                    : line.incomplete ? "INCOMPLETE"
                                      : result_name(RESULT_PASSED));
    output_line(line.text);
  }
  if (units_overflowed)
    output_line("(more units than the check can list: the rest are not listed)");
  if (sides_overflowed)
    output_line("(more sides than the check can list: the rest are not listed)");
}
