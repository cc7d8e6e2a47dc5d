// Test record tests: the built program run with --record on real files, as a
// bench runs it: what is refused at start, a torn last line, a row that
// cannot be written and is tried again or given up, a full disk, the zone
// offset of the time, programs appending at once, and programs killed
// mid-run. Every file is read back whole; nothing claimed recorded may be
// missing, nothing may be recorded twice, and no row may be torn.
//
// Usage: recording_test [gtest flags] PROGRAM [--launcher wine] [--crlf]
// [--holder HOLDER] (HOLDER: a Windows program that holds a file open
// without sharing it, as a spreadsheet does).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/evaluate.h"
#include "tests/csv_reader.h"
#include "tests/expected_record.h"
#include "tests/process_test_support.h"
#include "tests/program_under_test.h"
#include "tests/record_rewrite.h"

namespace {

using process_test::read_file;
using process_test::temp_path;

using expected_record::HEADER_LINE;
using record_rewrite::chain_again;
using record_rewrite::fields_of;
using record_rewrite::joined;
using record_rewrite::row_of;
using record_rewrite::with_fields;

// A row of another record, as a file may hold before the run.
const std::string OLD_ROW =
    "2026-01-01T07:59:00+00:00,2026-01-01T08:00:00+00:00,old,Old Operator,Unit,1,S1,Side,KPA,no,1,"
    "1,,,,1,PASSED,,1,linux-x86_64,x,y\r\n";

const std::string NAME = "heat_exchander_airflow_pressure_drop: ";

// One test as the operator types it, and what its row must say.
struct planned_test {
  catalogue_place_t place;
  std::string serial_number;
  double airflow, pressure, barometric, temperature;
  std::string work_order = "WO-1";
};

// A test a fraction of the way through every range of the side.
planned_test plan(const catalogue_place_t& place, const std::string& serial, double fraction) {
  const air_passage_data_t& side = *place.side;
  const auto within = [fraction](double low, double high) { return low + (high - low) * fraction; };
  return {place,
          serial,
          within(side.air_passage_anchors[0].airflow,
                 side.air_passage_anchors[side.anchors_data_size - 1].airflow),
          within(side.min_airflow_pressure, side.max_airflow_pressure),
          within(side.min_barometric_pressure, side.max_barometric_pressure),
          within(side.min_airflow_temperature, side.max_airflow_temperature)};
}

// The answers of one test, from the unit menu to the summary.
std::string answers(const planned_test& test) {
  const catalogue_place_t& p = test.place;
  std::string lines = std::to_string(p.unit_index + 1) + "\n" +
                      std::to_string(p.part_number_index + 1) + "\n" + test.work_order + "\n" +
                      test.serial_number + "\n" + std::to_string(p.side_index + 1) + "\n" +
                      typed(test.airflow) + "\n" + typed(test.pressure) + "\n";
  if (p.side->recalculated_required)
    lines += typed(test.barometric) + "\n" + typed(test.temperature) + "\n";
  return lines;
}

// A whole run's input: the operator's name, the tests with a repeat between
// them, and a quit.
std::string script(const std::string& operator_name, const std::vector<planned_test>& tests) {
  std::string text = operator_name + "\n";
  for (std::size_t i = 0; i < tests.size(); i++) text += (i > 0 ? "r\n" : "") + answers(tests[i]);
  return text + "q\n";
}

// count tests cycling over every side of the catalogue, from the first.
std::vector<planned_test> planned_tests(const std::string& prefix, std::size_t count,
                                        std::size_t first_side = 0) {
  const std::vector<catalogue_place_t> places = sides_of(program_catalogue);
  std::vector<planned_test> tests;
  for (std::size_t i = 0; i < count; i++) {
    char serial[48];
    (void)std::snprintf(serial, sizeof serial, "%s-%04zu", prefix.c_str(), i + 1);
    tests.push_back(
        plan(places[(first_side + i) % places.size()], serial, static_cast<double>(i % 97) / 96.0));
  }
  return tests;
}

// Holds a row to the test it records: every column as the program must
// have judged the typed values. The limit is held to this build's
// evaluation within a relative 1e-12 and the verdict to the row's own
// figures: between anchors the Windows C runtime's logarithm and
// exponential may differ from this library's in the last bit.
void expect_row(const std::vector<std::string>& row, const planned_test& test,
                const std::string& operator_name) {
  ASSERT_EQ(row.size(), expected_record::COLUMNS);
  const air_passage_data_t& side = *test.place.side;
  const bool corrected = side.recalculated_required;
  const evaluation_t judged =
      evaluate(side, test.airflow, test.pressure, test.barometric, test.temperature);
  const double limit = std::strtod(row[expected_record::LIMIT].c_str(), nullptr);
  EXPECT_NEAR(limit, judged.limit, 1e-12 * judged.limit) << row[expected_record::LIMIT];
  const bool passed = limit >= (corrected ? judged.corrected : test.pressure);
  // Every column, by its place in the row; the times are held below.
  std::vector<std::string> want(expected_record::COLUMNS);
  const auto set = [&want](record_column_t column, const std::string& value) {
    want[expected_record::at(column)] = value;
  };
  set(COLUMN_STARTED_AT, row[expected_record::STARTED_AT]);
  set(COLUMN_RECORDED_AT, row[expected_record::RECORDED_AT]);
  set(COLUMN_STATION, expected_record::host_name());
  set(COLUMN_COMPUTER, expected_record::host_name());
  set(COLUMN_OPERATOR, operator_name);
  set(COLUMN_WORK_ORDER, test.work_order);
  set(COLUMN_UNIT, test.place.unit->heat_exchanger_description);
  set(COLUMN_PART_NUMBER, test.place.part_number->part_number_description);
  set(COLUMN_SERIAL_NUMBER, test.serial_number);
  set(COLUMN_SIDE, side.air_passage_description);
  set(COLUMN_PRESSURE_UNIT, side.airflow_pressure_unit == KPA ? "KPA" : "PSIG");
  set(COLUMN_DENSITY_CORRECTED, corrected ? "yes" : "no");
  set(COLUMN_AIRFLOW, typed(test.airflow));
  set(COLUMN_STATIC_INLET_PRESSURE, typed(test.pressure));
  set(COLUMN_BAROMETRIC_PRESSURE, corrected ? typed(test.barometric) : "");
  set(COLUMN_AIR_TEMPERATURE, corrected ? typed(test.temperature) : "");
  set(COLUMN_CORRECTED_PRESSURE, corrected ? typed(judged.corrected) : "");
  set(COLUMN_LIMIT, typed(limit));
  set(COLUMN_RESULT, passed ? "PASSED" : "FAILED");
  set(COLUMN_PROGRAM_VERSION, expected_record::version_under_test());
  set(COLUMN_PLATFORM, expected_record::platform_under_test());
  set(COLUMN_CATALOGUE_SHA256, expected_record::digest_under_test());
  set(COLUMN_CHAIN_SHA256, row[expected_record::CHAIN]);
  EXPECT_EQ(row, want);
  const long long started = expected_record::instant_of(row[expected_record::STARTED_AT]);
  EXPECT_GT(started, 0) << row[expected_record::STARTED_AT];
  EXPECT_LE(started, expected_record::instant_of(row[expected_record::RECORDED_AT]))
      << row[expected_record::RECORDED_AT];
}

// The file holds the header and exactly one row, the test's, by Jane Doe.
void expect_one_row(const std::string& path, const planned_test& test) {
  const std::string after = read_file(path);
  ASSERT_EQ(after.compare(0, HEADER_LINE.size(), HEADER_LINE), 0) << after;
  csv_records_t rows;
  ASSERT_TRUE(parse_csv(after.substr(HEADER_LINE.size()), &rows)) << after;
  ASSERT_EQ(rows.size(), 1U) << "recorded exactly once";
  expect_row(rows[0], test, "Jane Doe");
}

// What the running test wrote, removed when it ends, also when it fails.
std::vector<std::string> written;

// Removes what each test wrote, the last first (a file before its folder).
class remove_what_was_written : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    (void)test;
    for (auto path = written.rbegin(); path != written.rend(); ++path) {
      (void)chmod(path->c_str(), 0700);  // a folder made unreadable by the test
      (void)std::remove(path->c_str());
    }
    written.clear();
  }
};

