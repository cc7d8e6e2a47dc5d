// Catalogue sheet test: the sampled curves against a log-log line worked out
// here, the airflows at which no reading can fail against a scan of the
// evaluation, a wrong table refused instead of drawn, the tool's failed
// opens and closes, and, where gnuplot and pdftotext are installed, the PDF
// read back page by page, word by word, with each word's place and size on
// the page: everything a reviewer relies on.
#include "catalogue/sheet.h"

#include <gtest/gtest.h>
#ifdef SHEET_TOOL
// The tool is run, and its files replaced by links, the POSIX way.
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/evaluate.h"
#include "support/string_sink.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/method.h"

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
  static constexpr airflow_to_pressure_anchors_data_t falling[] = {
      {10.0, 1.0}, {20.0, 2.0}, {30.0, 1.5}};
  static constexpr airflow_to_pressure_anchors_data_t rising[] = {{10.0, 1.0}, {20.0, 2.0}};
  static constexpr air_passage_data_t sides[] = {
      {"Zero Side", zero_pressure, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15},
      {"Negative Side", negative_airflow, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15},
      {"Falling Side", falling, 3, false, PSIG, 840, 1070, 15, 35, 0.01, 15},
      {"Cold Side", rising, 2, true, KPA, 840, 1070, -273.2, 35, 0.01, 2}};
  static constexpr heat_exchanger_type_data_t part_numbers[] = {
      {"0-1", sides, 1}, {"0-2", sides + 1, 1}, {"0-3", sides + 2, 1}, {"0-4", sides + 3, 1}};
  static constexpr heat_exchanger_data_t units[] = {{"Zero Unit", part_numbers, 1},
                                                    {"Negative Unit", part_numbers + 1, 1},
                                                    {"Falling Unit", part_numbers + 2, 1},
                                                    {"Cold Unit", part_numbers + 3, 1}};
  const struct {
    std::size_t unit;
    const char* problem;
  } cases[] = {
      {0, "Zero Unit, 0-1, Zero Side: anchor 2 is not positive"},
      {1, "Negative Unit, 0-2, Negative Side: anchor 1 is not positive"},
      {2, "Falling Unit, 0-3, Falling Side: the pressure falls at anchor 3"},
      {3, "Cold Unit, 0-4, Cold Side: the air temperature range reaches absolute zero"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    std::string problem;
    const std::vector<catalogue_place_t> places = sides_of(catalogue_index_t{units + c.unit, 1});
    EXPECT_FALSE(sheet::write_gnuplot(out, places, {"test", "digest", "2026-12-31"}, &problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(out.str(), "") << "nothing is drawn";
  }
}

// The largest pressure a side judges, and the airflows at which no accepted
// reading can fail, worked out here through the evaluation itself: the
// judged pressure at the corner of the accepted ranges, and the first tenth
// of a LB/MIN at which the limit reaches it.
struct expected_finding_t {
  double judged;
  bool any;
  std::string range;  // "74.4 to 200"
  double from, to;    // the same, as numbers
};

expected_finding_t expected_finding(const air_passage_data_t& side) {
  const double judged = side.recalculated_required
                            ? evaluate(side, 1.0, side.max_airflow_pressure,
                                       side.max_barometric_pressure, side.min_airflow_temperature)
                                  .corrected
                            : side.max_airflow_pressure;
  const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
  const double first = curve[0].airflow, last = curve[side.anchors_data_size - 1].airflow;
  const auto passes_all = [&](double airflow) { return evaluate(side, airflow).limit >= judged; };
  if (passes_all(first))
    return {judged, true, sheet::shortest(first) + " to " + sheet::shortest(last), first, last};
  for (int k = static_cast<int>(std::ceil(first * 10)); k <= static_cast<int>(last * 10); k++) {
    const double tenth = k / 10.0;
    if (!passes_all(tenth)) continue;
    // The boundary lies in (tenth - 0.1, tenth]; at tenth itself only when
    // the double below it still fails.
    const bool at_tenth = !passes_all(std::nextafter(tenth, 0.0));
    const double from = std::max(first, at_tenth ? tenth : (k - 1) / 10.0);
    return {judged, true, sheet::shortest(from) + " to " + sheet::shortest(last), from, last};
  }
  return {judged, passes_all(last), sheet::shortest(last) + " to " + sheet::shortest(last), last,
          last};
}

// The judged pressure the sheet names is the largest over the accepted
// ranges (a grid over pressure, barometric pressure and temperature, ends
// included, never gives more), and the airflows it names are the scan's.
TEST(CatalogueFindings, AreTheEvaluationsOwn) {
  int sides_with_findings = 0;
  for (const catalogue_place_t& place : sides_of(program_catalogue)) {
    const air_passage_data_t& side = *place.side;
    SCOPED_TRACE(std::string(place.unit->heat_exchanger_description) + " " +
                 place.part_number->part_number_description + " " + side.air_passage_description);
    const expected_finding_t want = expected_finding(side);
    EXPECT_EQ(sheet::largest_judged_pressure(side), want.judged);
    if (side.recalculated_required) {
      constexpr int STEPS = 12;
      for (int i = 0; i <= STEPS; i++)
        for (int j = 0; j <= STEPS; j++)
          for (int k = 0; k <= STEPS; k++) {
            const auto at = [](double low, double high, int step) {
              return low + (high - low) * step / STEPS;
            };
            const double corrected =
                evaluate(side, 1.0, at(side.min_airflow_pressure, side.max_airflow_pressure, i),
                         at(side.min_barometric_pressure, side.max_barometric_pressure, j),
                         at(side.min_airflow_temperature, side.max_airflow_temperature, k))
                    .corrected;
            ASSERT_LE(corrected, want.judged) << i << " " << j << " " << k;
          }
    }
    const sheet::no_fail_t found = sheet::no_fail_airflows(side);
    ASSERT_EQ(found.any, want.any);
    if (!want.any) continue;
    sides_with_findings++;
    EXPECT_EQ(sheet::no_fail_text(found), want.range);
    // The boundary: the limit reaches the judged pressure there, and not
    // on the double below it.
    EXPECT_GE(evaluate(side, found.boundary).limit, want.judged);
    if (found.boundary > side.air_passage_anchors[0].airflow) {
      EXPECT_LT(evaluate(side, std::nextafter(found.boundary, 0.0)).limit, want.judged);
    }
  }
  // The 21-53-88 Cold Air Sides reach their 2 KPA at 74.499 LB/MIN.
  const air_passage_data_t& cold =
      program_catalogue.units[5].heat_exchanger_type_data[0].air_passages_data[0];
  ASSERT_STREQ(cold.air_passage_description, "Cold Air Side");
  EXPECT_EQ(expected_finding(cold).range, "74.4 to 200");
  EXPECT_NEAR(sheet::no_fail_airflows(cold).boundary, 74.499, 0.0005);
  // Both Cold Air Sides of 21-53-88, eight of 21-50-14 and four of 21-52-80.
  EXPECT_EQ(sides_with_findings, 14);
}

// The document number hangs on VERSION and the digest alone, as
// printf '%s %s\n' VERSION DIGEST | sha256sum works it out.
TEST(CatalogueSheet, DocumentNumberComesFromVersionAndDigest) {
  const sheet::identity_t identity{"0.0.0+fixture", std::string(64, 'a'), "2026-12-31"};
  EXPECT_EQ(sheet::document_number(identity), "CS-1D43-8558-A10C");
  EXPECT_EQ(sheet::document_number({identity.version, identity.digest, "2027-01-01"}),
            "CS-1D43-8558-A10C")
      << "the day plays no part";
  EXPECT_NE(sheet::document_number({"0.0.0+fixture2", identity.digest, identity.made}),
            "CS-1D43-8558-A10C");
  EXPECT_NE(sheet::document_number({identity.version, std::string(64, 'b'), identity.made}),
            "CS-1D43-8558-A10C");
}

#if defined(SHEET_GNUPLOT) || defined(SHEET_TOOL)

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

#endif

#ifdef SHEET_TOOL

// The tool's standard error and exit status for one run on dir.
struct run_t {
  int status;
  std::string error;
};

run_t run_tool(const std::string& dir) {
  int status = 0;
  const std::string error =
      output_of(std::string(SHEET_TOOL) + " " + dir + " 2>&1 >/dev/null", &status);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, error};
}

// A file that cannot be written or closed ends the tool with status 1 and
// a line on standard error naming the file and the reason. The tool holds
// each file whole until its close, so /dev/full takes the write and fails
// the close; a missing folder fails the open of both files. A run that
// fails nothing leaves the CSV's bytes as --catalogue writes them.
TEST(CatalogueSheetTool, FailsLoudly) {
  char dir[] = "/tmp/catalogue_sheet_tool.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string csv = std::string(dir) + "/catalogue.csv";
  const std::string script = std::string(dir) + "/catalogue.gp";
  const std::string missing = std::string(dir) + "/missing";
  const std::string no_space = ": No space left on device\n";
  const std::string absent = ": No such file or directory\n";
  const struct {
    const char* full;  // the file that goes to /dev/full, or none
    std::string dir;
    int status;
    std::string error;
  } cases[] = {
      {nullptr, dir, 0, ""},
      {"catalogue.csv", dir, 1, "catalogue_sheet: cannot close " + csv + no_space},
      {"catalogue.gp", dir, 1, "catalogue_sheet: cannot close " + script + no_space},
      {nullptr, missing, 1,
       "catalogue_sheet: cannot write " + missing + "/catalogue.csv" + absent +
           "catalogue_sheet: cannot write " + missing + "/catalogue.gp" + absent},
  };
  std::string catalogue;
  write_catalogue_csv(program_catalogue, string_sink(&catalogue));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full != nullptr ? c.full : c.dir);
    (void)std::remove(csv.c_str());
    (void)std::remove(script.c_str());
    if (c.full != nullptr) {
      ASSERT_EQ(symlink("/dev/full", (std::string(dir) + "/" + c.full).c_str()), 0);
    }
    const run_t run = run_tool(c.dir);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.error, c.error);
    if (c.status == 0) {
      int status = 0;
      EXPECT_EQ(output_of("cat " + csv, &status), catalogue);
    }
  }
  (void)std::remove(csv.c_str());
  (void)std::remove(script.c_str());
  EXPECT_EQ(std::remove(dir), 0);
}

