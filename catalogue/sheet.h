// The catalogue sheet: the compiled catalogue tables and the method drawn
// for review and approval, as a gnuplot script of a PDF: contents pages
// (every side with its page, the findings and an approval block to sign),
// a page of the method, and one page per side with its ranges, its anchors
// and a log-log chart of its limit curve. Every page carries the program's
// VERSION, the catalogue's digest and the sheet's document number, which
// tie the signed sheet to the program on the bench.
//
// Assumptions: the sides come from for_each_side, in menu order. Nothing
// here reads the index itself, so a test can hand in a fixture as well as
// the program's own catalogue. The method is the program's BENCH_METHOD.
#ifndef CATALOGUE_SHEET_H
#define CATALOGUE_SHEET_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "support/catalogue_walk.h"
#include "vantrel/limit_chart.h"

namespace sheet {

// The limit as the program evaluates it at one airflow.
struct sample_t {
  double airflow;  // LB/MIN
  double limit;    // in the side's pressure unit
};

// Airflows spread evenly on the log scale across the accepted range; every
// anchor airflow is sampled besides these (the chart's definition's).
constexpr std::size_t SPREAD_SAMPLES = CHART_SPREAD_SAMPLES;

// What the footer of every page names.
struct identity_t {
  std::string version;  // the program's VERSION
  std::string digest;   // the catalogue's SHA-256, in hexadecimal
  std::string made;     // the day the sheet was made, YYYY-MM-DD
};

// The ends of a chart's logarithmic axes: labelled tics, far enough beyond
// the data that no anchor's circle touches the frame.
struct axes_t {
  double airflow_low, airflow_high;
  double limit_low, limit_high;
};

// Where a page puts what a reader looks for, in fractions of the page from
// its bottom left corner: the chart's frame and key, and the rule above the
// footer.
constexpr double CHART_LEFT = 0.13;
constexpr double CHART_RIGHT = 0.93;
constexpr double CHART_TOP = 0.52;
constexpr double CHART_BOTTOM = 0.115;
constexpr double KEY_TOP = 0.615;  // the chart's key, above its frame
constexpr double FOOTER_RULE = 0.058;

// The radius of an anchor's circle and its line, in points, as the chart
// draws it (pt 6 ps 1.6 lw 1.8), with a point to spare: the axes keep every
// anchor at least this far inside the frame.
constexpr double CIRCLE_POINTS = 7.5;

// The type sizes, in points, as the PDF sets them: of the running text, of
// the notes beside a chart's values (the smallest but the footer's), and
// of the footer.
constexpr double TEXT_POINTS = 10;
constexpr double NOTE_POINTS = 9;
constexpr double FOOTER_POINTS = 8;

// The shortest decimal text that reads back to the same double (0.14, 300).
std::string shortest(double value);

// A tic value as the chart labels it: 0.02, 5, 1000.
std::string tic_text(double value);

// The digest in groups of eight digits, as --version's third line has it.
std::string grouped_digest(const std::string& digest);

// The sheet's document number: "CS-" and the first twelve hexadecimal
// digits of the SHA-256 of "VERSION DIGEST" and a line feed, upper case, in
// groups of four. The same VERSION and digest give the same number on any
// day and any computer; anything else another.
std::string document_number(const identity_t& identity);

// The side's chart on a sheet's page, as the chart's definition works it out
// (vantrel/limit_chart.h) for the page's frame and anchor circles.
limit_chart_t chart_of(const air_passage_data_t& side);

// The limit curve sampled through get_pressure_drop from the first to the last
// anchor airflow, in ascending airflow, with every anchor airflow among them.
std::vector<sample_t> sample_curve(const air_passage_data_t& side);

// The largest pressure that an accepted reading of the side is judged at,
// in the side's unit: the accepted maximum static inlet pressure, or on a
// side with density correction the corrected pressure of the accepted
// maximum static inlet and barometric pressures at the accepted minimum air
// temperature.
double largest_judged_pressure(const air_passage_data_t& side);

// The airflows at which no accepted reading can fail, because the limit
// there is at least the largest judged pressure: from the boundary to the
// last anchor, on a curve whose pressures rise.
struct no_fail_t {
  bool any;
  double boundary;  // the smallest airflow whose limit is at least the largest judged pressure
  double from;      // the boundary rounded down to a tenth, or the first anchor's airflow
  double to;        // the last anchor's airflow
};

no_fail_t no_fail_airflows(const air_passage_data_t& side);

// The range as the sheet names it: "74.4 to 200".
std::string no_fail_text(const no_fail_t& range);

// The chart's axes for a side: its limits, and the largest pressures the
// side accepts and judges.
axes_t axes_of(const air_passage_data_t& side);

// How many pages the contents, the findings and the approval block take.
std::size_t contents_pages(const std::vector<catalogue_place_t>& places);

// The page of the method, after the contents.
inline std::size_t method_page(const std::vector<catalogue_place_t>& places) {
  return contents_pages(places) + 1;
}

// The page that shows the side at this position of the walk: after the
// method, one page per side.
inline std::size_t side_page(const std::vector<catalogue_place_t>& places, std::size_t position) {
  return method_page(places) + position + 1;
}

// How many pages the sheet has: the contents, the method and one per side.
inline std::size_t sheet_pages(const std::vector<catalogue_place_t>& places) {
  return method_page(places) + places.size();
}

// Writes a gnuplot script, data inline, that writes "catalogue.pdf" into the
// directory gnuplot runs in. False, with the reason in *problem and nothing
// written, when a side cannot be drawn: a limit that is not a positive
// number has no place on a logarithmic chart, and a curve whose pressures
// fall, or a temperature range that reaches absolute zero, leaves the
// airflows where no reading can fail to be found some other way.
bool write_gnuplot(std::ostream& out, const std::vector<catalogue_place_t>& places,
                   const identity_t& identity, std::string* problem);

}  // namespace sheet

#endif  // CATALOGUE_SHEET_H
