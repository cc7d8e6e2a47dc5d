// Catalogue sheet test: the sampled curves against a log-log line worked out
// here, a wrong table refused instead of drawn, and, where gnuplot and
// pdftotext are installed, the PDF read back page by page, word by word,
// with each word's place on the page: everything a reviewer relies on.
#include "catalogue/sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "vantrel/catalogue_csv.h"

namespace {

// The limit on the log-log line between the anchors around the airflow,
// worked out in long double from the anchors alone.
double log_log_line(const air_passage_data_t& side, double airflow) {
  const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
  std::size_t i = 0;
  while (i + 2 < side.anchors_data_size && curve[i + 1].airflow < airflow) i++;
  const long double t = (std::log(static_cast<long double>(airflow)) -
                         std::log(static_cast<long double>(curve[i].airflow))) /
                        (std::log(static_cast<long double>(curve[i + 1].airflow)) -
                         std::log(static_cast<long double>(curve[i].airflow)));
  const long double low = std::log(static_cast<long double>(curve[i].pressure));
  const long double high = std::log(static_cast<long double>(curve[i + 1].pressure));
  return static_cast<double>(std::exp(low + t * (high - low)));
}

TEST(CatalogueSamples, FollowTheLogLogLineAndMeetEveryAnchor) {
  for (const catalogue_place_t& place : sides_of(program_catalogue)) {
    const air_passage_data_t& side = *place.side;
    SCOPED_TRACE(std::string(place.part_number->part_number_description) + " " +
                 side.air_passage_description);
    const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
    const uint8_t n = side.anchors_data_size;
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
      if (anchor < n && s.airflow == curve[anchor].airflow) {
        EXPECT_EQ(s.limit, curve[anchor].pressure) << "anchor " << anchor + 1;
        anchor++;
      } else {
        EXPECT_NEAR(s.limit, log_log_line(side, s.airflow), 1e-12 * s.limit) << "at " << s.airflow;
      }
    }
    EXPECT_EQ(anchor, n) << "anchor airflows missing from the samples";
  }
}

