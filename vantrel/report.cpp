// The unit's report: the check of its rows, then the page written from the
// ledger and from the rows read again, side by side.
#include "vantrel/report.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vantrel/audit.h"
#include "vantrel/audit_ledger.h"
#include "vantrel/audit_seals.h"
#include "vantrel/crypto.h"
#include "vantrel/digest_text.h"
#include "vantrel/limit_chart.h"
#include "vantrel/name_rule.h"
#include "vantrel/number.h"
#include "vantrel/record_format.h"

namespace {

// ---- What the page is made of

// The most of a unit's rows, findings and distinct names the page shows;
// beyond them it says how many more there were.
constexpr std::size_t ROWS_MAX = 512;
constexpr std::size_t FINDINGS_MAX = 200;
constexpr std::size_t NAMES_MAX = 32;
constexpr std::size_t ROW_TEXT_MAX = 2 * RECORD_ROW_SIZE;

// One finding at a row of the unit.
struct finding_t {
  uint64_t line;
  finding_code_t code;
  char text[512];
};

// Everything the page is written from, static: too large for the stack.
struct report_t {
  finding_t findings[FINDINGS_MAX];
  std::size_t finding_count;  // all of them, also beyond FINDINGS_MAX
  ledger_row_view_t rows[ROWS_MAX];
  std::size_t row_count;  // all of them, also beyond ROWS_MAX
  record_format_t format;
  host_file_t file;
  // A row read again: its line, and its fields.
  char line[ROW_TEXT_MAX + 1];
  std::size_t line_length;
  char storage[ROW_TEXT_MAX];
  csv_field_t fields[COLUMN_COUNT + 1];
  int field_count;
};
report_t report;

// Keeps a finding at one of the unit's rows.
void keep_finding(void* context, uint64_t line, finding_code_t code, const char* text) {
  auto* r = static_cast<report_t*>(context);
  if (r->finding_count < FINDINGS_MAX) {
    finding_t& kept = r->findings[r->finding_count];
    kept.line = line;
    kept.code = code;
    (void)std::snprintf(kept.text, sizeof kept.text, "%s", text);
  }
  r->finding_count++;
}

// Reads the line at the offset again, and splits it; false when it cannot
// be read.
bool read_line(report_t* r, uint64_t offset) {
  std::size_t got = 0;
  if (!host_read_at(&r->file, offset, r->line, ROW_TEXT_MAX, &got)) return false;
  const auto* end = static_cast<const char*>(std::memchr(r->line, '\n', got));
  const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - r->line) + 1 : got;
  r->line_length = length;
  std::size_t text = length;
  if (text > 0 && r->line[text - 1] == '\n') text--;
  if (text > 0 && r->line[text - 1] == '\r') text--;
  r->line[length] = '\0';
  return csv_split(r->line, text, r->fields, COLUMN_COUNT + 1, &r->field_count, r->storage);
}

// The field of the column in the row read last, or an empty one where the
// format has no such column (or the row is short of it).
csv_field_t field(const report_t& r, record_column_t column) {
  const int at = RECORD_LAYOUTS[r.format].position[column];
  if (at < 0 || at >= r.field_count) return {"", 0};
  return r.fields[at];
}

// The field's text, zero-terminated, as far as the buffer holds it.
template <std::size_t N>
const char* text_of(const csv_field_t& f, char (&text)[N]) {
  const std::size_t n = f.length < N - 1 ? f.length : N - 1;
  std::memcpy(text, f.text, n);
  text[n] = '\0';
  return text;
}

// ---- Writing HTML

// The page, through the sink.
struct html_t {
  const byte_sink_t& out;

  void raw(const char* text) const { out.write(out.context, text, std::strlen(text)); }
  void raw(const char* text, std::size_t length) const { out.write(out.context, text, length); }

  // Text as HTML holds it: the markup's characters and everything beyond
  // printable ASCII as entities.
  void text(const char* text, std::size_t length) const {
    for (std::size_t i = 0; i < length; i++) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '&')
        raw("&amp;");
      else if (c == '<')
        raw("&lt;");
      else if (c == '>')
        raw("&gt;");
      else if (c == '"')
        raw("&quot;");
      else if (c >= ' ' && c <= '~')
        raw(text + i, 1);
      else
        raw("&#xFFFD;");
    }
  }
  void text(const char* text) const { this->text(text, std::strlen(text)); }
  void text(const csv_field_t& f) const { text(f.text, f.length); }

  // A number with a fixed count of decimals (std::to_chars: the same on
  // every build).
  void fixed(double value, int decimals) const {
    char digits[64];
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    raw(digits, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - digits) : 0);
  }
  // The same with its sign always shown.
  void signed_fixed(double value, int decimals) const {
    if (value >= 0) raw("+");
    fixed(value, decimals);
  }
  void whole(uint64_t value) const {
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    raw(digits, static_cast<std::size_t>(r.ptr - digits));
  }
};

// ---- The page's parts

// The colours and shapes of what the charts draw, also named in the key.
constexpr char PASSED_COLOUR[] = "#1a7f37";
constexpr char FAILED_COLOUR[] = "#d00000";
constexpr char CURVE_COLOUR[] = "#1f4e9a";
constexpr char BAND_COLOUR[] = "#d6ecd2";

// The page's margins and its foot, before and after the words of its
// bottom left corner (the document number and the serial number).
constexpr char PAGE_STYLE_START[] =
    "<style>\n"
    "@page { margin: 14mm 13mm 16mm 13mm;\n"
    "  @bottom-left { font: 9pt sans-serif; content: \"";
