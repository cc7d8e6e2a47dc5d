// The catalogue sheet: the compiled catalogue tables drawn for review and
// approval, as a gnuplot script of a PDF: contents pages (every side with
// its page, then an approval block to sign), and one page per side with its
// ranges, its anchors and a log-log chart of its limit curve. Every page
// carries the program's VERSION and the catalogue's digest, which tie the
// signed sheet to the program on the bench.
//
// Assumptions: the sides come from for_each_side, in menu order. Nothing
// here reads the index itself, so a test can hand in a fixture as well as
// the program's own catalogue.
#ifndef CATALOGUE_SHEET_H
#define CATALOGUE_SHEET_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "support/catalogue_walk.h"

namespace sheet {

// The limit as the program evaluates it at one airflow.
struct sample_t {
  double airflow;  // LB/MIN
  double limit;    // in the side's pressure unit
};

// Airflows spread evenly on the log scale across the accepted range; every
// anchor airflow is sampled besides these.
constexpr std::size_t SPREAD_SAMPLES = 200;

// What the footer of every page names.
struct identity_t {
  std::string version;  // the program's VERSION
  std::string digest;   // the catalogue's SHA-256, in hexadecimal
};

// The ends of a chart's logarithmic axes: labelled tics, a little beyond
// the data, so that no anchor sits on the frame.
struct axes_t {
  double airflow_low, airflow_high;
  double limit_low, limit_high;
};

// Where a page puts what a reader looks for, in fractions of the page from
// its bottom left corner: the chart's frame, and the rule above the footer.
constexpr double CHART_LEFT = 0.13;
constexpr double CHART_RIGHT = 0.93;
constexpr double CHART_TOP = 0.585;
constexpr double CHART_BOTTOM = 0.10;
constexpr double FOOTER_RULE = 0.052;

// The shortest decimal text that reads back to the same double (0.14, 300).
std::string shortest(double value);

// A tic value as the chart labels it: 0.02, 5, 1000.
std::string tic_text(double value);

// The limit curve sampled through get_pressure_drop from the first to the last
// anchor airflow, in ascending airflow, with every anchor airflow among them.
std::vector<sample_t> sample_curve(const air_passage_data_t& side);

// The chart's axes for a side and its samples.
axes_t axes_of(const air_passage_data_t& side, const std::vector<sample_t>& samples);

// How many pages the contents and the approval block take.
std::size_t contents_pages(const std::vector<catalogue_place_t>& places);

// The page that shows the side at this position of the walk: after the
// contents, one page per side.
inline std::size_t side_page(const std::vector<catalogue_place_t>& places, std::size_t position) {
  return contents_pages(places) + position + 1;
}

// Writes a gnuplot script, data inline, that writes "catalogue.pdf" into the
// directory gnuplot runs in. False, with the reason in *problem and nothing
// of use written, when a side cannot be drawn: a limit that is not a
// positive number has no place on a logarithmic chart.
bool write_gnuplot(std::ostream& out, const std::vector<catalogue_place_t>& places,
                   const identity_t& identity, std::string* problem);

}  // namespace sheet

#endif  // CATALOGUE_SHEET_H