#endif  // SHEET_TOOL

#ifdef SHEET_GNUPLOT

// One word of a page as pdftotext -bbox places it, in points from the top
// left corner.
struct word_t {
  double x_min, y_min, x_max, y_max;
  std::string text;
  double x_mid() const { return (x_min + x_max) / 2; }
  double y_mid() const { return (y_min + y_max) / 2; }
};

// A page as pdftoppm renders it at 72 dots an inch, a pixel a point: rows
// top down of red, green and blue bytes.
struct image_t {
  int width = 0, height = 0;
  std::string rgb;
  // The pixel's red, green and blue.
  const unsigned char* at(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(rgb.data()) +
           3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x));
  }
};

struct page_t {
  double width = 0, height = 0;
  std::vector<word_t> words;
  image_t image;
};

// The image of a binary PPM with a maximum of 255, as pdftoppm writes it;
// empty when it is not one.
image_t image_of(const std::string& ppm) {
  image_t image;
  int header = 0;
  // NOLINTNEXTLINE(cert-err34-c): the sizes are checked against the bytes read
  if (std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &image.width, &image.height, &header) != 2 ||
      header == 0 || image.width <= 0 || image.height <= 0)
    return {};
  const std::size_t size = 3 * static_cast<std::size_t>(image.width) * image.height;
  if (ppm.size() != static_cast<std::size_t>(header) + 1 + size) return {};
  image.rgb = ppm.substr(static_cast<std::size_t>(header) + 1);
  return image;
}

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
  std::vector<page_t> pages = pages_of(html);
  for (std::size_t p = 1; p <= pages.size(); p++) {
    const std::string ppm =
        output_of(std::string(SHEET_PDFTOPPM) + " -r 72 -singlefile -f " + std::to_string(p) +
                      " -l " + std::to_string(p) + " " + dir + "/catalogue.pdf",
                  &status);
    EXPECT_EQ(status, 0) << "page " << p;
    pages[p - 1].image = image_of(ppm);
    EXPECT_GT(pages[p - 1].image.width, 0) << "page " << p << " not rendered";
  }
  for (const char* name : {"/catalogue.gp", "/catalogue.pdf"})
    EXPECT_EQ(std::remove((std::string(dir) + name).c_str()), 0);
  EXPECT_EQ(std::remove(dir), 0);
  return pages;
}

