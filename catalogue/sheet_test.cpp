// Catalogue sheet test: the CSV file read back as RFC 4180 against the
// compiled tables, the sampled curves against the evaluation, and, where
// gnuplot and pdftotext are installed, the PDF read back page by page.
#include "catalogue/sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/evaluate.h"

namespace {

using records_t = std::vector<std::vector<std::string>>;

// Parses RFC 4180 text in which every record ends in CR LF; false on any
// other form (a bare LF or CR, a stray quote, a record without its CR LF).
bool parse_csv(const std::string& text, records_t* records) {
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (i++;; i++) {
        if (i >= text.size()) return false;
        if (text[i] == '"' && text.compare(i, 2, "\"\"") == 0) {
          field += '"';
          i++;
        } else if (text[i] == '"') {
          i++;
          break;
        } else {
          field += text[i];
        }
      }
    } else {
      for (; i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n'; i++) {
        if (text[i] == '"') return false;
        field += text[i];
      }
    }
    record.push_back(field);
    field.clear();
    if (i < text.size() && text[i] == ',') {
      i++;
      if (i == text.size()) return false;
      continue;
    }
    if (text.compare(i, 2, "\r\n") != 0) return false;
    i += 2;
    records->push_back(record);
    record.clear();
  }
  return record.empty();
}

// The CSV file of these sides, parsed.
records_t csv_of(const std::vector<catalogue_place_t>& places) {
  std::ostringstream out;
  sheet::write_csv(out, places);
  records_t records;
  EXPECT_TRUE(parse_csv(out.str(), &records)) << out.str().substr(0, 400);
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
  const records_t records = csv_of(places);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0],
            std::vector<std::string>(std::begin(sheet::CSV_COLUMNS), std::end(sheet::CSV_COLUMNS)));
  std::size_t row = 1;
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
      ASSERT_EQ(r.size(), 16U) << "row " << row;
      SCOPED_TRACE(key + " anchor " + std::to_string(i + 1));
      EXPECT_EQ(r[0], place.unit->heat_exchanger_description);
      EXPECT_EQ(r[1], place.part_number->part_number_description);
      EXPECT_EQ(r[2], side.air_passage_description);
      EXPECT_EQ(r[3], side.airflow_pressure_unit == PSIG ? "PSIG" : "KPA");
      EXPECT_EQ(r[4], side.recalculated_required ? "yes" : "no");
      expect_number(r[5], curve[0].airflow, "airflow_min");
      expect_number(r[6], curve[n - 1].airflow, "airflow_max");
      expect_number(r[7], side.min_airflow_pressure, "static_inlet_pressure_min");
      expect_number(r[8], side.max_airflow_pressure, "static_inlet_pressure_max");
      if (side.recalculated_required) {
        expect_number(r[9], side.min_barometric_pressure, "barometric_pressure_min");
        expect_number(r[10], side.max_barometric_pressure, "barometric_pressure_max");
        expect_number(r[11], side.min_airflow_temperature, "air_temperature_min");
        expect_number(r[12], side.max_airflow_temperature, "air_temperature_max");
      } else {
        // Never asked for on this side, so no range is claimed for it.
        EXPECT_EQ(r[9] + r[10] + r[11] + r[12], "");
      }
      EXPECT_EQ(r[13], std::to_string(i + 1));
      expect_number(r[14], curve[i].airflow, "airflow");
      expect_number(r[15], curve[i].pressure, "max_pressure_drop");
    }
  }
  EXPECT_EQ(row, records.size()) << "records beyond the last anchor";
}

