// Writers of the catalogue sheet: the CSV file of the anchors and the gnuplot
// script of the PDF, both from the tables and the program's evaluation.
//
// Assumptions: the script is for gnuplot 5 (inline data blocks) with the
// cairo PDF terminal; text is set without gnuplot's enhanced mode, so only
// quotes and backslashes need escaping in it.
#include "catalogue/sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "support/evaluate.h"

namespace sheet {

const char* const CSV_COLUMNS[16] = {"unit",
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
                                     "max_pressure_drop"};

namespace {

// Layout of a page, in fractions of the A4 page (screen coordinates).
constexpr double LEFT = 0.08;
constexpr double RIGHT = 0.93;
constexpr double CHART_TOP = 0.585;
constexpr double CHART_BOTTOM = 0.07;
constexpr double CHART_LEFT = 0.13;

// The name the program prints for a pressure unit.
const char* unit_name(airflow_pressure_unit_t unit) { return unit == PSIG ? "PSIG" : "KPA"; }

// The accepted airflow range runs from the first to the last anchor.
double first_airflow(const air_passage_data_t& side) { return side.air_passage_anchors[0].airflow; }
double last_airflow(const air_passage_data_t& side) {
  return side.air_passage_anchors[side.anchors_data_size - 1].airflow;
}

// One CSV record and its CR LF.
void write_record(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); i++) out << (i > 0 ? "," : "") << csv_field(fields[i]);
  out << "\r\n";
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

// A tic value as it is labelled: 0.02, 5, 1000.
std::string tic_text(double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  return length > 0 && static_cast<std::size_t>(length) < sizeof text ? text : "0";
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

// Page 1: what the sheet is, and every side with its page.
void write_contents(std::ostream& out, const std::vector<catalogue_place_t>& places,
                    const std::string& version) {
  label(out, LEFT, 0.955, "Catalogue sheet", "font \"DejaVu Sans:Bold,18\"");
  label(out, LEFT, 0.925,
        "Heat exchanger airflow pressure-drop test, program version " + version + ".");
  label(out, LEFT, 0.905,
        "Every figure comes from the program's compiled catalogue tables; every chart samples the");
  label(out, LEFT, 0.887, "limit curve through the program's own evaluation (get_pressure_drop).");
  const double header = 0.85;
  const std::string bold = "font \"DejaVu Sans:Bold,11\"";
  label(out, LEFT + 0.03, header, "Part number", bold);
  label(out, 0.30, header, "Side", bold);
  label(out, 0.60, header, "Pressure", bold);
  label(out, 0.71, header, "Density correction", bold);
  label(out, RIGHT, header, "Page", bold + " right");
  rule(out, LEFT, RIGHT, header - 0.009);
  const double step = 0.0215;
  double y = header - 0.01;
  const heat_exchanger_data_t* unit = nullptr;
  for (std::size_t i = 0; i < places.size(); i++) {
    const catalogue_place_t& place = places[i];
    if (place.unit != unit) {
      unit = place.unit;
      y -= step * 1.5;
      label(out, LEFT, y, unit->heat_exchanger_description, bold);
    }
    y -= step;
    label(out, LEFT + 0.03, y, place.part_number->part_number_description);
    label(out, 0.30, y, place.side->air_passage_description);
    label(out, 0.60, y, unit_name(place.side->airflow_pressure_unit));
    label(out, 0.71, y, place.side->recalculated_required ? "yes" : "no");
    label(out, RIGHT, y, std::to_string(side_page(i)), "right");
  }
  out << "unset border\nunset tics\nunset key\nunset grid\nunset logscale\n"
         "set xrange [0:1]\nset yrange [0:1]\n"
         "plot 2 notitle\n";  // nothing in range: the page is its labels
}

// The side's description and accepted ranges, top left of its page.
void write_side_text(std::ostream& out, const catalogue_place_t& place) {
  const air_passage_data_t& side = *place.side;
  const std::string pressure_unit = unit_name(side.airflow_pressure_unit);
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
  label(out, RIGHT, y, std::string("pressure drop (") + unit_name(side.airflow_pressure_unit) + ")",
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
void write_side_page(std::ostream& out, const catalogue_place_t& place, std::size_t page,
                     std::size_t pages) {
  const air_passage_data_t& side = *place.side;
  const std::vector<sample_t> samples = sample_curve(side);
  out << "\n# Page " << page << "\nunset label\nunset arrow\n";
  label(out, RIGHT, 0.975, "Page " + std::to_string(page) + " of " + std::to_string(pages),
        "right");
  write_side_text(out, place);
  write_anchor_table(out, side);

  double lowest = side.air_passage_anchors[0].pressure, highest = lowest;
  for (const sample_t& s : samples) {
    lowest = std::min(lowest, s.limit);
    highest = std::max(highest, s.limit);
  }
  double x_low, x_high, y_low, y_high;
  axis_range(first_airflow(side), last_airflow(side), &x_low, &x_high);
  axis_range(lowest, highest, &y_low, &y_high);
  const std::string pressure_unit = unit_name(side.airflow_pressure_unit);
  out << "set border 15 lw 1\nset logscale xy\n"
      << "set xrange [" << tic_text(x_low) << ":" << tic_text(x_high) << "]\n"
      << "set yrange [" << tic_text(y_low) << ":" << tic_text(y_high) << "]\n"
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
  char text[64];  // the shortest form of any double is under 30 characters
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  if (result.ec != std::errc()) return "nan";
  return std::string(text, result.ptr);
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (const char c : text) field += c == '"' ? std::string("\"\"") : std::string(1, c);
  return field + "\"";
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

void write_csv(std::ostream& out, const std::vector<catalogue_place_t>& places) {
  write_record(out, std::vector<std::string>(std::begin(CSV_COLUMNS), std::end(CSV_COLUMNS)));
  for (const catalogue_place_t& place : places) {
    const air_passage_data_t& side = *place.side;
    const bool corrected = side.recalculated_required;
    for (std::size_t i = 0; i < side.anchors_data_size; i++) {
      // Barometric pressure and temperature bounds are left empty where they
      // are never read: nothing is asked for on those sides.
      write_record(out, {place.unit->heat_exchanger_description,
                         place.part_number->part_number_description, side.air_passage_description,
                         unit_name(side.airflow_pressure_unit), corrected ? "yes" : "no",
                         shortest(first_airflow(side)), shortest(last_airflow(side)),
                         shortest(side.min_airflow_pressure), shortest(side.max_airflow_pressure),
                         corrected ? shortest(side.min_barometric_pressure) : "",
                         corrected ? shortest(side.max_barometric_pressure) : "",
                         corrected ? shortest(side.min_airflow_temperature) : "",
                         corrected ? shortest(side.max_airflow_temperature) : "",
                         std::to_string(i + 1), shortest(side.air_passage_anchors[i].airflow),
                         shortest(side.air_passage_anchors[i].pressure)});
    }
  }
}

void write_gnuplot(std::ostream& out, const std::vector<catalogue_place_t>& places,
                   const std::string& version) {
  out << "# The catalogue sheet: run gnuplot on this file in its own directory.\n"
         "set terminal pdfcairo size 21cm,29.7cm font \"DejaVu Sans,11\" noenhanced\n"
         "set output \"catalogue.pdf\"\n"
         "set lmargin at screen "
      << coord(CHART_LEFT) << "\nset rmargin at screen " << coord(RIGHT)
      << "\nset bmargin at screen " << coord(CHART_BOTTOM) << "\nset tmargin at screen "
      << coord(CHART_TOP) << "\n";
  write_contents(out, places, version);
  for (std::size_t i = 0; i < places.size(); i++)
    write_side_page(out, places[i], side_page(i), places.size() + 1);
  out << "unset output\n";
}

}  // namespace sheet