// A fresh path for a record file (or a folder) of this test process,
// removed when the test ends.
std::string record_path(const std::string& name) {
  std::string path = temp_path(name);
  (void)std::remove(path.c_str());
  written.push_back(path);
  return path;
}

// Runs the program with --record FILE on the script.
finished_run run_recording(const std::string& path, const std::string& input,
                           char* const* envp = nullptr) {
  return run_on({"--record", path_for_program(path)}, input, envp);
}

// The start of the "Test recorded in:" line, up to the chain that it names.
std::string recorded_in(const std::string& path) {
  return "Test recorded in: " + path_for_program(path) + " (chain_sha256 ";
}

// What standard error says of a row that was not recorded.
std::string not_recorded_error(const std::string& reason) {
  return as_written(NAME + "Test not recorded: " + reason + "\n");
}

// A path that this process cannot open for writing, or empty: a file
// without write permission, or, for root, whom no permission stops, a
// read-only attribute of the kernel's.
std::string unwritable_path() {
  std::string path = temp_path("read_only.csv");
  write_file(path, "");
  (void)chmod(path.c_str(), 0444);
  const int fd = open(path.c_str(), O_RDWR);
  if (fd < 0) return path;
  (void)close(fd);
  (void)std::remove(path.c_str());
  const char* kernel = "/sys/kernel/uevent_seqnum";
  const int kernel_fd = open(kernel, O_RDWR);
  if (kernel_fd < 0) return errno == EACCES ? kernel : "";
  (void)close(kernel_fd);
  return "";
}

// A file the program cannot keep is refused before anything is read or
// shown: status 2, the reason on standard error, the file as it was.
TEST(Record, AFileThatCannotBeKeptIsRefusedAtStart) {
  const std::string folder = record_path("record_folder");
  (void)mkdir(folder.c_str(), 0700);
  const std::string foreign = record_path("foreign.csv");
  const std::string foreign_text = "date,serial,result\r\n2026-01-01,1,ok\r\n";
  write_file(foreign, foreign_text);
  // The header with a column more: a record of another program.
  const std::string foreign_header = record_path("foreign_header.csv");
  write_file(foreign_header, HEADER_LINE.substr(0, HEADER_LINE.size() - 2) + ",remark\r\n");
  const std::string missing_folder = temp_path("no_such_folder") + "/record.csv";
  const std::string earlier = record_path("earlier.csv");
  write_file(earlier, expected_record::HEADER_LINE_1_1 +
                          "2026-01-01T08:00:00+00:00,old,Old,Unit,1,S1,Side,KPA,no,1,1,,,,1,"
                          "PASSED,1.1.0,x\r\n");
  const std::string read_only = unwritable_path();
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {folder, "cannot open " + path_for_program(folder) + ": Is a directory"},
      {missing_folder,
       "cannot open " + path_for_program(missing_folder) + ": No such file or directory"},
      {foreign,
       path_for_program(foreign) + " does not begin with this program's test record header"},
      {foreign_header,
       path_for_program(foreign_header) + " does not begin with this program's test record header"},
      {read_only, "cannot open " + path_for_program(read_only) + ": Permission denied"},
      {earlier, path_for_program(earlier) +
                    " is a test record of an earlier format (1.1): start a new file for this "
                    "version; --check reads it"},
  };
  for (const auto& c : cases) {
    // Root may find no path it cannot write (the kernel's attributes are
    // not everywhere): then that case is left out.
    if (c.path.empty()) continue;
    SCOPED_TRACE(c.path);
    const std::string before = read_file(c.path);
    const finished_run run = run_recording(c.path, "Jane Doe\n1\n");
    EXPECT_EQ(run.end.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, as_written(NAME + c.reason + "\n"));
    EXPECT_EQ(read_file(c.path), before);
  }
  if (!read_only.empty() && read_only.compare(0, 5, "/sys/") != 0)
    (void)std::remove(read_only.c_str());
}

// A new file gets the header with its first row, in one write, and so does
// one that holds part of a header only (a first write cut short by a power
// loss: no row in it); a file with rows gets the next row after them; a
// last line without its line feed (a row torn by a crash elsewhere) gets
// one first, so that the new row never joins it.
TEST(Record, RowsFollowTheHeaderTheLastRowAndATornLine) {
  const std::vector<planned_test> tests = planned_tests("SN", 1, 5);
  const std::string row_before = OLD_ROW;
  const struct {
    const char* name;
    std::string before;
    std::string ahead;  // what the file holds ahead of the new row
  } cases[] = {
      {"no file", "", HEADER_LINE},
      {"an empty file", "", HEADER_LINE},
      {"part of a header", HEADER_LINE.substr(0, 40), HEADER_LINE},
      {"all of a header but its LF", HEADER_LINE.substr(0, HEADER_LINE.size() - 1), HEADER_LINE},
      {"a header and a row", HEADER_LINE + row_before, HEADER_LINE + row_before},
      {"a torn row", HEADER_LINE + "2026-01-01T08:00:00+00:00,old,Old Op",
       HEADER_LINE + "2026-01-01T08:00:00+00:00,old,Old Op\r\n"},
      {"a row torn after its CR", HEADER_LINE + row_before.substr(0, row_before.size() - 1),
       HEADER_LINE + row_before},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = record_path("rows.csv");
    if (std::string(c.name) != "no file") write_file(path, c.before);
    const finished_run run = run_recording(path, script("Jane Doe", tests));
    EXPECT_EQ(run.end.exit_status, 0) << run.errors;
    EXPECT_EQ(count_of(run.output, recorded_in(path)), 1U);
    const std::string after = read_file(path);
    ASSERT_GT(after.size(), c.ahead.size());
    EXPECT_EQ(after.substr(0, c.ahead.size()), c.ahead);
    csv_records_t rows;
    ASSERT_TRUE(parse_csv(after.substr(c.ahead.size()), &rows)) << after;
    ASSERT_EQ(rows.size(), 1U);
    expect_row(rows[0], tests[0], "Jane Doe");
  }
}

