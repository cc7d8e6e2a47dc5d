// Writer of the catalogue sheet's gnuplot script: the PDF's pages from the
// tables, the program's method and its evaluation.
//
// Assumptions: the script is for gnuplot 5.4 (inline data blocks, key
// entries) with the cairo PDF terminal; text is set without gnuplot's
// enhanced mode, so only quotes and backslashes need escaping in it. The
// pages are A4; a line of text is laid out by its count of characters, at
// most the widths below, which hold for the DejaVu Sans text of this sheet.
#include "catalogue/sheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include "support/evaluate.h"
#include "vantrel/crypto.h"
#include "vantrel/digest_text.h"
#include "vantrel/method.h"
#include "vantrel/number.h"

namespace sheet {

namespace {

// Layout of a page, in fractions of the A4 page (screen coordinates).
// The chart's frame and the footer's rule are in sheet.h.
constexpr double LEFT = 0.08;
constexpr double RIGHT = CHART_RIGHT;
constexpr double BODY_BOTTOM = FOOTER_RULE + 0.012;  // nothing above the footer goes lower
constexpr double LINE = 0.02;                        // a line of a list, 10 pt text and room
constexpr double TEXT_LINE = 0.0165;                 // a line of running text at 10 pt
constexpr double PAGE_WIDTH_POINTS = 595.28, PAGE_HEIGHT_POINTS = 841.89;

// Characters of 10 pt text in a line across the page (DejaVu Sans
// averages about 5 pt a character).
constexpr std::size_t PAGE_CHARACTERS = 96;

// A font of the sheet at a size in points, bold or not.
std::string font(double points, bool bold = false) {
  return std::string("font \"DejaVu Sans") + (bold ? ":Bold," : ",") + shortest(points) + "\"";
}

const std::string TEXT = font(TEXT_POINTS);
const std::string BOLD = font(TEXT_POINTS, true);
const std::string HEADING = font(12, true);
const std::string TITLE = font(18, true);

// A gnuplot string literal; a line break becomes a space, as a label is one line.
std::string quoted(const std::string& text) {
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += (c == '\r' || c == '\n') ? ' ' : c;
  }
  return literal + "\"";
}

// A number through a printf format; fallback when it does not fit.
std::string formatted(const char* format, double value, const char* fallback) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, format, value);
  return length > 0 && static_cast<std::size_t>(length) < sizeof text ? text : fallback;
}

// A screen coordinate with four decimals: enough for a page, and readable.
std::string coord(double value) { return formatted("%.4f", value, "0"); }

// An axis end, with digits enough that the end tic stays inside the range.
std::string range_end(double value) { return formatted("%.12g", value, "1"); }

// A pressure worked out from the tables, to the thousandth the sheet shows.
std::string thousandths(double value) { return formatted("%.3f", value, "?"); }

// The text broken at spaces into lines of at most width characters (a
// longer word stands alone).
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// True for a value that a logarithmic axis can show.
bool loggable(double value) { return std::isfinite(value) && value > 0.0; }

// Explicit tics over the axis, as the chart's definition has them: the
// labelled ones with their text, the others unlabelled, as minor tics for
// the minor grid.
std::string log_tics(const chart_range_t& axis) {
  chart_tic_t tics[CHART_TICS_MAX];
  const std::size_t count = chart_tics(axis, tics);
  std::string text = "(";
  for (std::size_t i = 0; i < count; i++) {
    if (i > 0) text += ", ";
    const std::string value = tic_text(tics[i].value);
    text += (tics[i].labelled ? quoted(value) : std::string("\"\"")) + " " + value +
            (tics[i].labelled ? " 0" : " 1");
  }
  return text + ")";
}

// Heavier lines at the decades of the axis, over the grid of the tics.
void decade_lines(std::ostream& out, const chart_range_t& axis, bool x_axis) {
  chart_tic_t tics[CHART_TICS_MAX];
  const std::size_t count = chart_tics(axis, tics);
  for (std::size_t i = 0; i < count; i++) {
    if (!tics[i].decade) continue;
    const std::string value = tic_text(tics[i].value);
    if (x_axis)
      out << "set arrow from first " << value << ", graph 0 to first " << value << ", graph 1";
    else
      out << "set arrow from graph 0, first " << value << " to graph 1, first " << value;
    out << " nohead back lw 1.2 lc rgb \"#505050\"\n";
  }
}

// A label at a screen position, in the text font unless options name
// another; options such as "right" follow it.
void label(std::ostream& out, double x, double y, const std::string& text,
           const std::string& options = TEXT) {
  out << "set label " << quoted(text) << " at screen " << coord(x) << ", screen " << coord(y) << " "
      << options << "\n";
}

// Running text across the page, wrapped, its first line a line below y;
// the y of its last line.
double paragraph(std::ostream& out, double y, const std::string& text) {
  for (const std::string& line : wrapped(text, PAGE_CHARACTERS))
    label(out, LEFT, y -= TEXT_LINE, line);
  return y;
}