constexpr char PAGE_STYLE_END[] =
    "\"; }\n"
    "  @bottom-right { content: \"Page \" counter(page) \" of \" counter(pages);"
    " font: 9pt sans-serif; } }\n";
constexpr char STYLE[] =
    "body { font: 10pt/1.35 \"DejaVu Sans\", Arial, sans-serif; color: #000; margin: 0 auto;"
    " max-width: 184mm; }\n"
    "h1 { font-size: 15pt; margin: 0 0 3mm 0; }\n"
    "h2 { font-size: 12pt; margin: 0 0 1mm 0; }\n"
    ".findings { color: #b00000; border: 2px solid #b00000; padding: 2mm 3mm; margin-bottom: 4mm;"
    " }\n"
    ".findings h2 { color: #b00000; }\n"
    ".findings ul { margin: 1mm 0 0 0; padding-left: 5mm; }\n"
    "table { border-collapse: collapse; }\n"
    ".identity th { text-align: left; padding: 0.4mm 4mm 0.4mm 0; vertical-align: top;"
    " font-weight: normal; color: #333; white-space: nowrap; }\n"
    ".identity td { padding: 0.4mm 0; }\n"
    ".state-IN-DOUBT, .state-FAILED { color: #b00000; font-weight: bold; }\n"
    ".state-PASSED { color: #1a7f37; font-weight: bold; }\n"
    ".side { margin-top: 6mm; break-inside: avoid; page-break-inside: avoid; }\n"
    ".chart { break-inside: avoid; page-break-inside: avoid; margin: 1mm 0; }\n"
    ".chart svg { display: block; }\n"
    ".key { font-size: 9pt; margin: 1mm 0 2mm 0; }\n"
    ".key span { margin-right: 5mm; white-space: nowrap; }\n"
    ".tests { width: 100%; font-size: 9pt; }\n"
    ".tests thead { display: table-header-group; }\n"
    ".tests tbody { break-inside: avoid; page-break-inside: avoid; }\n"
    ".tests th, .tests td { border: 0.5pt solid #888; padding: 0.6mm 1mm; vertical-align: top;"
    " text-align: left; }\n"
    ".tests th { background: #eee; }\n"
    ".tests td.n { text-align: right; white-space: nowrap; }\n"
    ".tests .t { white-space: nowrap; }\n"
    ".tests tr.instruments td { border-top: hidden; padding-top: 0; }\n"
    ".tests tbody.voided td { text-decoration: line-through; color: #555; }\n"
    ".tests tbody.voided td.note { text-decoration: none; }\n"
    ".tests td.note { min-width: 22mm; }\n"
    ".doubt { color: #b00000; font-weight: bold; }\n"
    ".none { font-style: italic; }\n"
    ".signatures { margin-top: 8mm; width: 100%; break-inside: avoid; page-break-inside: avoid; }\n"
    ".signatures th { text-align: left; font-weight: normal; padding: 0 3mm 0 0; width: 24mm; }\n"
    ".signatures td { border-bottom: 0.75pt solid #000; height: 10mm; vertical-align: bottom;"
    " font-size: 9pt; color: #555; padding-right: 4mm; }\n"
    "</style>\n";

// Distinct names in the order they were first met.
struct names_t {
  char text[NAMES_MAX][264];
  std::size_t count;
  bool more;
};
void add_name(names_t* names, const char* name) {
  if (name[0] == '\0') return;
  for (std::size_t i = 0; i < names->count; i++)
    if (std::strcmp(names->text[i], name) == 0) return;
  if (names->count == NAMES_MAX) {
    names->more = true;
    return;
  }
  (void)std::snprintf(names->text[names->count++], sizeof names->text[0], "%s", name);
}
void write_names(const html_t& page, const names_t& names) {
  for (std::size_t i = 0; i < names.count; i++) {
    if (i > 0) page.raw(", ");
    page.text(names.text[i]);
  }
  if (names.more) page.raw(", and more");
  if (names.count == 0) page.raw("(none recorded)");
}

// A unit's or a side's state, in the colour of its class ("IN DOUBT" has
// the class state-IN-DOUBT).
void write_state(const html_t& page, const char* state) {
  page.raw("<span class=\"state-");
  for (const char* c = state; *c != '\0'; c++) page.raw(*c == ' ' ? "-" : c, 1);
  page.raw("\">");
  page.text(state);
  page.raw("</span>");
}

// The unit's identity, as its rows name it.
struct identity_t {
  char unit[256], part_number[128], serial[NAME_LENGTH_MAX + 1];
  names_t work_orders, stations, operators;
  // "TR-" and the SHA-256 of the unit's rows' bytes in the order of the
  // file (digest_text.h): the same rows give the same number.
  char document[DOCUMENT_NUMBER_SIZE];
};

// Reads the unit's rows once: their bytes into the document number, their
// work orders, stations and operators; false when a row cannot be read.
bool read_identity(report_t* r, identity_t* id) {
  sha256_t hash;
  sha256_start(&hash);
  bool read = true;
  const std::size_t shown = r->row_count < ROWS_MAX ? r->row_count : ROWS_MAX;
  for (std::size_t i = 0; i < shown && read; i++) {
    read = read_line(r, r->rows[i].offset);
    sha256_add(&hash, r->line, r->line_length);
    char text[128], name[128];
    if (i == 0) {
      (void)text_of(field(*r, COLUMN_UNIT), id->unit);
      (void)text_of(field(*r, COLUMN_PART_NUMBER), id->part_number);
    }
    add_name(&id->work_orders, text_of(field(*r, COLUMN_WORK_ORDER), text));
    add_name(&id->stations, text_of(field(*r, COLUMN_STATION), text));
    const csv_field_t operator_id = field(*r, COLUMN_OPERATOR_ID);
    if (operator_id.length > 0) {
      char who[2 * sizeof name + 4];
      (void)std::snprintf(who, sizeof who, "%s (%s)", text_of(field(*r, COLUMN_OPERATOR), name),
                          text_of(operator_id, text));
      add_name(&id->operators, who);
    } else {
      add_name(&id->operators, text_of(field(*r, COLUMN_OPERATOR), name));
    }
  }
  char hex[SHA256_HEX_SIZE];
  sha256_finish(&hash, hex);
  document_number("TR", hex, id->document);
  return read;
}