const char* unit_name(const air_passage_data_t& side) {
  return side.airflow_pressure_unit == PSIG ? "PSIG" : "KPA";
}

// Every line of the region's words, their cells joined by spaces, joined by
// spaces: the running text of a page as a reader reads it.
std::string text_of(const page_t& page, region_t region) {
  std::string text;
  for (const std::vector<std::string>& line : lines_of(page, region))
    for (const std::string& cell : line) text += (text.empty() ? "" : " ") + cell;
  return text;
}

// The footer of every page names the program's VERSION as --version's first
// line does, the digest in groups of eight as its third line does, the
// document number, the day the sheet was made and the page among all.
void expect_footers(const std::vector<page_t>& pages, const sheet::identity_t& identity) {
  const region_t footer = {0, 1, 0, sheet::FOOTER_RULE};
  std::string grouped;
  for (std::size_t at = 0; at < identity.digest.size(); at += 8)
    grouped += " " + identity.digest.substr(at, 8);
  for (std::size_t p = 0; p < pages.size(); p++) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(
        lines_of(pages[p], footer),
        (std::vector<std::vector<std::string>>{
            {"heat_exchander_airflow_pressure_drop " + identity.version,
             "Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size())},
            {"catalogue sha256" + grouped},
            {"Document " + sheet::document_number(identity) + ", sheet made " + identity.made}}));
  }
}