// A thin horizontal rule across [x1, x2].
void rule(std::ostream& out, double x1, double x2, double y) {
  out << "set arrow from screen " << coord(x1) << ", screen " << coord(y) << " to screen "
      << coord(x2) << ", screen " << coord(y) << " nohead lw 0.6\n";
}

// Labels at the x positions, on one line; an x below zero sets its text
// flush right at -x.
void cells(std::ostream& out, double y, const std::vector<std::pair<double, std::string>>& items,
           const std::string& options = TEXT) {
  for (const auto& [x, text] : items)
    label(out, std::abs(x), y, text, x < 0 ? options + " right" : options);
}

// The start of a new page: nothing of the page before is kept.
void new_page(std::ostream& out, std::size_t page) {
  out << "\n# Page " << page << "\nunset label\nunset arrow\nunset object\n";
}

// The end of a page of text alone: nothing is plotted in range.
void end_text_page(std::ostream& out) {
  out << "unset border\nunset tics\nunset key\nunset grid\nunset logscale\n"
         "set xrange [0:1]\nset yrange [0:1]\n"
         "plot 2 notitle\n";
}

// The footer of every page: the program and its VERSION as --version's
// first line names them, the catalogue's digest as its third line groups
// it, the document number and the day the sheet was made, and the page.
void write_footer(std::ostream& out, const identity_t& identity, std::size_t page,
                  std::size_t pages) {
  rule(out, LEFT, RIGHT, FOOTER_RULE);
  const std::string small = font(FOOTER_POINTS);
  label(out, LEFT, 0.044, "heat_exchander_airflow_pressure_drop " + identity.version, small);
  label(out, RIGHT, 0.044, "Page " + std::to_string(page) + " of " + std::to_string(pages),
        small + " right");
  label(out, LEFT, 0.031, "catalogue sha256 " + grouped_digest(identity.digest), small);
  label(out, LEFT, 0.018, "Document " + document_number(identity) + ", sheet made " + identity.made,
        small);
}