// The findings at the unit's rows, in full, in red: above everything else.
void write_findings(const html_t& page, const report_t& r) {
  if (r.finding_count == 0) return;
  page.raw("<div class=\"findings\">\n<h2>");
  page.whole(r.finding_count);
  page.raw(r.finding_count == 1 ? " finding" : " findings");
  page.raw(" at this unit's rows, which --check names with the same words</h2>\n<ul>\n");
  const std::size_t shown = r.finding_count < FINDINGS_MAX ? r.finding_count : FINDINGS_MAX;
  for (std::size_t i = 0; i < shown; i++) {
    page.raw("<li>line ");
    page.whole(r.findings[i].line);
    page.raw(": ");
    page.text(r.findings[i].text);
    page.raw(" (");
    page.raw(FINDING_CODES[r.findings[i].code]);
    page.raw(")</li>\n");
  }
  if (shown < r.finding_count) {
    page.raw("<li>and ");
    page.whole(r.finding_count - shown);
    page.raw(" more: run --check on the record for every one</li>\n");
  }
  page.raw("</ul>\n</div>\n");
}

// The header: the unit and what identifies the page.
void write_identity(const html_t& page, const identity_t& id, const char* state,
                    const char* version, const char* digest, bool sealed_check) {
  page.raw("<h1>Airflow pressure-drop test report</h1>\n<table class=\"identity\">\n");
  const auto row = [&page](const char* name) {
    page.raw("<tr><th>");
    page.raw(name);
    page.raw("</th><td>");
  };
  row("Unit");
  page.text(id.unit);
  row("Part number");
  page.text(id.part_number);
  row("Serial number");
  page.text(id.serial);
  row("Work orders");
  write_names(page, id.work_orders);
  row("Stations");
  write_names(page, id.stations);
  row("Operators");
  write_names(page, id.operators);
  row("State");
  write_state(page, state);
  page.raw(" (as --check judges the unit's rows)");
  row("Made by");
  page.raw("heat_exchander_airflow_pressure_drop ");
  page.text(version);
  row("Catalogue sha256");
  char grouped[GROUPED_DIGEST_SIZE];
  grouped_digest(digest, grouped);
  page.raw(grouped);
  row("Seals");
  page.raw(sealed_check ? "verified against the key register" : "seals not verified");
  row("Document number");
  page.raw(id.document);
  page.raw("</td></tr>\n</table>\n");
}

// ---- A side's chart

// The chart's frame inside its SVG drawing, in CSS pixels (96 to the inch).
constexpr double SVG_WIDTH = 640, SVG_HEIGHT = 310;
constexpr double FRAME_LEFT = 72, FRAME_TOP = 12, FRAME_WIDTH = 552, FRAME_HEIGHT = 250;
constexpr double MARK = 7;  // the largest mark's reach from its centre, its outline too

// A test as a point of its side's chart.
struct point_t {
  double airflow, judged;
  record_result_t result;  // as this build judges it
  bool voided;
};

// The x and y of a point of the chart, in the drawing's pixels; a value
// that is not positive is put at the frame's low edge.
double x_of(const limit_chart_t& chart, double airflow) {
  return FRAME_LEFT + (airflow > 0 ? chart_place(chart.airflow_axis, airflow) : 0.0) * FRAME_WIDTH;
}
double y_of(const limit_chart_t& chart, double pressure) {
  return FRAME_TOP + FRAME_HEIGHT -
         (pressure > 0 ? chart_place(chart.pressure_axis, pressure) : 0.0) * FRAME_HEIGHT;
}

// A coordinate of the drawing, to the hundredth of a pixel.
void coordinate(const html_t& page, double value) { page.fixed(value, 2); }

// The start of a rectangle of the drawing, its class where it has one; its
// other attributes and its end follow.
void rectangle(const html_t& page, const char* css_class, double x, double y, double width,
               double height) {
  page.raw("<rect");
  if (css_class != nullptr) {
    page.raw(" class=\"");
    page.raw(css_class);
    page.raw("\"");
  }
  page.raw(" x=\"");
  coordinate(page, x);
  page.raw("\" y=\"");
  coordinate(page, y);
  page.raw("\" width=\"");
  coordinate(page, width);
  page.raw("\" height=\"");
  coordinate(page, height);
  page.raw("\"");
}

// The shortest text of a tic's value (0.03, 500).
void tic(const html_t& page, double value) {
  char text[SHORTEST_TEXT_MAX];
  page.raw(text, format_shortest(text, value));
}

