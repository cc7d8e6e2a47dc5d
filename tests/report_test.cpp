// Tests of --report, a unit's test report, on a record that bench runs of
// the program wrote: what it refuses; a page that is plain ASCII, fetches
// nothing and is numbered from the unit's rows alone; the findings, the
// identity and the sides as --check judges them; a browser's print on A4
// and on US Letter, every value there and nothing cut or too small; each
// chart's points and curve where their airflows and pressures put them;
// both builds' pages byte for byte; and a bench's reports folder.
//
// The record is made once per test process by the program itself: a unit
// whose part number has three sides, with a FAILED test and its re-test, a
// test taken back by --void, an ABORTED one, and other units' rows among
// its own. Its instruments have the longest names a bench file takes, so
// that the page's widest columns are held to the paper.
//
// Assumptions: no test runs across midnight. The browser's cases need
// Chromium and poppler-utils, named at build time (REPORT_CHROMIUM and the
// others), and run against the Linux build.
//
// Usage: report_test [gtest flags] PROGRAM [--launcher wine] [--crlf]
// [--partner LINUX_PROGRAM]
#include "vantrel/report.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/evaluate.h"
#include "support/sha256_text.h"
#include "tests/csv_reader.h"
#include "tests/expected_record.h"
#include "tests/png_image.h"
#include "tests/process_test_support.h"
#include "tests/program_under_test.h"
#include "tests/record_rewrite.h"
#include "vantrel/name_rule.h"
#include "vantrel/record_format.h"