// A rule's name as a heading: "density_correction" as "Density correction".
std::string heading_of(const char* name) {
  std::string text = name;
  std::replace(text.begin(), text.end(), '_', ' ');
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// One row of the contents pages, drawn below the top edge it is given: its
// height, how much of what follows must stand on its page with it (a
// heading is never left alone at a page's foot), and the column heads that
// a page beginning with it repeats.
struct row_t {
  double height;
  double keep;
  const row_t* heads;
  std::function<void(std::ostream&, double)> draw;
};

// A row placed: its page, 0-based among the contents pages, and its top.
struct placed_t {
  std::size_t page;
  double top;
  const row_t* row;
};

// The top of the rows on the first contents page, below its title and
// introduction, and on a continuation page.
constexpr double FIRST_TOP = 0.87;
constexpr double NEXT_TOP = 0.93;

// The rows laid out on pages, in order, each whole on one page.
std::vector<placed_t> lay_out(const std::vector<row_t>& rows) {
  std::vector<placed_t> placed;
  std::size_t page = 0;
  double top = FIRST_TOP;
  for (const row_t& row : rows) {
    if (top - row.height - row.keep < BODY_BOTTOM) {
      page++;
      top = NEXT_TOP;
      if (row.heads != nullptr && row.heads != &row) {
        placed.push_back({page, top, row.heads});
        top -= row.heads->height;
      }
    }
    placed.push_back({page, top, &row});
    top -= row.height;
  }
  return placed;
}

// What the contents pages say besides the list: the sides with their
// findings, and the identity the approval block names.
struct contents_t {
  const std::vector<catalogue_place_t>& places;
  const identity_t& identity;
  std::vector<no_fail_t> findings;  // one per side
};

// A unit's heading in a list.
row_t unit_heading(const heat_exchanger_data_t& unit, const row_t* heads) {
  const std::string name = unit.heat_exchanger_description;
  return {1.5 * LINE, LINE, heads, [name](std::ostream& out, double top) {
            label(out, LEFT, top - 1.2 * LINE, name, BOLD);
          }};
}

// A heading of a block and the lines of its introduction.
row_t block_heading(const std::string& title, const std::string& text) {
  const std::vector<std::string> lines = wrapped(text, PAGE_CHARACTERS);
  const double height = 1.6 * LINE + static_cast<double>(lines.size()) * TEXT_LINE + 0.3 * LINE;
  return {height, 3 * LINE, nullptr, [title, lines](std::ostream& out, double top) {
            double y = top - 1.3 * LINE;
            label(out, LEFT, y, title, HEADING);
            y -= 0.3 * LINE;
            for (const std::string& line : lines) label(out, LEFT, y -= TEXT_LINE, line);
          }};
}

// Column heads of two lines, with a rule beneath.
row_t column_heads(const std::vector<std::pair<double, std::string>>& top_line,
                   const std::vector<std::pair<double, std::string>>& bottom_line) {
  const double last = (bottom_line.empty() ? 1.0 : 1.8) * LINE;
  return {last + 0.8 * LINE, 2 * LINE, nullptr,
          [top_line, bottom_line, last](std::ostream& out, double top) {
            cells(out, top - 1.0 * LINE, top_line, BOLD);
            if (!bottom_line.empty()) cells(out, top - 1.8 * LINE, bottom_line, BOLD);
            rule(out, LEFT, RIGHT, top - last - 0.45 * LINE);
          }};
}

// The contents' column positions (a negative one sets its text flush right).
constexpr double PART_X = LEFT + 0.03, SIDE_X = 0.25, UNIT_X = 0.47, CORRECTED_X = 0.565,
                 NO_FAIL_X = 0.69, PAGE_X = -RIGHT;

// The findings' column positions: the decisions' blanks under their heads.
constexpr double RANGE_X = 0.45, SIGNED_X = 0.62, MANUAL_X = -RIGHT;

// The blank for a decision, a name, a signature or a date.
std::string blank(std::size_t characters) { return std::string(characters, '_'); }

// The contents list: the method's page, then every side under its unit
// with its page and the airflows at which no reading can fail.
void add_contents(std::vector<row_t>* rows, const contents_t& contents, const row_t* heads,
                  std::size_t first_side_page) {
  const std::string method_line = "The method: the density correction, its constants and rules";
  const std::string method_page_text = std::to_string(first_side_page - 1);
  rows->push_back(
      {1.6 * LINE, LINE, nullptr, [method_line, method_page_text](std::ostream& out, double top) {
         cells(out, top - 1.1 * LINE, {{LEFT, method_line}, {PAGE_X, method_page_text}}, BOLD);
       }});
  rows->push_back(*heads);
  const heat_exchanger_data_t* unit = nullptr;
  for (std::size_t i = 0; i < contents.places.size(); i++) {
    const catalogue_place_t& place = contents.places[i];
    if (place.unit != unit) {
      unit = place.unit;
      rows->push_back(unit_heading(*unit, heads));
    }
    const air_passage_data_t& side = *place.side;
    const std::vector<std::pair<double, std::string>> line = {
        {PART_X, place.part_number->part_number_description},
        {SIDE_X, side.air_passage_description},
        {UNIT_X, pressure_unit_name(side.airflow_pressure_unit)},
        {CORRECTED_X, side.recalculated_required ? "yes" : "no"},
        {NO_FAIL_X, contents.findings[i].any ? no_fail_text(contents.findings[i]) : "none"},
        {PAGE_X, std::to_string(first_side_page + i)}};
    rows->push_back({LINE, 0, heads, [line](std::ostream& out, double top) {
                       cells(out, top - 0.8 * LINE, line);
                     }});
  }
}

// The findings: every side with airflows at which no reading can fail,
// under its unit, with blanks for the approver's decision.
void add_findings(std::vector<row_t>* rows, const contents_t& contents, const row_t* heads) {
  rows->push_back(block_heading(
      "Findings: airflows at which no accepted reading can fail",
      "On these sides the limit reaches the largest pressure that an accepted reading can be "
      "judged at (its side page shows how), so that every reading at these airflows passes: "
      "sign each off as it is, or take it back to the manual. A reading above the accepted "
      "ranges stays refused; widening a range is the approver's decision."));
  const heat_exchanger_data_t* unit = nullptr;
  bool any = false;
  for (std::size_t i = 0; i < contents.places.size(); i++) {
    if (!contents.findings[i].any) continue;
    if (!any) rows->push_back(*heads);
    any = true;
    const catalogue_place_t& place = contents.places[i];
    if (place.unit != unit) {
      unit = place.unit;
      rows->push_back(unit_heading(*unit, heads));
    }
    const std::vector<std::pair<double, std::string>> line = {
        {PART_X, place.part_number->part_number_description},
        {SIDE_X, place.side->air_passage_description},
        {RANGE_X, no_fail_text(contents.findings[i])},
        {SIGNED_X, blank(12)},
        {MANUAL_X, blank(12)}};
    rows->push_back({LINE * 1.3, 0, heads, [line](std::ostream& out, double top) {
                       cells(out, top - 1.0 * LINE, line);
                     }});
  }
  if (!any)
    rows->push_back({LINE, 0, nullptr, [](std::ostream& out, double top) {
                       label(out, LEFT, top - 0.8 * LINE,
                             "None: a reading can fail at every airflow.");
                     }});
}

// The approval block, kept whole: the manuals' revisions reviewed against,
// the document number and the day the sheet was made, and the three roles.
row_t approval_block(const contents_t& contents) {
  std::vector<std::string> units;
  const heat_exchanger_data_t* unit = nullptr;
  for (const catalogue_place_t& place : contents.places) {
    if (place.unit == unit) continue;
    unit = place.unit;
    units.push_back(unit->heat_exchanger_description);
  }
  const std::vector<std::string> statement = wrapped(
      "I have checked every figure of this sheet against the maintenance manuals at the "
      "revisions below, the method against the bench's procedure, and decided every finding "
      "above. The footer of every page names the program and the catalogue they apply to.",
      PAGE_CHARACTERS);
  const double height =
      LINE * (1.6 + 0.3 + 1.4 * static_cast<double>(units.size()) + 1.0 + 1.6 + 1.4 + 3 * 2.0) +
      TEXT_LINE * static_cast<double>(statement.size());
  const std::string number = document_number(contents.identity);
  const std::string made = contents.identity.made;
  return {
      height, 0, nullptr, [=](std::ostream& out, double top) {
        double y = top - 1.3 * LINE;
        label(out, LEFT, y, "Approval", HEADING);
        y -= 0.3 * LINE;
        for (const std::string& line : statement) label(out, LEFT, y -= TEXT_LINE, line);
        for (const std::string& name : units)
          cells(out, y -= 1.4 * LINE,
                {{PART_X, name}, {0.58, "Revision " + blank(10)}, {-RIGHT, "Date " + blank(10)}});
        cells(out, y -= 1.6 * LINE,
              {{LEFT, "Document number " + number}, {-RIGHT, "Sheet made " + made}}, BOLD);
        constexpr double NAME_X = 0.22, SIGNATURE_X = 0.48, DATE_X = 0.74;
        cells(out, y -= 1.4 * LINE,
              {{NAME_X, "Name"}, {SIGNATURE_X, "Signature"}, {DATE_X, "Date"}}, BOLD);
        for (const char* role : {"Prepared by", "Checked by", "Approved by"})
          cells(out, y -= 2.0 * LINE,
                {{LEFT, role}, {NAME_X, blank(22)}, {SIGNATURE_X, blank(22)}, {DATE_X, blank(15)}});
      }};
}

// The contents pages' rows, and their layout; the column heads are rows
// that a continuation page repeats, so they live as long as the rows.
struct contents_layout_t {
  row_t contents_heads, findings_heads;
  std::vector<row_t> rows;
  std::vector<placed_t> placed;
  std::size_t pages;
};

// Lays out the contents of the places; the heads must stay where they are,
// as rows point at them.
void lay_out_contents(const contents_t& contents, contents_layout_t* layout) {
  layout->contents_heads = column_heads({{PART_X, "Part number"},
                                         {SIDE_X, "Side"},
                                         {UNIT_X, "Pressure"},
                                         {CORRECTED_X, "Density"},
                                         {NO_FAIL_X, "No reading can fail at"}},
                                        {{UNIT_X, "unit"},
                                         {CORRECTED_X, "correction"},
                                         {NO_FAIL_X, "airflow (LB/MIN)"},
                                         {PAGE_X, "Page"}});
  layout->findings_heads = column_heads({{PART_X, "Part number"},
                                         {SIDE_X, "Side"},
                                         {RANGE_X, "Airflow (LB/MIN)"},
                                         {SIGNED_X, "Signed off"},
                                         {MANUAL_X, "Back to the manual"}},
                                        {});
  const std::size_t places = contents.places.size();
  // The page numbers in the list depend on how many pages the list takes:
  // laid out once with a guess, and again when the guess was short.
  for (std::size_t guess = 1;; guess++) {
    layout->rows.clear();
    layout->rows.reserve(4 * places + 16);
    add_contents(&layout->rows, contents, &layout->contents_heads, guess + 2);
    add_findings(&layout->rows, contents, &layout->findings_heads);
    layout->rows.push_back(approval_block(contents));
    layout->placed = lay_out(layout->rows);
    layout->pages = layout->placed.back().page + 1;
    if (layout->pages <= guess) break;
  }
}

// The contents pages: what the sheet is, every side with its page and
// findings, the findings to decide, and the approval block.
void write_contents(std::ostream& out, const contents_t& contents, const contents_layout_t& layout,
                    std::size_t pages) {
  for (std::size_t page = 0; page < layout.pages; page++) {
    new_page(out, page + 1);
    if (page == 0) {
      label(out, LEFT, 0.955, "Catalogue sheet", TITLE);
      (void)paragraph(
          out, 0.93,
          "Heat exchanger airflow pressure-drop test: the limits and the method built into the "
          "program. Every figure comes from the program's own tables and method; every chart "
          "draws the limit as the program works it out, and shades the airflows at which no "
          "accepted reading can fail.");
    } else {
      label(out, LEFT, 0.955, "Catalogue sheet, continued", TITLE);
    }
    for (const placed_t& p : layout.placed)
      if (p.page == page) p.row->draw(out, p.top);
    write_footer(out, contents.identity, page + 1, pages);
    end_text_page(out);
  }
}

// The correction's formula with the method's values in place of its
// constants' letters H, K and F, so that the reader need not look them up:
// "= P x ((0.28443 x (B + 0.5 x P)) / (273.2 + T))".
std::string formula_with_constants(const method_t& method) {
  const std::string formula = METHOD_CORRECTION_FORMULA;
  const auto alone = [&formula](std::size_t at) {
    const auto letter = [&formula](std::size_t i) {
      return i < formula.size() && std::isalnum(static_cast<unsigned char>(formula[i])) != 0;
    };
    return !letter(at + 1) && (at == 0 || !letter(at - 1));
  };
  std::string text = "=";
  for (std::size_t at = formula.find('=') + 1; at < formula.size(); at++) {
    const char c = formula[at];
    if (c == 'H' && alone(at))
      text += shortest(method.pressure_share);
    else if (c == 'K' && alone(at))
      text += shortest(method.kelvin_offset);
    else if (c == 'F' && alone(at))
      text += shortest(method.density_factor);
    else
      text += c;
  }
  return text;
}

// The method page: the density correction's formula, the constants and
// conversions, and the rules, each from the program's one definition.
void write_method_page(std::ostream& out, const identity_t& identity, std::size_t page,
                       std::size_t pages) {
  new_page(out, page);
  label(out, LEFT, 0.955, "The method: how a reading becomes a verdict", TITLE);
  double y = paragraph(
      out, 0.93,
      "The program judges every reading by these constants and rules, which it holds in one "
      "definition and writes into the catalogue file before the anchors, so the catalogue digest "
      "covers them. They are printed here from that definition.");

  label(out, LEFT, y -= 1.8 * LINE, "The density correction", HEADING);
  label(out, LEFT + 0.03, y -= 1.6 * LINE, METHOD_CORRECTION_FORMULA, font(14, true));
  label(out, LEFT + 0.03, y -= 1.5 * LINE, formula_with_constants(BENCH_METHOD), font(14, true));
  y = paragraph(out, y - 0.8 * LINE,
                "P and Pc: the static inlet pressure and the corrected one, in hPa, from and "
                "back to the side's unit by its conversion below; B: the barometric pressure, in "
                "MBAR (equal to hPa); T: the air temperature, in C; H, K and F: the constants "
                "below.");

  label(out, LEFT, y -= 1.7 * LINE, "Constants and conversions", HEADING);
  constexpr double TERM_X = LEFT, TERM_UNIT_X = 0.31, VALUE_X = -0.47, WORDS_X = 0.50;
  cells(out, y -= 1.2 * LINE,
        {{TERM_X, "In the catalogue file"},
         {TERM_UNIT_X, "Unit"},
         {VALUE_X, "Value"},
         {WORDS_X, "What it does"}},
        BOLD);
  rule(out, LEFT, RIGHT, y - 0.45 * LINE);
  y -= 0.3 * LINE;
  method_terms_t terms;
  method_terms(BENCH_METHOD, &terms);
  for (const method_term_t& term : terms) {
    const std::vector<std::string> words = wrapped(term.words, 52);
    cells(out, y -= TEXT_LINE * 1.25,
          {{TERM_X, term.name},
           {TERM_UNIT_X, term.pressure_unit != nullptr ? term.pressure_unit : ""},
           {VALUE_X, shortest(term.value)},
           {WORDS_X, words.empty() ? "" : words[0]}});
    for (std::size_t k = 1; k < words.size(); k++) label(out, WORDS_X, y -= TEXT_LINE, words[k]);
  }

  label(out, LEFT, y -= 1.7 * LINE, "Rules", HEADING);
  for (const method_rule_t& method_rule : METHOD_RULES) {
    label(out, LEFT, y -= 1.4 * LINE, heading_of(method_rule.name), BOLD);
    y = paragraph(out, y, method_rule.words);
  }
  write_footer(out, identity, page, pages);
  end_text_page(out);
}

// The side's description, accepted ranges and findings, top left of its page.
void write_side_text(std::ostream& out, const catalogue_place_t& place, const no_fail_t& finding) {
  const air_passage_data_t& side = *place.side;
  const std::string pressure_unit = pressure_unit_name(side.airflow_pressure_unit);
  label(out, LEFT, 0.955, place.unit->heat_exchanger_description, font(16, true));
  label(out, LEFT, 0.925,
        std::string("Part number ") + place.part_number->part_number_description + ", " +
            side.air_passage_description,
        font(13));
  const double step = 0.019;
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
  y -= step * 2.4;
  label(out, LEFT, y, "Accepted ranges, both ends included", BOLD);
  const double value_x = LEFT + 0.245;
  const auto line = [&](const std::string& name, const std::string& value) {
    y -= step;
    label(out, LEFT, y, name);
    label(out, value_x, y, value);
  };
  const auto range = [&](const std::string& name, double min, double max, const std::string& unit) {
    line(name, shortest(min) + " to " + shortest(max) + " " + unit);
  };
  range("Airflow", first_airflow(side), last_airflow(side), "LB/MIN");
  label(out, value_x, y - step * 0.85, "(first to last anchor)", font(NOTE_POINTS));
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

  y -= step * 0.6;
  const std::string judged = thousandths(largest_judged_pressure(side)) + " " + pressure_unit;
  line("Largest judged pressure", judged);
  const double note_x = LEFT + 0.02;
  label(out, note_x, y -= step * 0.85,
        side.recalculated_required
            ? "corrected, at " + shortest(side.max_airflow_pressure) + " " + pressure_unit + ", " +
                  shortest(side.max_barometric_pressure) + " MBAR and " +
                  shortest(side.min_airflow_temperature) + " C"
            : "the accepted maximum static inlet pressure",
        font(NOTE_POINTS));
  line("No reading can fail at",
       finding.any ? no_fail_text(finding) + " LB/MIN" : "no accepted airflow");
  if (finding.any)
    label(out, note_x, y -= step * 0.85,
          "where the limit reaches that pressure at " + thousandths(finding.boundary) + " LB/MIN",
          font(NOTE_POINTS));
}

// The anchor table, top right of the side's page.
void write_anchor_table(std::ostream& out, const air_passage_data_t& side) {
  const double number_x = 0.60, airflow_x = 0.71;
  const std::string bold = BOLD + " right";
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
    label(out, number_x, y, std::to_string(i + 1), TEXT + " right");
    label(out, airflow_x, y, shortest(side.air_passage_anchors[i].airflow), TEXT + " right");
    label(out, RIGHT, y, shortest(side.air_passage_anchors[i].pressure), TEXT + " right");
  }
}