// The grid and the tics' labels of both axes.
void write_grid(const html_t& page, const limit_chart_t& chart) {
  chart_tic_t tics[CHART_TICS_MAX];
  for (int axis = 0; axis < 2; axis++) {
    const bool x_axis = axis == 0;
    const std::size_t count = chart_tics(x_axis ? chart.airflow_axis : chart.pressure_axis, tics);
    for (std::size_t i = 0; i < count; i++) {
      const double at = x_axis ? x_of(chart, tics[i].value) : y_of(chart, tics[i].value);
      page.raw("<line x1=\"");
      coordinate(page, x_axis ? at : FRAME_LEFT);
      page.raw("\" y1=\"");
      coordinate(page, x_axis ? FRAME_TOP : at);
      page.raw("\" x2=\"");
      coordinate(page, x_axis ? at : FRAME_LEFT + FRAME_WIDTH);
      page.raw("\" y2=\"");
      coordinate(page, x_axis ? FRAME_TOP + FRAME_HEIGHT : at);
      page.raw(tics[i].decade     ? "\" stroke=\"#606060\" stroke-width=\"1.2\"/>\n"
               : tics[i].labelled ? "\" stroke=\"#a8a8a8\" stroke-width=\"0.8\"/>\n"
                                  : "\" stroke=\"#dcdcdc\" stroke-width=\"0.6\"/>\n");
      if (!tics[i].labelled) continue;
      page.raw(x_axis ? "<text text-anchor=\"middle\" x=\"" : "<text text-anchor=\"end\" x=\"");
      coordinate(page, x_axis ? at : FRAME_LEFT - 5);
      page.raw("\" y=\"");
      coordinate(page, x_axis ? FRAME_TOP + FRAME_HEIGHT + 15 : at + 4);
      page.raw("\">");
      tic(page, tics[i].value);
      page.raw("</text>\n");
    }
  }
}

// A test's mark: PASSED a circle, FAILED a triangle, each in its colour
// with a black outline (told apart in black and white too); a test a VOID
// took back hollow and crossed out.
void write_point(const html_t& page, const limit_chart_t& chart, const point_t& point) {
  const double x = x_of(chart, point.airflow), y = y_of(chart, point.judged);
  const bool passed = point.result == RESULT_PASSED;
  const char* fill = point.voided ? "#ffffff" : passed ? PASSED_COLOUR : FAILED_COLOUR;
  if (passed) {
    page.raw("<circle cx=\"");
    coordinate(page, x);
    page.raw("\" cy=\"");
    coordinate(page, y);
    page.raw("\" r=\"5.5\"");
  } else {
    page.raw("<polygon points=\"");
    coordinate(page, x);
    page.raw(",");
    coordinate(page, y - 6.5);
    page.raw(" ");
    coordinate(page, x - 6);
    page.raw(",");
    coordinate(page, y + 4.5);
    page.raw(" ");
    coordinate(page, x + 6);
    page.raw(",");
    coordinate(page, y + 4.5);
    page.raw("\"");
  }
  page.raw(" fill=\"");
  page.raw(fill);
  page.raw("\" stroke=\"#000000\" stroke-width=\"1\"/>\n");
  if (!point.voided) return;
  for (const double d : {1.0, -1.0}) {
    page.raw("<line x1=\"");
    coordinate(page, x - 7);
    page.raw("\" y1=\"");
    coordinate(page, y - 7 * d);
    page.raw("\" x2=\"");
    coordinate(page, x + 7);
    page.raw("\" y2=\"");
    coordinate(page, y + 7 * d);
    page.raw("\" stroke=\"#000000\" stroke-width=\"1.5\"/>\n");
  }
}

