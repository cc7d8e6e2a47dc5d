// Tests of --check as an auditor runs it on a record that a bench wrote:
// each kind of edit and forgery found at its line under its code in
// findings.csv, the seals held to the key register, every unit's state
// from its sides' latest rows with re-tests and VOIDs followed, the
// results read back as the quality system's tools read them, and both
// builds giving the same answer byte for byte.
//
// The record is made once per test process by the program itself: two
// bench runs and a VOID on one bench whose key is in the register, with a
// second bench's key beside it.
//
// Usage: check_test [gtest flags] PROGRAM [--launcher wine] [--crlf]
// [--partner LINUX_PROGRAM]
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/csv_reader.h"
#include "tests/expected_record.h"
#include "tests/process_test_support.h"
#include "tests/program_under_test.h"
#include "tests/record_rewrite.h"
#include "vantrel/crypto.h"
#include "vantrel/record_format.h"
#include "vantrel/time_text.h"

namespace {

using process_test::read_file;
using process_test::temp_path;
namespace er = expected_record;
using record_rewrite::chain_again;
using record_rewrite::fields_of;
using record_rewrite::joined;
using record_rewrite::row_of;
using record_rewrite::with_fields;

const std::string NAME = "heat_exchander_airflow_pressure_drop: ";

// A bench file with an instrument for every reading of 21-50-14's sides.
std::string bench_file_text(const std::string& bench, const std::string& key) {
  std::string text = "bench = '" + bench + "'\nrecord = 'record.csv'\nkey = '" + key +
                     "'\n\n[[operator]]\nid = 'js'\nname = 'J. Smith'\n";
  const char* instruments[][5] = {
      {"FM-12", "airflow", "LB/MIN", "[0, 600]", "2027-03-31"},
      {"PG-7", "static_inlet_pressure", "KPA", "[0, 1.2]", "2099-01-04"},
      {"PG-8", "static_inlet_pressure", "PSIG", "[0, 30]", "2099-06-30"},
      {"BA-2", "barometric_pressure", "MBAR", "[800, 1100]", "2099-06-30"},
      {"TT-3", "air_temperature", "C", "[-10, 60]", "2099-12-01"},
  };
  for (const auto& i : instruments)
    text += std::string("\n[[instrument]]\nid = '") + i[0] + "'\nmeasures = '" + i[1] +
            "'\nunit = '" + i[2] + "'\nrange = " + i[3] + "\nserial_number = 'S-" + i[0] +
            "'\ncertificate = 'CAL-" + i[0] + "'\ncalibration_due = " + i[4] + "\n";
  return text;
}

// The bench's key made with --new-bench-key; its register line.
std::string new_key(const std::string& bench_file) {
  const finished_run run = run_on({"--bench", path_for_program(bench_file), "--new-bench-key"}, "");
  EXPECT_EQ(run.end.exit_status, 0) << run.output << run.errors;
  const std::vector<std::string> lines = output_lines(run.output);
  return lines.empty() ? "" : lines.back();
}

const std::string REGISTER_HEADER = "bench,key_id,first_day,first_day_key,last_day";

// Where the fixture lives: a folder of this test process, with its two
// benches' files, the record of BENCH-1, and the register of both keys.
struct fixture_t {
  std::string folder, bench_file, record, keys;
  std::string key_line_1, key_line_2;  // the register lines of BENCH-1 and BENCH-2
  std::vector<std::string> lines;      // the record's lines, without their breaks
};

// The tests of the fixture's record, as the operator types them.
// clang-format off
const std::string PASSES_COOLING = "100\n1.05\n1003\n22\n", FAILS_COOLING = "40\n0.9\n1003\n22\n",
                  PASSES_BLEED = "50\n0.5\n1003\n22\n", FAILS_BLEED = "50\n3.5\n1003\n22\n";
const std::string FIRST_RUN =
    "js\n1\n1\nWO-1\nA-1\n1\n" + PASSES_COOLING +                   // line 2
    "n\n2\n" + FAILS_BLEED +                                        // line 3
    "n\n2\nleak found and fixed\n" + PASSES_BLEED +                 // line 4, a re-test
    "r\n1\n1\nWO-2\nB-1\n1\n" + FAILS_COOLING +                     // line 5
    "r\n1\n2\nWO-3\nC-1\n1\n" + PASSES_COOLING +                    // line 6
    "n\n2\nq\n";                                                    // line 7, ABORTED
const std::string SECOND_RUN =
    "js\n1\n1\nWO-4\nD-1\n1\n" + PASSES_COOLING +                   // line 8
    "n\n2\n" + PASSES_BLEED +                                       // line 9
    "r\n1\n1\nWO-5\nE-1\n1\n" + FAILS_COOLING + "q\n";              // line 10
const std::string VOID_OF_LINE_10 = "js\ntyped under the wrong serial number\ny\n";  // line 11
// clang-format on

// Makes the fixture, once per test process: the record made by the program.
const fixture_t& fixture() {
  static fixture_t f;
  if (!f.lines.empty()) return f;
  f.folder = temp_path("check");
  (void)mkdir(f.folder.c_str(), 0700);
  f.bench_file = f.folder + "/bench-1.toml";
  f.record = f.folder + "/record.csv";
  f.keys = f.folder + "/keys.csv";
  const std::string bench_2 = f.folder + "/bench-2.toml";
  write_file(f.bench_file, bench_file_text("BENCH-1", "bench-1.key"));
  write_file(bench_2, bench_file_text("BENCH-2", "bench-2.key"));
  f.key_line_1 = new_key(f.bench_file);
  f.key_line_2 = new_key(bench_2);
  write_file(f.keys, REGISTER_HEADER + "\r\n" + f.key_line_1 + "\r\n" + f.key_line_2 + "\r\n");
  const std::vector<std::string> bench = {"--bench", path_for_program(f.bench_file)};
  for (const auto& [arguments, input] :
       {std::pair{bench, FIRST_RUN}, std::pair{bench, SECOND_RUN},
        std::pair{std::vector<std::string>{bench[0], bench[1], "--void", "10"}, VOID_OF_LINE_10}}) {
    const finished_run run = run_on(arguments, input);
    EXPECT_EQ(run.end.exit_status, 0) << run.output << run.errors;
  }
  f.lines = er::lines_of(read_file(f.record));
  return f;
}

// Removes the fixture's folder at the end of the test process.
class remove_fixture : public testing::Environment {
  void TearDown() override {
    const std::string folder = temp_path("check");
    for (const char* name :
         {"bench-1.toml", "bench-2.toml", "bench-1.key", "bench-2.key", "record.csv", "keys.csv"})
      (void)std::remove((folder + "/" + name).c_str());
    (void)rmdir(folder.c_str());
  }
};

// The time text, or day, moved by whole days.
std::string days_later(const std::string& time, long days) {
  char day[DAY_TEXT_SIZE];
  day_text_of(day_number(time.substr(0, DAY_TEXT_LENGTH).c_str()) + days, day);
  return day + time.substr(DAY_TEXT_LENGTH);
}

// The time text moved by seconds, in its own offset.
std::string seconds_later(const std::string& time, long long seconds) {
  std::string offset;
  const long long instant = er::instant_of(time, &offset);
  const long long east = (offset[0] == '+' ? 1 : -1) * (std::stoll(offset.substr(1, 2)) * 3600 +
                                                        std::stoll(offset.substr(4, 2)) * 60);
  const long long local = instant + seconds + east;
  const long long days = (local >= 0 ? local : local - 86399) / 86400;
  const long long second = local - days * 86400;
  char day[DAY_TEXT_SIZE];
  day_text_of(static_cast<long>(days), day);
  char clock[64];
  (void)std::snprintf(clock, sizeof clock, "T%02lld:%02lld:%02lld", second / 3600, second / 60 % 60,
                      second % 60);
  return day + std::string(clock) + offset;
}

// The lines as a build that a commit names would have written them, sealed
// again with BENCH-1's key.
std::vector<std::string> as_from_a_commit(const std::vector<std::string>& lines) {
  return record_rewrite::as_from_a_commit(lines, fixture().key_line_1);
}

// One finding of findings.csv.
struct finding_t {
  std::size_t line;
  std::string serial, code, text;
};

// What a check of a record wrote: its output and status, and its results.
struct check_t {
  finished_run run;
  std::vector<finding_t> findings;  // but the build's own (as_from_a_commit)
  std::string units_csv, findings_csv;
};

// Runs --check on the record's text with the register (none when empty)
// and --csv into a folder of its own; findings.csv read back.
check_t check_of(const std::string& text, const std::string& register_text) {
  const std::string record = temp_path("checked.csv"), keys = temp_path("checked_keys.csv"),
                    results = temp_path("checked_results");
  (void)mkdir(results.c_str(), 0700);
  write_file(record, text);
  std::vector<std::string> arguments = {"--check", path_for_program(record), "--csv",
                                        path_for_program(results)};
  if (!register_text.empty()) {
    write_file(keys, register_text);
    arguments.insert(arguments.end(), {"--keys", path_for_program(keys)});
  }
  check_t check;
  check.run = run_to_end(arguments, "/dev/null");
  check.units_csv = read_file(results + "/units.csv");
  check.findings_csv = read_file(results + "/findings.csv");
  csv_records_t records;
  EXPECT_TRUE(parse_csv(check.findings_csv, &records)) << check.findings_csv;
  EXPECT_FALSE(records.empty());
  if (!records.empty()) {
    EXPECT_EQ(records[0], (std::vector<std::string>{"line", "serial_number", "code", "text"}));
  }
  for (std::size_t i = 1; i < records.size(); i++) {
    const std::vector<std::string>& r = records[i];
    if (r.size() != 4) {
      ADD_FAILURE() << "a findings.csv record of " << r.size() << " fields";
      continue;
    }
    if (r[2] == "unidentified_build" && er::is_unidentified_build_finding(": " + r[3])) continue;
    check.findings.push_back({std::stoul(r[0]), r[1], r[2], r[3]});
  }
  for (const std::string& path : {record, keys, results + "/units.csv", results + "/findings.csv"})
    (void)std::remove(path.c_str());
  (void)rmdir(results.c_str());
  return check;
}

// The register of the fixture's keys, BENCH-1's line as given.
std::string register_with(const std::string& key_line_1) {
  return REGISTER_HEADER + "\r\n" + key_line_1 + "\r\n" + fixture().key_line_2 + "\r\n";
}

// The record as the program wrote it passes: status 0 and no finding, the
// seals verified, the chain intact, every completed row judged equal.
TEST(Check, TheRecordAsWrittenPassesWithItsSealsVerified) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 11U) << joined(f.lines);
  const check_t check = check_of(joined(as_from_a_commit(f.lines)), read_file(f.keys));
  EXPECT_EQ(check.run.end.exit_status, 0) << check.run.output << check.run.errors;
  EXPECT_TRUE(check.findings.empty()) << check.findings_csv;
  const std::string& out = check.run.output;
  EXPECT_EQ(line_starting(out, "findings: "), "findings: 0") << out;
  EXPECT_EQ(line_starting(out, "rows: "), "rows: 10 (PASSED 5, FAILED 3, ABORTED 1, VOID 1)");
  EXPECT_EQ(line_starting(out, "judged again by this build: "),
            "judged again by this build: 8 equal, 0 differing; judged by an earlier release's "
            "digest, not judged again: 0");
  EXPECT_EQ(line_starting(out, "chain: "), "chain: intact");
  EXPECT_EQ(line_starting(out, "seals: "),
            "seals: verified against the key register: 10 of 10 sealed rows hold; 0 rows "
            "unsealed");
  // The bench file: one station, one digest, from the first row to the last.
  const std::vector<std::string> lines = output_lines(out);
  const auto at = std::find(lines.begin(), lines.end(), "bench files:");
  ASSERT_NE(at, lines.end()) << out;
  ASSERT_NE(at + 1, lines.end()) << out;
  EXPECT_EQ(*(at + 1),
            "  BENCH-1 " + fields_of(f.lines[1])[er::at(COLUMN_BENCH_SHA256)] + ": lines 2 to 11");
}