TEST(CatalogueCsv, QuotesTextsThatNeedIt) {
  static constexpr airflow_to_pressure_anchors_data_t curve[] = {{1.0, 0.5}, {2.0, 1.5}};
  static constexpr air_passage_data_t sides[] = {
      {"Cold \"A\", side\r\nB", curve, 2, true, PSIG, 840, 1070, 15, 35, 0.01, 15}};
  static constexpr heat_exchanger_type_data_t part_numbers[] = {{"1,2", sides, 1}};
  static constexpr heat_exchanger_data_t index[] = {{"Unit\nX", part_numbers, 1}};
  const std::vector<catalogue_place_t> places = sides_of(index_of(index));

  std::ostringstream out;
  sheet::write_csv(out, places);
  EXPECT_NE(out.str().find("\"Unit\nX\",\"1,2\",\"Cold \"\"A\"\", side\r\nB\",PSIG,yes,1,2,"),
            std::string::npos)
      << out.str();
  const records_t records = csv_of(places);
  ASSERT_EQ(records.size(), 3U);
  for (std::size_t row = 1; row < 3; row++) {
    ASSERT_EQ(records[row].size(), 16U);
    EXPECT_EQ(records[row][0], "Unit\nX");
    EXPECT_EQ(records[row][1], "1,2");
    EXPECT_EQ(records[row][2], "Cold \"A\", side\r\nB");
    EXPECT_EQ(records[row][15], row == 1 ? "0.5" : "1.5");
  }
}

// Each character that RFC 4180 quotes, on its own and within a text; every
// other text stands as it is.
TEST(CatalogueCsv, QuotesEachSpecialCharacterOnItsOwn) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"Cold Air Side", "Cold Air Side"},
      {",", "\",\""},
      {"\"", "\"\"\"\""},
      {"\r", "\"\r\""},
      {"\n", "\"\n\""},
      {"a\rb", "\"a\rb\""},
      {"a\r\nb", "\"a\r\nb\""},
      {"1,2", "\"1,2\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"tab\there; semicolon 'quote'", "tab\there; semicolon 'quote'"},
  };
  for (const auto& c : cases) EXPECT_EQ(sheet::csv_field(c.text), c.field) << c.text;
}

TEST(CatalogueCsv, NumbersReadBackToTheSameDouble) {
  struct {
    double value;
    const char* text;  // nullptr: any text that reads back
  } const cases[] = {{0.14, "0.14"},       {43.22, "43.22"},
                     {2.6, "2.6"},         {300.0, "300"},
                     {1070.0, "1070"},     {0.01, "0.01"},
                     {1.0 / 3.0, nullptr}, {1e-300, nullptr},
                     {5e-324, nullptr},    {1.7976931348623157e308, nullptr}};
  for (const auto& c : cases) {
    const std::string text = sheet::shortest(c.value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST(CatalogueSamples, FollowTheEvaluationAcrossTheAcceptedRange) {
  for (const catalogue_place_t& place : sides_of(program_catalogue)) {
    const air_passage_data_t& side = *place.side;
    SCOPED_TRACE(std::string(place.part_number->part_number_description) + " " +
                 side.air_passage_description);
    const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
    const uint8_t n = side.anchors_data_size;
    double lowest = curve[0].pressure, highest = curve[0].pressure;
    for (uint8_t i = 1; i < n; i++) {
      lowest = std::fmin(lowest, curve[i].pressure);
      highest = std::fmax(highest, curve[i].pressure);
    }
    const std::vector<sheet::sample_t> samples = sheet::sample_curve(side);
    ASSERT_GE(samples.size(), sheet::SPREAD_SAMPLES);
    EXPECT_EQ(samples.front().airflow, curve[0].airflow);
    EXPECT_EQ(samples.back().airflow, curve[n - 1].airflow);
    uint8_t anchor = 0;
    for (std::size_t k = 0; k < samples.size(); k++) {
      const sheet::sample_t& s = samples[k];
      if (k > 0) {
        EXPECT_LT(samples[k - 1].airflow, s.airflow) << "at " << k;
      }
      EXPECT_GE(s.airflow, curve[0].airflow);
      EXPECT_LE(s.airflow, curve[n - 1].airflow);
      EXPECT_GE(s.limit, lowest * (1 - 1e-12)) << "at " << s.airflow;
      EXPECT_LE(s.limit, highest * (1 + 1e-12)) << "at " << s.airflow;
      EXPECT_EQ(s.limit, evaluate(side, s.airflow).limit) << "at " << s.airflow;
      if (anchor < n && s.airflow == curve[anchor].airflow) {
        EXPECT_EQ(s.limit, curve[anchor].pressure);
        anchor++;
      }
    }
    EXPECT_EQ(anchor, n) << "anchor airflows missing from the samples";
  }
}

#ifdef SHEET_GNUPLOT

// Everything a command writes to its standard output; status through *status.
std::string output_of(const std::string& command, int* status) {
  std::string text;
  // The command is the build's own gnuplot or pdftotext on the test's own
  // files; nothing from outside goes into it.
  std::FILE* pipe = popen(command.c_str(), "r");  // NOLINT(cert-env33-c)
  if (pipe == nullptr) {
    *status = -1;
    return text;
  }
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, got);
  *status = pclose(pipe);
  return text;
}

// The lines of a page's text, each without its surrounding spaces.
std::vector<std::string> lines_of(const std::string& page) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(' ');
    lines.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
  }
  return lines;
}

