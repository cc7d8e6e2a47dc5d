// The catalogue CSV file and its digest.
#include "vantrel/catalogue_csv.h"

#include <cstdint>

namespace {

// The fields between the record's kind and the method's columns.
constexpr int ANCHOR_FIELDS = 16;

// Empty fields, as many as given.
void empty_fields(const byte_sink_t& sink, int count) {
  for (int i = 0; i < count; i++) csv_text(sink, "");
}

// The records of the method: its constants, then its rules.
void write_method(const byte_sink_t& sink, const method_t& method) {
  method_terms_t terms;
  method_terms(method, &terms);
  for (const method_term_t& term : terms) {
    csv_text(sink, "method", true);
    // Three empty fields stand for unit, part number and side, so that the pressure unit falls in
    // the fourth field after the kind, the column where an anchor record has its own. The 3, this
    // field and the ANCHOR_FIELDS - 4 after it must add up to 16.
    empty_fields(sink, 3);
    csv_text(sink, term.pressure_unit != nullptr ? term.pressure_unit : "");
    empty_fields(sink, ANCHOR_FIELDS - 4);
    csv_text(sink, term.name);
    csv_number(sink, term.value);
    csv_text(sink, term.words);
    csv_end_record(sink);
  }
  for (const method_rule_t& rule : METHOD_RULES) {
    csv_text(sink, "method", true);
    empty_fields(sink, ANCHOR_FIELDS);
    csv_text(sink, rule.name);
    // A rule has no number: its value stays an empty field, which keeps the words in the same
    // column as a constant's.
    csv_text(sink, "");
    csv_text(sink, rule.words);
    csv_end_record(sink);
  }
}

// The records of one side: one per anchor.
void write_side(const byte_sink_t& sink, const heat_exchanger_data_t& unit,
                const heat_exchanger_type_data_t& part_number, const air_passage_data_t& side) {
  const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
  const uint8_t n = side.anchors_data_size;
  const bool corrected = side.recalculated_required;
  // Every record repeats the side's own fields, and only the anchor's number, airflow and pressure
  // change: a curve of 5 anchors gives 5 records.
  for (uint8_t k = 0; k < n; k++) {
    csv_text(sink, "anchor", true);
    csv_text(sink, unit.heat_exchanger_description);
    csv_text(sink, part_number.part_number_description);
    csv_text(sink, side.air_passage_description);
    csv_text(sink, pressure_unit_name(side.airflow_pressure_unit));
    csv_text(sink, corrected ? "yes" : "no");
    csv_number(sink, curve[0].airflow);
    csv_number(sink, curve[n - 1].airflow);
    csv_number(sink, side.min_airflow_pressure);
    csv_number(sink, side.max_airflow_pressure);
    // The atmosphere's ranges are left empty where no correction is made, as reading_asked has it:
    // such a side never asks for those readings.
    csv_number_or_empty(sink, corrected, side.min_barometric_pressure);
    csv_number_or_empty(sink, corrected, side.max_barometric_pressure);
    csv_number_or_empty(sink, corrected, side.min_airflow_temperature);
    csv_number_or_empty(sink, corrected, side.max_airflow_temperature);
    // Anchors are numbered from 1 in the file, from 0 in the array.
    csv_count(sink, static_cast<unsigned>(k + 1));
    csv_number(sink, curve[k].airflow);
    csv_number(sink, curve[k].pressure);
    // The method's name, value and words, empty here, bring the record to the 20 fields that a
    // method record has.
    empty_fields(sink, 3);
    csv_end_record(sink);
  }
}

// A sink that hashes what it is given.
void hash_bytes(void* hash, const char* bytes, std::size_t length) {
  sha256_add(static_cast<sha256_t*>(hash), bytes, length);
}

}  // namespace

void write_catalogue_csv(const catalogue_index_t& index, const byte_sink_t& sink,
                         const method_t& method) {
  // The - 1 keeps the header's terminating zero out of the file, and so out of the digest.
  sink.write(sink.context, CATALOGUE_CSV_HEADER, sizeof CATALOGUE_CSV_HEADER - 1);
  write_method(sink, method);
  for (uint8_t u = 0; u < index.size; u++) {
    const heat_exchanger_data_t& unit = index.units[u];
    for (uint8_t p = 0; p < unit.heat_exchanger_type_data_size; p++) {
      const heat_exchanger_type_data_t& part_number = unit.heat_exchanger_type_data[p];
      for (uint8_t s = 0; s < part_number.air_passages_data_size; s++)
        write_side(sink, unit, part_number, part_number.air_passages_data[s]);
    }
  }
}

// Hashes the very bytes write_catalogue_csv produces, without holding them in memory. Any change
// to the header, the order of records or the form of a field therefore changes the digest, even
// when the catalogue's values stay the same.
void catalogue_digest(const catalogue_index_t& index, char (&hex)[SHA256_HEX_SIZE],
                      const method_t& method) {
  sha256_t hash;
  sha256_start(&hash);
  write_catalogue_csv(index, byte_sink_t{hash_bytes, &hash}, method);
  sha256_finish(&hash, hex);
}