// A table with a value that is not positive is named and not drawn: its
// logarithm would send the chart's tics astray. (The compile-time checks
// keep such a table out of the program; the sheet does not rely on them.)
TEST(CatalogueSheet, RefusesToDrawAValueThatIsNotPositive) {
  static constexpr airflow_to_pressure_anchors_data_t zero_pressure[] = {{10.0, 1.0}, {20.0, 0.0}};
  static constexpr airflow_to_pressure_anchors_data_t negative_airflow[] = {{-10.0, 1.0},
                                                                            {20.0, 2.0}};
  static constexpr air_passage_data_t sides[] = {
      {"Zero Side", zero_pressure, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15},
      {"Negative Side", negative_airflow, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15}};
  static constexpr heat_exchanger_type_data_t part_numbers[] = {{"0-1", sides, 1},
                                                                {"0-2", sides + 1, 1}};
  static constexpr heat_exchanger_data_t units[] = {{"Zero Unit", part_numbers, 1},
                                                    {"Negative Unit", part_numbers + 1, 1}};
  const struct {
    std::size_t unit;
    const char* problem;
  } cases[] = {
      {0, "Zero Unit, 0-1, Zero Side: anchor 2 is not positive"},
      {1, "Negative Unit, 0-2, Negative Side: anchor 1 is not positive"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::string problem;
    const std::vector<catalogue_place_t> places = sides_of(catalogue_index_t{units + c.unit, 1});
    EXPECT_FALSE(sheet::write_gnuplot(out, places, {"test", "digest"}, &problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(out.str(), "") << "nothing is drawn";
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

// One word of a page as pdftotext -bbox places it, in points from the top
// left corner.
struct word_t {
  double x_min, y_min, x_max, y_max;
  std::string text;
  double x_mid() const { return (x_min + x_max) / 2; }
  double y_mid() const { return (y_min + y_max) / 2; }
};

struct page_t {
  double width = 0, height = 0;
  std::vector<word_t> words;
};

// The value of attribute name="..." in an element's text.
double attribute(const std::string& element, const std::string& name) {
  const std::size_t at = element.find(" " + name + "=\"");
  return at == std::string::npos ? -1
                                 : std::strtod(element.c_str() + at + name.size() + 3, nullptr);
}

// A word's text with the XML escapes that pdftotext writes undone.
std::string unescaped(std::string text) {
  const struct {
    const char* escape;
    const char* character;
  } escapes[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& e : escapes)
    for (std::size_t at; (at = text.find(e.escape)) != std::string::npos;)
      text.replace(at, std::string(e.escape).size(), e.character);
  return text;
}

// The pages of pdftotext -bbox output.
std::vector<page_t> pages_of(const std::string& html) {
  std::vector<page_t> pages;
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; at++) {
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::string element = html.substr(at, end - at + 1);
    if (element.compare(0, 6, "<page ") == 0) {
      pages.emplace_back();
      pages.back().width = attribute(element, "width");
      pages.back().height = attribute(element, "height");
    } else if (element.compare(0, 6, "<word ") == 0 && !pages.empty()) {
      const std::size_t close = html.find("</word>", end);
      pages.back().words.push_back({attribute(element, "xMin"), attribute(element, "yMin"),
                                    attribute(element, "xMax"), attribute(element, "yMax"),
                                    unescaped(html.substr(end + 1, close - end - 1))});
    }
  }
  return pages;
}

// A region of a page, in fractions of it from the bottom left corner as the
// sheet lays it out.
struct region_t {
  double left, right, bottom, top;
};

constexpr region_t WHOLE_PAGE = {0, 1, 0, 1};

// The lines of the region, top down: words that share a base line, left to
// right, in cells parted where words stand further apart than a space.
std::vector<std::vector<std::string>> lines_of(const page_t& page, region_t region) {
  std::vector<word_t> words;
  for (const word_t& w : page.words) {
    const double x = w.x_mid() / page.width, y = 1 - w.y_mid() / page.height;
    if (x >= region.left && x <= region.right && y >= region.bottom && y <= region.top)
      words.push_back(w);
  }
  std::sort(words.begin(), words.end(), [](const word_t& a, const word_t& b) {
    return std::abs(a.y_max - b.y_max) > 2 ? a.y_max < b.y_max : a.x_min < b.x_min;
  });
  std::vector<std::vector<std::string>> lines;
  for (std::size_t i = 0; i < words.size(); i++) {
    const bool same_line = i > 0 && std::abs(words[i].y_max - words[i - 1].y_max) <= 2;
    if (!same_line) lines.emplace_back();
    if (same_line && words[i].x_min - words[i - 1].x_max < 6)
      lines.back().back() += " " + words[i].text;
    else
      lines.back().push_back(words[i].text);
  }
  return lines;
}

// How many lines of the region are exactly these cells.
int count_line(const page_t& page, region_t region, const std::vector<std::string>& cells) {
  const auto lines = lines_of(page, region);
  return static_cast<int>(std::count(lines.begin(), lines.end(), cells));
}

// The sheet of these sides drawn and read back; empty, with a failure, when
// it cannot be.
std::vector<page_t> drawn(const std::vector<catalogue_place_t>& places,
                          const sheet::identity_t& identity) {
  char dir[] = "/tmp/catalogue_sheet_test.XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    ADD_FAILURE() << "mkdtemp";
    return {};
  }
  const std::string script = std::string(dir) + "/catalogue.gp";
  std::ostringstream out;
  std::string problem;
  EXPECT_TRUE(sheet::write_gnuplot(out, places, identity, &problem)) << problem;
  std::FILE* file = std::fopen(script.c_str(), "wb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  const std::string text = out.str();
  EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  EXPECT_EQ(std::fclose(file), 0);
  int status = 0;
  const std::string log =
      output_of(std::string("cd ") + dir + " && " + SHEET_GNUPLOT + " catalogue.gp 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
  EXPECT_EQ(log, "") << "gnuplot warned";
  const std::string html =
      output_of(std::string(SHEET_PDFTOTEXT) + " -bbox " + dir + "/catalogue.pdf - 2>&1", &status);
  EXPECT_EQ(status, 0) << html.substr(0, 400);
  for (const char* name : {"/catalogue.gp", "/catalogue.pdf"})
    EXPECT_EQ(std::remove((std::string(dir) + name).c_str()), 0);
  EXPECT_EQ(std::remove(dir), 0);
  return pages_of(html);
}

const char* unit_name(const air_passage_data_t& side) {
  return side.airflow_pressure_unit == PSIG ? "PSIG" : "KPA";
}

// The footer of every page names the program's VERSION, the whole digest and
// the page among all of them.
void expect_footers(const std::vector<page_t>& pages, const sheet::identity_t& identity) {
  const region_t footer = {0, 1, 0, sheet::FOOTER_RULE};
  for (std::size_t p = 0; p < pages.size(); p++) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(lines_of(pages[p], footer),
              (std::vector<std::vector<std::string>>{
                  {"Program: heat_exchander_airflow_pressure_drop " + identity.version,
                   "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size())},
                  {"Catalogue sha256: " + identity.digest}}));
  }
}

// The contents pages list every side once, in a line of its own under its
// unit's heading: part number, side, pressure unit, correction, page; then
// the approval block names every unit with blanks for the manual's
// revision and its date, and the reviewer's name, signature and date.
void expect_contents(const std::vector<page_t>& pages,
                     const std::vector<catalogue_place_t>& places) {
  const std::size_t contents = sheet::contents_pages(places);
  ASSERT_EQ(pages.size(), contents + places.size());
  std::vector<std::vector<std::string>> lines;
  for (std::size_t p = 0; p < contents; p++) {
    const auto page_lines = lines_of(pages[p], {0, 1, sheet::FOOTER_RULE, 1});
    lines.insert(lines.end(), page_lines.begin(), page_lines.end());
  }
  const heat_exchanger_data_t* unit = nullptr;
  std::size_t at = 0;  // lines are met in order: each side's after the one before
  for (std::size_t i = 0; i < places.size(); i++) {
    const catalogue_place_t& place = places[i];
    SCOPED_TRACE(std::string(place.part_number->part_number_description) + " " +
                 place.side->air_passage_description);
    if (place.unit != unit) {
      unit = place.unit;
      const auto heading = std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(),
                                     std::vector<std::string>{unit->heat_exchanger_description});
      ASSERT_NE(heading, lines.end()) << "no heading for " << unit->heat_exchanger_description;
      at = static_cast<std::size_t>(heading - lines.begin()) + 1;
    }
    const std::vector<std::string> want = {
        place.part_number->part_number_description, place.side->air_passage_description,
        unit_name(*place.side), place.side->recalculated_required ? "yes" : "no",
        std::to_string(sheet::side_page(places, i))};
    // The next line of the list: headings, titles and column heads between
    // the list's lines are passed over.
    const std::vector<std::string> column_heads = {"Part number", "Side", "Pressure",
                                                   "Density correction", "Page"};
    while (at < lines.size() && (lines[at].size() != want.size() || lines[at] == column_heads))
      at++;
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at], want) << "the line after the one before it";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1);
    at++;
  }
  const auto approval = std::find(lines.begin(), lines.end(), std::vector<std::string>{"Approval"});
  ASSERT_NE(approval, lines.end());
  EXPECT_GT(approval - lines.begin(), static_cast<std::ptrdiff_t>(at) - 1) << "after the list";
  unit = nullptr;
  for (const catalogue_place_t& place : places) {
    if (place.unit == unit) continue;
    unit = place.unit;
    EXPECT_EQ(
        std::count(approval, lines.end(),
                   std::vector<std::string>{unit->heat_exchanger_description,
                                            "Revision ______________", "Date ______________"}),
        1)
        << unit->heat_exchanger_description;
  }
  for (const char* blank : {"Name", "Signature", "Date"})
    EXPECT_EQ(
        std::count(approval, lines.end(), std::vector<std::string>{blank, std::string(42, '_')}), 1)
        << blank;
}

// A side's page: its unit, part number and side, pressure unit and
// correction, every accepted range, every anchor row in order, and both
// ends of both logarithmic axes labelled where the chart's frame ends.
void expect_side_page(const page_t& page, const catalogue_place_t& place) {
  const air_passage_data_t& side = *place.side;
  const std::string unit = unit_name(side);
  const region_t text = {0, 0.55, sheet::CHART_TOP, 1};
  const region_t table = {0.55, 1, sheet::CHART_TOP, 0.91};
  EXPECT_EQ(count_line(page, WHOLE_PAGE, {place.unit->heat_exchanger_description}), 1);
  EXPECT_EQ(count_line(page, WHOLE_PAGE,
                       {std::string("Part number ") + place.part_number->part_number_description +
                        ", " + side.air_passage_description}),
            1);
  EXPECT_EQ(count_line(page, text, {"Pressure unit: " + unit}), 1);
  const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
  const uint8_t n = side.anchors_data_size;
  const auto range = [](double min, double max, const std::string& in) {
    return sheet::shortest(min) + " to " + sheet::shortest(max) + " " + in;
  };
  EXPECT_EQ(
      count_line(page, text, {"Airflow", range(curve[0].airflow, curve[n - 1].airflow, "LB/MIN")}),
      1);
  EXPECT_EQ(count_line(page, text,
                       {"Static inlet pressure",
                        range(side.min_airflow_pressure, side.max_airflow_pressure, unit)}),
            1);
  if (side.recalculated_required) {
    EXPECT_EQ(count_line(page, text, {"Density correction: yes. The static inlet pressure"}), 1);
    EXPECT_EQ(count_line(page, text,
                         {"Barometric pressure", range(side.min_barometric_pressure,
                                                       side.max_barometric_pressure, "MBAR")}),
              1);
    EXPECT_EQ(count_line(page, text,
                         {"Air temperature",
                          range(side.min_airflow_temperature, side.max_airflow_temperature, "C")}),
              1);
  } else {
    EXPECT_EQ(count_line(page, text, {"Density correction: no. The typed static inlet"}), 1);
    EXPECT_EQ(count_line(page, text, {"Barometric pressure and air temperature: not asked"}), 1);
  }

  auto rows = lines_of(page, table);
  ASSERT_GE(rows.size(), 2U + n);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"No.", "Airflow", "Max allowed"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"(LB/MIN)", "pressure drop (" + unit + ")"}));
  for (uint8_t k = 0; k < n; k++)
    EXPECT_EQ(rows[2U + k],
              (std::vector<std::string>{std::to_string(k + 1), sheet::shortest(curve[k].airflow),
                                        sheet::shortest(curve[k].pressure)}))
        << "anchor " << k + 1;
  EXPECT_EQ(rows.size(), 2U + n) << "rows beyond the last anchor";

  // A word that labels an axis end: its text, and where it must stand.
  const sheet::axes_t axes = sheet::axes_of(side, sheet::sample_curve(side));
  const auto labelled = [&page](const std::string& value, double x, double y, bool x_axis) {
    return std::any_of(page.words.begin(), page.words.end(), [&](const word_t& w) {
      const double wx = w.x_mid() / page.width, wy = 1 - w.y_mid() / page.height;
      if (w.text != value) return false;
      if (x_axis) return std::abs(wx - x) < 0.02 && wy < y && wy > y - 0.03;
      return std::abs(wy - y) < 0.01 && wx < x && wx > x - 0.06;
    });
  };
  EXPECT_TRUE(
      labelled(sheet::tic_text(axes.airflow_low), sheet::CHART_LEFT, sheet::CHART_BOTTOM, true))
      << "airflow axis at " << axes.airflow_low;
  EXPECT_TRUE(
      labelled(sheet::tic_text(axes.airflow_high), sheet::CHART_RIGHT, sheet::CHART_BOTTOM, true))
      << "airflow axis at " << axes.airflow_high;
  EXPECT_TRUE(
      labelled(sheet::tic_text(axes.limit_low), sheet::CHART_LEFT, sheet::CHART_BOTTOM, false))
      << "limit axis at " << axes.limit_low;
  EXPECT_TRUE(
      labelled(sheet::tic_text(axes.limit_high), sheet::CHART_LEFT, sheet::CHART_TOP, false))
      << "limit axis at " << axes.limit_high;
}