// Every word at its size or larger as the PDF sets it (pdftotext gives a
// DejaVu word a box 1.16 times its size): the footer at 8 pt, everything
// else at 9 pt; inside the page, and clear of every other word.
void expect_legible(const std::vector<page_t>& pages) {
  constexpr double BOX = 1.16;
  for (std::size_t p = 0; p < pages.size(); p++) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const page_t& page = pages[p];
    for (std::size_t i = 0; i < page.words.size(); i++) {
      const word_t& w = page.words[i];
      const bool footer = 1 - w.y_mid() / page.height < sheet::FOOTER_RULE;
      EXPECT_GE(w.y_max - w.y_min, (footer ? 8 : 9) * BOX) << w.text;
      EXPECT_TRUE(w.x_min >= 0 && w.y_min >= 0 && w.x_max <= page.width && w.y_max <= page.height)
          << w.text;
      for (std::size_t j = i + 1; j < page.words.size(); j++) {
        const word_t& v = page.words[j];
        // Boxes of neighbouring lines share a point or two of leading.
        const double across = std::min(w.x_max, v.x_max) - std::max(w.x_min, v.x_min);
        const double down = std::min(w.y_max, v.y_max) - std::max(w.y_min, v.y_min);
        EXPECT_FALSE(across > 0.5 && down > 2.5) << "'" << w.text << "' on '" << v.text << "'";
      }
    }
  }
}

