// A walk over every side of a catalogue index, in menu order, for the tools
// and tests that need the whole catalogue at once: the catalogue test, the
// catalogue sheet, the fuzz harness, the dialogue test's generated scripts
// and the benchmark's script writer. The program itself only ever follows
// one path down the tree, as the operator chooses it.
#ifndef SUPPORT_CATALOGUE_WALK_H
#define SUPPORT_CATALOGUE_WALK_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vantrel/catalogue.h"

// One side with the records above it and the 0-based menu positions that
// lead to it.
struct catalogue_place_t {
  const heat_exchanger_data_t* unit;
  const heat_exchanger_type_data_t* part_number;
  const air_passage_data_t* side;
  uint8_t unit_index, part_number_index, side_index;
};

// Calls visit(place) for every side of the index, in menu order.
template <typename Visit>
void for_each_side(const catalogue_index_t& index, Visit visit) {
  for (uint8_t u = 0; u < index.size; u++) {
    const heat_exchanger_data_t& unit = index.units[u];
    for (uint8_t p = 0; p < unit.heat_exchanger_type_data_size; p++) {
      const heat_exchanger_type_data_t& part_number = unit.heat_exchanger_type_data[p];
      for (uint8_t s = 0; s < part_number.air_passages_data_size; s++)
        visit(catalogue_place_t{&unit, &part_number, &part_number.air_passages_data[s], u, p, s});
    }
  }
}

// Every side of the index, in menu order, for the tools that hold them all
// at once (the catalogue test, the catalogue sheet).
inline std::vector<catalogue_place_t> sides_of(const catalogue_index_t& index) {
  std::vector<catalogue_place_t> places;
  for_each_side(index, [&places](const catalogue_place_t& place) { places.push_back(place); });
  return places;
}

// A fixture index of the tests, as an index value.
template <std::size_t N>
constexpr catalogue_index_t index_of(const heat_exchanger_data_t (&units)[N]) {
  static_assert(N >= 1 && N <= 255, "a menu counts its lines in 8 bits");
  return {units, static_cast<uint8_t>(N)};
}

#endif  // SUPPORT_CATALOGUE_WALK_H