namespace {

using process_test::read_file;
using process_test::temp_path;
namespace er = expected_record;
namespace rr = record_rewrite;

const std::string NAME = "heat_exchander_airflow_pressure_drop: ";
const std::string PART_NUMBER = "67200152-00";  // the catalogue's part number of three sides

// ---- The catalogue's places the fixture tests

// A side as its menu offers it.
struct side_place_t {
  int number;  // in the side menu
  const air_passage_data_t* data;
  std::string name, unit;
};

// A part number as the menus reach it, with its sides in menu order.
struct part_place_t {
  int unit_number = 0, part_number_number = 0;
  std::string unit, part_number;
  std::vector<side_place_t> sides;
};

// The part number's place in the program's catalogue, or the first part
// number of the catalogue that is not it.
part_place_t place_of(const std::string& part_number, bool other) {
  part_place_t place;
  for_each_side(program_catalogue, [&](const catalogue_place_t& p) {
    const std::string name = p.part_number->part_number_description;
    if ((name == part_number) == other) return;
    if (place.part_number.empty()) {
      place.unit_number = p.unit_index + 1;
      place.part_number_number = p.part_number_index + 1;
      place.unit = p.unit->heat_exchanger_description;
      place.part_number = name;
    }
    if (place.part_number == name)
      place.sides.push_back({p.side_index + 1, p.side, p.side->air_passage_description,
                             pressure_unit_name(p.side->airflow_pressure_unit)});
  });
  return place;
}

// The answers that pick the part number, a work order and a serial number.
std::string unit_answers(const part_place_t& place, const std::string& work_order,
                         const std::string& serial) {
  return std::to_string(place.unit_number) + "\n" + std::to_string(place.part_number_number) +
         "\n" + work_order + "\n" + serial + "\n";
}

const double BAROMETRIC = 1013, TEMPERATURE = 20;

// The readings of a test of the side that passes or fails with room to
// spare, at an airflow halfway on the log scale through its nth widest
// stretch between two anchors where those readings are accepted: tests at
// different stretches stand apart on the chart, and away from the
// anchors' marks.
std::string readings(const side_place_t& side, std::size_t stretch, bool passes) {
  const air_passage_data_t& s = *side.data;
  std::vector<std::pair<double, double>> stretches;  // log width, airflow halfway
  for (std::size_t i = 0; i + 1 < s.anchors_data_size; i++) {
    const double low = s.air_passage_anchors[i].airflow,
                 high = s.air_passage_anchors[i + 1].airflow;
    stretches.emplace_back(std::log(high / low), std::round(std::sqrt(low * high)));
  }
  std::sort(stretches.rbegin(), stretches.rend());
  for (const auto& [width, airflow] : stretches) {
    const double limit = evaluate(s, airflow, 1.0, BAROMETRIC, TEMPERATURE).limit;
    const double pressure = std::round(limit * (passes ? 0.5 : 1.6) * 1000) / 1000;
    if (pressure < s.min_airflow_pressure || pressure > s.max_airflow_pressure) continue;
    if (stretch-- > 0) continue;
    return typed(airflow) + "\n" + typed(pressure) + "\n" + typed(BAROMETRIC) + "\n" +
           typed(TEMPERATURE) + "\n";
  }
  ADD_FAILURE() << side.name << " has too few stretches for its tests";
  return "";
}

// ---- The bench and its record

// Instruments named as long as a bench file lets them be, each with its
// range and calibration due date.
struct instrument_t {
  const char* id;
  const char* measures;
  const char* unit;
  const char* range;
  const char* due;
};
const instrument_t INSTRUMENTS[] = {
    {"ROSEMOUNT 8800D VORTEX FLOW METER FM-012", "airflow", "LB/MIN", "[0, 600]", "2099-03-31"},
    {"DRUCK DPI 620 PRESSURE CALIBRATOR PK-007", "static_inlet_pressure", "KPA", "[0, 2.5]",
     "2099-01-04"},
    {"DRUCK DPI 620 PRESSURE CALIBRATOR PP-008", "static_inlet_pressure", "PSIG", "[0, 30]",
     "2099-06-30"},
    {"VAISALA PTB330 DIGITAL BAROMETER BA-0002", "barometric_pressure", "MBAR", "[800, 1100]",
     "2099-07-31"},
    {"FLUKE 1524 REFERENCE THERMOMETER TT-0003", "air_temperature", "C", "[-10, 60]", "2099-12-01"},
};

std::string bench_file_text(const std::string& reports = "") {
  std::string text = "bench = 'BENCH-9'\nrecord = 'record.csv'\nkey = 'bench.key'\n";
  if (!reports.empty()) text += "reports = '" + reports + "'\n";
  text +=
      "\n[[operator]]\nid = 'js'\nname = 'Jane Smith'\n"
      "\n[[operator]]\nid = 'mk'\nname = 'Max Kern'\n";
  for (const instrument_t& i : INSTRUMENTS)
    text += std::string("\n[[instrument]]\nid = '") + i.id + "'\nmeasures = '" + i.measures +
            "'\nunit = '" + i.unit + "'\nrange = " + i.range + "\nserial_number = 'S-" +
            std::to_string(&i - INSTRUMENTS) + "'\ncertificate = 'CAL-" +
            std::to_string(&i - INSTRUMENTS) + "'\ncalibration_due = " + i.due + "\n";
  return text;
}

// The record's lines, without their breaks.
std::vector<std::string> lines_in(const std::string& path) { return er::lines_of(read_file(path)); }

// Where the fixture lives: a folder of this test process with the bench's
// file, key file and record, and the key register.
struct fixture_t {
  std::string folder, bench_file, record, keys, key_line;
  part_place_t unit, other;
  std::string serial;              // the unit's, as the record keeps it
  std::vector<std::string> lines;  // the record's lines, without their breaks
};

// The fixture's unit: a serial number that a reports folder's file name
// must escape, work orders and reasons of many words.
const std::string SERIAL = "RX 7/26'B_1";
const std::string WORK_ORDER_1 = "WO 2026-004711 OP 0010 RAM HX OVERHAUL A",
                  WORK_ORDER_2 = "WO 2026-004712 OP 0020";
const std::string RETEST_REASON =
    "seal at the inlet flange replaced and torqued to 12 Nm, see NCR-2026-0457";
const std::string VOID_REASON = "readings typed for the wrong side of the unit";
const std::string ABORTED_REASON = "test again after the duct was refitted";

const fixture_t& fixture() {
  static fixture_t f;
  if (!f.lines.empty()) return f;
  f.unit = place_of(PART_NUMBER, false);
  f.other = place_of(PART_NUMBER, true);
  f.serial = SERIAL;
  if (f.unit.sides.size() != 3 || f.other.sides.empty()) {
    ADD_FAILURE() << "the catalogue has no " << PART_NUMBER << " of three sides";
    return f;
  }
  for (const instrument_t& i : INSTRUMENTS)
    EXPECT_EQ(std::strlen(i.id), NAME_LENGTH_MAX) << "the longest name a bench file takes";
  EXPECT_EQ(WORK_ORDER_1.size(), NAME_LENGTH_MAX);
  f.folder = temp_path("report");
  (void)mkdir(f.folder.c_str(), 0700);
  f.bench_file = f.folder + "/bench.toml";
  f.record = f.folder + "/record.csv";
  f.keys = f.folder + "/keys.csv";
  write_file(f.bench_file, bench_file_text());
  const std::vector<std::string> bench = {"--bench", path_for_program(f.bench_file)};
  std::vector<std::string> key_run = bench;
  key_run.emplace_back("--new-bench-key");
  const finished_run key = run_on(key_run, "");
  EXPECT_EQ(key.end.exit_status, 0) << key.output << key.errors;
  const std::vector<std::string> key_lines = output_lines(key.output);
  f.key_line = key_lines.empty() ? "" : key_lines.back();
  write_file(f.keys, "bench,key_id,first_day,first_day_key,last_day\r\n" + f.key_line + "\r\n");

  const std::vector<side_place_t>& s = f.unit.sides;
  const side_place_t& o = f.other.sides[0];
  const auto side = [](const side_place_t& p) { return std::to_string(p.number) + "\n"; };
  std::vector<std::string> void_run = bench;
  void_run.insert(void_run.end(), {"--void", "5"});
  const std::pair<std::vector<std::string>, std::string> runs[] = {
      {bench, "js\n" + unit_answers(f.unit, WORK_ORDER_1, SERIAL) +  //
                  side(s[0]) + readings(s[0], 0, true) +             // line 2
                  "n\n" + side(s[1]) + readings(s[1], 0, false) +    // line 3
                  "n\n" + side(s[1]) + RETEST_REASON + "\n" +        // line 4, its re-test
                  readings(s[1], 1, true) +                          //
                  "n\n" + side(s[2]) + readings(s[2], 0, true) +     // line 5
                  "r\n" + unit_answers(f.other, "WO-88", "OT-1") +   // line 6, another unit
                  side(o) + readings(o, 0, true) + "q\n"},           //
      {void_run, "js\n" + VOID_REASON + "\ny\n"},                    // line 7, the VOID of 5
      {bench, "mk\n" + unit_answers(f.unit, WORK_ORDER_2, SERIAL) +  //
                  side(s[2]) + readings(s[2], 1, true) +             // line 8
                  "n\n" + side(s[0]) + ABORTED_REASON + "\nq\n"},    // line 9, ABORTED
      {bench, "js\n" + unit_answers(f.other, "WO-89", "OT-2") +      //
                  side(o) + readings(o, 1, true) + "q\n"},           // line 10, another unit
  };
  for (const auto& [arguments, input] : runs) {
    const finished_run run = run_on(arguments, input);
    EXPECT_EQ(run.end.exit_status, 0) << run.output << run.errors;
  }
  f.lines = lines_in(f.record);
  std::vector<std::string> results;
  for (std::size_t line = 2; line <= f.lines.size(); line++)
    results.push_back(rr::fields_of(f.lines[line - 1])[er::RESULT]);
  EXPECT_EQ(results, (std::vector<std::string>{"PASSED", "FAILED", "PASSED", "PASSED", "PASSED",
                                               "VOID", "PASSED", "ABORTED", "PASSED"}))
      << "the record as its runs were typed";
  return f;
}

// Removes the fixture's folder at the end of the test process.
class remove_fixture : public testing::Environment {
  void TearDown() override {
    const std::string folder = temp_path("report");
    for (const char* name : {"bench.toml", "bench.key", "record.csv", "keys.csv"})
      (void)std::remove((folder + "/" + name).c_str());
    (void)rmdir(folder.c_str());
  }
};

// A bench folder of the test's own, with a reports folder, removed when
// the case ends.
class report_bench {
 public:
  report_bench() {
    std::string pattern = temp_path("report_bench_XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no folder " << pattern;
    path_ = pattern;
    (void)mkdir(reports().c_str(), 0700);
    write_file(path_ + "/bench.toml", bench_file_text("reports"));
    const finished_run key =
        run_on({"--bench", path_for_program(path_ + "/bench.toml"), "--new-bench-key"}, "");
    EXPECT_EQ(key.end.exit_status, 0) << key.output << key.errors;
    const std::vector<std::string> key_lines = output_lines(key.output);
    if (!key_lines.empty()) key_line_ = key_lines.back();
  }
  ~report_bench() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  report_bench(const report_bench&) = delete;
  report_bench& operator=(const report_bench&) = delete;

  std::string bench() const { return path_ + "/bench.toml"; }
  std::string record() const { return path_ + "/record.csv"; }
  std::string reports() const { return path_ + "/reports"; }
  // Its key's line of the register, as --new-bench-key printed it.
  const std::string& key_line() const { return key_line_; }
  static std::string report_name() {
    char name[REPORT_NAME_SIZE];
    report_file_name(SERIAL.c_str(), PART_NUMBER.c_str(), name);
    return name;
  }

 private:
  std::string path_, key_line_;
};

// The fields of the record's line (1 the header).
std::vector<std::string> row(const std::vector<std::string>& lines, std::size_t line) {
  return rr::fields_of(lines[line - 1]);
}
std::string field(const std::vector<std::string>& fields, record_column_t column) {
  return er::at(column) < fields.size() ? fields[er::at(column)] : "";
}

// The lines of the unit's rows (1 the header), in the record's order.
std::vector<std::size_t> unit_lines(const std::vector<std::string>& lines,
                                    const std::string& serial, const std::string& part_number) {
  std::vector<std::size_t> found;
  for (std::size_t line = 2; line <= lines.size(); line++) {
    const std::vector<std::string> fields = row(lines, line);
    if (field(fields, COLUMN_SERIAL_NUMBER) == serial &&
        field(fields, COLUMN_PART_NUMBER) == part_number)
      found.push_back(line);
  }
  return found;
}

// The document number of the unit's rows: "TR-" and the first twelve
// hexadecimal digits, in capitals and groups of four, of the SHA-256 of
// the rows' bytes, each line with its CR LF, in the record's order.
std::string document_number(const std::vector<std::string>& lines, const std::string& serial,
                            const std::string& part_number) {
  std::string bytes;
  for (const std::size_t line : unit_lines(lines, serial, part_number))
    bytes += lines[line - 1] + "\r\n";
  const std::string digest = sha256_text(bytes);
  std::string number = "TR";
  for (std::size_t i = 0; i < 12; i++) {
    if (i % 4 == 0) number += '-';
    number += static_cast<char>(std::toupper(static_cast<unsigned char>(digest[i])));
  }
  return number;
}

// ---- Running --report and --check

// A temporary file of this test process with the text, removed at the end
// of the scope.
class temp_file {
 public:
  temp_file(const std::string& name, const std::string& text) : path_(temp_path(name)) {
    write_file(path_, text);
  }
  ~temp_file() { (void)std::remove(path_.c_str()); }
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// --report of the record file for the serial number, with further arguments.
finished_run report_of(const std::string& record, const std::string& serial,
                       const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = {"--report", path_for_program(record), "--serial", serial};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return run_to_end(arguments, "/dev/null");
}

// The page of the record's text for the fixture's unit; a failure when
// none is written.
std::string page_of(const std::vector<std::string>& lines,
                    const std::vector<std::string>& more = {}) {
  const temp_file record("report_record.csv", rr::joined(lines));
  const finished_run run = report_of(record.path(), fixture().serial, more);
  EXPECT_EQ(run.end.exit_status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  return run.output;
}

// The fixture's record as a build that a commit names would have written
// it, sealed again with the bench's key.
std::vector<std::string> committed_lines() {
  return rr::as_from_a_commit(fixture().lines, fixture().key_line);
}

// One finding of findings.csv.
struct finding_t {
  std::size_t line;
  std::string serial, code, text;
};

// What --check --csv finds in the record's text, and prints.
struct check_t {
  std::vector<finding_t> findings;
  csv_records_t units;  // units.csv
  std::string output;
};
check_t check_of(const std::vector<std::string>& lines, const std::vector<std::string>& more = {}) {
  const temp_file record("report_checked.csv", rr::joined(lines));
  const std::string results = temp_path("report_results");
  (void)mkdir(results.c_str(), 0700);
  std::vector<std::string> arguments = {"--check", path_for_program(record.path()), "--csv",
                                        path_for_program(results)};
  arguments.insert(arguments.end(), more.begin(), more.end());
  check_t check;
  const finished_run run = run_to_end(arguments, "/dev/null");
  check.output = run.output;
  EXPECT_NE(run.end.exit_status, 2) << run.errors;
  csv_records_t findings;
  EXPECT_TRUE(parse_csv(read_file(results + "/findings.csv"), &findings));
  EXPECT_TRUE(parse_csv(read_file(results + "/units.csv"), &check.units));
  for (std::size_t i = 1; i < findings.size(); i++) {
    if (findings[i].size() != 4) {
      ADD_FAILURE() << "a findings.csv record of " << findings[i].size() << " fields";
      continue;
    }
    check.findings.push_back(
        {std::stoul(findings[i][0]), findings[i][1], findings[i][2], findings[i][3]});
  }
  for (const char* name : {"/units.csv", "/findings.csv"})
    (void)std::remove((results + name).c_str());
  (void)rmdir(results.c_str());
  return check;
}

// Text as the page holds it: the markup's characters as entities.
std::string html(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// The declarations of the page's first style rule for the selector.
std::string style_rule(const std::string& page, const std::string& selector) {
  const std::size_t at = page.find("\n" + selector + " {");
  if (at == std::string::npos) return "";
  const std::size_t open = page.find('{', at), close = page.find('}', at);
  return page.substr(open + 1, close - open - 1);
}

// The red, green and blue of a "#rrggbb".
struct colour_t {
  int r, g, b;
};
colour_t colour_of(const std::string& hex) {
  if (hex.size() != 7 || hex[0] != '#') return {-1, -1, -1};
  const auto channel = [&hex](std::size_t at) {
    return static_cast<int>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16));
  };
  return {channel(1), channel(3), channel(5)};
}

// ---- Refusals

// What cannot be reported is refused before anything is written: status
// 2, one line on standard error that names what was wrong, and nothing on
// standard output.
TEST(Report, RefusesWhatItCannotReportInOneLineAndWritesNothing) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 10U) << rr::joined(f.lines);
  const temp_file no_record("report_no_record.csv", "part,number\r\n1,2\r\n");
  const std::string missing = temp_path("report_missing.csv");
  // The other unit's row at line 6 under the unit's serial number: one
  // serial number under two part numbers.
  const temp_file two_part_numbers(
      "report_two_part_numbers.csv",
      rr::joined(rr::with_fields(f.lines, 5, {{er::SERIAL_NUMBER, f.serial}})));
  const std::string record = path_for_program(f.record);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> named;  // what the line names
  } cases[] = {
      {"a file that is no record",
       {"--report", path_for_program(no_record.path()), "--serial", f.serial},
       {path_for_program(no_record.path())}},
      {"a missing file",
       {"--report", path_for_program(missing), "--serial", f.serial},
       {path_for_program(missing)}},
      {"a serial number with no row", {"--report", record, "--serial", "RX-404"}, {"RX-404"}},
      {"a serial number that the name rule refuses",
       {"--report", record, "--serial", "RX*1"},
       {"RX*1"}},
      {"a serial number under two part numbers, none named",
       {"--report", path_for_program(two_part_numbers.path()), "--serial", f.serial},
       {f.serial, f.unit.part_number, f.other.part_number, "--part-number"}},
      {"a part number with no row of the serial number",
       {"--report", record, "--serial", f.serial, "--part-number", f.other.part_number},
       {f.serial, f.other.part_number}},
      {"a register that cannot be read",
       {"--report", record, "--serial", f.serial, "--keys", path_for_program(missing)},
       {path_for_program(missing)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const finished_run run = run_to_end(c.arguments, "/dev/null");
    EXPECT_EQ(run.end.exit_status, 2) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(run.errors.compare(0, NAME.size(), NAME), 0) << run.errors;
    const std::string end = as_written("\n");
    EXPECT_TRUE(run.errors.size() > end.size() &&
                run.errors.compare(run.errors.size() - end.size(), end.size(), end) == 0)
        << run.errors;
    for (const std::string& named : c.named)
      EXPECT_NE(run.errors.find(named), std::string::npos) << named << " in " << run.errors;
  }
}

// ---- The page as a file

// One page, plain and self-contained: printable ASCII and LF alone,
// nothing fetched or run; its document number worked out from the unit's
// rows alone, so that another unit's row appended to the record changes
// neither the number nor a byte of the page; the serial number's letters
// folded as the record keys a unit.
TEST(Report, IsOnePlainPageNumberedFromTheUnitsRowsAlone) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 10U) << rr::joined(f.lines);
  const finished_run run = report_of(f.record, f.serial);
  ASSERT_EQ(run.end.exit_status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::string& page = run.output;
  ASSERT_GT(page.size(), 1000U);
  EXPECT_EQ(page.compare(0, 16, "<!DOCTYPE html>\n"), 0) << page.substr(0, 100);
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
  for (std::size_t i = 0; i < page.size(); i++) {
    const auto c = static_cast<unsigned char>(page[i]);
    if ((c < ' ' || c > '~') && c != '\n') {
      ADD_FAILURE() << "byte " << static_cast<int>(c) << " at " << i;
      break;
    }
  }
  std::string lower = page;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* fetched :
       {"<script", "<link", "<img", "<iframe", "<object", "src=", "href=", "url(", "@import"})
    EXPECT_EQ(lower.find(fetched), std::string::npos) << fetched;