// Each edit or forgery is found at its line under its code, with nothing
// found before that line; the status is 1, and the text names the same
// findings as findings.csv.
TEST(Check, EveryEditAndForgeryIsFoundAtItsLineUnderItsCode) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 11U) << joined(f.lines);
  const std::vector<std::string>& l = f.lines;
  const std::string keys = read_file(f.keys);
  const std::string day = fields_of(l[1])[er::RECORDED_AT].substr(0, DAY_TEXT_LENGTH);
  const auto field = [&l](std::size_t row, std::size_t column) {
    return fields_of(l[row])[column];
  };

  // The fixture's record written again as format 1.2, its VOID left out
  // (1.2 has none), each row chained as 1.2 chains it.
  const auto as_format_1_2 = [&l]() {
    std::vector<std::string> lines = {std::string(record_header_text(RECORD_FORMAT_1_2))};
    for (std::size_t i = 1; i + 1 < l.size(); i++) {
      const std::vector<std::string> fields = fields_of(l[i]);
      std::vector<std::string> old;
      for (int c = 0; c < COLUMN_COUNT; c++)
        if (record_has(RECORD_FORMAT_1_2, static_cast<record_column_t>(c)))
          old.push_back(fields[RECORD_LAYOUTS[RECORD_FORMAT_1_3].position[c]]);
      lines.push_back(row_of(old));
    }
    chain_again(&lines, 1);
    return lines;
  };
  // A VOID of the fixture's VOID, sealed as a forger can (not at all well).
  const auto void_of_void = [&l]() {
    std::vector<std::string> lines = l;
    lines.push_back(l[10]);
    std::vector<std::string> fields = fields_of(lines.back());
    fields[er::at(COLUMN_REFERS_TO)] = l[10].substr(l[10].size() - 64);
    lines.back() = row_of(fields);
    chain_again(&lines, 11);
    return lines;
  };

  // The fixture's VOID again, its chain made again: it takes back a row
  // that is taken back already.
  const auto second_void = [&l]() {
    std::vector<std::string> lines = l;
    lines.push_back(l[10]);
    chain_again(&lines, 11);
    return lines;
  };
  // The row saved by a program that quotes every field, as spreadsheets may.
  const auto all_quoted = [&l](std::size_t row) {
    std::vector<std::string> lines = l;
    std::string quoted;
    for (const std::string& value : fields_of(l[row]))
      quoted += (quoted.empty() ? "\"" : ",\"") + value + "\"";
    lines[row] = quoted;
    return lines;
  };
  // The recorded_at of the last row before the line's at the same station.
  const auto station_before = [&l, &field](std::size_t row) {
    std::string before;
    for (std::size_t r = 1; r < row; r++)
      if (field(r, er::STATION) == field(row, er::STATION)) before = field(r, er::RECORDED_AT);
    return before;
  };

  const struct {
    const char* name;
    std::string record, keys;
    std::size_t line;  // where the first finding is
    const char* code;  // one of its codes there
    std::size_t line_too = 0;
    const char* code_too = "";  // a finding that must come with it, at line_too
  } cases[] = {
      {"a FAILED made PASSED, the chain made again: the seal finds it",
       joined(with_fields(l, 2, {{er::RESULT, "PASSED"}})), keys, 3, "seal_mismatch", 3,
       "verdict_differs"},
      {"the same without the register: judging again finds it",
       joined(with_fields(l, 2, {{er::RESULT, "PASSED"}})), "", 3, "verdict_differs"},
      {"a row moved to another bench's name", joined(with_fields(l, 4, {{er::STATION, "BENCH-2"}})),
       keys, 5, "wrong_bench"},
      {"a key the register has not",
       joined(with_fields(l, 3, {{er::at(COLUMN_KEY_ID), "0123456789abcdef"}})), keys, 4,
       "unknown_key"},
      {"a seal of another day",
       joined(with_fields(l, 5,
                          {{er::at(COLUMN_SEAL_DAY), days_later(field(5, er::RECORDED_AT), -1)}})),
       keys, 6, "wrong_seal_day"},
      {"a row of the day after its key's last day",
       joined(with_fields(l, 10,
                          {{er::STARTED_AT, days_later(field(10, er::STARTED_AT), 1)},
                           {er::RECORDED_AT, days_later(field(10, er::RECORDED_AT), 1)},
                           {er::at(COLUMN_SEAL_DAY), days_later(day, 1)}})),
       register_with(f.key_line_1 + day), 11, "key_not_in_use"},
      {"a sealed row saved with every field quoted", joined(all_quoted(3)), keys, 4,
       "seal_mismatch"},
      {"a sealed record rewritten as format 1.2", joined(as_format_1_2()), keys, 2, "unsealed"},
      {"a sealed row replaced by a torn line that ends in its chain",
       [&l]() {
         std::vector<std::string> lines = l;
         lines[2] = l[2].substr(0, l[2].size() / 3) + l[2].substr(l[2].size() - 65);
         return joined(lines);
       }(),
       keys, 3, "torn_line", 4, "chain_break"},
      {"a row dated 2019 among 2026's",
       joined(with_fields(l, 4,
                          {{er::STARTED_AT, "2019" + field(4, er::STARTED_AT).substr(4)},
                           {er::RECORDED_AT, "2019" + field(4, er::RECORDED_AT).substr(4)}})),
       "", 5, "clock_set_back"},
      {"a clock set back by a day and a second",
       joined(with_fields(l, 4,
                          {{er::STARTED_AT, seconds_later(station_before(4), -86401)},
                           {er::RECORDED_AT, seconds_later(station_before(4), -86401)}})),
       "", 5, "clock_set_back"},
      {"a test started after it was recorded",
       joined(with_fields(l, 4, {{er::STARTED_AT, "2099" + field(4, er::STARTED_AT).substr(4)}})),
       "", 5, "started_after_recorded"},
      {"a test started a second after it was recorded",
       joined(with_fields(l, 4, {{er::STARTED_AT, seconds_later(field(4, er::RECORDED_AT), 1)}})),
       "", 5, "started_after_recorded"},
      {"a build from changed sources",
       joined(with_fields(l, 3,
                          {{er::at(COLUMN_PROGRAM_VERSION), "1.2.0+0123abc-dirty.0123456789ab"}})),
       "", 4, "unidentified_build"},
      {"a build from a source archive",
       joined(with_fields(l, 3, {{er::at(COLUMN_PROGRAM_VERSION), "1.2.0+sources.0123456789ab"}})),
       "", 4, "unidentified_build"},
      {"a catalogue digest of zeros",
       joined(with_fields(l, 3, {{er::at(COLUMN_CATALOGUE_SHA256), std::string(64, '0')}})), "", 4,
       "unknown_digest"},
      {"an instrument due before the test's day",
       joined(with_fields(l, 5, {{er::at(COLUMN_AIRFLOW_INSTRUMENT_DUE), days_later(day, -1)}})),
       "", 6, "instrument_overdue"},
      {"a re-test that refers to no row",
       joined(with_fields(l, 3, {{er::at(COLUMN_REFERS_TO), std::string(64, 'a')}})), "", 4,
       "refers_to_no_row"},
      {"a VOID of a VOID", joined(void_of_void()), "", 12, "void_of_void"},
      {"a second VOID of the row a VOID took back", joined(second_void()), "", 12,
       "void_of_voided"},
      {"a serial number under a second part number",
       joined(with_fields(l, 4, {{er::SERIAL_NUMBER, "C-1"}})), "", 6, "serial_two_part_numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const check_t check = check_of(c.record, c.keys);
    const std::string shown = check.run.output + check.findings_csv;
    EXPECT_EQ(check.run.end.exit_status, 1) << shown << check.run.errors;
    ASSERT_FALSE(check.findings.empty()) << shown;
    EXPECT_EQ(check.findings[0].line, c.line) << shown;
    const auto found = [&check](std::size_t line, const std::string& code) {
      return std::any_of(check.findings.begin(), check.findings.end(),
                         [&](const finding_t& x) { return x.line == line && x.code == code; });
    };
    EXPECT_TRUE(found(c.line, c.code)) << c.code << "\n" << shown;
    if (c.line_too != 0) {
      EXPECT_TRUE(found(c.line_too, c.code_too)) << c.code_too << "\n" << shown;
    }
    // The text: every finding of findings.csv, at its line, in its order.
    std::vector<std::string> text_findings;
    for (const std::string& line : output_lines(check.run.output))
      if (line.compare(0, 5, "line ") == 0 && !er::is_unidentified_build_finding(line))
        text_findings.push_back(line);
    ASSERT_EQ(text_findings.size(), check.findings.size()) << shown;
    for (std::size_t i = 0; i < text_findings.size(); i++) {
      const finding_t& x = check.findings[i];
      EXPECT_EQ(text_findings[i], "line " + std::to_string(x.line) +
                                      (x.serial.empty() ? "" : ", serial " + x.serial) + ": " +
                                      x.text);
    }
    const std::vector<std::string> out = output_lines(check.run.output);
    const auto all = std::count_if(out.begin(), out.end(), [](const std::string& line) {
      return line.compare(0, 5, "line ") == 0;
    });
    EXPECT_EQ(line_starting(check.run.output, "findings: "), "findings: " + std::to_string(all))
        << "every finding counted";
    if (c.keys.empty()) {
      EXPECT_NE(line_starting(check.run.output, "seals: not verified (no --keys); "), "");
    }
  }
}