// The contents pages list every side once, in a line of its own under its
// unit's heading: part number, side, pressure unit, correction, the
// airflows at which no reading can fail, page; the findings list every
// such side with blanks for the decision; then the approval block names
// every unit with blanks for the manual's revision and its date, the
// document number and the day, and the three roles to sign.
void expect_contents(const std::vector<page_t>& pages, const std::vector<catalogue_place_t>& places,
                     const sheet::identity_t& identity) {
  const std::size_t contents = sheet::contents_pages(places);
  ASSERT_EQ(pages.size(), contents + 1 + places.size());
  std::vector<std::vector<std::string>> lines;
  for (std::size_t p = 0; p < contents; p++) {
    const auto page_lines = lines_of(pages[p], {0, 1, sheet::FOOTER_RULE, 1});
    lines.insert(lines.end(), page_lines.begin(), page_lines.end());
  }
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       std::vector<std::string>{
                           "The method: the density correction, its constants and rules",
                           std::to_string(sheet::method_page(places))}),
            1);
  const auto findings = std::find(
      lines.begin(), lines.end(),
      std::vector<std::string>{"Findings: airflows at which no accepted reading can fail"});
  ASSERT_NE(findings, lines.end());
  const heat_exchanger_data_t* unit = nullptr;
  std::size_t at = 0;  // lines are met in order: each side's after the one before
  std::vector<std::vector<std::string>> found;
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
    const expected_finding_t finding = expected_finding(*place.side);
    const std::vector<std::string> want = {place.part_number->part_number_description,
                                           place.side->air_passage_description,
                                           unit_name(*place.side),
                                           place.side->recalculated_required ? "yes" : "no",
                                           finding.any ? finding.range : "none",
                                           std::to_string(sheet::side_page(places, i))};
    // The next line of the list with as many cells: headings, titles and
    // column heads between the list's lines are passed over.
    while (at < lines.size() && (lines[at].size() != want.size() || lines[at][0] == "Part number"))
      at++;
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at], want) << "the line after the one before it";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1);
    at++;
    if (finding.any)
      found.push_back({place.part_number->part_number_description,
                       place.side->air_passage_description, finding.range, std::string(12, '_'),
                       std::string(12, '_')});
  }
  EXPECT_GT(findings - lines.begin(), static_cast<std::ptrdiff_t>(at) - 1) << "after the list";
  const auto approval = std::find(lines.begin(), lines.end(), std::vector<std::string>{"Approval"});
  ASSERT_NE(approval, lines.end());
  // Every finding once, in order, between their heading and the approval.
  std::vector<std::vector<std::string>> listed;
  std::copy_if(findings, approval, std::back_inserter(listed),
               [](const std::vector<std::string>& line) {
                 return line.size() == 5 && line[0] != "Part number";
               });
  EXPECT_EQ(listed, found);
  unit = nullptr;
  for (const catalogue_place_t& place : places) {
    if (place.unit == unit) continue;
    unit = place.unit;
    EXPECT_EQ(std::count(approval, lines.end(),
                         std::vector<std::string>{unit->heat_exchanger_description,
                                                  "Revision " + std::string(10, '_'),
                                                  "Date " + std::string(10, '_')}),
              1)
        << unit->heat_exchanger_description;
  }
  EXPECT_EQ(
      std::count(approval, lines.end(),
                 std::vector<std::string>{"Document number " + sheet::document_number(identity),
                                          "Sheet made " + identity.made}),
      1);
  EXPECT_EQ(
      std::count(approval, lines.end(), std::vector<std::string>{"Name", "Signature", "Date"}), 1);
  for (const char* role : {"Prepared by", "Checked by", "Approved by"})
    EXPECT_EQ(std::count(approval, lines.end(),
                         std::vector<std::string>{role, std::string(22, '_'), std::string(22, '_'),
                                                  std::string(15, '_')}),
              1)
        << role;
}

