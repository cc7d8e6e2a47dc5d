// The catalogue sheet: the compiled catalogue tables written out for review,
// as a CSV file of every anchor and a gnuplot script that draws a contents
// page and one PDF page per side.
//
// Assumptions: the sides come from for_each_side, in menu order; every curve
// satisfies the catalogue's compile-time invariants (ascending airflows,
// positive values). Nothing here reads the index itself, so a test can hand
// in a fixture as well as the program's own catalogue.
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

// The CSV columns, in order.
extern const char* const CSV_COLUMNS[16];

// The shortest decimal text that reads back to the same double (0.14, 300).
std::string shortest(double value);

// One CSV field, quoted when it holds a comma, a quote, CR or LF.
std::string csv_field(const std::string& text);

// The limit curve sampled through get_pressure_drop from the first to the last
// anchor airflow, in ascending airflow, with every anchor airflow among them.
std::vector<sample_t> sample_curve(const air_passage_data_t& side);

// Page of the sheet that shows the side at this position of the walk (the
// contents are page 1).
inline std::size_t side_page(std::size_t position) { return position + 2; }

// One CSV record per anchor, after a header record; records end in CR LF.
void write_csv(std::ostream& out, const std::vector<catalogue_place_t>& places);

// A gnuplot script, data inline, that writes "catalogue.pdf" into the
// directory gnuplot runs in.
void write_gnuplot(std::ostream& out, const std::vector<catalogue_place_t>& places,
                   const std::string& version);

}  // namespace sheet

#endif  // CATALOGUE_SHEET_H