// What a program's standard output holds when it is run to its end with
// the arguments, or "" when it cannot be started.
std::string output_of(const std::vector<std::string>& arguments) {
  const std::string output = temp_path("tool_output");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const bool ended =
      started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::string text = ended ? read_file(output) : "";
  (void)std::remove(output.c_str());
  return text;
}

// The records of a CSV file as Python's csv module reads them: the fields
// of each record joined by US and the records by RS, which no field holds.
csv_records_t read_by_python(const std::string& text) {
  const std::string path = temp_path("python.csv");
  write_file(path, text);
  const std::string joined_by_python = output_of(
      {"python3", "-c",
       "import csv, sys\n"
       "with open(sys.argv[1], newline='') as f:\n"
       "    sys.stdout.write('\\x1e'.join('\\x1f'.join(r) for r in csv.reader(f, strict=True)))\n",
       path});
  (void)std::remove(path.c_str());
  csv_records_t records;
  std::string field;
  std::vector<std::string> record;
  for (const char c : joined_by_python + '\x1e') {
    if (c == '\x1f' || c == '\x1e') {
      record.push_back(field);
      field.clear();
      if (c == '\x1e') {
        records.push_back(record);
        record.clear();
      }
    } else {
      field += c;
    }
  }
  return records;
}

// Every unit's state, from its sides' latest rows as this build judges
// them: a re-test's history, an ABORTED side, a VOIDed test taken out of
// it, and a verdict that differs putting its side IN DOUBT over the
// others; units in the order of their first row, each side of the part
// number named. units.csv gives the same, read back as a quality system's
// tools read it.
TEST(Check, EveryUnitTakesItsStateFromItsSidesLatestRows) {
  const fixture_t& f = fixture();
  ASSERT_EQ(f.lines.size(), 11U) << joined(f.lines);
  // Line 8's PASSED made FAILED: this build judges it PASSED.
  const std::vector<std::string> lines =
      with_fields(as_from_a_commit(f.lines), 7, {{er::RESULT, "FAILED"}});
  const check_t check = check_of(joined(lines), "");
  const std::string& out = check.run.output;
  EXPECT_EQ(check.run.end.exit_status, 1) << out;
  ASSERT_EQ(check.findings.size(), 1U) << out;
  EXPECT_EQ(check.findings[0].line, 8U) << out;
  EXPECT_EQ(check.findings[0].code, "verdict_differs") << out;
  const std::vector<std::string> output = output_lines(out);
  const auto units = std::find_if(output.begin(), output.end(), [](const std::string& line) {
    return line.compare(0, 7, "units: ") == 0;
  });
  ASSERT_NE(units, output.end()) << out;
  // One text, a line to a unit: a list of these long lines, each split in
  // two literals, would pass for one whose commas went missing.
  std::string units_text;
  for (auto line = units; line != output.end(); ++line) units_text += *line + "\n";
  EXPECT_EQ(units_text,
            "units: 5 (PASSED 1, FAILED 1, INCOMPLETE 2, IN DOUBT 1)\n"
            "unit A-1, part number 182820-1: Cooling Air Side PASSED (line 2); Bleed Air Side "
            "PASSED (line 4; 2 tests, FAILED at line 3); PASSED\n"
            "unit B-1, part number 182820-1: Cooling Air Side FAILED (line 5); Bleed Air Side "
            "untested; FAILED\n"
            "unit C-1, part number 182820-2: Cooling Air Side PASSED (line 6); Bleed Air Side "
            "ABORTED (line 7); INCOMPLETE\n"
            "unit D-1, part number 182820-1: Cooling Air Side IN DOUBT (line 8); Bleed Air "
            "Side PASSED (line 9); IN DOUBT\n"
            "unit E-1, part number 182820-1: Cooling Air Side untested; Bleed Air Side "
            "untested; INCOMPLETE\n")
      << out;

  // units.csv, as Python's csv module reads it: the same states, and what
  // a quality system needs beside them.
  const csv_records_t read = read_by_python(check.units_csv);
  csv_records_t strict;
  ASSERT_TRUE(parse_csv(check.units_csv, &strict)) << check.units_csv;
  EXPECT_EQ(read, strict) << "RFC 4180, as both read it";
  ASSERT_EQ(read.size(), 11U) << check.units_csv;
  EXPECT_EQ(read[0], (std::vector<std::string>{
                         "serial_number", "part_number", "unit", "side", "state", "latest_line",
                         "recorded_result", "judged_result", "tests", "first_failed_line",
                         "work_order", "operator_id", "station", "recorded_at"}));
  const std::string unit = "Honeywell Heat Exchanger CMM 21-50-14";
  // serial, part number, side, state, latest line, recorded, judged,
  // tests, first failed line, work order.
  const std::vector<std::vector<std::string>> expected = {
      {"A-1", "182820-1", "Cooling Air Side", "PASSED", "2", "PASSED", "PASSED", "1", "", "WO-1"},
      {"A-1", "182820-1", "Bleed Air Side", "PASSED", "4", "PASSED", "PASSED", "2", "3", "WO-1"},
      {"B-1", "182820-1", "Cooling Air Side", "FAILED", "5", "FAILED", "FAILED", "1", "5", "WO-2"},
      {"B-1", "182820-1", "Bleed Air Side", "untested", "", "", "", "0", "", ""},
      {"C-1", "182820-2", "Cooling Air Side", "PASSED", "6", "PASSED", "PASSED", "1", "", "WO-3"},
      {"C-1", "182820-2", "Bleed Air Side", "ABORTED", "7", "ABORTED", "ABORTED", "1", "", "WO-3"},
      {"D-1", "182820-1", "Cooling Air Side", "IN DOUBT", "8", "FAILED", "PASSED", "1", "", "WO-4"},
      {"D-1", "182820-1", "Bleed Air Side", "PASSED", "9", "PASSED", "PASSED", "1", "", "WO-4"},
      {"E-1", "182820-1", "Cooling Air Side", "untested", "", "", "", "0", "", ""},
      {"E-1", "182820-1", "Bleed Air Side", "untested", "", "", "", "0", "", ""},
  };
  for (std::size_t i = 0; i < expected.size() && i + 1 < read.size(); i++) {
    const std::vector<std::string>& e = expected[i];
    const std::vector<std::string>& r = read[i + 1];
    SCOPED_TRACE(e[0] + " " + e[2]);
    ASSERT_EQ(r.size(), 14U);
    EXPECT_EQ(
        (std::vector<std::string>{r[0], r[1], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]}), e);
    EXPECT_EQ(r[2], unit);
    const bool tested = !e[4].empty();
    const std::vector<std::string> latest =
        tested ? fields_of(lines[std::stoul(e[4]) - 1]) : std::vector<std::string>{};
    EXPECT_EQ(r[11], tested ? "JS" : "");
    EXPECT_EQ(r[12], tested ? "BENCH-1" : "");
    EXPECT_EQ(r[13], tested ? latest[er::RECORDED_AT] : "");
  }
  // findings.csv, the same way.
  csv_records_t findings;
  ASSERT_TRUE(parse_csv(check.findings_csv, &findings)) << check.findings_csv;
  EXPECT_EQ(read_by_python(check.findings_csv), findings);
}