// Colours of what the chart shades, and of the largest judged pressure.
constexpr char ACCEPTED_COLOUR[] = "#cfe8cf";
constexpr char NO_FAIL_COLOUR[] = "#f4a460";
constexpr char JUDGED_COLOUR[] = "#7030a0";

// What the chart draws behind its curve: the accepted static inlet pressures
// (clipped to the chart), the largest pressure judged, and the airflows at
// which no reading can fail; and the key's words for each.
std::string write_bands(std::ostream& out, const air_passage_data_t& side,
                        const limit_chart_t& chart, const no_fail_t& finding) {
  const std::string unit = pressure_unit_name(side.airflow_pressure_unit);
  out << "set object rectangle from first " << shortest(chart.accepted_airflow.low) << ", first "
      << shortest(chart.accepted_pressure.low) << " to first "
      << shortest(chart.accepted_airflow.high) << ", first "
      << shortest(chart.accepted_pressure.high) << " behind fc rgb \"" << ACCEPTED_COLOUR
      << "\" fs solid 1.0 noborder\n";
  std::string key =
      ", \\\n     keyentry with boxes fs solid 1.0 fc rgb \"" + std::string(ACCEPTED_COLOUR) +
      "\" title " +
      quoted("Accepted static inlet pressure, " + shortest(side.min_airflow_pressure) + " to " +
             shortest(side.max_airflow_pressure) + " " + unit);
  const double judged = chart.largest_judged;
  out << "set arrow from graph 0, first " << shortest(judged) << " to graph 1, first "
      << shortest(judged) << " nohead front lw 2 dt 2 lc rgb \"" << JUDGED_COLOUR << "\"\n";
  key += ", \\\n     keyentry with lines lw 2 dt 2 lc rgb \"" + std::string(JUDGED_COLOUR) +
         "\" title " +
         quoted("Largest pressure judged, " + thousandths(judged) + " " + unit +
                (side.recalculated_required ? " (corrected)" : ""));
  if (finding.any) {
    out << "set object rectangle from first " << shortest(finding.boundary) << ", graph 0 to first "
        << shortest(finding.to) << ", graph 1 behind fc rgb \"" << NO_FAIL_COLOUR
        << "\" fs transparent solid 0.45 noborder\n";
    key += ", \\\n     keyentry with boxes fs transparent solid 0.45 fc rgb \"" +
           std::string(NO_FAIL_COLOUR) + "\" title " +
           quoted("No accepted reading can fail, " + no_fail_text(finding) + " LB/MIN");
  }
  return key;
}