// The side's chart: the band of accepted readings, the grid, the curve and
// its anchors, and every test's point; the frame's place and its axes'
// ends stated on the frame itself, for whoever measures the drawing.
void write_chart(const html_t& page, const air_passage_data_t& side, const point_t* points,
                 std::size_t count) {
  static chart_sample_t also[ROWS_MAX];
  for (std::size_t i = 0; i < count; i++) also[i] = {points[i].airflow, points[i].judged};
  static limit_chart_t chart;
  limit_chart_of(side, chart_frame_t{FRAME_WIDTH, FRAME_HEIGHT, MARK}, also, count, &chart);
  page.raw("<div class=\"chart\"><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
  page.whole(static_cast<uint64_t>(SVG_WIDTH));
  page.raw("\" height=\"");
  page.whole(static_cast<uint64_t>(SVG_HEIGHT));
  page.raw("\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"12\">\n");
  rectangle(page, "frame", FRAME_LEFT, FRAME_TOP, FRAME_WIDTH, FRAME_HEIGHT);
  page.raw(" data-airflow-axis=\"");
  tic(page, chart.airflow_axis.low);
  page.raw(" ");
  tic(page, chart.airflow_axis.high);
  page.raw("\" data-pressure-axis=\"");
  tic(page, chart.pressure_axis.low);
  page.raw(" ");
  tic(page, chart.pressure_axis.high);
  page.raw("\" fill=\"#ffffff\"/>\n");
  // The accepted readings: the static inlet pressures over the airflows.
  const double band_left = x_of(chart, chart.accepted_airflow.low);
  const double band_top = y_of(chart, chart.accepted_pressure.high);
  rectangle(page, nullptr, band_left, band_top,
            x_of(chart, chart.accepted_airflow.high) - band_left,
            y_of(chart, chart.accepted_pressure.low) - band_top);
  page.raw(" fill=\"");
  page.raw(BAND_COLOUR);
  page.raw("\"/>\n");
  write_grid(page, chart);
  page.raw("<polyline fill=\"none\" stroke=\"");
  page.raw(CURVE_COLOUR);
  page.raw("\" stroke-width=\"2\" points=\"");
  for (std::size_t i = 0; i < chart.sample_count; i++) {
    if (i > 0) page.raw(" ");
    coordinate(page, x_of(chart, chart.samples[i].airflow));
    page.raw(",");
    coordinate(page, y_of(chart, chart.samples[i].limit));
  }
  page.raw("\"/>\n");
  for (std::size_t i = 0; i < side.anchors_data_size; i++) {
    page.raw("<circle cx=\"");
    coordinate(page, x_of(chart, side.air_passage_anchors[i].airflow));
    page.raw("\" cy=\"");
    coordinate(page, y_of(chart, side.air_passage_anchors[i].pressure));
    page.raw("\" r=\"3.5\" fill=\"#ffffff\" stroke=\"");
    page.raw(CURVE_COLOUR);
    page.raw("\" stroke-width=\"1.5\"/>\n");
  }
  for (std::size_t i = 0; i < count; i++) write_point(page, chart, points[i]);
  rectangle(page, nullptr, FRAME_LEFT, FRAME_TOP, FRAME_WIDTH, FRAME_HEIGHT);
  page.raw(" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n");
  page.raw("<text text-anchor=\"middle\" x=\"");
  coordinate(page, FRAME_LEFT + FRAME_WIDTH / 2);
  page.raw("\" y=\"");
  coordinate(page, SVG_HEIGHT - 10);
  page.raw("\">Airflow (LB/MIN)</text>\n<text text-anchor=\"middle\" transform=\"translate(16,");
  coordinate(page, FRAME_TOP + FRAME_HEIGHT / 2);
  page.raw(") rotate(-90)\">Pressure (");
  page.raw(pressure_unit_name(side.airflow_pressure_unit));
  page.raw(")</text>\n</svg></div>\n");
  page.raw(
      "<div class=\"key\"><span><svg width=\"22\" height=\"10\"><line x1=\"0\" y1=\"5\" x2=\"22\" "
      "y2=\"5\" stroke=\"");
  page.raw(CURVE_COLOUR);
  page.raw(
      "\" stroke-width=\"2\"/></svg> Max allowed pressure drop, as the program works it out"
      " (open circles: the catalogue's anchors)</span><span><svg width=\"22\" height=\"10\">"
      "<rect width=\"22\" height=\"10\" fill=\"");
  page.raw(BAND_COLOUR);
  page.raw("\"/></svg> Accepted airflows and static inlet pressures, ");
  tic(page, first_airflow(side));
  page.raw(" to ");
  tic(page, last_airflow(side));
  page.raw(" LB/MIN, ");
  tic(page, side.min_airflow_pressure);
  page.raw(" to ");
  tic(page, side.max_airflow_pressure);
  page.raw(" ");
  page.raw(pressure_unit_name(side.airflow_pressure_unit));
  page.raw(
      "</span><span><svg width=\"14\" height=\"14\"><circle cx=\"7\" cy=\"7\" r=\"5.5\" "
      "fill=\"");
  page.raw(PASSED_COLOUR);
  page.raw(
      "\" stroke=\"#000000\"/></svg> PASSED</span><span><svg width=\"14\" height=\"14\">"
      "<polygon points=\"7,1 1,12 13,12\" fill=\"");
  page.raw(FAILED_COLOUR);
  page.raw(
      "\" stroke=\"#000000\"/></svg> FAILED</span><span><svg width=\"16\" height=\"16\">"
      "<circle cx=\"8\" cy=\"8\" r=\"5.5\" fill=\"#ffffff\" stroke=\"#000000\"/><line x1=\"1\" "
      "y1=\"1\" x2=\"15\" y2=\"15\" stroke=\"#000000\" stroke-width=\"1.5\"/><line x1=\"1\" "
      "y1=\"15\" x2=\"15\" y2=\"1\" stroke=\"#000000\" stroke-width=\"1.5\"/></svg> taken back "
      "by a VOID</span> Each test at its airflow and judged pressure"
      "</div>\n");
}

// ---- A side's table

// The pressure a row was judged at: the corrected one on a side that
// corrects, the static inlet pressure otherwise; false when it has none.
bool judged_pressure(const report_t& r, double* judged) {
  const bool corrected = record_field_is(field(r, COLUMN_DENSITY_CORRECTED), yes_no_name(true));
  return record_number_of(
      field(r, corrected ? COLUMN_CORRECTED_PRESSURE : COLUMN_STATIC_INLET_PRESSURE), judged);
}

// What the table says of a VOID that took a row back: the VOID's line and
// reason.
struct taken_back_t {
  uint64_t line;
  char reason[256];
};

// A reading with its unit, on a line of its own, where the row holds it.
void reading(const html_t& page, const csv_field_t& value, const char* unit, bool first = false) {
  if (value.length == 0) return;
  if (!first) page.raw("<br>");
  page.text(value);
  page.raw(" ");
  page.raw(unit);
}

// One test's rows of the table, from the record's row read last: where
// and by whom, what was read, what it was judged at against what limit and
// how far from it, the verdict with what else the row says of it; under
// them, across the table, the instruments that read it. An instrument's
// name may be as long as any name (40 characters): in a column of their
// own, four of them push the table past the paper's edge, and a browser
// then shrinks the whole page to fit it, its text below 9 pt.
void write_test_row(const html_t& page, const report_t& r, const ledger_row_view_t& row,
                    const taken_back_t* voided_by) {
  page.raw(row.voided ? "<tbody class=\"voided\"><tr>" : "<tbody><tr>");
  page.raw("<td class=\"n\">");
  page.whole(row.line);
  page.raw("</td><td class=\"t\">");
  const csv_field_t recorded = field(r, COLUMN_RECORDED_AT);
  if (recorded.length == TIME_TEXT_SIZE - 1) {
    page.text(recorded.text, DAY_TEXT_LENGTH);
    page.raw("<br>");
    page.text(recorded.text + DAY_TEXT_LENGTH + 1, 8);
    page.raw("<br>");
    page.text(recorded.text + DAY_TEXT_LENGTH + 9, 6);
  } else {
    page.text(recorded);
  }
  page.raw("</td><td>");
  page.text(field(r, COLUMN_STATION));
  page.raw("<br>");
  page.text(field(r, COLUMN_OPERATOR));
  if (field(r, COLUMN_OPERATOR_ID).length > 0) {
    page.raw(" (");
    page.text(field(r, COLUMN_OPERATOR_ID));
    page.raw(")");
  }
  if (field(r, COLUMN_WORK_ORDER).length > 0) {
    page.raw("<br>");
    page.text(field(r, COLUMN_WORK_ORDER));
  }
  page.raw("</td><td class=\"n\">");
  const csv_field_t unit = field(r, COLUMN_PRESSURE_UNIT);
  char unit_text[8];
  reading(page, field(r, COLUMN_AIRFLOW), "LB/MIN", true);
  reading(page, field(r, COLUMN_STATIC_INLET_PRESSURE), text_of(unit, unit_text));
  reading(page, field(r, COLUMN_BAROMETRIC_PRESSURE), "MBAR");
  reading(page, field(r, COLUMN_AIR_TEMPERATURE), "C");
  double judged = 0, limit = 0;
  const bool judgeable = (row.judged == RESULT_PASSED || row.judged == RESULT_FAILED) &&
                         judged_pressure(r, &judged) &&
                         record_number_of(field(r, COLUMN_LIMIT), &limit);
  page.raw("</td><td class=\"n\">");
  if (judgeable) page.fixed(judged, 4);
  page.raw("</td><td class=\"n\">");
  if (judgeable) page.fixed(limit, 4);
  page.raw("</td><td class=\"n\">");
  if (judgeable && limit > 0) {
    page.signed_fixed(limit - judged, 4);
    page.raw("<br>");
    page.signed_fixed((limit - judged) / limit * 100, 1);
    page.raw(" %");
  }
  page.raw("</td><td class=\"note\">");
  if (row.doubt) page.raw("<span class=\"doubt\">IN DOUBT</span><br>");
  page.raw(result_name(row.judged));
  if (row.judged != row.recorded) {
    page.raw(" (recorded ");
    page.raw(result_name(row.recorded));
    page.raw(")");
  }
  if (field(r, COLUMN_ABORTED_BY).length > 0) {
    page.raw("<br>aborted: ");
    page.text(field(r, COLUMN_ABORTED_BY));
  }
  if (field(r, COLUMN_REASON).length > 0) {
    page.raw("<br>re-test: ");
    page.text(field(r, COLUMN_REASON));
  }
  if (voided_by != nullptr) {
    page.raw("<br>taken back by the VOID at line ");
    page.whole(voided_by->line);
    page.raw(": ");
    page.text(voided_by->reason);
  }
  page.raw("</td></tr>");
  bool any = false;
  for (const record_column_t column :
       {COLUMN_AIRFLOW_INSTRUMENT, COLUMN_STATIC_INLET_PRESSURE_INSTRUMENT,
        COLUMN_BAROMETRIC_PRESSURE_INSTRUMENT, COLUMN_AIR_TEMPERATURE_INSTRUMENT}) {
    const csv_field_t id = field(r, column);
    if (id.length == 0) continue;
    page.raw(any ? "; " : "<tr class=\"instruments\"><td colspan=\"8\">Instruments: ");
    any = true;
    page.text(id);
    page.raw(" <span class=\"t\">due ");
    page.text(field(r, static_cast<record_column_t>(column + 1)));
    page.raw("</span>");
  }
  if (any) page.raw("</td></tr>");
  page.raw("</tbody>\n");
}

// The table's head, which a page it goes on to repeats.
void write_table_head(const html_t& page, const char* unit) {
  page.raw(
      "<table class=\"tests\"><thead><tr><th>Line</th><th>Recorded</th>"
      "<th>Station, operator, work order</th><th>Readings</th><th>Judged (");
  page.raw(unit);
  page.raw(")</th><th>Limit (");
  page.raw(unit);
  page.raw(")</th><th>Margin</th><th>Result</th></tr></thead>\n");
}

// The VOID that took the row back, among the unit's VOIDs, or nullptr.
const taken_back_t* voided_by(const taken_back_t* voids,
                              const char (*voided_chains)[SHA256_HEX_SIZE], std::size_t count,
                              const csv_field_t& chain) {
  for (std::size_t i = 0; i < count; i++)
    if (record_field_is(chain, voided_chains[i])) return &voids[i];
  return nullptr;
}

// One side: its heading with its state, its chart and its table.
struct side_context_t {
  const html_t* page;
  report_t* r;
  const catalogue_index_t* catalogue;
  const identity_t* id;
  const taken_back_t* voids;
  const char (*voided_chains)[SHA256_HEX_SIZE];
  std::size_t void_count;
  bool read;  // every row could be read again
};

void write_side(void* context, const ledger_side_t& side) {
  auto* c = static_cast<side_context_t*>(context);
  const html_t& page = *c->page;
  report_t& r = *c->r;
  page.raw("<section class=\"side\">\n<h2>");
  page.text(side.name);
  page.raw(": ");
  write_state(page, side.state);
  page.raw("</h2>\n<p>");
  if (side.latest_line == 0) {
    page.raw("<span class=\"none\">No test of this side in the record.</span>");
  } else {
    page.raw("Latest test at line ");
    page.whole(side.latest_line);
    page.raw("; ");
    page.whole(side.tests);
    page.raw(side.tests == 1 ? " test" : " tests");
    if (side.first_failed != 0) {
      page.raw(", the first FAILED at line ");
      page.whole(side.first_failed);
    }
    page.raw(".");
  }
  page.raw("</p>\n");
  // The side's tests, with their points where a verdict judged them.
  static point_t points[ROWS_MAX];
  std::size_t point_count = 0;
  const std::size_t shown = r.row_count < ROWS_MAX ? r.row_count : ROWS_MAX;
  const air_passage_data_t* data = nullptr;
  for (std::size_t i = 0; i < shown; i++) {
    const ledger_row_view_t& row = r.rows[i];
    if (row.is_void || std::strcmp(row.side, side.name) != 0) continue;
    if (!read_line(&r, row.offset)) {
      c->read = false;
      continue;
    }
    if (data == nullptr)
      data = audit_side_of(*c->catalogue, field(r, COLUMN_UNIT), field(r, COLUMN_PART_NUMBER),
                           field(r, COLUMN_SIDE));
    double airflow = 0, judged = 0;
    if ((row.judged == RESULT_PASSED || row.judged == RESULT_FAILED) &&
        record_number_of(field(r, COLUMN_AIRFLOW), &airflow) && judged_pressure(r, &judged))
      points[point_count++] = {airflow, judged, row.judged, row.voided};
  }
  if (data == nullptr) {
    // An untested side: the catalogue's own, found by the unit's names.
    const csv_field_t unit = {c->id->unit, std::strlen(c->id->unit)};
    const csv_field_t part = {c->id->part_number, std::strlen(c->id->part_number)};
    const csv_field_t name = {side.name, std::strlen(side.name)};
    data = audit_side_of(*c->catalogue, unit, part, name);
  }
  if (data != nullptr)
    write_chart(page, *data, points, point_count);
  else
    page.raw("<p class=\"none\">This build's catalogue has no such side: no chart.</p>\n");
  if (side.latest_line != 0) {
    write_table_head(page, data != nullptr ? pressure_unit_name(data->airflow_pressure_unit) : "");
    for (std::size_t i = 0; i < shown; i++) {
      const ledger_row_view_t& row = r.rows[i];
      if (row.is_void || std::strcmp(row.side, side.name) != 0) continue;
      if (!read_line(&r, row.offset)) {
        c->read = false;
        continue;
      }
      write_test_row(page, r, row,
                     row.voided ? voided_by(c->voids, c->voided_chains, c->void_count,
                                            field(r, COLUMN_CHAIN_SHA256))
                                : nullptr);
    }
    page.raw("</table>\n");
  }
  page.raw("</section>\n");
}

// The lines to sign.
void write_signatures(const html_t& page) {
  page.raw("<table class=\"signatures\">\n");
  for (const char* role : {"Tested by", "Inspected by"}) {
    page.raw("<tr><th>");
    page.raw(role);
    page.raw("</th><td>Name</td><td>Signature</td><td>Date</td></tr>\n");
  }
  page.raw("</table>\n");
}

// Refuses the report with the reason.
int refuse(record_reason_t* reason, const char* format, const char* a, const char* b = "",
           const char* c = "") {
  (void)std::snprintf(*reason, sizeof *reason, format, a, b, c);
  return REPORT_REFUSED;
}

// The unit of the request among the serial number's, or LEDGER_NONE with
// the reason.
uint32_t chosen_unit(const report_request_t& request, const char* serial, record_reason_t* reason) {
  uint32_t units[8];
  const std::size_t count = ledger_units_of(serial, units, 8);
  if (count == 0) {
    (void)refuse(reason, "%s has no row of serial number %s", request.record, serial);
    return LEDGER_NONE;
  }
  if (request.part_number != nullptr) {
    for (std::size_t i = 0; i < count && i < 8; i++)
      if (std::strcmp(ledger_part_number(units[i]), request.part_number) == 0) return units[i];
    (void)refuse(reason, "%s has no row of serial number %s under part number %s", request.record,
                 serial, request.part_number);
    return LEDGER_NONE;
  }
  if (count == 1) return units[0];
  char parts[256] = "";
  for (std::size_t i = 0; i < count && i < 8; i++) {
    const std::size_t used = std::strlen(parts);
    (void)std::snprintf(parts + used, sizeof parts - used, "%s%s", i > 0 ? ", " : "",
                        ledger_part_number(units[i]));
  }
  (void)refuse(reason,
               "serial number %s is tested under part numbers %s: name one with --part-number",
               serial, parts);
  return LEDGER_NONE;
}

}  // namespace