// A register that cannot be read, or holds a line that is no register
// line, is refused before the record is read: status 2, its line named,
// nothing on standard output and no results written.
TEST(Check, AKeyRegisterThatCannotBeReadIsRefusedWithItsLine) {
  const fixture_t& f = fixture();
  const std::string& key = f.key_line_1;  // bench,key_id,first_day,first_day_key,
  const std::vector<std::string> k = fields_of(key);
  ASSERT_EQ(k.size(), 5U) << key;
  const std::string good = REGISTER_HEADER + "\r\n" + key + "\r\n";
  const std::string other_key = std::string(64, '1');
  const struct {
    const char* name;
    std::string text, reason;  // the reason after "REGISTER:"
  } cases[] = {
      {"another header", "bench,key,day\r\n" + key + "\r\n", "1: not the register's header"},
      {"an empty file", "", "1: not the register's header"},
      {"four fields", good + k[0] + "," + k[1] + "," + k[2] + "," + k[3] + "\r\n",
       "3: not five fields"},
      {"a key id in capitals",
       REGISTER_HEADER + "\r\n" + k[0] + "," + std::string(16, 'A') + "," + k[2] + "," + k[3] +
           ",\r\n",
       "2: no key_id of 16 lower-case hexadecimal digits"},
      {"a first day that is no date", good + k[0] + "," + k[1] + ",31.12.2026," + k[3] + ",\r\n",
       "3: no first_day as YYYY-MM-DD"},
      {"a key of 63 digits", good + k[0] + "," + k[1] + "," + k[2] + "," + k[3].substr(1) + ",\r\n",
       "3: no first_day_key of 64 lower-case hexadecimal digits"},
      {"a key copied wrong", good + k[0] + "," + k[1] + "," + k[2] + "," + other_key + ",\r\n",
       "3: a key_id that is not the start of the SHA-256 of its first_day_key"},
      {"a last day before the first", good + key + days_later(k[2], -1) + "\r\n",
       "3: a last_day before its first_day"},
  };
  const std::string record = temp_path("refused_record.csv"), keys = temp_path("refused_keys.csv"),
                    results = temp_path("refused_results");
  (void)mkdir(results.c_str(), 0700);
  write_file(record, joined(f.lines));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(keys, c.text);
    const finished_run run =
        run_to_end({"--check", path_for_program(record), "--keys", path_for_program(keys), "--csv",
                    path_for_program(results)},
                   "/dev/null");
    EXPECT_EQ(run.end.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, as_written(NAME + path_for_program(keys) + ":" + c.reason + "\n"));
    EXPECT_EQ(rmdir(results.c_str()), 0) << "nothing written into the folder";
    (void)mkdir(results.c_str(), 0700);
  }
  (void)std::remove(keys.c_str());
  const finished_run missing = run_to_end(
      {"--check", path_for_program(record), "--keys", path_for_program(keys)}, "/dev/null");
  EXPECT_EQ(missing.end.exit_status, 2);
  EXPECT_EQ(missing.errors, as_written(NAME + "cannot open " + path_for_program(keys) +
                                       ": No such file or directory\n"));
  (void)std::remove(record.c_str());
  (void)rmdir(results.c_str());
}