// One page: text, anchor table and the log-log chart of the limit curve.
void write_side_page(std::ostream& out, const catalogue_place_t& place, const limit_chart_t& chart,
                     const no_fail_t& finding, const identity_t& identity, std::size_t page,
                     std::size_t pages) {
  const air_passage_data_t& side = *place.side;
  new_page(out, page);
  write_side_text(out, place, finding);
  write_anchor_table(out, side);
  write_footer(out, identity, page, pages);

  const double x_low = chart.airflow_axis.low, x_high = chart.airflow_axis.high;
  const double y_low = chart.pressure_axis.low, y_high = chart.pressure_axis.high;
  // The ranges reach a hair beyond the end tics: a tic exactly on the end of
  // a logarithmic range may round outside it and lose its label.
  constexpr double HAIR = 1.0 + 1e-6;
  const std::string pressure_unit = pressure_unit_name(side.airflow_pressure_unit);
  out << "set border 15 lw 1\nset logscale xy\n"
      << "set xrange [" << range_end(x_low / HAIR) << ":" << range_end(x_high * HAIR) << "]\n"
      << "set yrange [" << range_end(y_low / HAIR) << ":" << range_end(y_high * HAIR) << "]\n"
      << "set xtics out nomirror " << log_tics(chart.airflow_axis) << "\n"
      << "set ytics out nomirror " << log_tics(chart.pressure_axis) << "\n"
      << "set grid xtics mxtics ytics mytics back lt 1 lw 0.8 lc rgb \"#a8a8a8\", "
         "lt 1 lw 0.5 lc rgb \"#dcdcdc\"\n"
      << "set tics " << font(11) << "\n"
      << "set xlabel \"Airflow (LB/MIN)\" " << font(11) << "\n"
      << "set ylabel \"Max allowed pressure drop (" << pressure_unit << ")\" " << font(11) << "\n"
      << "set key at screen " << coord(CHART_LEFT) << ", screen " << coord(KEY_TOP)
      << " left top Left reverse nobox spacing 1.2 samplen 2 " << TEXT << "\n";
  decade_lines(out, chart.airflow_axis, true);
  decade_lines(out, chart.pressure_axis, false);
  const std::string key = write_bands(out, side, chart, finding);

  out << "$curve_" << page << " << EOD\n";
  for (std::size_t i = 0; i < chart.sample_count; i++)
    out << shortest(chart.samples[i].airflow) << " " << shortest(chart.samples[i].limit) << "\n";
  out << "EOD\n$anchors_" << page << " << EOD\n";
  for (std::size_t i = 0; i < side.anchors_data_size; i++)
    out << shortest(side.air_passage_anchors[i].airflow) << " "
        << shortest(side.air_passage_anchors[i].pressure) << "\n";
  out << "EOD\n"
      << "plot $curve_" << page << " using 1:2 with lines lw 2 lc rgb \"#1f4e9a\" title "
      << quoted("Max allowed pressure drop as the program works it out, at " +
                std::to_string(chart.sample_count) + " airflows")
      << ", \\\n     $anchors_" << page
      << " using 1:2 with points pt 6 ps 1.6 lw 1.8 lc rgb \"#c00000\" title "
         "\"Anchors of the catalogue table\""
      << key << "\n";
}