  const std::string number = document_number(f.lines, f.serial, f.unit.part_number);
  std::size_t numbers = 0;
  for (std::size_t at = page.find("TR-"); at != std::string::npos; at = page.find("TR-", at + 1)) {
    EXPECT_EQ(page.substr(at, number.size()), number);
    numbers++;
  }
  EXPECT_GE(numbers, 2U) << "the identity's and the foot's";
  EXPECT_NE(page.find("Test report " + number + ", serial number " + html(f.serial)),
            std::string::npos);

  std::string typed_serial = f.serial;
  for (char& c : typed_serial) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const finished_run folded = report_of(f.record, typed_serial);
  EXPECT_EQ(folded.end.exit_status, 0) << folded.errors;
  EXPECT_EQ(folded.output, page) << "the serial number typed in lower case";

  // Another unit tested on a copy of the bench: the record one row longer.
  const std::string copy = temp_path("report_copy");
  (void)mkdir(copy.c_str(), 0700);
  for (const char* name : {"bench.toml", "bench.key", "record.csv"}) {
    const std::string to = copy + "/" + name;
    write_file(to, read_file(f.folder + "/" + name));
    (void)chmod(to.c_str(), 0600);
  }
  const finished_run appended = run_on({"--bench", path_for_program(copy + "/bench.toml")},
                                       "js\n" + unit_answers(f.other, "WO-90", "OT-3") + "1\n" +
                                           readings(f.other.sides[0], 2, true) + "q\n");
  EXPECT_EQ(appended.end.exit_status, 0) << appended.output << appended.errors;
  const std::vector<std::string> longer = lines_in(copy + "/record.csv");
  EXPECT_EQ(longer.size(), f.lines.size() + 1);
  EXPECT_EQ(document_number(longer, f.serial, f.unit.part_number), number);
  const finished_run after = report_of(copy + "/record.csv", f.serial);
  EXPECT_EQ(after.end.exit_status, 0) << after.errors;
  EXPECT_EQ(after.output, page) << "the page after another unit's row";
  for (const char* name : {"bench.toml", "bench.key", "record.csv"})
    (void)std::remove((copy + "/" + name).c_str());
  (void)rmdir(copy.c_str());
}