// The cells of a line laid out in columns: runs of two or more spaces part them.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t end = line.find("  ", i);
    if (end == std::string::npos) end = line.size();
    cells.push_back(line.substr(i, end - i));
    i = line.find_first_not_of(' ', end);
    if (i == std::string::npos) break;
  }
  return cells;
}

TEST(CataloguePdf, ContentsAndPagesShowEverySideOnce) {
  char dir[] = "/tmp/catalogue_sheet_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/catalogue.gp";
  const std::vector<catalogue_place_t> places = sides_of(program_catalogue);
  {
    std::FILE* file = std::fopen(script.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::ostringstream out;
    sheet::write_gnuplot(out, places, "test");
    const std::string text = out.str();
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);
  }
  int status = 0;
  const std::string log =
      output_of(std::string("cd ") + dir + " && " + SHEET_GNUPLOT + " catalogue.gp 2>&1", &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log, "") << "gnuplot warned";
  const std::string text = output_of(
      std::string(SHEET_PDFTOTEXT) + " -layout " + dir + "/catalogue.pdf - 2>&1", &status);
  ASSERT_EQ(status, 0) << text;

  std::vector<std::string> pages;  // pdftotext ends every page with a form feed
  for (std::size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos;
       start = end + 1)
    pages.push_back(text.substr(start, end - start));
  ASSERT_EQ(pages.size(), places.size() + 1);

  const std::vector<std::string> contents = lines_of(pages[0]);
  const std::string of_pages = " of " + std::to_string(pages.size());
  for (std::size_t i = 0; i < places.size(); i++) {
    const catalogue_place_t& place = places[i];
    const std::string part_number = place.part_number->part_number_description;
    const std::string side = place.side->air_passage_description;
    const std::size_t page = sheet::side_page(i);
    SCOPED_TRACE(testing::Message() << part_number << " " << side << " on page " << page);
    int listed = 0;
    for (const std::string& line : contents) {
      const std::vector<std::string> cells = cells_of(line);
      if (cells.size() == 5 && cells[0] == part_number && cells[1] == side) {
        listed++;
        EXPECT_EQ(cells[4], std::to_string(page));
      }
    }
    EXPECT_EQ(listed, 1) << pages[0];
    const std::string heading =
        std::string("Part number ").append(part_number).append(", ").append(side);
    for (std::size_t p = 1; p < pages.size(); p++) {
      const std::vector<std::string> lines = lines_of(pages[p]);
      const bool shown = std::find(lines.begin(), lines.end(), heading) != lines.end();
      EXPECT_EQ(shown, p + 1 == page) << "page " << p + 1;
      if (p + 1 == page) {
        EXPECT_NE(pages[p].find(place.unit->heat_exchanger_description), std::string::npos);
        EXPECT_NE(pages[p].find("Page " + std::to_string(page) + of_pages), std::string::npos);
      }
    }
  }
  for (const char* file : {"/catalogue.gp", "/catalogue.pdf"})
    EXPECT_EQ(std::remove((std::string(dir) + file).c_str()), 0);
  EXPECT_EQ(std::remove(dir), 0);
}

#else

TEST(CataloguePdf, ContentsAndPagesShowEverySideOnce) {
  GTEST_SKIP() << "gnuplot or pdftotext was not found when this was configured";
}

#endif  // SHEET_GNUPLOT

}  // namespace