// Why a side cannot be drawn, or "" when it can: every anchor positive, the
// pressures rising (the airflows at which no reading can fail then run from
// one boundary to the curve's end), and on a corrected side a temperature
// range above absolute zero (which keeps the correction's largest value at
// the corner of the ranges).
std::string undrawable(const air_passage_data_t& side) {
  for (std::size_t i = 0; i < side.anchors_data_size; i++) {
    const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[i];
    if (!loggable(anchor.airflow) || !loggable(anchor.pressure))
      return "anchor " + std::to_string(i + 1) + " is not positive";
    if (i > 0 && anchor.pressure < side.air_passage_anchors[i - 1].pressure)
      return "the pressure falls at anchor " + std::to_string(i + 1);
  }
  if (side.recalculated_required &&
      !(BENCH_METHOD.kelvin_offset + side.min_airflow_temperature > 0))
    return "the air temperature range reaches absolute zero";
  return "";
}

}  // namespace

std::string shortest(double value) {
  char text[SHORTEST_TEXT_MAX];
  return std::string(text, format_shortest(text, value));
}

std::string tic_text(double value) { return formatted("%g", value, "0"); }

std::string grouped_digest(const std::string& digest) {
  if (digest.size() != SHA256_HEX_SIZE - 1) return digest;
  char grouped[GROUPED_DIGEST_SIZE];
  ::grouped_digest(digest.c_str(), grouped);
  return grouped;
}