// The method page: the correction's formula set apart, every constant with
// its pressure unit and its value as the program's definition holds it,
// and every rule's words whole.
void expect_method_page(const page_t& page) {
  EXPECT_EQ(count_line(page, WHOLE_PAGE, {METHOD_CORRECTION_FORMULA}), 1);
  EXPECT_EQ(count_line(page, WHOLE_PAGE,
                       {"= P x ((" + sheet::shortest(BENCH_METHOD.density_factor) + " x (B + " +
                        sheet::shortest(BENCH_METHOD.pressure_share) + " x P)) / (" +
                        sheet::shortest(BENCH_METHOD.kelvin_offset) + " + T))"}),
            1)
      << "the formula with the method's own values";
  const double values[] = {BENCH_METHOD.kpa.to_hpa,     BENCH_METHOD.kpa.from_hpa,
                           BENCH_METHOD.psig.to_hpa,    BENCH_METHOD.psig.from_hpa,
                           BENCH_METHOD.pressure_share, BENCH_METHOD.kelvin_offset,
                           BENCH_METHOD.density_factor};
  method_terms_t terms;
  method_terms(BENCH_METHOD, &terms);
  static_assert(std::size(values) == METHOD_TERM_COUNT);
  const auto lines = lines_of(page, WHOLE_PAGE);
  for (std::size_t i = 0; i < METHOD_TERM_COUNT; i++) {
    SCOPED_TRACE(terms[i].name);
    std::vector<std::string> want = {terms[i].name};
    if (terms[i].pressure_unit != nullptr) want.emplace_back(terms[i].pressure_unit);
    want.push_back(sheet::shortest(values[i]));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&want](const std::vector<std::string>& line) {
                              return line.size() == want.size() + 1 &&
                                     std::equal(want.begin(), want.end(), line.begin());
                            }),
              1);
    EXPECT_NE(text_of(page, {0.45, 1, 0, 1}).find(terms[i].words), std::string::npos);
  }
  const std::string text = text_of(page, WHOLE_PAGE);
  for (const method_rule_t& rule : METHOD_RULES)
    EXPECT_NE(text.find(rule.words), std::string::npos) << rule.name;
}

// The shade of the airflows at which no reading can fail, half covering
// white or the accepted pressures' green: red above green above blue, by
// more than the grid's greys, the curve's blue, the anchors' red or the
// judged pressure's purple.
bool shaded(const unsigned char* rgb) { return rgb[0] > rgb[1] + 15 && rgb[1] > rgb[2] + 20; }

// The airflows the chart shades, read from its image along a row of pixels
// just inside the top of the frame, which no curve, anchor or line reaches:
// from the first to the last shaded pixel, placed on the logarithmic axis.
// {0, 0} when nothing is shaded.
std::pair<double, double> shaded_airflows(const image_t& image, const sheet::axes_t& axes) {
  const int y = static_cast<int>((1 - sheet::CHART_TOP) * image.height) + 3;
  const int left = static_cast<int>(sheet::CHART_LEFT * image.width) + 2;
  const int right = static_cast<int>(sheet::CHART_RIGHT * image.width) - 2;
  int first = -1, last = -1;
  for (int x = left; x <= right; x++) {
    if (!shaded(image.at(x, y))) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0) return {0, 0};
  // A pixel's middle as a share of the frame's width, and its airflow.
  const auto airflow = [&](double x) {
    const double share =
        ((x + 0.5) / image.width - sheet::CHART_LEFT) / (sheet::CHART_RIGHT - sheet::CHART_LEFT);
    return axes.airflow_low * std::pow(axes.airflow_high / axes.airflow_low, share);
  };
  return {airflow(first), airflow(last)};
}

// The chart shades the airflows at which no reading can fail as the test
// worked them out, and nothing where there are none: each end within three
// pixels of its place, as a grid line on an end hides a pixel or two (and
// the start within the tenth that the sheet rounds it down by).
void expect_shade(const page_t& page, const expected_finding_t& finding,
                  const sheet::axes_t& axes) {
  ASSERT_GT(page.image.width, 0);
  const auto [from, to] = shaded_airflows(page.image, axes);
  if (!finding.any) {
    EXPECT_EQ(from, 0) << "shaded from " << from << " to " << to << " LB/MIN";
    return;
  }
  // The ratio of airflows three pixels apart.
  const double near = std::pow(axes.airflow_high / axes.airflow_low,
                               3 / ((sheet::CHART_RIGHT - sheet::CHART_LEFT) * page.image.width));
  EXPECT_GE(from, finding.from / near) << "the shade's start";
  EXPECT_LE(from, (finding.from + 0.1) * near) << "the shade's start";
  EXPECT_GE(to, finding.to / near) << "the shade's end";
  EXPECT_LE(to, finding.to * near) << "the shade's end";
}