int report_write(const report_request_t& request, const catalogue_index_t& catalogue,
                 const char* version, const char* digest, const byte_sink_t& out,
                 record_reason_t* reason) {
  static identity_t id;
  id = identity_t{};
  const std::size_t serial_length = std::strlen(request.serial);
  if (!is_accepted_name(request.serial, serial_length))
    return refuse(reason, "%s is not a serial number as the name rule has it", request.serial);
  std::memcpy(id.serial, request.serial, serial_length + 1);
  fold_to_capitals(id.serial, serial_length);

  report.finding_count = 0;
  const audit_focus_t focus = {id.serial, {keep_finding, &report}};
  const audit_options_t options = {request.keys, nullptr, &focus};
  if (audit_record(request.record, catalogue, digest, options, reason) == AUDIT_NOT_A_RECORD)
    return REPORT_REFUSED;
  const uint32_t unit = chosen_unit(request, id.serial, reason);
  if (unit == LEDGER_NONE) return REPORT_REFUSED;
  // The findings of the serial number's rows are the unit's, but those at
  // the rows of the same serial number under another part number, which
  // are another unit's (a torn line or a row of too few fields names no
  // part number: it stays).
  uint32_t units[8];
  const std::size_t unit_count = ledger_units_of(id.serial, units, 8);
  std::size_t kept = 0;
  const std::size_t finding_count =
      report.finding_count < FINDINGS_MAX ? report.finding_count : FINDINGS_MAX;
  for (std::size_t u = 0; u < unit_count && u < 8; u++) {
    if (units[u] == unit) continue;
    report.row_count = ledger_rows_of(units[u], report.rows, ROWS_MAX);
    for (std::size_t k = 0; k < report.row_count && k < ROWS_MAX; k++)
      for (std::size_t i = 0; i < finding_count; i++)
        if (report.findings[i].line == report.rows[k].line) report.findings[i].line = 0;
  }
  for (std::size_t i = 0; i < finding_count; i++)
    if (report.findings[i].line != 0) report.findings[kept++] = report.findings[i];
  report.finding_count = kept + (report.finding_count - finding_count);
  report.row_count = ledger_rows_of(unit, report.rows, ROWS_MAX);
  const std::size_t shown = report.row_count < ROWS_MAX ? report.row_count : ROWS_MAX;

  if (!host_open_to_read(&report.file, request.record))
    return refuse(reason, "cannot open %s again", request.record);
  // The format, from the header.
  bool read = read_line(&report, 0);
  bool rewritten = false;
  static char header_storage[ROW_TEXT_MAX];
  std::size_t header_length = report.line_length;
  while (header_length > 0 &&
         (report.line[header_length - 1] == '\n' || report.line[header_length - 1] == '\r'))
    header_length--;
  read = read && record_header_format(report.line, header_length, header_storage, &report.format,
                                      &rewritten);
  read = read && read_identity(&report, &id);
  // The unit's VOIDs: the chain of the row each took back, its line and reason.
  static taken_back_t voids[ROWS_MAX];
  static char voided_chains[ROWS_MAX][SHA256_HEX_SIZE];
  std::size_t void_count = 0;
  for (std::size_t i = 0; i < shown && read; i++) {
    if (!report.rows[i].is_void || !read_line(&report, report.rows[i].offset)) continue;
    voids[void_count].line = report.rows[i].line;
    (void)text_of(field(report, COLUMN_REASON), voids[void_count].reason);
    (void)text_of(field(report, COLUMN_REFERS_TO), voided_chains[void_count]);
    void_count++;
  }
  if (!read) {
    (void)host_close(&report.file);
    return refuse(reason, "cannot read %s again", request.record);
  }

  const html_t page{out};
  page.raw(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"us-ascii\">\n<title>"
      "Test report, serial number ");
  page.text(id.serial);
  page.raw(", part number ");
  page.text(id.part_number);
  page.raw("</title>\n");
  page.raw(PAGE_STYLE_START);
  page.raw("Test report ");
  page.raw(id.document);
  page.raw(", serial number ");
  page.text(id.serial);  // a name by the name rule: nothing that a CSS string must escape
  page.raw(PAGE_STYLE_END);
  page.raw(STYLE);
  page.raw("</head>\n<body>\n");
  write_findings(page, report);
  write_identity(page, id, ledger_state(catalogue, unit), version, digest, audit_seals_verified());
  side_context_t context{&page, &report, &catalogue, &id, voids, voided_chains, void_count, true};
  ledger_sides(catalogue, unit, write_side, &context);
  if (report.row_count > ROWS_MAX) {
    page.raw("<p class=\"doubt\">The unit has ");
    page.whole(report.row_count);
    page.raw(" rows; the page shows the first ");
    page.whole(ROWS_MAX);
    page.raw(".</p>\n");
  }
  write_signatures(page);
  page.raw("</body>\n</html>\n");
  (void)host_close(&report.file);
  if (!context.read) return refuse(reason, "cannot read %s again", request.record);
  return REPORT_WRITTEN;
}