// The findings at the unit's rows are above everything, in red, exactly
// those that --check finds there, in its words: none on the record as a
// committed build wrote it, none for a finding at another unit's row, and
// every one at the unit's own, also each build's own finding on the record
// as the build under test wrote it.
TEST(Report, ShowsInRedEveryFindingOfTheCheckAtTheUnitsRowsAndNoOther) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 10U) << rr::joined(f.lines);
  const std::vector<std::string> committed = committed_lines();
  const auto flipped = [&committed](std::size_t line) {
    const std::string result = field(row(committed, line), COLUMN_RESULT);
    return rr::with_fields(committed, line - 1,
                           {{er::RESULT, result == "PASSED" ? "FAILED" : "PASSED"}});
  };
  // The other unit's row at line 6 under the unit's serial number: the
  // serial number's second part number, a finding at a row of the unit of
  // that part number.
  const std::vector<std::string> two_part_numbers =
      rr::with_fields(committed, 5, {{er::SERIAL_NUMBER, f.serial}});
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::string part_number;
    bool found;               // at the unit's rows
    std::size_t lf_only = 0;  // a line that ends in LF without CR, or 0
  } cases[] = {
      {"as a committed build wrote it", committed, f.unit.part_number, false},
      {"a verdict edited at another unit's row", flipped(6), f.unit.part_number, false},
      {"a verdict edited at the unit's row", flipped(3), f.unit.part_number, true},
      {"as the build under test wrote it", f.lines, f.unit.part_number,
       er::build_is_unidentified()},
      {"the serial number under a second part number, the first's page", two_part_numbers,
       f.unit.part_number, false},
      {"the serial number under a second part number, the second's page", two_part_numbers,
       f.other.part_number, true},
      // The line before each is the other unit's: its finding is its own
      // unit's, whichever unit the row before it was.
      {"another unit's line ending in LF alone", committed, f.unit.part_number, false, 6},
      {"the unit's line ending in LF alone", committed, f.unit.part_number, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file's lines: the line that ends in LF alone and the next one in
    // one text, so that joined they are two lines still.
    std::vector<std::string> file = c.lines;
    if (c.lf_only != 0) {
      file[c.lf_only - 1] += "\n" + file[c.lf_only];
      file.erase(file.begin() + static_cast<std::ptrdiff_t>(c.lf_only));
    }
    const std::string page = page_of(file, {"--part-number", c.part_number});
    const std::vector<std::size_t> own = unit_lines(c.lines, f.serial, c.part_number);
    std::vector<finding_t> expected;
    for (const finding_t& finding : check_of(file).findings)
      if (std::find(own.begin(), own.end(), finding.line) != own.end()) expected.push_back(finding);
    EXPECT_EQ(!expected.empty(), c.found) << "the case's own premise";
    const std::size_t block = page.find("<div class=\"findings\">");
    if (expected.empty()) {
      EXPECT_EQ(block, std::string::npos) << page.substr(0, 3000);
      continue;
    }
    ASSERT_NE(block, std::string::npos);
    EXPECT_LT(block, page.find("<table class=\"identity\">")) << "above everything";
    const std::string listed = page.substr(block, page.find("</div>", block) - block);
    EXPECT_NE(listed.find("<h2>" + std::to_string(expected.size()) +
                          (expected.size() == 1 ? " finding " : " findings ")),
              std::string::npos)
        << listed;
    for (const finding_t& finding : expected)
      EXPECT_NE(listed.find("<li>line " + std::to_string(finding.line) + ": " + html(finding.text) +
                            " (" + finding.code + ")</li>"),
                std::string::npos)
          << finding.line << " " << finding.text << "\n"
          << listed;
    std::size_t items = 0;
    for (std::size_t at = listed.find("<li>"); at != std::string::npos;
         at = listed.find("<li>", at + 1))
      items++;
    EXPECT_EQ(items, expected.size()) << listed;
    const std::string rule = style_rule(page, ".findings");
    const std::size_t colour = rule.find("color: #");
    ASSERT_NE(colour, std::string::npos) << rule;
    const colour_t red = colour_of(rule.substr(colour + 7, 7));
    EXPECT_GE(red.r, 0xa0) << rule;
    EXPECT_LE(std::max(red.g, red.b), 0x30) << rule;
  }
}

// The identity's values in the page's table, by their names.
std::vector<std::pair<std::string, std::string>> identity_of(const std::string& page) {
  std::vector<std::pair<std::string, std::string>> rows;
  const std::size_t start = page.find("<table class=\"identity\">");
  const std::size_t end = page.find("</table>", start);
  for (std::size_t at = page.find("<tr><th>", start); at < end;
       at = page.find("<tr><th>", at + 1)) {
    const std::size_t name = at + 8, name_end = page.find("</th><td>", name);
    const std::size_t value = name_end + 9;
    const std::size_t value_end = std::min(page.find("<tr>", value), page.find("</td>", value));
    rows.emplace_back(page.substr(name, name_end - name), page.substr(value, value_end - value));
  }
  return rows;
}

// The names a column of the unit's rows holds, each once, in the order
// they were first met, joined by ", ".
std::string names_in(const std::vector<std::string>& lines, const std::vector<std::size_t>& own,
                     record_column_t column, record_column_t id_column) {
  std::vector<std::string> names;
  for (const std::size_t line : own) {
    const std::vector<std::string> fields = row(lines, line);
    const std::string id = id_column == column ? "" : field(fields, id_column);
    const std::string name = field(fields, column) + (id.empty() ? "" : " (" + id + ")");
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + html(name);
  return text;
}

// The identity: the unit as its rows name it, its state and its sides'
// as --check judges them, the sides in the catalogue's order, the program
// that made the page, and whether its seals were verified.
TEST(Report, NamesTheUnitItsStateAndItsSidesAsTheCheckJudgesThem) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 10U) << rr::joined(f.lines);
  const std::vector<std::string> lines = committed_lines();
  const std::vector<std::size_t> own = unit_lines(lines, f.serial, f.unit.part_number);
  const std::vector<std::string> first = row(lines, own.front());
  const check_t check = check_of(lines);
  // The unit's line of the check's output ends in its state.
  const std::string unit_line = "unit " + f.serial + ", part number " + f.unit.part_number + ": ";
  const std::string line = line_starting(check.output, unit_line);
  const std::string state = line.empty() ? "" : line.substr(line.rfind("; ") + 2);
  ASSERT_FALSE(state.empty()) << check.output;
  std::string state_class = state;
  std::replace(state_class.begin(), state_class.end(), ' ', '-');
  const std::string state_cell = "<span class=\"state-" + state_class + "\">" + state +
                                 "</span> (as --check judges the unit's rows)";
  std::string digest = er::digest_under_test();
  for (std::size_t at = 56; at > 0; at -= 8) digest.insert(at, " ");
  for (const bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "with the key register" : "without it");
    const std::string page =
        page_of(lines, keys ? std::vector<std::string>{"--keys", path_for_program(f.keys)}
                            : std::vector<std::string>{});
    EXPECT_EQ(identity_of(page),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Unit", html(field(first, COLUMN_UNIT))},
                  {"Part number", html(f.unit.part_number)},
                  {"Serial number", html(f.serial)},
                  {"Work orders", names_in(lines, own, COLUMN_WORK_ORDER, COLUMN_WORK_ORDER)},
                  {"Stations", names_in(lines, own, COLUMN_STATION, COLUMN_STATION)},
                  {"Operators", names_in(lines, own, COLUMN_OPERATOR, COLUMN_OPERATOR_ID)},
                  {"State", state_cell},
                  {"Made by", "heat_exchander_airflow_pressure_drop " + er::version_under_test()},
                  {"Catalogue sha256", digest},
                  {"Seals", keys ? "verified against the key register" : "seals not verified"},
                  {"Document number", document_number(lines, f.serial, f.unit.part_number)},
              }));
    // Every side of the part number, in the catalogue's order, with its
    // state from units.csv.
    std::size_t at = 0;
    for (const side_place_t& side : f.unit.sides) {
      std::string side_state;
      for (const std::vector<std::string>& unit : check.units)
        if (unit.size() > 4 && unit[0] == f.serial && unit[1] == f.unit.part_number &&
            unit[3] == side.name)
          side_state = unit[4];
      EXPECT_FALSE(side_state.empty()) << side.name;
      at = page.find("<h2>" + html(side.name) + ": ", at);
      ASSERT_NE(at, std::string::npos) << side.name << " after the side before it";
      const std::size_t end = page.find("</h2>", at);
      EXPECT_NE(page.substr(at, end - at).find(">" + side_state + "</span>"), std::string::npos)
          << page.substr(at, end - at);
    }
  }
}

