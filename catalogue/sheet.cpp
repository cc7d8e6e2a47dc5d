// Writer of the catalogue sheet's gnuplot script: the PDF's pages from the
// tables and the program's evaluation.
//
// Assumptions: the script is for gnuplot 5 (inline data blocks) with the
// cairo PDF terminal; text is set without gnuplot's enhanced mode, so only
// quotes and backslashes need escaping in it.
#include "catalogue/sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/evaluate.h"
#include "vantrel/number.h"

namespace sheet {

namespace {

// Layout of a page, in fractions of the A4 page (screen coordinates).
// The chart's frame and the footer's rule are in sheet.h.
constexpr double LEFT = 0.08;
constexpr double RIGHT = CHART_RIGHT;
constexpr double BODY_BOTTOM = 0.07;  // nothing of the contents goes lower
constexpr double LINE = 0.0215;       // one line of the contents

// The accepted airflow range runs from the first to the last anchor.
double first_airflow(const air_passage_data_t& side) { return side.air_passage_anchors[0].airflow; }
double last_airflow(const air_passage_data_t& side) {
  return side.air_passage_anchors[side.anchors_data_size - 1].airflow;
}

// A gnuplot string literal; a line break becomes a space, as a label is one line.
std::string quoted(const std::string& text) {
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return literal + "\"";
}

// A screen coordinate with four decimals: enough for a page, and readable.
std::string coord(double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.4f", value);
  return length > 0 && static_cast<std::size_t>(length) < sizeof text ? text : "0";
}

// An axis end, with digits enough that the end tic stays inside the range.
std::string range_end(double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.12g", value);
  return length > 0 && static_cast<std::size_t>(length) < sizeof text ? text : "1";
}

// The largest of 1, 2, 3, 5 times a power of ten that is at most value.
double step_below(double value) {
  const double decade = std::pow(10.0, std::floor(std::log10(value)));
  for (const double m : {5.0, 3.0, 2.0, 1.0})
    if (m * decade <= value) return m * decade;
  return decade / 2.0;  // log10 rounded up to the next decade
}

// The smallest of 1, 2, 3, 5 times a power of ten that is at least value.
double step_above(double value) {
  const double decade = std::pow(10.0, std::floor(std::log10(value)));
  for (const double m : {1.0, 2.0, 3.0, 5.0, 10.0})
    if (m * decade >= value) return m * decade;
  return 20.0 * decade;  // log10 rounded down to the decade below
}

// An axis range a little wider than the data, so that no anchor sits on the
// frame, with labelled tics as ends so that both ends carry a labelled tic.
void axis_range(double low, double high, double* axis_low, double* axis_high) {
  *axis_low = step_below(low / 1.05);
  *axis_high = step_above(high * 1.05);
}

// True for a value that a logarithmic axis can show.
bool loggable(double value) { return std::isfinite(value) && value > 0.0; }

// Explicit tics over [low, high]: 1, 2, 3 and 5 of every decade labelled (so a
// range shorter than a decade still has labels at both ends), the other
// steps as unlabelled minor tics for the minor grid.
std::string log_tics(double low, double high) {
  std::string tics = "(";
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  for (int k = first; k <= last; k++) {
    for (int m = 1; m <= 9; m++) {
      const double value = m * std::pow(10.0, k);
      if (value < low * (1 - 1e-9) || value > high * (1 + 1e-9)) continue;
      const bool labelled = m == 1 || m == 2 || m == 3 || m == 5;
      if (tics.size() > 1) tics += ", ";
      tics += (labelled ? quoted(tic_text(value)) : std::string("\"\"")) + " " + tic_text(value) +
              (labelled ? " 0" : " 1");
    }
  }
  return tics + ")";
}

// Heavier lines at the decades of [low, high], over the grid of the tics.
void decade_lines(std::ostream& out, double low, double high, bool x_axis) {
  const int first = static_cast<int>(std::ceil(std::log10(low) - 1e-9));
  const int last = static_cast<int>(std::floor(std::log10(high) + 1e-9));
  for (int k = first; k <= last; k++) {
    const std::string value = tic_text(std::pow(10.0, k));
    if (x_axis)
      out << "set arrow from first " << value << ", graph 0 to first " << value << ", graph 1";
    else
      out << "set arrow from graph 0, first " << value << " to graph 1, first " << value;
    out << " nohead back lw 1.2 lc rgb \"#505050\"\n";
  }
}

// A label at a screen position; options such as "right" or a font follow it.
void label(std::ostream& out, double x, double y, const std::string& text,
           const std::string& options = "") {
  out << "set label " << quoted(text) << " at screen " << coord(x) << ", screen " << coord(y)
      << (options.empty() ? "" : " ") << options << "\n";
}

// A thin horizontal rule across [x1, x2].
void rule(std::ostream& out, double x1, double x2, double y) {
  out << "set arrow from screen " << coord(x1) << ", screen " << coord(y) << " to screen "
      << coord(x2) << ", screen " << coord(y) << " nohead lw 0.6\n";
}

// The footer of every page: the program, its catalogue's digest, the page.
void write_footer(std::ostream& out, const identity_t& identity, std::size_t page,
                  std::size_t pages) {
  rule(out, LEFT, RIGHT, FOOTER_RULE);
  const std::string small = "font \"DejaVu Sans,8\"";
  label(out, LEFT, 0.036, "Program: heat_exchander_airflow_pressure_drop " + identity.version,
        small);
  label(out, RIGHT, 0.036, "Page " + std::to_string(page) + " of " + std::to_string(pages),
        small + " right");
  label(out, LEFT, 0.018, "Catalogue sha256: " + identity.digest, small);
}

// What the contents list, in order: a unit's heading, or one of its sides.
struct contents_line_t {
  std::size_t place;  // position in the walk
  bool unit_heading;
};

// Where a contents line, or the approval block, goes.
struct spot_t {
  std::size_t page;  // 0-based among the contents pages
  double y;          // its base line
};

// The top of the list on the first contents page, below the title and the
// introduction, and on a continuation page; each is under a column header.
constexpr double FIRST_LIST_TOP = 0.84;
constexpr double NEXT_LIST_TOP = 0.91;

// The approval block's height: its heading lines, a line per unit for the
// manual's revision, and the three lines to sign.
double approval_height(std::size_t units) {
  return LINE * (1.5 + 3.0 + 1.4 * static_cast<double>(units) + 0.8 + 3 * 1.9);
}

// The contents laid out: a spot for every line, then for the approval block,
// which is kept whole; a unit's heading is never left alone at a page's foot.
struct contents_layout_t {
  std::vector<contents_line_t> lines;
  std::vector<spot_t> spots;
  spot_t approval;
  std::size_t units;
  std::size_t pages;
};

contents_layout_t lay_out_contents(const std::vector<catalogue_place_t>& places) {
  contents_layout_t layout{{}, {}, {0, 0.0}, 0, 1};
  const heat_exchanger_data_t* unit = nullptr;
  for (std::size_t i = 0; i < places.size(); i++) {
    if (places[i].unit != unit) {
      unit = places[i].unit;
      layout.units++;
      layout.lines.push_back({i, true});
    }
    layout.lines.push_back({i, false});
  }
  std::size_t page = 0;
  double y = FIRST_LIST_TOP;
  for (std::size_t k = 0; k < layout.lines.size(); k++) {
    const double height = layout.lines[k].unit_heading ? 1.5 * LINE : LINE;
    const double needed = layout.lines[k].unit_heading ? height + LINE : height;
    if (y - needed < BODY_BOTTOM) {
      page++;
      y = NEXT_LIST_TOP;
    }
    y -= height;
    layout.spots.push_back({page, y});
  }
  if (y - approval_height(layout.units) < BODY_BOTTOM) {
    page++;
    y = NEXT_LIST_TOP + LINE;
  }
  layout.approval = {page, y};
  layout.pages = page + 1;
  return layout;
}

// The column heads of the contents list, above the list's top.
void write_column_heads(std::ostream& out, double top) {
  const double header = top + 0.01;
  const std::string bold = "font \"DejaVu Sans:Bold,11\"";
  label(out, LEFT + 0.03, header, "Part number", bold);
  label(out, 0.30, header, "Side", bold);
  label(out, 0.60, header, "Pressure", bold);
  label(out, 0.71, header, "Density correction", bold);
  label(out, RIGHT, header, "Page", bold + " right");
  rule(out, LEFT, RIGHT, header - 0.009);
}

// The approval block: the manuals' revisions reviewed against, a line per
// unit, and the reviewer's name, signature and date.
void write_approval(std::ostream& out, const std::vector<catalogue_place_t>& places, double top) {
  const std::string bold = "font \"DejaVu Sans:Bold,11\"";
  double y = top - 1.5 * LINE;
  label(out, LEFT, y, "Approval", bold);
  y -= LINE;
  label(out, LEFT, y,
        "I have checked every figure of this sheet against the maintenance manuals at the");
  y -= LINE;
  label(out, LEFT, y, "revisions below. The footer names the program and catalogue they apply to.");
  const heat_exchanger_data_t* unit = nullptr;
  for (const catalogue_place_t& place : places) {
    if (place.unit == unit) continue;
    unit = place.unit;
    y -= 1.4 * LINE;
    label(out, LEFT + 0.03, y, unit->heat_exchanger_description);
    label(out, 0.60, y, "Revision ______________");
    label(out, RIGHT, y, "Date ______________", "right");
  }
  y -= 0.8 * LINE;
  for (const char* blank : {"Name", "Signature", "Date"}) {
    y -= 1.9 * LINE;
    label(out, LEFT, y, blank);
    label(out, LEFT + 0.12, y, std::string(42, '_'));
  }
}

// The contents pages: what the sheet is, every side with its page, and the
// approval block.
void write_contents(std::ostream& out, const std::vector<catalogue_place_t>& places,
                    const identity_t& identity, std::size_t pages) {
  const contents_layout_t layout = lay_out_contents(places);
  for (std::size_t page = 0; page < layout.pages; page++) {
    out << "\n# Page " << page + 1 << "\nunset label\nunset arrow\n";
    if (page == 0) {
      label(out, LEFT, 0.955, "Catalogue sheet", "font \"DejaVu Sans:Bold,18\"");
      label(out, LEFT, 0.925,
            "Heat exchanger airflow pressure-drop test: the limits built into the program.");
      label(out, LEFT, 0.905,
            "Every figure comes from the program's compiled catalogue tables; every chart samples "
            "the");
      label(out, LEFT, 0.887,
            "limit curve through the program's own evaluation (get_pressure_drop).");
    } else {
      label(out, LEFT, 0.955, "Catalogue sheet, continued", "font \"DejaVu Sans:Bold,18\"");
    }
    bool heads = false;
    for (std::size_t k = 0; k < layout.lines.size(); k++) {
      if (layout.spots[k].page != page) continue;
      if (!heads) write_column_heads(out, page == 0 ? FIRST_LIST_TOP : NEXT_LIST_TOP);
      heads = true;
      const catalogue_place_t& place = places[layout.lines[k].place];
      const double y = layout.spots[k].y;
      if (layout.lines[k].unit_heading) {
        label(out, LEFT, y, place.unit->heat_exchanger_description, "font \"DejaVu Sans:Bold,11\"");
        continue;
      }
      label(out, LEFT + 0.03, y, place.part_number->part_number_description);
      label(out, 0.30, y, place.side->air_passage_description);
      label(out, 0.60, y, pressure_unit_name(place.side->airflow_pressure_unit));
      label(out, 0.71, y, place.side->recalculated_required ? "yes" : "no");
      label(out, RIGHT, y, std::to_string(layout.pages + layout.lines[k].place + 1), "right");
    }
    if (layout.approval.page == page) write_approval(out, places, layout.approval.y);
    write_footer(out, identity, page + 1, pages);
    out << "unset border\nunset tics\nunset key\nunset grid\nunset logscale\n"
           "set xrange [0:1]\nset yrange [0:1]\n"
           "plot 2 notitle\n";  // nothing in range: the page is its labels
  }
}

// The side's description and accepted ranges, top left of its page.
void write_side_text(std::ostream& out, const catalogue_place_t& place) {
  const air_passage_data_t& side = *place.side;
  const std::string pressure_unit = pressure_unit_name(side.airflow_pressure_unit);
  label(out, LEFT, 0.955, place.unit->heat_exchanger_description, "font \"DejaVu Sans:Bold,16\"");
  label(out, LEFT, 0.925,
        std::string("Part number ") + place.part_number->part_number_description + ", " +
            side.air_passage_description,
        "font \"DejaVu Sans,13\"");
  const double step = 0.02;
  double y = 0.89;
  label(out, LEFT, y, "Pressure unit: " + pressure_unit);
  y -= step;
  if (side.recalculated_required) {
    label(out, LEFT, y, "Density correction: yes. The static inlet pressure");
    label(out, LEFT, y - step, "is corrected for air density before it is judged.");
  } else {
    label(out, LEFT, y, "Density correction: no. The typed static inlet");
    label(out, LEFT, y - step, "pressure is judged as it is.");
  }
  y -= step * 2.6;
  label(out, LEFT, y, "Accepted ranges, both ends included", "font \"DejaVu Sans:Bold,11\"");
  const double value_x = LEFT + 0.23;
  const auto range = [&](const std::string& name, double min, double max, const std::string& unit) {
    y -= step;
    label(out, LEFT, y, name);
    label(out, value_x, y, shortest(min) + " to " + shortest(max) + " " + unit);
  };
  range("Airflow", first_airflow(side), last_airflow(side), "LB/MIN");
  label(out, value_x, y - step * 0.85, "(first to last anchor)", "font \"DejaVu Sans,9\"");
  y -= step * 0.7;
  range("Static inlet pressure", side.min_airflow_pressure, side.max_airflow_pressure,
        pressure_unit);
  if (side.recalculated_required) {
    range("Barometric pressure", side.min_barometric_pressure, side.max_barometric_pressure,
          "MBAR");
    range("Air temperature", side.min_airflow_temperature, side.max_airflow_temperature, "C");
  } else {
    y -= step;
    label(out, LEFT, y, "Barometric pressure and air temperature: not asked");
  }
}

// The anchor table, top right of the side's page.
void write_anchor_table(std::ostream& out, const air_passage_data_t& side) {
  const double number_x = 0.60, airflow_x = 0.71;
  const std::string bold = "font \"DejaVu Sans:Bold,10\" right";
  double y = 0.89;
  label(out, number_x, y, "No.", bold);
  label(out, airflow_x, y, "Airflow", bold);
  label(out, RIGHT, y, "Max allowed", bold);
  y -= 0.017;
  label(out, airflow_x, y, "(LB/MIN)", bold);
  label(out, RIGHT, y,
        std::string("pressure drop (") + pressure_unit_name(side.airflow_pressure_unit) + ")",
        bold);
  rule(out, number_x - 0.04, RIGHT, y - 0.008);
  for (std::size_t i = 0; i < side.anchors_data_size; i++) {
    y -= 0.0185;
    label(out, number_x, y, std::to_string(i + 1), "right");
    label(out, airflow_x, y, shortest(side.air_passage_anchors[i].airflow), "right");
    label(out, RIGHT, y, shortest(side.air_passage_anchors[i].pressure), "right");
  }
}

// One page: text, anchor table and the log-log chart of the limit curve.
void write_side_page(std::ostream& out, const catalogue_place_t& place,
                     const std::vector<sample_t>& samples, const identity_t& identity,
                     std::size_t page, std::size_t pages) {
  const air_passage_data_t& side = *place.side;
  out << "\n# Page " << page << "\nunset label\nunset arrow\n";
  write_side_text(out, place);
  write_anchor_table(out, side);
  write_footer(out, identity, page, pages);

  const axes_t axes = axes_of(side, samples);
  const double x_low = axes.airflow_low, x_high = axes.airflow_high;
  const double y_low = axes.limit_low, y_high = axes.limit_high;
  // The ranges reach a hair beyond the end tics: a tic exactly on the end of
  // a logarithmic range may round outside it and lose its label.
  constexpr double HAIR = 1.0 + 1e-6;
  const std::string pressure_unit = pressure_unit_name(side.airflow_pressure_unit);
  out << "set border 15 lw 1\nset logscale xy\n"
      << "set xrange [" << range_end(x_low / HAIR) << ":" << range_end(x_high * HAIR) << "]\n"
      << "set yrange [" << range_end(y_low / HAIR) << ":" << range_end(y_high * HAIR) << "]\n"
      << "set xtics out nomirror " << log_tics(x_low, x_high) << "\n"
      << "set ytics out nomirror " << log_tics(y_low, y_high) << "\n"
      << "set grid xtics mxtics ytics mytics back lt 1 lw 0.8 lc rgb \"#a8a8a8\", "
         "lt 1 lw 0.5 lc rgb \"#dcdcdc\"\n"
      << "set tics font \",12\"\n"
      << "set xlabel \"Airflow (LB/MIN)\" font \",12\"\n"
      << "set ylabel \"Max allowed pressure drop (" << pressure_unit << ")\" font \",12\"\n"
      << "set key top left Left reverse box opaque spacing 1.4 width 1\n";
  decade_lines(out, x_low, x_high, true);
  decade_lines(out, y_low, y_high, false);

  out << "$curve_" << page << " << EOD\n";
  for (const sample_t& s : samples) out << shortest(s.airflow) << " " << shortest(s.limit) << "\n";
  out << "EOD\n$anchors_" << page << " << EOD\n";
  for (std::size_t i = 0; i < side.anchors_data_size; i++)
    out << shortest(side.air_passage_anchors[i].airflow) << " "
        << shortest(side.air_passage_anchors[i].pressure) << "\n";
  out << "EOD\n"
      << "plot $curve_" << page << " using 1:2 with lines lw 2 lc rgb \"#1f4e9a\" title "
      << quoted("Limit as evaluated (get_pressure_drop at " + std::to_string(samples.size()) +
                " airflows)")
      << ", \\\n     $anchors_" << page
      << " using 1:2 with points pt 6 ps 1.6 lw 1.8 lc rgb \"#c00000\" title "
         "\"Anchors of the catalogue table\"\n";
}

}  // namespace

std::string shortest(double value) {
  char text[SHORTEST_TEXT_MAX];
  return std::string(text, format_shortest(text, value));
}

std::string tic_text(double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  return length > 0 && static_cast<std::size_t>(length) < sizeof text ? text : "0";
}

std::vector<sample_t> sample_curve(const air_passage_data_t& side) {
  std::vector<double> airflows;
  for (std::size_t i = 0; i < side.anchors_data_size; i++)
    airflows.push_back(side.air_passage_anchors[i].airflow);
  const double low = std::log(first_airflow(side)), high = std::log(last_airflow(side));
  for (std::size_t k = 1; k + 1 < SPREAD_SAMPLES; k++)
    airflows.push_back(
        std::exp(low + (high - low) * static_cast<double>(k) / (SPREAD_SAMPLES - 1)));
  std::sort(airflows.begin(), airflows.end());
  airflows.erase(std::unique(airflows.begin(), airflows.end()), airflows.end());
  std::vector<sample_t> samples;
  samples.reserve(airflows.size());
  for (const double airflow : airflows) samples.push_back({airflow, evaluate(side, airflow).limit});
  return samples;
}

axes_t axes_of(const air_passage_data_t& side, const std::vector<sample_t>& samples) {
  double lowest = side.air_passage_anchors[0].pressure, highest = lowest;
  for (const sample_t& sample : samples) {
    lowest = std::min(lowest, sample.limit);
    highest = std::max(highest, sample.limit);
  }
  axes_t axes{};
  axis_range(first_airflow(side), last_airflow(side), &axes.airflow_low, &axes.airflow_high);
  axis_range(lowest, highest, &axes.limit_low, &axes.limit_high);
  return axes;
}

std::size_t contents_pages(const std::vector<catalogue_place_t>& places) {
  return lay_out_contents(places).pages;
}

bool write_gnuplot(std::ostream& out, const std::vector<catalogue_place_t>& places,
                   const identity_t& identity, std::string* problem) {
  // Everything is checked before anything is drawn: a logarithm of a limit
  // that is not a positive number would send the tic loops astray.
  std::vector<std::vector<sample_t>> samples;
  for (const catalogue_place_t& place : places) {
    const air_passage_data_t& side = *place.side;
    const std::string where = std::string(place.unit->heat_exchanger_description) + ", " +
                              place.part_number->part_number_description + ", " +
                              side.air_passage_description + ": ";
    for (std::size_t i = 0; i < side.anchors_data_size; i++) {
      const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[i];
      if (!loggable(anchor.airflow) || !loggable(anchor.pressure)) {
        *problem = where + "anchor " + std::to_string(i + 1) + " is not positive";
        return false;
      }
    }
    samples.push_back(sample_curve(side));
    for (const sample_t& sample : samples.back()) {
      if (!loggable(sample.limit)) {
        *problem = where + "the limit at " + shortest(sample.airflow) + " LB/MIN is " +
                   shortest(sample.limit) + ", which a logarithmic chart cannot show";
        return false;
      }
    }
  }
  const std::size_t first_side_page = contents_pages(places) + 1;
  const std::size_t pages = first_side_page - 1 + places.size();
  out << "# The catalogue sheet: run gnuplot on this file in its own directory.\n"
         "set terminal pdfcairo size 21cm,29.7cm font \"DejaVu Sans,11\" noenhanced\n"
         "set output \"catalogue.pdf\"\n"
         "set lmargin at screen "
      << coord(CHART_LEFT) << "\nset rmargin at screen " << coord(RIGHT)
      << "\nset bmargin at screen " << coord(CHART_BOTTOM) << "\nset tmargin at screen "
      << coord(CHART_TOP) << "\n";
  write_contents(out, places, identity, pages);
  for (std::size_t i = 0; i < places.size(); i++)
    write_side_page(out, places[i], samples[i], identity, first_side_page + i, pages);
  out << "unset output\n";
  return true;
}

}  // namespace sheet