// The accepted readings' band: the accepted static inlet pressures over the
// accepted airflows only, not the whole width of the chart. Read along a
// row of pixels just above its lower edge, which no curve, anchor or line
// reaches: its first and last coloured pixel (green, or the shade of the
// airflows at which no reading can fail over it; the grid is grey) each
// within three pixels of the first and the last anchor's airflow.
void expect_band(const page_t& page, const air_passage_data_t& side, const sheet::axes_t& axes) {
  const image_t& image = page.image;
  ASSERT_GT(image.width, 0);
  const double frame_width = (sheet::CHART_RIGHT - sheet::CHART_LEFT) * image.width;
  const double frame_height = (sheet::CHART_TOP - sheet::CHART_BOTTOM) * image.height;
  const double bottom = std::max(side.min_airflow_pressure, axes.limit_low);
  const double up = std::log(bottom / axes.limit_low) / std::log(axes.limit_high / axes.limit_low);
  const int y = static_cast<int>((1 - sheet::CHART_BOTTOM) * image.height - up * frame_height) - 3;
  const int left = static_cast<int>(sheet::CHART_LEFT * image.width) + 2;
  const int right = static_cast<int>(sheet::CHART_RIGHT * image.width) - 2;
  int first = -1, last = -1;
  for (int x = left; x <= right; x++) {
    const unsigned char* rgb = image.at(x, y);
    const int most = std::max({rgb[0], rgb[1], rgb[2]}), least = std::min({rgb[0], rgb[1], rgb[2]});
    if (most - least <= 20) continue;
    if (first < 0) first = x;
    last = x;
  }
  ASSERT_GE(first, 0) << "no band along the row at " << bottom;
  const auto place = [&](double airflow) {
    return sheet::CHART_LEFT * image.width + std::log(airflow / axes.airflow_low) /
                                                 std::log(axes.airflow_high / axes.airflow_low) *
                                                 frame_width;
  };
  EXPECT_NEAR(first + 0.5, place(first_airflow(side)), 3) << "the band's start";
  EXPECT_NEAR(last + 0.5, place(last_airflow(side)), 3) << "the band's end";
}

// Every anchor's circle inside the chart's frame of the page: its centre,
// placed on the logarithmic axes, at least a circle's radius from each edge.
void expect_circles_inside(const page_t& page, const air_passage_data_t& side,
                           const sheet::axes_t& axes) {
  const double width = (sheet::CHART_RIGHT - sheet::CHART_LEFT) * page.width;
  const double height = (sheet::CHART_TOP - sheet::CHART_BOTTOM) * page.height;
  // The distance in points from the low end of a logarithmic axis, and from its high end.
  const auto from_ends = [](double value, double low, double high, double points) {
    const double at = std::log(value / low) / std::log(high / low) * points;
    return std::min(at, points - at);
  };
  for (uint8_t k = 0; k < side.anchors_data_size; k++) {
    const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[k];
    EXPECT_GE(from_ends(anchor.airflow, axes.airflow_low, axes.airflow_high, width),
              sheet::CIRCLE_POINTS)
        << "anchor " << k + 1 << " against the frame's side";
    EXPECT_GE(from_ends(anchor.pressure, axes.limit_low, axes.limit_high, height),
              sheet::CIRCLE_POINTS)
        << "anchor " << k + 1 << " against the frame's top or bottom";
  }
}