#ifdef REPORT_CHROMIUM

// ---- In a browser

// What a tool run to its end wrote, and how it ended (-1: not normally).
struct tool_run_t {
  int status = -1;
  std::string output, errors;
};
tool_run_t run_tool(const std::vector<std::string>& arguments) {
  const std::string output = temp_path("tool_stdout"), errors = temp_path("tool_stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  tool_run_t run;
  int status = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  posix_spawn_file_actions_destroy(&actions);
  run.output = read_file(output);
  run.errors = read_file(errors);
  (void)std::remove(output.c_str());
  (void)std::remove(errors.c_str());
  return run;
}

// A folder of the test's own for the browser's files and its profile,
// removed with everything in it when the case ends.
class browser_folder {
 public:
  browser_folder() {
    std::string pattern = temp_path("report_browser_XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no folder " << pattern;
    path_ = pattern;
  }
  ~browser_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  browser_folder(const browser_folder&) = delete;
  browser_folder& operator=(const browser_folder&) = delete;

  // Chromium opens the page, written to a file of the folder, with a
  // profile of its own, and writes what the arguments ask for; false,
  // with a failure, when it does not.
  bool open(const std::string& page, const std::vector<std::string>& arguments) {
    const std::string name = path_ + "/page" + std::to_string(++pages_);
    write_file(name + ".html", page);
    std::vector<std::string> command = {REPORT_CHROMIUM, "--headless", "--disable-gpu",
                                        "--user-data-dir=" + name + ".profile"};
    // Chromium keeps no sandbox for root, and refuses to start without
    // being told so.
    if (geteuid() == 0) command.emplace_back("--no-sandbox");
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back("file://" + name + ".html");
    const tool_run_t run = run_tool(command);
    EXPECT_EQ(run.status, 0) << run.errors;
    return run.status == 0;
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  int pages_ = 0;
};

// One word of a printed page as pdftotext -bbox-layout places it, in
// points from the page's top left corner.
struct word_t {
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// A printed page: its size, its words line by line, and its text in the
// order it was printed (pdftotext -raw).
struct printed_page_t {
  double width = 0, height = 0;
  std::vector<std::vector<word_t>> lines;
  std::string text;
};

// The number in the attribute of the tag that starts at the offset.
double attribute(const std::string& text, std::size_t tag, const std::string& name) {
  const std::size_t at = text.find(" " + name + "=\"", tag);
  return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + name.size() + 3, nullptr);
}

// A word's text as pdftotext writes it in XML.
std::string unescaped(std::string text) {
  for (const auto& [entity, c] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                  {"&gt;", ">"},
                                  {"&quot;", "\""},
                                  {"&apos;", "'"},
                                  {"&amp;", "&"}})
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1))
      text.replace(at, entity.size(), c);
  return text;
}

// The page printed by Chromium on the paper ("A4", "letter") and read back,
// page by page; empty, with a failure, when it cannot be.
std::vector<printed_page_t> printed(const std::string& page, const std::string& paper) {
  browser_folder folder;
  std::string sized = page;
  const std::size_t head = sized.find("</head>");
  if (head == std::string::npos) {
    ADD_FAILURE() << "no </head>";
    return {};
  }
  sized.insert(head, "<style>@page { size: " + paper + " }</style>");
  const std::string pdf = folder.file("page.pdf");
  if (!folder.open(sized, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf})) return {};
  const tool_run_t info = run_tool({REPORT_PDFINFO, pdf});
  const tool_run_t raw = run_tool({REPORT_PDFTOTEXT, "-raw", pdf, "-"});
  const tool_run_t layout = run_tool({REPORT_PDFTOTEXT, "-bbox-layout", pdf, "-"});
  EXPECT_EQ(info.status + raw.status + layout.status, 0)
      << info.errors << raw.errors << layout.errors;
  const std::size_t pages_at = info.output.find("\nPages:");
  if (pages_at == std::string::npos) {
    ADD_FAILURE() << info.output;
    return {};
  }
  std::vector<printed_page_t> pages(std::strtoul(info.output.c_str() + pages_at + 7, nullptr, 10));
  std::size_t p = 0;
  for (std::size_t at = 0; p < pages.size() && at <= raw.output.size(); p++) {
    const std::size_t end = std::min(raw.output.find('\f', at), raw.output.size());
    pages[p].text = raw.output.substr(at, end - at);
    at = end + 1;
  }
  EXPECT_EQ(p, pages.size()) << "pages of text";
  const std::string& x = layout.output;
  std::size_t n = 0;
  for (std::size_t at = x.find("<page "); at != std::string::npos && n < pages.size();
       at = x.find("<page ", at + 1), n++) {
    printed_page_t& printed_page = pages[n];
    printed_page.width = attribute(x, at, "width");
    printed_page.height = attribute(x, at, "height");
    const std::size_t end = std::min(x.find("</page>", at), x.size());
    for (std::size_t line = x.find("<line ", at); line < end; line = x.find("<line ", line + 1)) {
      std::vector<word_t> words;
      const std::size_t line_end = x.find("</line>", line);
      for (std::size_t word = x.find("<word ", line); word < line_end;
           word = x.find("<word ", word + 1)) {
        const std::size_t text = x.find('>', word) + 1;
        words.push_back({attribute(x, word, "xMin"), attribute(x, word, "yMin"),
                         attribute(x, word, "xMax"), attribute(x, word, "yMax"),
                         unescaped(x.substr(text, x.find("</word>", text) - text))});
      }
      printed_page.lines.push_back(words);
    }
  }
  EXPECT_EQ(n, pages.size()) << "pages of words";
  return pages;
}

// The text without its white space: what is printed, wherever its lines
// were broken.
std::string squeezed(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
  return out;
}

// A number of a field, as the program read it.
double number(const std::vector<std::string>& fields, record_column_t column) {
  return std::strtod(field(fields, column).c_str(), nullptr);
}

// The pressure the row was judged at: the corrected one on a side that
// corrects, the static inlet pressure otherwise.
double judged_of(const std::vector<std::string>& fields) {
  return number(fields, field(fields, COLUMN_DENSITY_CORRECTED) == "yes"
                            ? COLUMN_CORRECTED_PRESSURE
                            : COLUMN_STATIC_INLET_PRESSURE);
}

std::string fixed(double value, const char* format) {
  char text[64];
  (void)std::snprintf(text, sizeof text, format, value);
  return text;
}

// The VOID row that takes the row back, or 0.
std::size_t voided_by(const std::vector<std::string>& lines, std::size_t line) {
  const std::string chain = field(row(lines, line), COLUMN_CHAIN_SHA256);
  for (std::size_t l = line + 1; l <= lines.size(); l++) {
    const std::vector<std::string> fields = row(lines, l);
    if (field(fields, COLUMN_RESULT) == "VOID" && field(fields, COLUMN_REFERS_TO) == chain)
      return l;
  }
  return 0;
}

