// A fixture of the record's unit tests: a unit of one part number with a
// corrected side whose name needs quoting and an uncorrected one, and the
// values of a completed test on either, as the driver sets them.
#ifndef TESTS_RECORD_FIXTURE_H
#define TESTS_RECORD_FIXTURE_H

#include <string>

#include "vantrel/record_fields.h"

namespace record_fixture {

constexpr airflow_to_pressure_anchors_data_t curve[] = {{10.0, 0.5}, {20.0, 1.5}};
constexpr air_passage_data_t sides[] = {
    {"Cold, \"A\" Side", curve, 2, true, KPA, 840, 1070, 15, 35, 0.01, 2},
    {"Hot Side", curve, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15}};
constexpr heat_exchanger_type_data_t part_numbers[] = {{"1234-5", sides, 2}};
constexpr heat_exchanger_data_t unit = {"Fixture Unit CMM 00-00-00", part_numbers, 1};

// The values of a completed test on the side of a bench run, as the driver
// sets them: each reading with its instrument.
inline record_values_t values(const air_passage_data_t* side, const char* serial, bool passed) {
  record_values_t v{};
  v.started_at = "2026-12-31T09:12:41+05:45";
  v.recorded_at = "2026-12-31T09:14:03+05:45";
  v.station = "BENCH-7";
  v.computer = "PC-12";
  v.operator_id = "JO";
  v.operator_name = "Jane O'Neil";
  v.work_order = "WO-7";
  v.unit = unit.heat_exchanger_description;
  v.part_number = part_numbers[0].part_number_description;
  v.serial_number = serial;
  record_values_set_side(&v, side);
  v.readings = side->recalculated_required ? 4 : 2;
  v.airflow = 12.5;
  v.airflow_pressure = 0.75;
  v.barometric_pressure = 1013.25;
  v.airflow_temperature = 20.0;
  v.corrected_airflow_pressure = 0.7408445962653479;
  v.pressure_drop_limit = 1.0606601717798212;
  record_values_set_result(&v, passed ? RESULT_PASSED : RESULT_FAILED);
  v.refused_entries = "";
  v.airflow_instrument = "FM-1";
  v.airflow_instrument_due = "2027-03-31";
  v.static_inlet_pressure_instrument = side->airflow_pressure_unit == KPA ? "PG-K" : "PG-P";
  v.static_inlet_pressure_instrument_due = "2027-01-05";
  if (side->recalculated_required) {
    v.barometric_pressure_instrument = "BA-2";
    v.barometric_pressure_instrument_due = "2027-06-30";
    v.air_temperature_instrument = "TT-3";
    v.air_temperature_instrument_due = "2027-02-28";
  }
  v.bench_sha256 = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
  v.program_version = "1.1.0+e163983";
  v.platform = "linux-x86_64";
  v.catalogue_sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  return v;
}

// A row's bytes.
inline std::string text_of(const record_row_t& row) { return std::string(row.text, row.length); }

}  // namespace record_fixture

#endif  // TESTS_RECORD_FIXTURE_H