std::string document_number(const identity_t& identity) {
  const std::string named = identity.version + " " + identity.digest + "\n";
  char hex[SHA256_HEX_SIZE];
  sha256_of(named.data(), named.size(), hex);
  char number[DOCUMENT_NUMBER_SIZE];
  ::document_number("CS", hex, number);
  return number;
}

limit_chart_t chart_of(const air_passage_data_t& side) {
  limit_chart_t chart;
  const chart_frame_t frame = {(CHART_RIGHT - CHART_LEFT) * PAGE_WIDTH_POINTS,
                               (CHART_TOP - CHART_BOTTOM) * PAGE_HEIGHT_POINTS, CIRCLE_POINTS};
  limit_chart_of(side, frame, nullptr, 0, &chart);
  return chart;
}

std::vector<sample_t> sample_curve(const air_passage_data_t& side) {
  const limit_chart_t chart = chart_of(side);
  std::vector<sample_t> samples;
  for (std::size_t i = 0; i < chart.sample_count; i++)
    samples.push_back({chart.samples[i].airflow, chart.samples[i].limit});
  return samples;
}

double largest_judged_pressure(const air_passage_data_t& side) {
  return chart_largest_judged(side);
}

no_fail_t no_fail_airflows(const air_passage_data_t& side) {
  const double judged = largest_judged_pressure(side);
  const auto passes_all = [&side, judged](double airflow) {
    return method_passed(evaluate(side, airflow).limit, judged);
  };
  double low = first_airflow(side), high = last_airflow(side);
  const no_fail_t none = {false, high, high, high};
  if (!passes_all(high)) return none;
  if (passes_all(low)) return {true, low, low, high};
  // The limit rises with the airflow (the pressures rise, and between two
  // anchors every step of the interpolation is a correctly rounded
  // operation that keeps the order of its argument): halving (low, high]
  // until the two are neighbouring doubles leaves high at the boundary. A
  // double range halves to neighbours in fewer than 2,100 steps.
  for (int step = 0; step < 2100; step++) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (passes_all(middle) ? high : low) = middle;
  }
  const double tenths = std::floor(high * 10);
  double from = tenths / 10;
  if (from > high) from = (tenths - 1) / 10;  // high x 10 rounded up to a whole number
  return {true, high, std::max(from, first_airflow(side)), last_airflow(side)};
}