// Everything the table prints of a test's row, in its order: the line,
// when, where and by whom, the readings as recorded with their units, the
// judged pressure, limit and margin worked out from them, the result with
// what ended or took the test back and why, and the instruments with their
// due dates.
std::string printed_row(const std::vector<std::string>& lines, std::size_t line) {
  const std::vector<std::string> r = row(lines, line);
  const std::string recorded = field(r, COLUMN_RECORDED_AT);
  std::string text = std::to_string(line) + recorded.substr(0, 10) + recorded.substr(11, 8) +
                     recorded.substr(19) + field(r, COLUMN_STATION) + field(r, COLUMN_OPERATOR) +
                     "(" + field(r, COLUMN_OPERATOR_ID) + ")" + field(r, COLUMN_WORK_ORDER);
  const std::pair<record_column_t, std::string> readings[] = {
      {COLUMN_AIRFLOW, "LB/MIN"},
      {COLUMN_STATIC_INLET_PRESSURE, field(r, COLUMN_PRESSURE_UNIT)},
      {COLUMN_BAROMETRIC_PRESSURE, "MBAR"},
      {COLUMN_AIR_TEMPERATURE, "C"}};
  for (const auto& [column, unit] : readings)
    if (!field(r, column).empty()) text += field(r, column) + unit;
  const std::string result = field(r, COLUMN_RESULT);
  if (result == "PASSED" || result == "FAILED") {
    const double judged = judged_of(r), limit = number(r, COLUMN_LIMIT);
    text += fixed(judged, "%.4f") + fixed(limit, "%.4f") + fixed(limit - judged, "%+.4f") +
            fixed((limit - judged) / limit * 100, "%+.1f") + "%";
  }
  text += result;
  if (!field(r, COLUMN_ABORTED_BY).empty()) text += "aborted:" + field(r, COLUMN_ABORTED_BY);
  if (!field(r, COLUMN_REASON).empty()) text += "re-test:" + field(r, COLUMN_REASON);
  if (const std::size_t by = voided_by(lines, line); by != 0)
    text += "takenbackbytheVOIDatline" + std::to_string(by) + ":" +
            field(row(lines, by), COLUMN_REASON);
  std::string instruments;
  for (const record_column_t column :
       {COLUMN_AIRFLOW_INSTRUMENT, COLUMN_STATIC_INLET_PRESSURE_INSTRUMENT,
        COLUMN_BAROMETRIC_PRESSURE_INSTRUMENT, COLUMN_AIR_TEMPERATURE_INSTRUMENT})
    if (!field(r, column).empty())
      instruments += (instruments.empty() ? "Instruments:" : ";") + field(r, column) + "due" +
                     field(r, static_cast<record_column_t>(column + 1));
  return squeezed(text + instruments);
}

// The page's margins, top, right, bottom and left, in points, as its @page
// rule gives them in millimetres.
std::vector<double> margins_of(const std::string& page) {
  const std::size_t rule = page.find("@page { margin: ");
  if (rule == std::string::npos) return {};
  std::vector<double> margins;
  const char* at = page.c_str() + rule + 16;
  for (int i = 0; i < 4; i++) {
    char* end = nullptr;
    margins.push_back(std::strtod(at, &end) * 72 / 25.4);
    if (std::strncmp(end, "mm", 2) != 0) return {};
    at = end + 2;
  }
  return margins;
}

// Printed on A4 and on US Letter, every page carries the document number,
// the serial number and "Page N of M"; each side's heading, chart and
// table rows stand on one page, every value of the unit's rows printed as
// the page gives it; no word passes the page's margins but the foot's,
// which stays in the bottom margin between the others; and no text is
// smaller than 9 pt.
TEST(Report, BrowserPrintsEveryValueOnA4AndLetterInsideTheMargins) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 10U) << rr::joined(f.lines);
  const std::vector<std::string> lines = committed_lines();
  const std::string page = page_of(lines);
  const std::string number = document_number(lines, f.serial, f.unit.part_number);
  const std::vector<double> margins = margins_of(page);
  ASSERT_EQ(margins.size(), 4U) << "the page's @page margins";
  const std::vector<std::size_t> own = unit_lines(lines, f.serial, f.unit.part_number);
  // A glyph's box is its advance, which at a margin's edge may pass it by
  // a fraction of a point.
  constexpr double EDGE = 1.0;
  // A word's box is its font's ascent to descent: 1.117 (Liberation Sans,
  // Arial's measures) to 1.164 (DejaVu Sans) times its size for the fonts
  // the page names, so that text under 9 pt, to within half a point, has
  // a box under 9.9 pt.
  constexpr double SMALLEST_BOX = 9.9;
  for (const char* paper : {"A4", "letter"}) {
    SCOPED_TRACE(paper);
    const std::vector<printed_page_t> pages = printed(page, paper);
    ASSERT_FALSE(pages.empty());
    const std::string m = std::to_string(pages.size());
    for (std::size_t p = 0; p < pages.size(); p++) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const printed_page_t& printed_page = pages[p];
      EXPECT_NE(printed_page.text.find("Page " + std::to_string(p + 1) + " of " + m),
                std::string::npos)
          << printed_page.text;
      EXPECT_NE(printed_page.text.find("Test report " + number + ", serial number " + f.serial),
                std::string::npos)
          << printed_page.text;
      const double left = margins[3], right = printed_page.width - margins[1], top = margins[0],
                   bottom = printed_page.height - margins[2];
      std::string small, outside;  // the words that are, with their boxes
      for (const std::vector<word_t>& line : printed_page.lines) {
        // A line of words one above the other is turned a quarter: the
        // chart's pressure axis. Its words' size is across it.
        bool turned = line.size() > 1;
        for (const word_t& w : line)
          turned = turned && std::abs(w.x_min - line[0].x_min) < 0.5 &&
                   std::abs(w.x_max - line[0].x_max) < 0.5;
        for (const word_t& w : line) {
          const std::string box = " " + w.text + " (" + std::to_string(w.x_min) + "," +
                                  std::to_string(w.y_min) + " " + std::to_string(w.x_max) + "," +
                                  std::to_string(w.y_max) + ")";
          if ((turned ? w.x_max - w.x_min : w.y_max - w.y_min) < SMALLEST_BOX) small += box;
          const bool in_the_foot =
              w.y_min >= bottom - EDGE && w.y_max <= printed_page.height - EDGE;
          if (w.x_min < left - EDGE || w.x_max > right + EDGE || w.y_min < top - EDGE ||
              (w.y_max > bottom + EDGE && !in_the_foot))
            outside += box;
        }
      }
      EXPECT_EQ(small, "") << "under 9 pt";
      EXPECT_EQ(outside, "") << "outside the margins " << left << "," << top << " " << right << ","
                             << bottom;
    }
    for (const side_place_t& side : f.unit.sides) {
      SCOPED_TRACE(side.name);
      std::vector<std::size_t> on;
      for (std::size_t p = 0; p < pages.size(); p++)
        if (pages[p].text.find("\n" + side.name + ": ") != std::string::npos ||
            pages[p].text.compare(0, side.name.size() + 2, side.name + ": ") == 0)
          on.push_back(p);
      ASSERT_EQ(on.size(), 1U) << "the side's heading, once";
      const std::string text = squeezed(pages[on[0]].text);
      EXPECT_NE(text.find("Airflow(LB/MIN)"), std::string::npos) << "its chart on its page";
      EXPECT_NE(text.find("Pressure(" + side.unit + ")"), std::string::npos);
      std::size_t rows = 0;
      for (const std::size_t line : own) {
        if (field(row(lines, line), COLUMN_SIDE) != side.name ||
            field(row(lines, line), COLUMN_RESULT) == "VOID")
          continue;
        EXPECT_NE(text.find(printed_row(lines, line)), std::string::npos)
            << "line " << line << ": " << printed_row(lines, line) << "\nin\n"
            << pages[on[0]].text;
        rows++;
      }
      EXPECT_GT(rows, 0U);
    }
  }
}