// A record file's name may hold any character (the Windows build reads its
// command line in UTF-16): the file of that very name is kept, and named
// as given.
TEST(Record, AFileNameBeyondAsciiIsKeptAsGiven) {
  const std::vector<planned_test> tests = planned_tests("SN", 1, 4);
  const std::string path = record_path(
      "Pr\xc3\xbc"
      "fstand \xe2\x84\x96"
      "3 \xe6\xb8\xac.csv");
  const finished_run run = run_recording(path, script("Jane Doe", tests));
  EXPECT_EQ(run.end.exit_status, 0) << run.errors;
  EXPECT_EQ(count_of(run.output, recorded_in(path)), 1U) << run.output;
  expect_one_row(path, tests[0]);
  EXPECT_EQ(std::remove(path.c_str()), 0);
}

// A row that cannot be written because the file was replaced by another
// (its first line is not the header) is not written into it: the operator
// is told, and asked. Once the replacement is moved away, "r" records the
// row once, in a new file; "q" ends the run with status 1.
TEST(Record, ARowRefusedByAReplacedFileIsTriedAgainOrGivenUp) {
  const std::vector<planned_test> tests = planned_tests("SN", 1, 3);
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "r" : "q");
    const std::string path = record_path("replaced.csv");
    const std::string moved = path + ".moved";
    write_file(path, "");
    live_program run({"--record", path_for_program(path)});
    ASSERT_TRUE(run.wait_for("Enter the operator name (or 'q' to quit):"));
    // Replaced after the check at start, before the row.
    const std::string foreign = "Serial,Result\r\n";
    write_file(path, foreign);
    run.type("Jane Doe");
    run.type_lines(answers(tests[0]));
    const std::string reason = path_for_program(path) +
                               " no longer begins with this program's test record header "
                               "(was it replaced?)";
    ASSERT_TRUE(run.wait_for(as_written("\nTest not recorded: " + reason + "\n" +
                                        "Enter 'r' to try the record again or 'q' to quit:\n> ")))
        << run.output();
    // The retry comes a second later: the row keeps the time of its verdict.
    const long long asked = std::time(nullptr);
    usleep(1100000);
    ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
    if (retry) {
      run.type("r");
      ASSERT_TRUE(run.wait_for(as_written("\n") + recorded_in(path))) << run.output();
      ASSERT_TRUE(run.wait_for(as_written(
          ")\n\nEnter 'n' for another side of this unit, 'r' to REPEAT or 'q' to quit:\n> ")))
          << run.output();
      run.type("q");
    } else {
      run.type("5");  // refused as the command prompt refuses a number
      ASSERT_TRUE(run.wait_for(as_written("Incorrect command. Try again.\n> "))) << run.output();
      run.type("q");
    }
    const program_end end = run.finish();
    EXPECT_EQ(run.output().substr(run.output().size() - as_written("> Goodbye.\n").size()),
              as_written("> Goodbye.\n"));
    EXPECT_EQ(end.exit_status, retry ? 0 : 1);
    EXPECT_EQ(run.errors(), not_recorded_error(reason));
    EXPECT_EQ(read_file(moved), foreign) << "the replacement is not written into";
    if (retry) {
      expect_one_row(path, tests[0]);
      csv_records_t rows;
      ASSERT_TRUE(parse_csv(read_file(path), &rows));
      EXPECT_LE(expected_record::instant_of(rows.back()[expected_record::RECORDED_AT]), asked)
          << rows.back()[expected_record::RECORDED_AT];
    } else {
      EXPECT_EQ(access(path.c_str(), F_OK), -1) << "nothing recorded after the quit";
    }
    (void)std::remove(moved.c_str());
  }
}

// Everything that can still be read from the descriptor, which it closes.
std::string drained(int fd) {
  std::string text = process_test::read_all(fd);
  (void)close(fd);
  return text;
}