std::string no_fail_text(const no_fail_t& range) {
  return shortest(range.from) + " to " + shortest(range.to);
}

axes_t axes_of(const air_passage_data_t& side) {
  const limit_chart_t chart = chart_of(side);
  return {chart.airflow_axis.low, chart.airflow_axis.high, chart.pressure_axis.low,
          chart.pressure_axis.high};
}

std::size_t contents_pages(const std::vector<catalogue_place_t>& places) {
  const identity_t none;
  contents_t contents{places, none, {}};
  for (const catalogue_place_t& place : places)
    contents.findings.push_back(no_fail_airflows(*place.side));
  contents_layout_t layout;
  lay_out_contents(contents, &layout);
  return layout.pages;
}

bool write_gnuplot(std::ostream& out, const std::vector<catalogue_place_t>& places,
                   const identity_t& identity, std::string* problem) {
  // Everything is checked before anything is drawn: a logarithm of a limit
  // that is not a positive number would send the tic loops astray.
  std::vector<limit_chart_t> charts;
  contents_t contents{places, identity, {}};
  for (const catalogue_place_t& place : places) {
    const air_passage_data_t& side = *place.side;
    const std::string where = std::string(place.unit->heat_exchanger_description) + ", " +
                              place.part_number->part_number_description + ", " +
                              side.air_passage_description + ": ";
    const std::string why = undrawable(side);
    if (!why.empty()) {
      *problem = where + why;
      return false;
    }
    charts.push_back(chart_of(side));
    for (std::size_t k = 0; k < charts.back().sample_count; k++) {
      const chart_sample_t& sample = charts.back().samples[k];
      if (!loggable(sample.limit)) {
        *problem = where + "the limit at " + shortest(sample.airflow) + " LB/MIN is " +
                   shortest(sample.limit) + ", which a logarithmic chart cannot show";
        return false;
      }
    }
    contents.findings.push_back(no_fail_airflows(side));
  }
  // Laid out once: its page count places the method's page and the sides'.
  contents_layout_t layout;
  lay_out_contents(contents, &layout);
  const std::size_t method_page_number = layout.pages + 1;
  const std::size_t first_side_page = method_page_number + 1;
  const std::size_t pages = method_page_number + places.size();
  // gnuplot's cairo terminals set text at 4/3 of its size times fontscale
  // on a page given in centimetres: 0.75 makes a size the PDF's own.
  out << "# The catalogue sheet: run gnuplot on this file in its own directory.\n"
         "set terminal pdfcairo size 21cm,29.7cm "
      << TEXT
      << " fontscale 0.75 noenhanced\n"
         "set output \"catalogue.pdf\"\n"
         "set lmargin at screen "
      << coord(CHART_LEFT) << "\nset rmargin at screen " << coord(RIGHT)
      << "\nset bmargin at screen " << coord(CHART_BOTTOM) << "\nset tmargin at screen "
      << coord(CHART_TOP) << "\n";
  write_contents(out, contents, layout, pages);
  write_method_page(out, identity, method_page_number, pages);
  for (std::size_t i = 0; i < places.size(); i++)
    write_side_page(out, places[i], charts[i], contents.findings[i], identity, first_side_page + i,
                    pages);
  out << "unset output\n";
  return true;
}

}  // namespace sheet