// A side tested over and over has a table longer than a page: printed on
// A4 it goes on over the next pages, the table's header on each of them,
// every test printed whole on one page and none twice, and the side's
// heading once, before them.
TEST(Report, BrowserPrintsALongTableOverPagesWithItsHeaderOnEach) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.unit.sides.size(), 3U);
  const side_place_t& side = f.unit.sides[0];
  const std::string choose = std::to_string(side.number) + "\n";
  constexpr std::size_t TESTS = 24;
  // Each test at a barometric pressure of its own, so that no test's row
  // reads as another's.
  const auto test = [&side](std::size_t i) {
    std::string typed_readings = readings(side, 0, true);
    const std::string barometric = "\n" + typed(BAROMETRIC) + "\n";
    const std::size_t at = typed_readings.find(barometric);
    if (at != std::string::npos)
      typed_readings.replace(at, barometric.size(), "\n" + std::to_string(1013 - i) + "\n");
    return typed_readings;
  };
  std::string input = "js\n" + unit_answers(f.unit, WORK_ORDER_1, SERIAL) + choose + test(0);
  for (std::size_t i = 1; i < TESTS; i++) {
    input += "n\n";
    input += choose;
    input += RETEST_REASON + "\n";
    input += test(i);
  }
  input += "q\n";
  const report_bench bench;
  const finished_run run = run_on({"--bench", path_for_program(bench.bench())}, input);
  ASSERT_EQ(run.end.exit_status, 0) << run.output << run.errors;
  const std::vector<std::string> lines =
      rr::as_from_a_commit(lines_in(bench.record()), bench.key_line());
  ASSERT_EQ(lines.size(), TESTS + 1);
  const temp_file record("report_long.csv", rr::joined(lines));
  const finished_run report = report_of(record.path(), SERIAL);
  ASSERT_EQ(report.end.exit_status, 0) << report.errors;

  const std::string header = "LineRecordedStation,operator,workorderReadingsJudged(" + side.unit +
                             ")Limit(" + side.unit + ")MarginResult";
  const std::vector<printed_page_t> pages = printed(report.output, "A4");
  std::vector<std::size_t> with_rows, on(TESTS + 2, 0);
  for (std::size_t p = 0; p < pages.size(); p++) {
    const std::string text = squeezed(pages[p].text);
    bool any = false;
    for (std::size_t line = 2; line <= lines.size(); line++) {
      const std::string row_text = printed_row(lines, line);
      for (std::size_t at = text.find(row_text); at != std::string::npos;
           at = text.find(row_text, at + 1), any = true)
        on[line]++;
    }
    if (!any) continue;
    with_rows.push_back(p);
    EXPECT_NE(text.find(header), std::string::npos) << "page " << p + 1 << ":\n" << pages[p].text;
  }
  ASSERT_GT(with_rows.size(), 1U) << "the table is longer than a page";
  for (std::size_t line = 2; line <= lines.size(); line++)
    EXPECT_EQ(on[line], 1U) << "line " << line << ": " << printed_row(lines, line);
  std::vector<std::size_t> headings;
  for (std::size_t p = 0; p < pages.size(); p++)
    if (pages[p].text.find("\n" + side.name + ": ") != std::string::npos ||
        pages[p].text.compare(0, side.name.size() + 2, side.name + ": ") == 0)
      headings.push_back(p);
  ASSERT_EQ(headings.size(), 1U) << "the side's heading, once";
  EXPECT_LE(headings[0], with_rows[0]);
}

// The SVG drawings of the page's charts, in the order of the page.
std::vector<std::string> charts_of(const std::string& page) {
  std::vector<std::string> charts;
  for (std::size_t at = page.find("<svg xmlns="); at != std::string::npos;
       at = page.find("<svg xmlns=", at + 1))
    charts.push_back(page.substr(at, page.find("</svg>", at) + 6 - at));
  return charts;
}

// A chart's frame and its axes' ends, as its frame states them.
struct frame_t {
  double x = 0, y = 0, width = 0, height = 0;
  double airflow_low = 0, airflow_high = 0, pressure_low = 0, pressure_high = 0;

  double x_of(double airflow) const {
    return x + width * std::log(airflow / airflow_low) / std::log(airflow_high / airflow_low);
  }
  double y_of(double pressure) const {
    return y + height *
                   (1 - std::log(pressure / pressure_low) / std::log(pressure_high / pressure_low));
  }
};
frame_t frame_of(const std::string& chart) {
  frame_t frame;
  const std::size_t rect = chart.find("<rect class=\"frame\"");
  if (rect == std::string::npos) return frame;
  frame.x = attribute(chart, rect, "x");
  frame.y = attribute(chart, rect, "y");
  frame.width = attribute(chart, rect, "width");
  frame.height = attribute(chart, rect, "height");
  const auto ends = [&chart, rect](const std::string& name, double* low, double* high) {
    const std::size_t at = chart.find(" " + name + "=\"", rect);
    if (at == std::string::npos) return;
    char* end = nullptr;
    *low = std::strtod(chart.c_str() + at + name.size() + 3, &end);
    *high = std::strtod(end, nullptr);
  };
  ends("data-airflow-axis", &frame.airflow_low, &frame.airflow_high);
  ends("data-pressure-axis", &frame.pressure_low, &frame.pressure_high);
  return frame;
}

// How far apart two colours are: their largest difference in a channel.
int distance(const unsigned char* pixel, const colour_t& colour) {
  return std::max({std::abs(pixel[0] - colour.r), std::abs(pixel[1] - colour.g),
                   std::abs(pixel[2] - colour.b)});
}

// A side's chart alone, on a page of its own with no margin, in a window
// of the drawing's size: each test judged PASSED or FAILED has its
// result's colour at the point its airflow and judged pressure put on the
// frame's axes, unless a VOID took it back (then it is not filled with
// it); the curve at that airflow, where the row's limit puts it, is above
// a PASSED point and below a FAILED one, and is the curve's blue there
// where no mark covers it.
TEST(Report, BrowserShowsEveryTestAtItsPointInItsResultsColour) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 10U) << rr::joined(f.lines);
  const std::vector<std::string> lines = committed_lines();
  const std::string page = page_of(lines);
  const std::vector<std::string> charts = charts_of(page);
  ASSERT_EQ(charts.size(), f.unit.sides.size());
  const colour_t passed = colour_of("#1a7f37"), failed = colour_of("#d00000"),
                 curve = colour_of("#1f4e9a");
  // How near a pixel is to its colour: a mark's fill is drawn whole; a
  // line two pixels wide is blended at its edges.
  constexpr int FILLED = 8, LINE = 24;
  constexpr double MARK = 8;  // the reach of a test's mark or an anchor's
  const std::vector<std::size_t> own = unit_lines(lines, f.serial, f.unit.part_number);
  for (std::size_t s = 0; s < charts.size(); s++) {
    const side_place_t& side = f.unit.sides[s];
    SCOPED_TRACE(side.name);
    const std::string& chart = charts[s];
    const frame_t frame = frame_of(chart);
    ASSERT_GT(frame.airflow_high, frame.airflow_low) << chart.substr(0, 600);
    ASSERT_GT(frame.pressure_high, frame.pressure_low) << chart.substr(0, 600);
    const int width = static_cast<int>(attribute(chart, 0, "width")),
              height = static_cast<int>(attribute(chart, 0, "height"));
    browser_folder folder;
    const std::string png = folder.file("chart.png");
    ASSERT_TRUE(folder.open(
        "<!DOCTYPE html>\n<html><head><style>html, body { margin: 0; padding: 0; } svg { "
        "display: block; }</style></head><body>\n" +
            chart + "\n</body></html>\n",
        {"--hide-scrollbars", "--force-device-scale-factor=1",
         "--window-size=" + std::to_string(width) + "," + std::to_string(height),
         "--screenshot=" + png}));
    png_image::image_t image;
    std::string problem;
    ASSERT_TRUE(png_image::read_png(read_file(png), &image, &problem)) << problem;
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    const auto pixel = [&image](double x, double y) {
      return image.at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    };
    // Every mark's centre: the tests' and the catalogue's anchors'.
    std::vector<std::pair<double, double>> marks;
    for (std::size_t i = 0; i < side.data->anchors_data_size; i++)
      marks.emplace_back(frame.x_of(side.data->air_passage_anchors[i].airflow),
                         frame.y_of(side.data->air_passage_anchors[i].pressure));
    std::vector<std::size_t> tested;
    for (const std::size_t line : own) {
      const std::vector<std::string> r = row(lines, line);
      const std::string result = field(r, COLUMN_RESULT);
      if (field(r, COLUMN_SIDE) != side.name || (result != "PASSED" && result != "FAILED"))
        continue;
      tested.push_back(line);
      marks.emplace_back(frame.x_of(number(r, COLUMN_AIRFLOW)), frame.y_of(judged_of(r)));
    }
    EXPECT_FALSE(tested.empty());
    for (const std::size_t line : tested) {
      SCOPED_TRACE("line " + std::to_string(line));
      const std::vector<std::string> r = row(lines, line);
      const bool passes = field(r, COLUMN_RESULT) == "PASSED";
      const colour_t& colour = passes ? passed : failed;
      const double x = frame.x_of(number(r, COLUMN_AIRFLOW)), y = frame.y_of(judged_of(r));
      ASSERT_TRUE(x >= frame.x && x < frame.x + frame.width && y >= frame.y &&
                  y < frame.y + frame.height)
          << x << "," << y;
      if (voided_by(lines, line) == 0) {
        const unsigned char* p = pixel(x, y);
        EXPECT_LE(distance(p, colour), FILLED)
            << "at " << x << "," << y << ": " << int{p[0]} << "," << int{p[1]} << "," << int{p[2]};
      } else {
        for (int dy = -3; dy <= 3; dy++)
          for (int dx = -3; dx <= 3; dx++)
            EXPECT_GT(distance(pixel(x + dx, y + dy), colour), FILLED)
                << "taken back, and filled at " << x + dx << "," << y + dy;
      }
      const double limit_y = frame.y_of(number(r, COLUMN_LIMIT));
      if (passes)
        EXPECT_LT(limit_y, y) << "the curve above a PASSED test";
      else
        EXPECT_GT(limit_y, y) << "the curve below a FAILED test";
      const bool covered =
          std::any_of(marks.begin(), marks.end(), [x, limit_y](const std::pair<double, double>& m) {
            return std::hypot(m.first - x, m.second - limit_y) < MARK;
          });
      EXPECT_FALSE(covered) << "the fixture's tests stand clear of the marks";
      if (!covered) {
        const unsigned char* p = pixel(x, limit_y);
        EXPECT_LE(distance(p, curve), LINE) << "the curve at " << x << "," << limit_y << ": "
                                            << int{p[0]} << "," << int{p[1]} << "," << int{p[2]};
      }
    }
  }
}