TEST(CataloguePdf, EveryPageShowsWhatItsReviewerReadsAndTheIdentity) {
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  const sheet::identity_t identity{program_version, digest};
  const std::vector<catalogue_place_t> places = sides_of(program_catalogue);
  const std::vector<page_t> pages = drawn(places, identity);
  ASSERT_FALSE(pages.empty());
  expect_footers(pages, identity);
  expect_contents(pages, places);
  for (std::size_t i = 0; i < places.size(); i++) {
    SCOPED_TRACE("page " + std::to_string(sheet::side_page(places, i)));
    expect_side_page(pages[sheet::side_page(places, i) - 1], places[i]);
  }
}

// A catalogue larger than one contents page holds: the list goes on over
// the next page, the approval block follows whole, and every page number
// counts the contents pages.
TEST(CataloguePdf, ContentsGoOnOverTheNextPage) {
  static constexpr airflow_to_pressure_anchors_data_t curve[] = {{10.0, 0.1}, {100.0, 2.0}};
  static constexpr air_passage_data_t sides[] = {
      {"First Side", curve, 2, true, KPA, 840, 1070, 15, 35, 0.01, 2},
      {"Second Side", curve, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15},
      {"Third Side", curve, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15}};
  static constexpr heat_exchanger_type_data_t part_numbers[] = {{"100-1", sides, 3}};
  static constexpr heat_exchanger_data_t units[] = {
      {"Unit One CMM 00-00-01", part_numbers, 1},   {"Unit Two CMM 00-00-02", part_numbers, 1},
      {"Unit Three CMM 00-00-03", part_numbers, 1}, {"Unit Four CMM 00-00-04", part_numbers, 1},
      {"Unit Five CMM 00-00-05", part_numbers, 1},  {"Unit Six CMM 00-00-06", part_numbers, 1},
      {"Unit Seven CMM 00-00-07", part_numbers, 1}, {"Unit Eight CMM 00-00-08", part_numbers, 1},
      {"Unit Nine CMM 00-00-09", part_numbers, 1},  {"Unit Ten CMM 00-00-10", part_numbers, 1}};
  const std::vector<catalogue_place_t> places = sides_of(index_of(units));
  ASSERT_GE(sheet::contents_pages(places), 2U);
  const sheet::identity_t identity{"0.0.0+fixture", std::string(64, 'a')};
  const std::vector<page_t> pages = drawn(places, identity);
  ASSERT_FALSE(pages.empty());
  expect_footers(pages, identity);
  expect_contents(pages, places);
}

#endif  // SHEET_GNUPLOT

}  // namespace