void report_file_name(const char* serial, const char* part_number, char (&name)[REPORT_NAME_SIZE]) {
  std::size_t n = 0;
  const auto add = [&name, &n](const char* text) {
    for (const char* c = text; *c != '\0' && n + 4 < REPORT_NAME_SIZE - 6; c++) {
      const auto b = static_cast<unsigned char>(*c);
      const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                         (b >= '0' && b <= '9') || b == '-' || b == '.';
      if (plain) {
        name[n++] = static_cast<char>(b);
        continue;
      }
      static constexpr char HEX[] = "0123456789ABCDEF";
      name[n++] = '%';
      name[n++] = HEX[b >> 4];
      name[n++] = HEX[b & 15];
    }
  };
  add(serial);
  name[n++] = '_';
  add(part_number);
  std::memcpy(name + n, ".html", 6);
  // Windows takes a name whose part before its first dot is a device's for
  // that device, whatever follows.
  std::size_t stem = 0;
  while (name[stem] != '\0' && name[stem] != '.' && name[stem] != '_') stem++;
  char upper[8] = "";
  const bool short_enough = stem <= 4;
  if (short_enough) {
    std::memcpy(upper, name, stem);
    fold_to_capitals(upper, stem);
  }
  bool device = false;
  if (short_enough) {
    upper[stem] = '\0';
    for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
      device = device || std::strcmp(upper, reserved) == 0;
    if (stem == 4 && (std::strncmp(upper, "COM", 3) == 0 || std::strncmp(upper, "LPT", 3) == 0) &&
        upper[3] >= '0' && upper[3] <= '9')
      device = true;
  }
  if (device) {
    std::memmove(name + 1, name, std::strlen(name) + 1);
    name[0] = '_';
  }
}
