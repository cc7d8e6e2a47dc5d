// Catalogue test: the whole index, walked as the menus walk it, held value by
// value against the second copy of the maintenance manuals' figures
// (manual_catalogue.h), so a digit changed in a header (or in the index)
// fails here with the unit, part number, side and field that differ. Both
// copies write the same decimal literals, so they compare exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/evaluate.h"
#include "support/string_sink.h"
#include "tests/csv_reader.h"
#include "tests/manual_catalogue.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/method.h"

namespace {

using manual::expected_part_number_t;
using manual::expected_side_t;
using manual::expected_sides;
using manual::expected_unit_t;
using manual::expected_units;

// The manual number at the end of a unit's description ("21-50-14").
std::string manual_number(const char* description) {
  const char* last_space = std::strrchr(description, ' ');
  return last_space != nullptr ? last_space + 1 : description;
}

// "21-50-14 182820-1 Cooling Air Side": the side a failure message names.
std::string where(const expected_side_t& want) {
  return manual_number(want.unit) + " " + want.part_number + " " + want.side;
}

// The counts of the whole catalogue, in the index and in the copy: units,
// part numbers and sides.
TEST(Catalogue, CountsMatchTheManuals) {
  std::size_t part_numbers = 0;
  for (uint8_t u = 0; u < program_catalogue.size; u++)
    part_numbers += program_catalogue.units[u].heat_exchanger_type_data_size;

  std::size_t expected_part_numbers = 0, expected_side_count = 0;
  for (const expected_unit_t& unit : expected_units) {
    expected_part_numbers += unit.part_numbers.size();
    for (const expected_part_number_t& part_number : unit.part_numbers)
      expected_side_count += part_number.sides;
  }
  EXPECT_EQ(std::size_t{program_catalogue.size}, std::size(expected_units));
  EXPECT_EQ(part_numbers, expected_part_numbers);
  EXPECT_EQ(sides_of(program_catalogue).size(), expected_side_count);
  EXPECT_EQ(std::size(expected_sides), expected_side_count) << "the copy's rows and its counts";
}

// The unit and part-number menus: texts and counts, position by position.
TEST(Catalogue, UnitsAndPartNumbersMatchTheManuals) {
  ASSERT_EQ(std::size_t{program_catalogue.size}, std::size(expected_units));
  for (std::size_t u = 0; u < std::size(expected_units); u++) {
    const expected_unit_t& want = expected_units[u];
    const heat_exchanger_data_t& unit = program_catalogue.units[u];
    const std::string unit_name =
        "unit " + std::to_string(u + 1) + " " + manual_number(want.description);
    EXPECT_STREQ(unit.heat_exchanger_description, want.description) << unit_name << ": description";
    EXPECT_EQ(std::size_t{unit.heat_exchanger_type_data_size}, want.part_numbers.size())
        << unit_name << ": part numbers";
    const std::size_t shared =
        std::min<std::size_t>(unit.heat_exchanger_type_data_size, want.part_numbers.size());
    for (std::size_t p = 0; p < shared; p++) {
      const heat_exchanger_type_data_t& part_number = unit.heat_exchanger_type_data[p];
      const std::string part_name = unit_name + " part number " + std::to_string(p + 1);
      EXPECT_STREQ(part_number.part_number_description, want.part_numbers[p].part_number)
          << part_name << ": part number";
      EXPECT_EQ(std::size_t{part_number.air_passages_data_size}, want.part_numbers[p].sides)
          << part_name << " " << want.part_numbers[p].part_number << ": sides";
    }
  }
}

// Walks the index in menu order and holds every field of every side, and
// every anchor of its curve, against its row.
TEST(Catalogue, EverySideMatchesTheManuals) {
  const std::vector<catalogue_place_t> places = sides_of(program_catalogue);
  ASSERT_EQ(places.size(), std::size(expected_sides));
  for (std::size_t row = 0; row < places.size(); row++) {
    const expected_side_t& want = expected_sides[row];
    const air_passage_data_t& side = *places[row].side;
    const std::string at = where(want) + ": ";
    EXPECT_STREQ(places[row].unit->heat_exchanger_description, want.unit) << at << "unit";
    EXPECT_STREQ(places[row].part_number->part_number_description, want.part_number)
        << at << "part number";
    EXPECT_STREQ(side.air_passage_description, want.side) << at << "side";
    EXPECT_EQ(side.recalculated_required, want.corrected) << at << "corrected";
    EXPECT_EQ(side.airflow_pressure_unit, want.pressure_unit) << at << "pressure unit";
    EXPECT_EQ(side.min_barometric_pressure, want.barometric.min) << at << "barometric min";
    EXPECT_EQ(side.max_barometric_pressure, want.barometric.max) << at << "barometric max";
    EXPECT_EQ(side.min_airflow_temperature, want.temperature.min) << at << "temperature min";
    EXPECT_EQ(side.max_airflow_temperature, want.temperature.max) << at << "temperature max";
    EXPECT_EQ(side.min_airflow_pressure, want.static_inlet.min) << at << "static inlet min";
    EXPECT_EQ(side.max_airflow_pressure, want.static_inlet.max) << at << "static inlet max";

    // The two rows of the copy are typed separately; unequal lengths are a
    // fault of the copy, not of the header.
    ASSERT_EQ(want.airflow.size(), want.pressure.size()) << at << "copy's curve rows";
    EXPECT_EQ(std::size_t{side.anchors_data_size}, want.airflow.size()) << at << "anchors";
    const std::size_t shared = std::min<std::size_t>(side.anchors_data_size, want.airflow.size());
    for (std::size_t k = 0; k < shared; k++) {
      const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[k];
      const std::string anchor_name = at + "anchor " + std::to_string(k + 1);
      EXPECT_EQ(anchor.airflow, want.airflow[k]) << anchor_name << " airflow";
      EXPECT_EQ(anchor.pressure, want.pressure[k]) << anchor_name << " pressure";
    }
  }
}

// Every curve rises in pressure too, and the interpolation meets each
// anchor exactly, bit for bit: at the ends of the airflow range and inside.
TEST(Catalogue, CurvesRiseAndPassThroughTheirAnchors) {
  for (const catalogue_place_t& place : sides_of(program_catalogue)) {
    const air_passage_data_t& side = *place.side;
    SCOPED_TRACE(manual_number(place.unit->heat_exchanger_description) + " " +
                 place.part_number->part_number_description + " " + side.air_passage_description);
    const uint8_t last = static_cast<uint8_t>(side.anchors_data_size - 1);
    for (uint8_t k = 0; k <= last; k++) {
      const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[k];
      if (k > 0) {
        EXPECT_LT(side.air_passage_anchors[k - 1].pressure, anchor.pressure) << "anchor " << k + 1;
      }
      EXPECT_EQ(evaluate(side, anchor.airflow).limit, anchor.pressure) << "anchor " << k + 1;
    }
  }
}

// Off the anchors the limit is the log-log formula's, bit for bit as the
// evaluation gave it before anchors were answered from the table: between
// anchors, and one double either side of an anchor. The limits were taken
// from that evaluation, in hexadecimal so that every bit shows.
TEST(Catalogue, OffTheAnchorsTheLimitIsTheFormulas) {
  const struct {
    uint8_t unit, part_number, side;  // 0-based menu positions
    const char* side_name;
    double airflow, limit;
  } cases[] = {
      {5, 0, 1, "Hot Air Side", 85.0, 0x1.929a9fcabf3a8p+1},
      {5, 0, 1, "Hot Air Side", 0x1.67fffffffffffp+6, 0x1.c8f5c28f5c28ep+1},  // below 90
      {5, 0, 1, "Hot Air Side", 0x1.6800000000001p+6, 0x1.c8f5c28f5c28ep+1},  // above 90
      {5, 0, 1, "Hot Air Side", 110.0, 0x1.d52b6e87b9153p+2},
      {0, 0, 0, "Cooling Air Side", 31.5, 0x1.37e7d5ace7d85p-3},
      {0, 0, 0, "Cooling Air Side", 150.0, 0x1.110771104c289p+1},
      {0, 0, 0, "Cooling Air Side", 0x1.8ffffffffffffp+6, 0x1.11eb851eb8517p+0},  // below 100
      {0, 0, 0, "Cooling Air Side", 0x1.9000000000001p+6, 0x1.11eb851eb851fp+0},  // above 100
      {0, 0, 0, "Cooling Air Side", 0x1.e000000000001p+4, 0x1.1eb851eb851ecp-3},  // above 30
      {0, 0, 0, "Cooling Air Side", 0x1.2bfffffffffffp+8, 0x1.ae147ae147ae1p+2},  // below 300
      {2, 0, 1, "Bleed Air Side", 1.7, 0x1.5c28f5c28f5c2p-5},
      {2, 0, 1, "Bleed Air Side", 2.5, 0x1.ecec8e9f8cc1ep-5},
      {2, 0, 1, "Bleed Air Side", 34.9, 0x1.cc2d0f5754e31p+1},
      {2, 0, 0, "Ram Air Side", 3.5, 0x1.1eb851eb851ecp-5},
      {1, 0, 2, "Main Bleed Air Side", 250.0, 0x1.1231aa036cdecp+4},
      {3, 0, 0, "Cold Air Side", 3.5, 0x1.102725aa4cd99p-3},
      {4, 1, 1, "Hot Air Side", 0x1.87eb1990b697ap+4, 0x1.ddabec9dbb2bcp-4},   // sqrt(20 * 30)
      {4, 0, 0, "Cold Air Side", 0x1.17fffffffffffp+6, 0x1.ffffffffffff3p-1},  // below 70
  };
  for (const auto& c : cases) {
    const heat_exchanger_type_data_t& part_number =
        program_catalogue.units[c.unit].heat_exchanger_type_data[c.part_number];
    const air_passage_data_t& side = part_number.air_passages_data[c.side];
    SCOPED_TRACE(testing::Message() << part_number.part_number_description << " " << c.side_name
                                    << " at " << c.airflow);
    ASSERT_STREQ(side.air_passage_description, c.side_name);
    EXPECT_EQ(evaluate(side, c.airflow).limit, c.limit);
  }
}

// The program's catalogue CSV, parsed.
csv_records_t catalogue_records() {
  std::string text;
  write_catalogue_csv(program_catalogue, string_sink(&text));
  csv_records_t records;
  EXPECT_TRUE(parse_csv(text, &records)) << text.substr(0, 400);
  return records;
}

// A number field: it reads back to exactly the table's double, and in the
// short form the table's decimal literal has (0.14, not 0.14000000000000001).
void expect_number(const std::string& field, double value, const char* column) {
  char* end = nullptr;
  EXPECT_EQ(std::strtod(field.c_str(), &end), value) << column << " '" << field << "'";
  EXPECT_TRUE(end != nullptr && *end == '\0') << column << " '" << field << "'";
  char literal[32];
  (void)std::snprintf(literal, sizeof literal, "%.15g", value);
  EXPECT_EQ(field, literal) << column;
}

TEST(CatalogueCsv, ReadsBackAsTheCompiledTables) {
  const std::vector<catalogue_place_t> places = sides_of(program_catalogue);
  ASSERT_FALSE(places.empty());
  const csv_records_t records = catalogue_records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], (std::vector<std::string>{"record",
                                                  "unit",
                                                  "part_number",
                                                  "side",
                                                  "pressure_unit",
                                                  "density_corrected",
                                                  "airflow_min_lb_min",
                                                  "airflow_max_lb_min",
                                                  "static_inlet_pressure_min",
                                                  "static_inlet_pressure_max",
                                                  "barometric_pressure_min_mbar",
                                                  "barometric_pressure_max_mbar",
                                                  "air_temperature_min_c",
                                                  "air_temperature_max_c",
                                                  "anchor",
                                                  "airflow_lb_min",
                                                  "max_pressure_drop",
                                                  "method_name",
                                                  "method_value",
                                                  "method_words"}));
  // The method first: its constants as the evaluation reads them, then its
  // rules, each record empty but for the pressure unit and its own columns.
  method_terms_t terms;
  method_terms(BENCH_METHOD, &terms);
  std::size_t row = 1;
  for (const method_term_t& term : terms) {
    ASSERT_LT(row, records.size());
    const std::vector<std::string>& r = records[row++];
    ASSERT_EQ(r.size(), 20U) << "row " << row - 1;
    EXPECT_EQ(r[0], "method");
    EXPECT_EQ(r[4], term.pressure_unit != nullptr ? term.pressure_unit : "");
    EXPECT_EQ(r[17], term.name);
    expect_number(r[18], term.value, term.name);
    EXPECT_EQ(r[19], term.words);
    EXPECT_EQ(std::count(r.begin(), r.end(), ""), term.pressure_unit != nullptr ? 15 : 16)
        << term.name;
  }
  for (const method_rule_t& rule : METHOD_RULES) {
    ASSERT_LT(row, records.size());
    const std::vector<std::string>& r = records[row++];
    ASSERT_EQ(r.size(), 20U) << "row " << row - 1;
    EXPECT_EQ(r[0], "method");
    EXPECT_EQ(r[17], rule.name);
    EXPECT_EQ(r[19], rule.words);
    EXPECT_EQ(std::count(r.begin(), r.end(), ""), 17) << rule.name;
  }
  std::set<std::string> sides_seen;
  for (const catalogue_place_t& place : places) {
    const air_passage_data_t& side = *place.side;
    const std::string key = std::string(place.unit->heat_exchanger_description) + "|" +
                            place.part_number->part_number_description + "|" +
                            side.air_passage_description;
    EXPECT_TRUE(sides_seen.insert(key).second) << "twice: " << key;
    const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
    const uint8_t n = side.anchors_data_size;
    for (uint8_t i = 0; i < n; i++, row++) {
      ASSERT_LT(row, records.size()) << key;
      const std::vector<std::string>& r = records[row];
      ASSERT_EQ(r.size(), 20U) << "row " << row;
      SCOPED_TRACE(key + " anchor " + std::to_string(i + 1));
      EXPECT_EQ(r[0], "anchor");
      EXPECT_EQ(r[1], place.unit->heat_exchanger_description);
      EXPECT_EQ(r[2], place.part_number->part_number_description);
      EXPECT_EQ(r[3], side.air_passage_description);
      EXPECT_EQ(r[4], side.airflow_pressure_unit == PSIG ? "PSIG" : "KPA");
      EXPECT_EQ(r[5], side.recalculated_required ? "yes" : "no");
      expect_number(r[6], curve[0].airflow, "airflow_min");
      expect_number(r[7], curve[n - 1].airflow, "airflow_max");
      expect_number(r[8], side.min_airflow_pressure, "static_inlet_pressure_min");
      expect_number(r[9], side.max_airflow_pressure, "static_inlet_pressure_max");
      if (side.recalculated_required) {
        expect_number(r[10], side.min_barometric_pressure, "barometric_pressure_min");
        expect_number(r[11], side.max_barometric_pressure, "barometric_pressure_max");
        expect_number(r[12], side.min_airflow_temperature, "air_temperature_min");
        expect_number(r[13], side.max_airflow_temperature, "air_temperature_max");
      } else {
        // Never asked for on this side, so no range is claimed for it.
        EXPECT_EQ(r[10] + r[11] + r[12] + r[13], "");
      }
      EXPECT_EQ(r[14], std::to_string(i + 1));
      expect_number(r[15], curve[i].airflow, "airflow");
      expect_number(r[16], curve[i].pressure, "max_pressure_drop");
      EXPECT_EQ(r[17] + r[18] + r[19], "") << "method fields on an anchor";
    }
  }
  EXPECT_EQ(row, records.size()) << "records beyond the last anchor";
}

}  // namespace