#endif  // REPORT_CHROMIUM

// ---- Both builds

// The Linux build and the .exe write the same bytes for the same record.
TEST(Report, BothBuildsWriteTheSamePage) {
  if (program.partner.empty()) GTEST_SKIP() << "needs both builds (--partner): windows.* runs it";
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 10U) << rr::joined(f.lines);
  for (const bool keys : {false, true}) {
    SCOPED_TRACE(keys ? "with the key register" : "without it");
    const std::vector<std::string> more =
        keys ? std::vector<std::string>{"--keys", path_for_program(f.keys)}
             : std::vector<std::string>{};
    const finished_run exe = report_of(f.record, f.serial, more);
    const program_settings windows = program;
    program = program_settings{};
    program.path = windows.partner;
    const finished_run linux_build =
        report_of(f.record, f.serial, keys ? std::vector<std::string>{"--keys", f.keys} : more);
    program = windows;
    EXPECT_EQ(exe.end.exit_status, 0) << exe.errors;
    EXPECT_EQ(linux_build.end.exit_status, 0) << linux_build.errors;
    EXPECT_GT(exe.output.size(), 1000U);
    EXPECT_EQ(exe.output, linux_build.output);
  }
}

// ---- A bench's reports folder

// After every row a bench records, its unit's report in the reports folder
// is replaced by the whole page that --report writes from the record as it
// then is, and the path is named.
TEST(Report, ABenchsReportsFolderGetsTheUnitsPageAfterEveryRow) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.unit.sides.size(), 3U);
  const report_bench bench;
  const std::string file = bench.reports() + "/" + report_bench::report_name();
  const std::string written =
      "Report written: " + path_for_program(bench.reports() + "/" + report_bench::report_name());
  // The line the run printed after its latest row, once it asks for the
  // next side.
  const auto after_row = [](live_program* run) {
    if (!run->wait_for("Test recorded in:") || !run->wait_for("Enter 'n' for another side"))
      return std::string("(no row recorded)");
    const std::vector<std::string> lines = output_lines(run->output());
    std::size_t at = lines.size();
    while (at > 0 && lines[at - 1].compare(0, 17, "Test recorded in:") != 0) at--;
    return at < lines.size() ? lines[at] : "";
  };
  live_program run({"--bench", path_for_program(bench.bench())});
  run.type_lines("js\n" + unit_answers(f.unit, WORK_ORDER_2, SERIAL) + "1\n" +
                 readings(f.unit.sides[0], 0, true));
  EXPECT_EQ(after_row(&run), written) << run.output() << run.errors();
  EXPECT_EQ(lines_in(bench.record()).size(), 2U);
  const finished_run first = report_of(bench.record(), SERIAL);
  EXPECT_EQ(first.end.exit_status, 0) << first.errors;
  EXPECT_EQ(read_file(file), first.output) << "after the first row";
  run.type_lines("n\n2\n" + readings(f.unit.sides[1], 0, false));
  EXPECT_EQ(after_row(&run), written) << run.output();
  const finished_run second = report_of(bench.record(), SERIAL);
  EXPECT_EQ(lines_in(bench.record()).size(), 3U);
  EXPECT_NE(second.output, first.output);
  EXPECT_EQ(read_file(file), second.output) << "after the second row";
  run.type("q");
  EXPECT_EQ(run.finish().exit_status, 0) << run.output() << run.errors();
  // Nothing else in the folder: the page was written whole, in its place.
  std::vector<std::string> names;
  if (DIR* folder = opendir(bench.reports().c_str())) {
    while (const dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    (void)closedir(folder);
  }
  EXPECT_EQ(names, std::vector<std::string>{report_bench::report_name()});
}

// A report that cannot be written, its folder gone after the bench file
// was read, is said in one line after each row, and the run goes on to
// its end with every row recorded.
TEST(Report, AReportThatCannotBeWrittenIsSaidInOneLineAndTheRunGoesOn) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.unit.sides.size(), 3U);
  const report_bench bench;
  live_program run({"--bench", path_for_program(bench.bench())});
  ASSERT_TRUE(run.wait_for("Enter your operator ID")) << run.output() << run.errors();
  ASSERT_EQ(rmdir(bench.reports().c_str()), 0);
  run.type_lines("js\n" + unit_answers(f.unit, WORK_ORDER_2, SERIAL) + "1\n" +
                 readings(f.unit.sides[0], 0, true) + "n\n2\n" +
                 readings(f.unit.sides[1], 0, true) + "q\n");
  const program_end end = run.finish();
  EXPECT_EQ(end.exit_status, 0) << run.output() << run.errors();
  EXPECT_EQ(lines_in(bench.record()).size(), 3U) << "both rows recorded";
  const std::vector<std::string> lines = output_lines(run.output());
  std::size_t said = 0;
  for (std::size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (line.find("Report ") == std::string::npos) continue;
    ASSERT_EQ(line.compare(0, 20, "Report not written: "), 0) << line;
    EXPECT_GT(line.size(), 20U) << "a reason";
    EXPECT_NE(line.find(path_for_program(bench.reports())), std::string::npos) << line;
    ASSERT_GT(i, 0U);
    EXPECT_EQ(lines[i - 1].compare(0, 17, "Test recorded in:"), 0) << lines[i - 1];
    ASSERT_LT(i + 2, lines.size());
    EXPECT_EQ(lines[i + 1], "") << "the line alone";
    said++;
  }
  EXPECT_EQ(said, 2U) << run.output();
  EXPECT_EQ(lines.back(), "> Goodbye.") << run.output();
}

}  // namespace

int main(int argc, char** argv) {
  testing::AddGlobalTestEnvironment(new remove_fixture);
  return run_tests_of_program(argc, argv);
}