// A side's page: its unit, part number and side, pressure unit and
// correction, every accepted range, the largest judged pressure and the
// airflows at which no reading can fail (worked out here), every anchor
// row in order, the chart's key naming the accepted pressures and the
// shaded airflows, and both ends of both logarithmic axes labelled where
// the chart's frame ends.
void expect_side_page(const page_t& page, const catalogue_place_t& place) {
  const air_passage_data_t& side = *place.side;
  const std::string unit = unit_name(side);
  const region_t text = {0, 0.55, sheet::KEY_TOP, 1};
  const region_t table = {0.55, 1, sheet::KEY_TOP, 0.91};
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
  const expected_finding_t finding = expected_finding(side);
  char judged[32];
  (void)std::snprintf(judged, sizeof judged, "%.3f", finding.judged);
  EXPECT_EQ(count_line(page, text, {"Largest judged pressure", judged + (" " + unit)}), 1);
  EXPECT_EQ(count_line(page, text,
                       {"No reading can fail at",
                        finding.any ? finding.range + " LB/MIN" : "no accepted airflow"}),
            1);
  const region_t key = {0, 1, sheet::CHART_TOP, sheet::KEY_TOP};
  EXPECT_EQ(count_line(page, key,
                       {"Accepted static inlet pressure, " +
                        range(side.min_airflow_pressure, side.max_airflow_pressure, unit)}),
            1);
  EXPECT_EQ(count_line(page, key, {"No accepted reading can fail, " + finding.range + " LB/MIN"}),
            finding.any ? 1 : 0);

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
  const sheet::axes_t axes = sheet::axes_of(side);
  expect_circles_inside(page, side, axes);
  expect_shade(page, finding, axes);
  expect_band(page, side, axes);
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

// The whole sheet of these sides read back: footers, sizes, contents and
// approval, the method page and every side's page.
void expect_sheet(const std::vector<catalogue_place_t>& places, const sheet::identity_t& identity) {
  const std::vector<page_t> pages = drawn(places, identity);
  ASSERT_FALSE(pages.empty());
  expect_footers(pages, identity);
  expect_legible(pages);
  expect_contents(pages, places, identity);
  {
    SCOPED_TRACE("method page");
    expect_method_page(pages[sheet::method_page(places) - 1]);
  }
  for (std::size_t i = 0; i < places.size(); i++) {
    SCOPED_TRACE("page " + std::to_string(sheet::side_page(places, i)));
    expect_side_page(pages[sheet::side_page(places, i) - 1], places[i]);
  }
}

TEST(CataloguePdf, EveryPageShowsWhatItsReviewerReadsAndTheIdentity) {
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  expect_sheet(sides_of(program_catalogue), {program_version, digest, "2026-12-31"});
}

// A catalogue larger than one contents page holds: the list goes on over
// the next page, the findings and the approval block follow, and every
// page number counts the contents pages. Its figures of seven digits are
// printed as the tables hold them, not rounded to six.
TEST(CataloguePdf, ContentsGoOnOverTheNextPage) {
  static constexpr airflow_to_pressure_anchors_data_t curve[] = {{10.0, 0.1}, {100.0, 2.0}};
  static constexpr airflow_to_pressure_anchors_data_t seven_digits[] = {
      {12.34567, 0.1234567}, {123.4567, 1.234567}, {234.5678, 2.345679}};
  static constexpr air_passage_data_t sides[] = {
      {"First Side", curve, 2, true, KPA, 840, 1070, 15, 35, 0.01, 2},
      {"Second Side", curve, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15},
      {"Seven Side", seven_digits, 3, true, KPA, 840, 1070.125, 15, 35.12345, 0.01, 1.234567}};
  static constexpr heat_exchanger_type_data_t part_numbers[] = {{"100-1", sides, 3}};
  static constexpr heat_exchanger_data_t units[] = {
      {"Unit One CMM 00-00-01", part_numbers, 1},   {"Unit Two CMM 00-00-02", part_numbers, 1},
      {"Unit Three CMM 00-00-03", part_numbers, 1}, {"Unit Four CMM 00-00-04", part_numbers, 1},
      {"Unit Five CMM 00-00-05", part_numbers, 1},  {"Unit Six CMM 00-00-06", part_numbers, 1},
      {"Unit Seven CMM 00-00-07", part_numbers, 1}, {"Unit Eight CMM 00-00-08", part_numbers, 1},
      {"Unit Nine CMM 00-00-09", part_numbers, 1},  {"Unit Ten CMM 00-00-10", part_numbers, 1}};
  const std::vector<catalogue_place_t> places = sides_of(index_of(units));
  ASSERT_GE(sheet::contents_pages(places), 2U);
  ASSERT_EQ(sheet::shortest(seven_digits[2].pressure), "2.345679");
  expect_sheet(places, {"0.0.0+fixture", std::string(64, 'a'), "2026-12-31"});
}

#endif  // SHEET_GNUPLOT

}  // namespace
