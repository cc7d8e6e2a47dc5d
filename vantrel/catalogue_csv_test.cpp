// The catalogue CSV's form on a fixture, and its digest: the SHA-256 of
// exactly its bytes, changed by any change of a value, a text or the order,
// and by nothing else. (The program's own catalogue is read back in
// tests/catalogue_test.cpp.)
#include "vantrel/catalogue_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalogue_walk.h"
#include "support/sha256_text.h"
#include "support/string_sink.h"
#include "tests/csv_reader.h"

namespace {

// The CSV file of an index.
std::string csv_of(const catalogue_index_t& index) {
  std::string text;
  write_catalogue_csv(index, string_sink(&text));
  return text;
}

// The CSV file of an index, parsed.
csv_records_t records_of(const catalogue_index_t& index) {
  const std::string text = csv_of(index);
  csv_records_t records;
  EXPECT_TRUE(parse_csv(text, &records)) << text.substr(0, 400);
  return records;
}

TEST(CatalogueCsv, QuotesTextsThatNeedIt) {
  static constexpr airflow_to_pressure_anchors_data_t curve[] = {{1.0, 0.5}, {2.0, 1.5}};
  static constexpr air_passage_data_t sides[] = {
      {"Cold \"A\", side\r\nB", curve, 2, true, PSIG, 840, 1070, 15, 35, 0.01, 15}};
  static constexpr heat_exchanger_type_data_t part_numbers[] = {{"1,2", sides, 1}};
  static constexpr heat_exchanger_data_t index[] = {{"Unit\nX", part_numbers, 1}};
  const std::string text = csv_of(index_of(index));
  EXPECT_NE(text.find("anchor,\"Unit\nX\",\"1,2\",\"Cold \"\"A\"\", side\r\nB\",PSIG,yes,1,2,"),
            std::string::npos)
      << text;
  const csv_records_t records = records_of(index_of(index));
  const std::size_t first = 1 + METHOD_TERM_COUNT + METHOD_RULE_COUNT;
  ASSERT_EQ(records.size(), first + 2);
  for (std::size_t row = first; row < first + 2; row++) {
    ASSERT_EQ(records[row].size(), 20U);
    EXPECT_EQ(records[row][1], "Unit\nX");
    EXPECT_EQ(records[row][2], "1,2");
    EXPECT_EQ(records[row][3], "Cold \"A\", side\r\nB");
    EXPECT_EQ(records[row][16], row == first ? "0.5" : "1.5");
  }
}

std::string digest_of(const catalogue_index_t& index) {
  char hex[SHA256_HEX_SIZE];
  catalogue_digest(index, hex);
  return hex;
}

// The figures of a one-unit fixture, each of which a variant changes.
struct figures_t {
  double airflow_2 = 20.0, pressure_2 = 1.5, last_airflow = 40.0;
  double static_inlet_max = 2.0, barometric_min = 840.0, unasked_temperature_max = 33.0;
  airflow_pressure_unit_t pressure_unit = KPA;
  bool corrected = true, sides_swapped = false;
  const char* hot_side = "Hot Air Side";
  const char* part_number = "1234-5";
  const char* unit = "Fixture Unit CMM 00-00-00";
};

// A catalogue of one unit built from the figures: a side that is corrected
// (as the figures say) and one that is not. Its arrays point into it.
class fixture_t {
 public:
  explicit fixture_t(const figures_t& f)
      : curve_{{10.0, 0.5}, {f.airflow_2, f.pressure_2}, {f.last_airflow, 4.0}},
        other_curve_{{5.0, 0.2}, {50.0, 2.0}},
        sides_{f.sides_swapped ? hot(f) : cold(f), f.sides_swapped ? cold(f) : hot(f)},
        part_numbers_{{f.part_number, sides_, 2}},
        units_{{f.unit, part_numbers_, 1}} {}
  fixture_t(const fixture_t&) = delete;
  fixture_t& operator=(const fixture_t&) = delete;

  catalogue_index_t index() const { return {units_, 1}; }

 private:
  air_passage_data_t cold(const figures_t& f) const {
    return {"Cold Air Side", curve_, 3,    f.corrected, f.pressure_unit,   f.barometric_min,
            1070.0,          15.0,   35.0, 0.01,        f.static_inlet_max};
  }
  air_passage_data_t hot(const figures_t& f) const {
    return {
        f.hot_side, other_curve_, 2, false, PSIG, 840.0, 1070.0, 15.0, f.unasked_temperature_max,
        0.01,       15.0};
  }

  airflow_to_pressure_anchors_data_t curve_[3];
  airflow_to_pressure_anchors_data_t other_curve_[2];
  air_passage_data_t sides_[2];
  heat_exchanger_type_data_t part_numbers_[1];
  heat_exchanger_data_t units_[1];
};

TEST(CatalogueDigest, IsTheSha256OfTheCsvBytes) {
  const fixture_t fixture{figures_t{}};
  EXPECT_EQ(digest_of(fixture.index()), sha256_text(csv_of(fixture.index())));
}

// Any value, text or order that the file holds changes the digest; the
// same figures in other arrays do not, and neither does a bound that the
// file leaves out (never asked for on that side).
TEST(CatalogueDigest, ChangesWithEveryFigureTheFileHoldsAndOnlyThen) {
  const std::string digest = digest_of(fixture_t{figures_t{}}.index());
  const struct {
    const char* what;
    void (*change)(figures_t*);
    bool changes;
  } variants[] = {
      {"nothing", [](figures_t*) {}, false},
      {"an anchor's pressure", [](figures_t* f) { f->pressure_2 = 1.51; }, true},
      {"an anchor's airflow", [](figures_t* f) { f->airflow_2 = 21.0; }, true},
      {"the last airflow, the range's end", [](figures_t* f) { f->last_airflow = 41.0; }, true},
      {"a static inlet bound", [](figures_t* f) { f->static_inlet_max = 2.5; }, true},
      {"a barometric bound", [](figures_t* f) { f->barometric_min = 850.0; }, true},
      {"the pressure unit", [](figures_t* f) { f->pressure_unit = PSIG; }, true},
      {"the correction", [](figures_t* f) { f->corrected = false; }, true},
      {"a side's name", [](figures_t* f) { f->hot_side = "Hot Air Side "; }, true},
      {"a part number", [](figures_t* f) { f->part_number = "1234-6"; }, true},
      {"the unit", [](figures_t* f) { f->unit = "Fixture Unit CMM 00-00-01"; }, true},
      {"the order of the sides", [](figures_t* f) { f->sides_swapped = true; }, true},
      {"a temperature bound never asked for",
       [](figures_t* f) { f->unasked_temperature_max = 35.0; }, false},
  };
  for (const auto& v : variants) {
    figures_t figures;
    v.change(&figures);
    const fixture_t changed{figures};
    EXPECT_EQ(digest_of(changed.index()) != digest, v.changes) << v.what;
  }
}

}  // namespace