// Runs the program with --record FILE on the input with the size of every
// file it writes limited, as a full disk limits it: a write beyond the
// limit stops short and then fails (SIGXFSZ is ignored, as a shell's ulimit
// leaves it to the program's error handling). Its output goes to pipes,
// which no such limit holds.
finished_run run_with_file_size_limit(const std::string& path, const std::string& input,
                                      rlim_t limit) {
  const std::string input_path = temp_path("limited_input");
  write_file(input_path, input);
  std::vector<std::string> words;
  if (windows_program()) words.push_back(program.launcher);
  words.insert(words.end(), {program.path, "--record", path_for_program(path)});
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  finished_run run;
  if (pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls in the child.
    const rlimit size_limit = {limit, limit};
    const int in = open(input_path.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0 ||
        close(out[0]) != 0 || close(err[0]) != 0 || signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
        setrlimit(RLIMIT_FSIZE, &size_limit) != 0)
      _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  (void)close(out[1]);
  (void)close(err[1]);
  // The program's output is a few kilobytes: it fits the pipe while the
  // errors are read.
  run.output = drained(out[0]);
  run.errors = drained(err[0]);
  run.end = wait_for_program(pid > 0 ? pid : 0);
  (void)std::remove(input_path.c_str());
  return run;
}

// A disk that takes only part of a row: what was written is cut back under
// the lock, the file is as it was, and the operator is told why.
TEST(Record, ARowCutShortByAFullDiskIsTakenBack) {
  const std::vector<planned_test> tests = planned_tests("SN", 1, 7);
  const std::string path = record_path("full.csv");
  const std::string before = HEADER_LINE + OLD_ROW;
  write_file(path, before);
  // Room for part of the row only; the run's other files are below the
  // limit, Wine's own under the prefix already exist.
  const finished_run run =
      run_with_file_size_limit(path, script("Jane Doe", tests), before.size() + 60);
  EXPECT_EQ(run.end.exit_status, 1) << run.errors;
  const std::string reason = "cannot write " + path_for_program(path) +
                             (windows_program() ? ": No space left on device" : ": File too large");
  EXPECT_NE(run.output.find(as_written("Test not recorded: " + reason + "\n")), std::string::npos)
      << run.output;
  EXPECT_EQ(run.errors, not_recorded_error(reason));
  EXPECT_EQ(read_file(path), before) << "the part of the row written is taken back";
}

// The time of every row carries the offset of the system's time zone, also
// one that is not a whole hour, and names the instant the verdict was shown.
TEST(Record, TheTimeCarriesTheZonesOffset) {
  const std::vector<planned_test> tests = planned_tests("SN", 1, 2);
  const struct {
    const char* zone;
    const char* offset;
  } cases[] = {{"UTC", "+00:00"}, {"Asia/Kathmandu", "+05:45"}, {"America/St_Johns", "-03:30"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    const std::string path = record_path("zone.csv");
    const process_test::environment_with zone("TZ", c.zone);
    const long long from = std::time(nullptr);
    const finished_run run = run_recording(path, script("Jane Doe", tests), zone.envp());
    const long long to = std::time(nullptr);
    EXPECT_EQ(run.end.exit_status, 0) << run.errors;
    csv_records_t rows;
    ASSERT_TRUE(parse_csv(read_file(path), &rows));
    ASSERT_EQ(rows.size(), 2U);
    std::string offset;
    for (const std::size_t column : {expected_record::STARTED_AT, expected_record::RECORDED_AT}) {
      const long long instant = expected_record::instant_of(rows[1][column], &offset);
      EXPECT_EQ(offset, c.offset) << rows[1][column];
      EXPECT_GE(instant, from) << rows[1][column];
      EXPECT_LE(instant, to) << rows[1][column];
    }
  }
}

// Runs --check on the record, as an auditor does.
finished_run check_of(const std::string& path) {
  return run_to_end({"--check", path_for_program(path)}, "/dev/null");
}

// True when the check's output holds a finding about the line.
bool finds_at(const std::string& output, std::size_t line) {
  const std::string mark = "line " + std::to_string(line);
  const std::vector<std::string> lines = output_lines(output);
  return std::any_of(lines.begin(), lines.end(), [&mark](const std::string& text) {
    return text.compare(0, mark.size(), mark) == 0 &&
           (text[mark.size()] == ',' || text[mark.size()] == ':') &&
           !expected_record::is_unidentified_build_finding(text);
  });
}

// The check of a whole, untouched record: the chain intact, every
// completed row judged again to the same bits, and no finding; status 0.
// A build that no commit names is the one finding of each of its rows.
void expect_clean_check(const std::string& path, std::size_t rows) {
  const finished_run check = check_of(path);
  std::size_t findings = 0;
  for (const std::string& line : output_lines(check.output))
    if (line.compare(0, 5, "line ") == 0) {
      EXPECT_TRUE(expected_record::is_unidentified_build_finding(line)) << check.output;
      findings++;
    }
  EXPECT_EQ(check.end.exit_status, findings == 0 ? 0 : 1) << check.output << check.errors;
  EXPECT_EQ(line_starting(check.output, "findings: "), "findings: " + std::to_string(findings));
  EXPECT_EQ(line_starting(check.output, "chain: "), "chain: intact") << check.output;
  EXPECT_EQ(line_starting(check.output, "judged again by this build: "),
            "judged again by this build: " + std::to_string(rows) +
                " equal, 0 differing; judged by an earlier release's digest, not judged again: 0")
      << check.output;
}

// Eight programs, each running 200 tests, append to one file at once: every
// row arrives whole, once, and parses back to the values its test typed.
TEST(Record, EightProgramsAppendingAtOnceKeepEveryRowWhole) {
  constexpr std::size_t PROGRAMS = 8, TESTS = 200;
  const std::string path = record_path("shared.csv");
  std::vector<std::vector<planned_test>> plans;
  std::vector<std::string> inputs;
  std::vector<pid_t> pids;
  for (std::size_t k = 0; k < PROGRAMS; k++) {
    plans.push_back(planned_tests("P" + std::to_string(k + 1), TESTS, k * 3));
    inputs.push_back(temp_path("shared_input_" + std::to_string(k)));
    write_file(inputs.back(), script("Bench " + std::to_string(k + 1), plans.back()));
  }
  const std::vector<std::string> arguments = {"--record", path_for_program(path)};
  for (std::size_t k = 0; k < PROGRAMS; k++) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputs[k].c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pids.push_back(start_program(&actions, environ, arguments));
    posix_spawn_file_actions_destroy(&actions);
  }
  for (const pid_t pid : pids) EXPECT_EQ(wait_for_program(pid).exit_status, 0);
  for (const std::string& input : inputs) (void)std::remove(input.c_str());

  const std::string text = read_file(path);
  csv_records_t rows;
  ASSERT_TRUE(parse_csv(text, &rows)) << "a row is torn";
  ASSERT_EQ(rows.size(), 1 + PROGRAMS * TESTS);
  EXPECT_EQ(rows[0], expected_record::header());
  std::map<std::string, std::size_t> seen;
  for (std::size_t r = 1; r < rows.size(); r++) {
    ASSERT_EQ(rows[r].size(), expected_record::COLUMNS) << "row " << r;
    const std::string& serial = rows[r][expected_record::SERIAL_NUMBER];
    ASSERT_EQ(seen.count(serial), 0U) << serial << " twice";
    seen[serial] = r;
    // "P3-0042": program 3's test 42.
    const std::size_t k = std::strtoul(serial.c_str() + 1, nullptr, 10) - 1;
    const std::size_t t = std::strtoul(serial.c_str() + serial.find('-') + 1, nullptr, 10) - 1;
    ASSERT_LT(k, PROGRAMS) << serial;
    ASSERT_LT(t, TESTS) << serial;
    SCOPED_TRACE(serial);
    expect_row(rows[r], plans[k][t], "Bench " + std::to_string(k + 1));
  }
  // Each program's rows in the order of its tests.
  for (std::size_t k = 0; k < PROGRAMS; k++)
    for (std::size_t t = 1; t < TESTS; t++)
      EXPECT_LT(seen[plans[k][t - 1].serial_number], seen[plans[k][t].serial_number]);
  // Whoever appended, each row is chained to the one before it.
  expect_clean_check(path, PROGRAMS * TESTS);
}

// A program killed at a moment nobody chose, over and over, on one file:
// every row whose "Test recorded in:" line was shown is in the file, whole
// and once; a row may be there without its line (killed between the sync
// and the line), and a row cut short by a kill is a torn line, which the
// check names, and after which the chain goes on.
TEST(Record, AProgramKilledAtAnyMomentLosesNothingItShowedAsRecorded) {
  const std::size_t runs = windows_program() ? 8 : 40;
  const std::string path = record_path("killed.csv");
  // A new seed every run, named should the test fail.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::map<std::string, std::size_t> shown;  // serial: its run
  std::vector<std::vector<planned_test>> plans;
  for (std::size_t run = 0; run < runs; run++) {
    plans.push_back(planned_tests("K" + std::to_string(run + 1), 400, run));
    const std::string input_path = temp_path("killed_input");
    const std::string output_path = temp_path("killed_output");
    write_file(input_path, script("Killer", plans.back()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const pid_t pid = start_program(&actions, environ, {"--record", path_for_program(path)});
    posix_spawn_file_actions_destroy(&actions);
    // Wine takes a while to start; the moment falls within the tests.
    const unsigned delay_us = (windows_program() ? 1500000U : 2000U) +
                              std::uniform_int_distribution<unsigned>(0, 300000)(random);
    usleep(delay_us);
    (void)kill(pid, SIGKILL);
    (void)wait_for_program(pid);
    const std::string output = read_file(output_path);
    const std::size_t lines = count_of(output, recorded_in(path));
    for (std::size_t t = 0; t < lines; t++) shown[plans.back()[t].serial_number] = run;
    (void)std::remove(input_path.c_str());
    (void)std::remove(output_path.c_str());
  }
  if (windows_program()) {
    // The killed Wine processes' server lets go of their locks and files.
    usleep(500000);
  }
  const std::string text = read_file(path);
  ASSERT_EQ(text.compare(0, HEADER_LINE.size(), HEADER_LINE), 0);
  // A row that a kill cut short within its write is a torn line, which the
  // next run gave its line break; every other line is a whole row, its
  // chain whole at its end.
  std::map<std::string, int> count;
  std::size_t torn_lines = 0;
  const std::vector<std::string> lines = expected_record::lines_of(text);
  for (std::size_t l = 1; l < lines.size(); l++) {
    csv_records_t row;
    if (!parse_csv(lines[l] + "\r\n", &row) || row.size() != 1 ||
        row[0].size() != expected_record::COLUMNS || row[0].back().size() != 64) {
      torn_lines++;
      continue;
    }
    count[row[0][expected_record::SERIAL_NUMBER]]++;
  }
  for (const auto& entry : count) EXPECT_EQ(entry.second, 1) << entry.first << " twice";
  std::size_t shown_total = 0;
  for (const auto& entry : shown) {
    EXPECT_EQ(count.count(entry.first), 1U) << entry.first << " shown as recorded, not in the file";
    shown_total++;
  }
  EXPECT_GT(shown_total, runs) << "the runs were killed before they recorded anything";
  // The chain holds across every kill; a line torn by one is named, and
  // only then is the check's status 1.
  const finished_run check = check_of(path);
  EXPECT_EQ(line_starting(check.output, "chain: "), "chain: intact") << check.output;
  const std::string torn = line_starting(check.output, "torn lines: ");
  bool findings = false;
  for (const std::string& line : output_lines(check.output)) {
    if (line.compare(0, 5, "line ") != 0) continue;
    findings = true;
    EXPECT_TRUE(line.find(": a torn line:") != std::string::npos ||
                expected_record::is_unidentified_build_finding(line))
        << line;
  }
  EXPECT_EQ(check.end.exit_status, findings ? 1 : 0) << check.output;
  EXPECT_EQ(torn, "torn lines: " + std::to_string(torn_lines) + "; rows with format faults: 0")
      << check.output;
}

// Once its serial number is accepted, a test interrupted at a prompt (a
// terminal's Ctrl-C, a shutdown's SIGTERM, a hang-up) gets its ABORTED row
// before the program ends as the signal ends it.
TEST(Record, AnInterruptedTestIsRecordedAsAborted) {
  if (windows_program()) GTEST_SKIP() << "Wine turns no POSIX signal into a console event here";
  const std::vector<planned_test> tests = planned_tests("SN", 1, 0);
  const struct {
    int signal;
    const char* aborted_by;
  } cases[] = {{SIGTERM, "terminate"}, {SIGINT, "interrupt"}, {SIGHUP, "hangup"}};
  for (const auto& c : cases) {
    const int signal = c.signal;
    SCOPED_TRACE(strsignal(signal));
    const std::string path = record_path("interrupted.csv");
    live_program run({"--record", path_for_program(path)});
    ASSERT_TRUE(run.wait_for("Enter the operator name (or 'q' to quit):\n> "));
    for (const char* line : {"Jane Doe", "1", "1", "WO-1", "sn-42", "1", "100"}) run.type(line);
    ASSERT_TRUE(run.wait_for("Enter static inlet pressure in KPA (or 'q' to quit):\n> "))
        << run.output();
    ASSERT_EQ(kill(run.pid(), signal), 0);
    // The signal itself ends the read: the row is written while standard
    // input is still open, before the end of the input could end it.
    ASSERT_TRUE(run.wait_for("Test recorded as ABORTED in: " + path)) << run.output();
    ASSERT_TRUE(run.wait_for(")\nGoodbye.\n")) << run.output();
    const program_end end = run.finish();
    EXPECT_EQ(end.signal, signal) << "status " << end.exit_status;
    csv_records_t rows;
    ASSERT_TRUE(parse_csv(read_file(path), &rows)) << read_file(path);
    ASSERT_EQ(rows.size(), 2U);
    const std::vector<std::string>& row = rows[1];
    ASSERT_EQ(row.size(), expected_record::COLUMNS);
    EXPECT_EQ(run.output().substr(run.output().rfind("> ")),
              "> Test recorded as ABORTED in: " + path + " (chain_sha256 " +
                  row[expected_record::CHAIN].substr(0, 8) + ")\nGoodbye.\n");
    EXPECT_EQ(row[expected_record::SERIAL_NUMBER], "SN-42");
    EXPECT_EQ(std::vector<std::string>(row.begin() + expected_record::SIDE,
                                       row.begin() + expected_record::REFUSED_ENTRIES + 1),
              (std::vector<std::string>{"Cooling Air Side", "KPA", "yes", "100", "", "", "", "", "",
                                        "ABORTED", c.aborted_by, "", "", ""}));
    expect_clean_check(path, 0);
  }
}

// The record of a bench day: tests over several sides, one of them failed.
// Returns its lines without their breaks; the rows from line 2.
std::vector<std::string> bench_day(const std::string& path) {
  std::vector<planned_test> tests = planned_tests("AU", 6, 2);
  // The highest pressure at the curve's first airflow, where its limit is
  // least: FAILED.
  tests[3] = plan(tests[3].place, tests[3].serial_number, 1.0);
  tests[3].airflow = tests[3].place.side->air_passage_anchors[0].airflow;
  const finished_run run = run_recording(path, script("Jane Doe", tests));
  EXPECT_EQ(run.end.exit_status, 0) << run.errors;
  return expected_record::lines_of(read_file(path));
}

// --check finds every kind of edit at its line, and says so with status 1;
// the record as written passes with status 0.
TEST(Record, TheCheckFindsEveryEditAtItsLine) {
  const std::string path = record_path("audited.csv");
  const std::vector<std::string> day = bench_day(path);
  ASSERT_EQ(day.size(), 7U);
  expect_clean_check(path, 6);
  std::size_t failed = 0;  // the line of the FAILED row
  for (std::size_t i = 1; i < day.size(); i++)
    if (fields_of(day[i])[expected_record::RESULT] == "FAILED") failed = i + 1;
  ASSERT_NE(failed, 0U) << joined(day);
  // The one-ulp edits below need a corrected row at line 3.
  ASSERT_EQ(fields_of(day[2])[expected_record::DENSITY_CORRECTED], "yes") << joined(day);

  const struct {
    const char* name;
    std::size_t line;  // where the first finding must be
    std::string (*edit)(std::vector<std::string> lines, std::size_t failed);
    const char* shows = "";  // a text the check's output must hold
  } cases[] = {
      {"a digit changed", 4,
       [](std::vector<std::string> l, std::size_t) {
         std::vector<std::string> f = fields_of(l[3]);
         std::string& airflow = f[expected_record::AIRFLOW];
         airflow[0] = airflow[0] == '9' ? '8' : static_cast<char>(airflow[0] + 1);
         l[3] = row_of(f);
         return joined(l);
       }},
      {"FAILED made PASSED", failed,
       [](std::vector<std::string> l, std::size_t at) {
         const std::size_t i = at - 1;
         l[i].replace(l[i].find(",FAILED,"), 8, ",PASSED,");
         return joined(l);
       }},
      {"a middle row removed", 4,
       [](std::vector<std::string> l, std::size_t) {
         l.erase(l.begin() + 3);
         return joined(l);
       }},
      {"two rows swapped", 3,
       [](std::vector<std::string> l, std::size_t) {
         std::swap(l[2], l[3]);
         return joined(l);
       }},
      {"a row inserted", 6,
       [](std::vector<std::string> l, std::size_t) {
         std::vector<std::string> f = fields_of(l[2]);
         f[expected_record::SERIAL_NUMBER] = "AU-9999";
         l.insert(l.begin() + 5, row_of(f));
         return joined(l);
       }},
      {"a torn line", 4,
       [](std::vector<std::string> l, std::size_t) {
         l[3].resize(l[3].size() / 2);
         return joined(l);
       },
       "torn lines: 1;"},
      {"a row torn inside its chain", 4,
       [](std::vector<std::string> l, std::size_t) {
         l[3].resize(l[3].size() - 10);
         return joined(l);
       },
       "torn lines: 1;"},
      {"a header that ends in LF alone", 1,
       [](std::vector<std::string> l, std::size_t) {
         const std::string text = joined(l);
         return text.substr(0, l[0].size()) + "\n" + text.substr(l[0].size() + 2);
       },
       "line 1: a line that ends in LF without CR"},
      {"a unit name with a control character, the chain made again", 3,
       [](std::vector<std::string> l, std::size_t) {
         return joined(with_fields(
             l, 2, {{expected_record::UNIT, fields_of(l[2])[expected_record::UNIT] + '\x01'}}));
       },
       "not printable ASCII"},
      {"an airflow written longer than need be, the chain made again", 3,
       [](std::vector<std::string> l, std::size_t) {
         const std::string airflow = fields_of(l[2])[expected_record::AIRFLOW];
         return joined(
             with_fields(l, 2,
                         {{expected_record::AIRFLOW,
                           airflow + (airflow.find('.') == std::string::npos ? ".0" : "0")}}));
       },
       // Its format is at fault, and it is still judged again.
       "judged again by this build: 6 equal, 0 differing"},
      {"the last line torn, the chain whole before it", 7,
       [](std::vector<std::string> l, std::size_t) {
         l.back().resize(l.back().size() / 2);
         const std::string text = joined(l);
         return text.substr(0, text.size() - 2);
       },
       // The torn line alone gives the status.
       "chain: intact\ntorn lines: 1;"},
      {"a limit one ulp up and the chain made again", 5,
       [](std::vector<std::string> l, std::size_t) {
         const std::string limit = fields_of(l[4])[expected_record::LIMIT];
         return joined(
             with_fields(l, 4,
                         {{expected_record::LIMIT,
                           typed(std::nextafter(std::strtod(limit.c_str(), nullptr), 1e300))}}));
       },
       "max_allowed_pressure_drop"},
      {"a corrected pressure one ulp down and the chain made again", 3,
       [](std::vector<std::string> l, std::size_t) {
         const std::string corrected = fields_of(l[2])[expected_record::CORRECTED_PRESSURE];
         return joined(
             with_fields(l, 2,
                         {{expected_record::CORRECTED_PRESSURE,
                           typed(std::nextafter(std::strtod(corrected.c_str(), nullptr), 0.0))}}));
       },
       "corrected_static_inlet_pressure"},
      {"a serial number with a small letter, the chain made again", 6,
       [](std::vector<std::string> l, std::size_t) {
         return joined(with_fields(l, 5,
                                   {{expected_record::SERIAL_NUMBER,
                                     fields_of(l[5])[expected_record::SERIAL_NUMBER] + "z"}}));
       },
       "not in capitals"},
      {"a limit changed and the chain made again", 4,
       [](std::vector<std::string> l, std::size_t) {
         const std::string limit = fields_of(l[3])[expected_record::LIMIT];
         return joined(with_fields(
             l, 3, {{expected_record::LIMIT, typed(std::strtod(limit.c_str(), nullptr) * 2)}}));
       }},
      {"saved by a spreadsheet, every field quoted", 1,
       [](std::vector<std::string> l, std::size_t) {
         for (std::size_t i = 0; i < l.size(); i++) {
           std::string quoted;
           for (std::string field : fields_of(l[i])) {
             char* end = nullptr;
             const double value = std::strtod(field.c_str(), &end);
             if (!field.empty() && *end == '\0') {
               char text[64];
               (void)std::snprintf(text, sizeof text, "%.2f", value);
               field = text;
             }
             quoted += (quoted.empty() ? "\"" : ",\"") + field + '"';
           }
           l[i] = quoted;
         }
         return joined(l);
       },
       "line 1: a header not as the program writes it: saved by another program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = record_path("audited_copy.csv");
    const std::string edited = c.edit(day, failed);
    write_file(copy, edited);
    const finished_run check = check_of(copy);
    EXPECT_EQ(check.end.exit_status, 1) << check.output;
    EXPECT_TRUE(finds_at(check.output, c.line)) << check.output;
    for (std::size_t line = 2; line < c.line; line++)
      EXPECT_FALSE(finds_at(check.output, line)) << "nothing before it\n" << check.output;
    EXPECT_EQ(read_file(copy), edited) << "the check changes nothing";
    EXPECT_NE(check.output.find(as_written(c.shows)), std::string::npos) << c.shows << "\n"
                                                                         << check.output;
  }
  // A station without a name (a host that has none) is no fault.
  std::vector<std::string> nameless = day;
  for (std::size_t i = 1; i < nameless.size(); i++) {
    std::vector<std::string> f = fields_of(nameless[i]);
    f[expected_record::STATION].clear();
    nameless[i] = row_of(f);
  }
  chain_again(&nameless, 1);
  const std::string copy = record_path("audited_copy.csv");
  write_file(copy, joined(nameless));
  expect_clean_check(copy, 6);
}

// What is no record is refused with status 2 and its reason in one line,
// and nothing on standard output: a missing file, a folder, another
// program's file, and a pipe, which the check neither waits on nor reads.
TEST(Record, TheCheckRefusesWhatIsNoRecord) {
  const std::string folder = record_path("check_folder");
  (void)mkdir(folder.c_str(), 0700);
  const std::string missing = temp_path("no_such_record.csv");
  const std::string foreign = record_path("check_foreign.csv");
  write_file(foreign, "date,serial,result\r\n2026-01-01,1,ok\r\n");
  const std::string fifo = record_path("check_fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const struct {
    std::string path, reason;
    bool on_wine;
  } cases[] = {
      {missing, "cannot open " + path_for_program(missing) + ": No such file or directory", true},
      {folder, "cannot open " + path_for_program(folder) + ": Is a directory", true},
      {foreign,
       path_for_program(foreign) + " is not a test record: its first line is not a record header",
       true},
      // Wine opens a FIFO as a file of its own kind, which this does not test.
      {fifo, "cannot open " + path_for_program(fifo) + ": not a regular file", false},
  };
  for (const auto& c : cases) {
    if (windows_program() && !c.on_wine) continue;
    SCOPED_TRACE(c.path);
    const finished_run check = check_of(c.path);
    EXPECT_EQ(check.end.exit_status, 2);
    EXPECT_EQ(check.output, "");
    EXPECT_EQ(check.errors, as_written(NAME + c.reason + "\n"));
  }
}

// The catalogue digest of release 1.1, which judged by the catalogue alone.
const std::string RELEASE_1_1_DIGEST =
    "7642711f79ac17a0954329f3b0eae5387154e4c0e3b2a4663bd00f11cf4d8610";

// A part number that no catalogue of this build has, of more sides than
// any that it has, judged by an earlier release: the unit's line names
// every side the record gives it, in the order they were first tested.
TEST(Record, TheCheckListsEverySideOfAUnit) {
  const std::string path = record_path("many_sides.csv");
  std::vector<std::string> lines = {std::string(record_header_text(RECORD_FORMAT_1_2))};
  std::string expected = "unit SN-1, part number 9999-1:";
  for (int s = 1; s <= 12; s++) {
    const std::string side = "Side " + std::to_string(s);
    std::string row =
        "2026-06-01T08:00:00+02:00,2026-06-01T08:05:00+02:00,bench-1,Jane Doe,"
        "Other Unit CMM 99-99-99,9999-1,SN-1,";
    row += side;
    row += ",KPA,no,100,1,,,,2,PASSED,,1.2.0+e163983,linux-x86_64,";
    row += RELEASE_1_1_DIGEST;
    row += ',';
    row += std::string(64, '0');
    lines.push_back(row);
    lines.back() = lines.back().substr(0, lines.back().size() - 64) +
                   expected_record::chain_of(lines[lines.size() - 2], lines.back());
    expected += " " + side + " PASSED (line " + std::to_string(s + 1) + ");";
  }
  write_file(path, joined(lines));
  const finished_run check = check_of(path);
  EXPECT_EQ(check.end.exit_status, 0) << check.output;
  EXPECT_EQ(line_starting(check.output, "unit SN-1"), expected + " PASSED") << check.output;
}

// A reader of the output that goes away (a pipe to a pager or a log that
// was closed) ends the run, but the test under way still gets its ABORTED
// row first; the run then ends by SIGPIPE, or with status 1 where there is
// no such signal.
TEST(Record, ATestWhoseOutputBreaksIsRecordedAsAborted) {
  const std::string path = record_path("broken_output.csv");
  live_program run({"--record", path_for_program(path)});
  ASSERT_TRUE(run.wait_for("Enter the operator name (or 'q' to quit):"));
  for (const char* line : {"Jane Doe", "1", "1", "WO-1", "sn-43", "1"}) run.type(line);
  ASSERT_TRUE(run.wait_for(as_written("Enter airflow in LB/MIN (or 'q' to quit):\n> ")))
      << run.output();
  run.stop_reading();
  run.type("100");
  const program_end end = run.finish();
  if (windows_program())
    EXPECT_EQ(end.exit_status, 1);
  else
    EXPECT_EQ(end.signal, SIGPIPE) << "status " << end.exit_status;
  EXPECT_NE(run.errors().find("cannot write standard output"), std::string::npos) << run.errors();
  csv_records_t rows;
  ASSERT_TRUE(parse_csv(read_file(path), &rows));
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1][expected_record::SERIAL_NUMBER], "SN-43");
  EXPECT_EQ(rows[1][expected_record::RESULT], "ABORTED");
  EXPECT_EQ(rows[1][expected_record::SIDE], "Cooling Air Side");
  expect_clean_check(path, 0);
}

// A record of version 1.1 has no chain and was judged by a digest that did
// not yet cover the method: --check holds its rows to their format only,
// counts them as judged by an earlier release's digest, and still lists
// the units, a serial number typed in two cases one unit.
TEST(Record, TheCheckReadsARecordOfVersion11ByItsFormat) {
  const std::string path = record_path("version_1_1.csv");
  const std::string old_digest = ",1.1.0+e163983," + RELEASE_1_1_DIGEST + "\r\n";
  const std::string rows =
      "2026-06-01T08:00:00+02:00,bench-1,Jane Doe,Honeywell Heat Exchanger CMM 21-50-14,"
      "182820-1,rh-301,Cooling Air Side,KPA,yes,100,1.05,1003,22,1.0200385327743902,1.07,PASSED" +
      old_digest +
      "2026-06-01T08:05:00+02:00,bench-1,Jane Doe,Honeywell Heat Exchanger CMM 21-50-14,"
      "182820-1,RH-301,Bleed Air Side,PSIG,yes,50,0.5,1003,22,0.49150850293279624,3.05,FAILED" +
      old_digest;
  write_file(path, expected_record::HEADER_LINE_1_1 + rows);
  finished_run check = check_of(path);
  EXPECT_EQ(check.end.exit_status, 0) << check.output;
  EXPECT_EQ(line_starting(check.output, "judged again by this build: "),
            "judged again by this build: 0 equal, 0 differing; judged by an earlier release's "
            "digest, not judged again: 2");
  EXPECT_EQ(line_starting(check.output, "chain: "), "chain: none (a record of version 1.1)");
  // One unit: its serial number typed in two cases, one side's latest FAILED.
  EXPECT_EQ(line_starting(check.output, "unit RH-301, part number 182820-1: "),
            "unit RH-301, part number 182820-1: Cooling Air Side PASSED (line 2); Bleed Air Side "
            "FAILED (line 3); FAILED");

  std::string faulty = rows;
  faulty.replace(faulty.find(",FAILED,"), 8, ",FAILD,");
  write_file(path, expected_record::HEADER_LINE_1_1 + faulty);
  check = check_of(path);
  EXPECT_EQ(check.end.exit_status, 1) << check.output;
  EXPECT_EQ(line_starting(check.output, "line 3, "),
            "line 3, serial RH-301: a result that is not PASSED, FAILED or ABORTED");
  EXPECT_EQ(line_starting(check.output, "torn lines: "),
            "torn lines: 0; rows with format faults: 1");
}

// One file written by the Linux build and the .exe in turn is judged
// again by each, every row to the same bits.
TEST(Record, BothBuildsJudgeOneFileAlike) {
  if (program.partner.empty()) GTEST_SKIP() << "needs both builds (--partner): windows.* runs it";
  const std::string path = record_path("both.csv");
  const program_settings exe = program;
  program_settings linux_build;
  linux_build.path = program.partner;
  for (std::size_t turn = 0; turn < 4; turn++) {
    program = turn % 2 == 0 ? linux_build : exe;
    const finished_run run =
        run_recording(path, script("Jane Doe", planned_tests("B" + std::to_string(turn), 3, turn)));
    EXPECT_EQ(run.end.exit_status, 0) << run.errors;
  }
  for (const program_settings& build : {linux_build, exe}) {
    program = build;
    SCOPED_TRACE(build.path);
    expect_clean_check(path, 12);
  }
  program = exe;
}

// Changes the file-size limit of a running program, as ulimit -f would
// have set it, its SIGXFSZ at the default a shell leaves it at.
bool limit_file_size(pid_t pid, rlim_t limit) {
  const rlimit size_limit = {limit, RLIM_INFINITY};
  return prlimit(pid, RLIMIT_FSIZE, &size_limit, nullptr) == 0;
}

// A file-size limit fails the row's write as a full disk does (the whole
// write refused, or part of it taken back): the retry prompt, and "r" once
// there is room records the row, once, after the row of the test before it.
TEST(Record, AFileSizeLimitGivesTheRetryPromptAndLosesNothing) {
  if (windows_program()) GTEST_SKIP() << "Windows has no file-size limit";
  const std::vector<planned_test> tests = planned_tests("SN", 1, 0);
  for (const rlim_t room : {0, 60}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    const std::string path = record_path("limited.csv");
    live_program run({"--record", path_for_program(path)});
    ASSERT_TRUE(run.wait_for("Enter the operator name (or 'q' to quit):"));
    run.type("Jane Doe");
    run.type_lines(answers(tests[0]));
    ASSERT_TRUE(run.wait_for(recorded_in(path))) << run.output();
    ASSERT_TRUE(run.wait_for(as_written(")\n\n"))) << run.output();
    run.type("r");
    // A test of another unit, its last answer held back until the limit is
    // set.
    planned_test second = tests[0];
    second.serial_number += "-2";
    const std::vector<std::string> again = output_lines(answers(second));
    for (std::size_t i = 0; i + 1 < again.size(); i++) run.type(again[i]);
    ASSERT_TRUE(run.wait_for(as_written("(or 'q' to quit):\n> "))) << run.output();
    const std::string before = read_file(path);
    ASSERT_TRUE(limit_file_size(run.pid(), before.size() + room)) << std::strerror(errno);
    run.type(again.back());
    ASSERT_TRUE(
        run.wait_for(as_written("Test not recorded: cannot write " + path_for_program(path))))
        << run.output();
    ASSERT_TRUE(run.wait_for(as_written("Enter 'r' to try the record again or 'q' to quit:\n> ")));
    EXPECT_EQ(read_file(path), before) << "what was written is taken back";
    ASSERT_TRUE(limit_file_size(run.pid(), RLIM_INFINITY));
    run.type("r");
    ASSERT_TRUE(run.wait_for(recorded_in(path))) << run.output();
    run.type("q");
    const program_end end = run.finish();
    EXPECT_EQ(end.exit_status, 0) << "signal " << end.signal;
    csv_records_t rows;
    ASSERT_TRUE(parse_csv(read_file(path), &rows));
    ASSERT_EQ(rows.size(), 3U) << "two tests, two rows";
    expect_row(rows[1], tests[0], "Jane Doe");
    expect_row(rows[2], second, "Jane Doe");
    expect_clean_check(path, 2);
  }
}

// True when the user nobody may run the program at the path: every folder
// above it open to others, and the file theirs to run. Tried in a child
// that becomes nobody, as the run below does.
bool nobody_can_run(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0)
    _exit(setgid(65534) == 0 && setuid(65534) == 0 && access(path.c_str(), X_OK) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A folder that may be written but not read (a drop box) cannot be synced:
// the program says so once at start, and records every row.
TEST(Record, AFolderThatCannotBeReadStillGetsItsRows) {
  if (windows_program()) GTEST_SKIP() << "Windows has no folder to sync";
  // Root runs the program as nobody, who cannot reach a build inside a
  // folder closed to others (root's home, a mktemp -d folder).
  if (geteuid() == 0 && !nobody_can_run(program.path))
    GTEST_SKIP() << "the user nobody cannot reach " << program.path
                 << ": a folder above it is closed to others";
  const std::string folder = record_path("drop_box");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/record.csv";
  written.push_back(path);
  // Root reads any folder: the program then runs as nobody, for whom a
  // 0733 folder is a drop box; anyone else gets a folder it cannot read.
  const bool root = geteuid() == 0;
  ASSERT_EQ(chmod(folder.c_str(), root ? 0733 : 0333), 0);
  const std::vector<planned_test> tests = planned_tests("SN", 2, 5);
  const std::string input_path = temp_path("drop_box_input");
  write_file(input_path, script("Jane Doe", tests));
  const std::string output_path = temp_path("drop_box_output"),
                    errors_path = temp_path("drop_box_errors");
  written.insert(written.end(), {input_path, output_path, errors_path});
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input_path.c_str(), O_RDONLY);
    const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        (root && (setgid(65534) != 0 || setuid(65534) != 0)))
      _exit(127);
    execl(program.path.c_str(), program.path.c_str(), "--record", path.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_EQ(wait_for_program(pid > 0 ? pid : 0).exit_status, 0) << read_file(errors_path);
  EXPECT_EQ(read_file(errors_path),
            NAME + "the folder of " + path +
                " cannot be opened for reading, so it is not saved to the disk after a new file "
                "is made in it (every row still is)\n");
  EXPECT_EQ(count_of(read_file(output_path), recorded_in(path)), 2U);
  ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  csv_records_t rows;
  ASSERT_TRUE(parse_csv(read_file(path), &rows));
  ASSERT_EQ(rows.size(), 3U);
  for (std::size_t t = 0; t < tests.size(); t++) expect_row(rows[t + 1], tests[t], "Jane Doe");
}

// A spreadsheet on Windows holds an open CSV file without sharing it: the
// row cannot be written while it does, the operator is asked, and "r"
// records the row once the spreadsheet lets go.
TEST(Record, AFileHeldOpenUnsharedIsRecordedOnceItIsLetGo) {
  if (program.holder.empty()) GTEST_SKIP() << "no Windows holder program (--holder)";
  const std::vector<planned_test> tests = planned_tests("SN", 1, 9);
  const std::string path = record_path("held.csv");
  write_file(path, "");
  live_program run({"--record", path_for_program(path)});
  ASSERT_TRUE(run.wait_for("Enter the operator name (or 'q' to quit):"));
  live_program holder({path_for_program(path)}, program.holder);
  ASSERT_TRUE(holder.wait_for("held")) << holder.output();
  run.type("Jane Doe");
  run.type_lines(answers(tests[0]));
  ASSERT_TRUE(run.wait_for(as_written("Test not recorded: cannot open " + path_for_program(path) +
                                      ": open in another program that does not share it\n" +
                                      "Enter 'r' to try the record again or 'q' to quit:\n> ")))
      << run.output();
  EXPECT_EQ(holder.finish().exit_status, 0);  // its input ends: it lets go
  run.type("r");
  ASSERT_TRUE(run.wait_for(recorded_in(path))) << run.output();
  run.type("q");
  EXPECT_EQ(run.finish().exit_status, 0);
  expect_one_row(path, tests[0]);
}

}  // namespace

int main(int argc, char** argv) {
  testing::UnitTest::GetInstance()->listeners().Append(new remove_what_was_written);
  return run_tests_of_program(argc, argv);
}