// One record checked by the Linux build and by the .exe gives the same
// text, line ends aside, and the same bytes of units.csv and findings.csv.
TEST(Check, BothBuildsGiveTheSameAnswerAndTheSameResults) {
  if (program.partner.empty()) GTEST_SKIP() << "needs both builds (--partner): windows.* runs it";
  const fixture_t& f = fixture();
  const std::string record = joined(with_fields(f.lines, 7, {{er::RESULT, "FAILED"}}));
  const check_t exe = check_of(record, read_file(f.keys));
  const program_settings windows = program;
  program = program_settings{};
  program.path = windows.partner;
  const check_t linux_build = check_of(record, read_file(f.keys));
  program = windows;
  EXPECT_EQ(exe.run.end.exit_status, 1);
  EXPECT_EQ(linux_build.run.end.exit_status, 1);
  EXPECT_EQ(exe.run.output, with_crlf(linux_build.run.output));
  EXPECT_EQ(exe.units_csv, linux_build.units_csv);
  EXPECT_EQ(exe.findings_csv, linux_build.findings_csv);
  EXPECT_NE(exe.findings_csv.find(",verdict_differs,"), std::string::npos) << exe.findings_csv;
}

// The README's worked example, as the check prints it: a bench's record of
// two units, a re-test among them, in which the FAILED of the fifth line
// was made PASSED by a hand that knew how to work out the chain but not the
// key. The rows are the program's own, set to the example's times,
// computer and build, and sealed with the example bench's key.
TEST(Check, TheReadmesExampleIsWhatTheCheckPrints) {
  const std::string folder = temp_path("example");
  (void)mkdir(folder.c_str(), 0700);
  const std::string bench_file = folder + "/bench-1.toml", record = folder + "/record.csv",
                    keys = folder + "/keys.csv";
  write_file(bench_file, bench_file_text("BENCH-3", "bench-1.key"));
  (void)new_key(bench_file);
  const finished_run run =
      run_on({"--bench", path_for_program(bench_file)},
             "js\n1\n1\nWO-3113\nRH-301\n1\n" + PASSES_COOLING + "n\n2\n" + FAILS_BLEED +
                 "n\n2\nleak at the flange repaired\n" + PASSES_BLEED +
                 "r\n1\n2\nWO-3114\nRH-302\n1\n" + FAILS_COOLING + "n\n2\nq\n");
  EXPECT_EQ(run.end.exit_status, 0) << run.output << run.errors;
  std::vector<std::string> lines = er::lines_of(read_file(record));
  ASSERT_EQ(lines.size(), 6U) << joined(lines);
  // The example bench's key, a fixture's: 32 bytes of 0x5a.
  std::string example_key;
  for (std::size_t i = 0; i < SHA256_SIZE; i++) example_key += "5a";
  unsigned char key_bytes[SHA256_SIZE];
  ASSERT_TRUE(bytes_of_hex(example_key.c_str(), SHA256_SIZE, key_bytes));
  char digest[SHA256_HEX_SIZE];
  sha256_of(key_bytes, sizeof key_bytes, digest);
  const std::string key_id(digest, 16);
  const std::string key_line = "BENCH-3," + key_id + ",2026-12-30," + example_key + ",";
  for (std::size_t i = 1; i < lines.size(); i++) {
    std::vector<std::string> fields = fields_of(lines[i]);
    const std::string minute = std::to_string(10 + 4 * i);
    fields[er::STARTED_AT] = "2026-12-30T09:" + minute + ":05+01:00";
    fields[er::RECORDED_AT] = "2026-12-30T09:" + std::to_string(10 + 4 * i + 3) + ":41+01:00";
    fields[er::at(COLUMN_COMPUTER)] = "PC-12";
    fields[er::at(COLUMN_PROGRAM_VERSION)] = "1.2.0+5f1c2ab";
    fields[er::at(COLUMN_PLATFORM)] = "linux-x86_64";
    fields[er::at(COLUMN_KEY_ID)] = key_id;
    fields[er::at(COLUMN_SEAL_DAY)] = "2026-12-30";
    lines[i] = row_of(fields);
  }
  chain_again(&lines, 1, key_line);
  lines = with_fields(lines, 4, {{er::RESULT, "PASSED"}});
  write_file(record, joined(lines));
  write_file(keys, REGISTER_HEADER + "\r\n" + key_line + "\r\n");
  const finished_run check = run_to_end(
      {"--check", path_for_program(record), "--keys", path_for_program(keys)}, "/dev/null");

  // The README's block: the command, its output, and its status.
  std::ifstream in(README_PATH, std::ios::binary);
  std::vector<std::string> block;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "    $ heat_exchander_airflow_pressure_drop --check bench-3.csv --keys keys.csv")
      inside = true;
    else if (inside && line == "    $ echo $?")
      break;
    else if (inside)
      block.push_back(line.substr(line.size() >= 4 ? 4 : line.size()));
  }
  std::string status;
  std::getline(in, status);
  ASSERT_FALSE(block.empty()) << "README.md has no example of --check bench-3.csv --keys keys.csv";
  EXPECT_EQ(output_lines(check.output), block) << check.output;
  EXPECT_EQ(status, "    " + std::to_string(check.end.exit_status));
  for (const char* name : {"bench-1.toml", "bench-1.key", "record.csv", "keys.csv"})
    (void)std::remove((folder + "/" + name).c_str());
  (void)rmdir(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  testing::AddGlobalTestEnvironment(new remove_fixture);
  return run_tests_of_program(argc, argv);
}
