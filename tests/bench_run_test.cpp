// Bench run tests: the built program run with --bench on a bench file, a
// record and a key file of the test's own, in a folder of its own, as a
// bench runs it: the instruments that let a side be tested, a unit's sides
// typed once, a re-test, --void, what ended an unfinished test, the seals
// worked out here from the key file's key, and a key file that is behind,
// ahead, missing or refused.
//
// Assumptions: the program under test and this process read the same local
// date (the same TZ); no test runs across midnight. Under Wine (windows.*)
// --partner names the Linux build, for a record that both builds write.
//
// Usage: bench_run_test [gtest flags] PROGRAM [--launcher wine] [--crlf]
// [--partner PARTNER]
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/sha256_text.h"
#include "tests/csv_reader.h"
#include "tests/expected_record.h"
#include "tests/process_test_support.h"
#include "tests/program_under_test.h"
#include "vantrel/crypto.h"

namespace {

namespace fs = std::filesystem;
using expected_record::at;
using process_test::read_file;

const std::string NAME = "heat_exchander_airflow_pressure_drop: ";
const std::string BENCH = "BENCH-7";

// The local date moved by days ("2026-12-31"), as the program's clock
// gives the date of a row's started_at.
std::string local_day(int days = 0) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  (void)localtime_r(&now, &local);
  // Noon UTC of that date, moved in whole days: no zone's change meets it.
  std::tm day{};
  day.tm_year = local.tm_year;
  day.tm_mon = local.tm_mon;
  day.tm_mday = local.tm_mday + days;
  day.tm_hour = 12;
  const std::time_t moved = timegm(&day);
  std::tm moved_day{};
  (void)gmtime_r(&moved, &moved_day);
  char text[16];
  (void)std::strftime(text, sizeof text, "%Y-%m-%d", &moved_day);
  return text;
}

// An instrument as the bench file names it.
struct instrument {
  std::string id, measures, unit;
  double low, high;
  std::string calibration_due;
};

// A bench with an instrument for every reading of every side, each in
// calibration for a year.
std::vector<instrument> whole_bench() {
  const std::string due = local_day(365);
  return {{"FM-1", "airflow", "LB/MIN", 0, 600, due},
          {"PK-1", "static_inlet_pressure", "KPA", 0, 2, due},
          {"PP-1", "static_inlet_pressure", "PSIG", 0, 20, due},
          {"BA-1", "barometric_pressure", "MBAR", 800, 1100, due},
          {"TT-1", "air_temperature", "C", -40, 60, due}};
}

// The bench's file, its record and key file beside it.
std::string bench_text(const std::vector<instrument>& instruments) {
  std::string text = "bench = '" + BENCH +
                     "'\n"
                     "record = 'record.csv'\n"
                     "key = 'bench.key'\n"
                     "\n"
                     "[[operator]]\n"
                     "id = 'js'\n"
                     "name = 'Jane Smith'\n";
  for (const instrument& i : instruments)
    text += "\n[[instrument]]\nid = '" + i.id + "'\nmeasures = '" + i.measures + "'\nunit = '" +
            i.unit + "'\nrange = [" + typed(i.low) + ", " + typed(i.high) +
            "]\nserial_number = 'S-" + i.id + "'\ncertificate = 'CAL-" + i.id +
            "'\ncalibration_due = " + i.calibration_due + "\n";
  return text;
}

// One day's key of the bench, as its key file holds it.
struct day_key {
  std::string id;
  std::string day;
  std::array<unsigned char, SHA256_SIZE> bytes{};

  std::string hex() const {
    char text[SHA256_HEX_SIZE];
    hex_of(bytes.data(), bytes.size(), text);
    return text;
  }
};

// A new key of the day, its id from its bytes as the program makes one.
day_key new_key(const std::string& day) {
  day_key key;
  key.day = day;
  EXPECT_TRUE(crypto_random(key.bytes.data(), key.bytes.size()));
  key.id = sha256_text(std::string(key.bytes.begin(), key.bytes.end())).substr(0, 16);
  return key;
}

// The key worked forward by days to the day: the next day's key is the
// HMAC-SHA256 of "next day" keyed by the day's.
day_key forwarded(day_key key, int days, const std::string& day) {
  static const std::string next_day = "next day";
  for (int d = 0; d < days; d++) {
    const crypto_piece_t piece = {next_day.data(), next_day.size()};
    unsigned char next[SHA256_SIZE];
    hmac_sha256_pieces(key.bytes.data(), key.bytes.size(), &piece, 1, next);
    std::copy(std::begin(next), std::end(next), key.bytes.begin());
  }
  key.day = day;
  return key;
}

const std::string KEY_FILE_FIRST_LINE = "heat_exchander_airflow_pressure_drop bench key";

// The key file that holds the key, as bench_key.h lays it out.
std::string key_file_text(const day_key& key) {
  return KEY_FILE_FIRST_LINE + "\r\nbench=" + BENCH + "\r\nkey_id=" + key.id +
         "\r\nday=" + key.day + "\r\nkey=" + key.hex() + "\r\n";
}

// The key that a key file's text holds, read as bench_key.h lays it out;
// an empty id when the text is not of that form.
day_key key_in(const std::string& text) {
  const std::vector<std::string> lines = expected_record::lines_of(text);
  day_key key;
  const auto value = [&lines](std::size_t line, const std::string& name) {
    return lines[line].compare(0, name.size(), name) == 0 ? lines[line].substr(name.size()) : "";
  };
  if (lines.size() != 5 || lines[0] != KEY_FILE_FIRST_LINE) return key;
  const std::string hex = value(4, "key=");
  if (hex.size() != 2 * SHA256_SIZE || !bytes_of_hex(hex.c_str(), SHA256_SIZE, key.bytes.data()))
    return key;
  key.day = value(3, "day=");
  key.id = value(2, "key_id=");
  return key;
}

// Writes a file that its owner alone may read and write, as the program
// makes its key file, or with the mode given.
void write_key_file(const std::string& path, const std::string& text, mode_t mode = 0600) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0) << path;
  const bool written = fchmod(fd, mode) == 0 && process_test::write_all(fd, text);
  ASSERT_EQ(close(fd), 0);
  ASSERT_TRUE(written) << path;
}

// A row's fields.
std::vector<std::string> fields_of(const std::string& line) {
  csv_records_t rows;
  if (!parse_csv(line + "\r\n", &rows) || rows.size() != 1) return {};
  return rows[0];
}

// A field of a row's fields; a text that names it missing when the row
// has too few.
std::string field(const std::vector<std::string>& row, record_column_t column) {
  return at(column) < row.size() ? row[at(column)]
                                 : "(no " + std::string(RECORD_COLUMNS[column].name) + ")";
}

// The seal of the row with the key: HMAC-SHA256, keyed by the day's key,
// of the last 64 characters of the line before, the row up to and
// including the comma before key_id, then key_id, ",", seal_day, ",".
std::string seal_of(const std::string& before, const std::string& row, const day_key& key) {
  // key_id, seal_day, seal and chain_sha256 end the row, never quoted.
  std::size_t comma = row.size();
  for (int fields = 0; fields < 4 && comma != std::string::npos && comma > 0; fields++)
    comma = row.rfind(',', comma - 1);
  if (comma == std::string::npos) return "(no row)";
  const std::string head = row.substr(0, comma + 1);
  const std::string tail = before.substr(before.size() > 64 ? before.size() - 64 : 0);
  const crypto_piece_t pieces[] = {{tail.data(), tail.size()},       {head.data(), head.size()},
                                   {key.id.data(), key.id.size()},   {",", 1},
                                   {key.day.data(), key.day.size()}, {",", 1}};
  unsigned char mac[SHA256_SIZE];
  hmac_sha256_pieces(key.bytes.data(), key.bytes.size(), pieces, std::size(pieces), mac);
  char hex[SHA256_HEX_SIZE];
  hex_of(mac, sizeof mac, hex);
  return hex;
}

// The record's line (0 the header) is sealed with the key of its day, and
// chained to the line before it.
void expect_sealed(const std::vector<std::string>& lines, std::size_t line, const day_key& key) {
  SCOPED_TRACE("line " + std::to_string(line + 1));
  ASSERT_LT(line, lines.size());
  ASSERT_GT(line, 0U);
  const std::vector<std::string> row = fields_of(lines[line]);
  EXPECT_EQ(field(row, COLUMN_KEY_ID), key.id);
  EXPECT_EQ(field(row, COLUMN_SEAL_DAY), key.day);
  EXPECT_EQ(field(row, COLUMN_SEAL), seal_of(lines[line - 1], lines[line], key));
  EXPECT_EQ(field(row, COLUMN_CHAIN_SHA256),
            expected_record::chain_of(lines[line - 1], lines[line]));
}

// The record's line is written unsealed, and still chained.
void expect_unsealed(const std::vector<std::string>& lines, std::size_t line) {
  SCOPED_TRACE("line " + std::to_string(line + 1));
  ASSERT_LT(line, lines.size());
  ASSERT_GT(line, 0U);
  const std::vector<std::string> row = fields_of(lines[line]);
  EXPECT_EQ(field(row, COLUMN_KEY_ID) + field(row, COLUMN_SEAL_DAY) + field(row, COLUMN_SEAL), "");
  EXPECT_EQ(field(row, COLUMN_CHAIN_SHA256),
            expected_record::chain_of(lines[line - 1], lines[line]));
}

// A folder of the test's own with the bench's file, its record and its key
// file, removed when the case ends.
class bench_folder {
 public:
  explicit bench_folder(const std::vector<instrument>& instruments = whole_bench())
      : text_(bench_text(instruments)) {
    std::string pattern = process_test::temp_path("bench_XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no folder " << pattern;
    path_ = pattern;
    write_file(bench(), text_);
  }
  ~bench_folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  bench_folder(const bench_folder&) = delete;
  bench_folder& operator=(const bench_folder&) = delete;

  std::string bench() const { return path_ + "/bench.toml"; }
  std::string record() const { return path_ + "/record.csv"; }
  std::string key() const { return path_ + "/bench.key"; }
  const std::string& text() const { return text_; }

  // Writes a key file of the key.
  void write_key(const day_key& key) const { write_key_file(this->key(), key_file_text(key)); }

  // Runs the program with --bench and the further arguments on the input.
  finished_run run(const std::string& input, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> arguments = {"--bench", path_for_program(bench())};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return run_on(arguments, input);
  }

  // The record's lines, without their breaks; its rows' fields.
  std::vector<std::string> lines() const { return expected_record::lines_of(read_file(record())); }
  csv_records_t rows() const {
    csv_records_t rows;
    EXPECT_TRUE(parse_csv(read_file(record()), &rows)) << read_file(record());
    return rows;
  }

  // The names of the files in the folder, in order.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string text_;
  std::string path_;
};

// The start of the answers of a test of the first part number of unit 1
// (21-50-14, 182820-1: its side 1, Cooling Air Side, in KPA, and its side
// 2, Bleed Air Side, in PSIG, both corrected): the operator, the menus,
// the work order and the serial number.
std::string unit_1(const std::string& serial, const std::string& work_order = "wo-1") {
  return "js\n1\n1\n" + work_order + "\n" + serial + "\n";
}
// Readings of its Cooling Air Side that pass, and that fail.
const std::string PASSING_COOLING = "100\n1.05\n1013\n20\n";
const std::string FAILING_COOLING = "40\n0.9\n1003\n22\n";

// The line of the output that "Test recorded in:" or another such line
// names the record's row by: its path and the start of its chain.
std::string recorded_line(const std::string& what, const bench_folder& folder,
                          const std::string& chain) {
  return what + path_for_program(folder.record()) + " (chain_sha256 " + chain.substr(0, 8) + ")";
}

// Each side menu the output shows, its lines as shown.
std::vector<std::vector<std::string>> side_menus(const std::string& output) {
  const std::vector<std::string> lines = output_lines(output);
  std::vector<std::vector<std::string>> menus;
  for (std::size_t i = 0; i < lines.size(); i++) {
    if (i == 0 || lines[i] != "Enter the heat exchanger air passage number (or 'q' to quit):")
      continue;
    std::vector<std::string> menu;
    // The menu's numbered lines stand above the empty line before the question.
    for (std::size_t j = i - 1;
         j > 0 && !lines[j - 1].empty() && lines[j - 1][0] >= '1' && lines[j - 1][0] <= '9'; j--)
      menu.insert(menu.begin(), lines[j - 1]);
    menus.push_back(menu);
  }
  return menus;
}

// A side is tested only with an instrument in calibration on the test's
// day for each of its readings (due today is still in calibration), and
// each reading within its instrument's range as well as the side's; the
// refusals are on the screen and in the row, whose instrument columns name
// each reading's instrument and its due date.
TEST(BenchRun, ASideIsTestedOnlyWithInstrumentsInCalibrationEachReadingInItsInstrumentsRange) {
  const std::string today = local_day(), yesterday = local_day(-1), later = local_day(365);
  const auto named = [](std::vector<instrument>* bench, const std::string& id) -> instrument& {
    return *std::find_if(bench->begin(), bench->end(),
                         [&id](const instrument& i) { return i.id == id; });
  };
  const auto without = [](std::vector<instrument>* bench, const std::string& id) {
    bench->erase(std::remove_if(bench->begin(), bench->end(),
                                [&id](const instrument& i) { return i.id == id; }),
                 bench->end());
  };
  std::vector<instrument> overdue = whole_bench(), due_today = whole_bench(),
                          no_psig = whole_bench(), narrow = whole_bench(),
                          no_atmosphere = whole_bench();
  named(&overdue, "PP-1").calibration_due = yesterday;
  named(&due_today, "FM-1").calibration_due = today;
  without(&no_psig, "PP-1");
  named(&narrow, "PK-1").high = 1.5;
  without(&no_atmosphere, "BA-1");
  without(&no_atmosphere, "TT-1");
  const std::vector<std::string> all_four = {"FM-1", later, "PK-1", later,
                                             "BA-1", later, "TT-1", later};
  const struct {
    const char* name;
    std::vector<instrument> bench;
    std::string answers;                   // from the unit menu on
    std::vector<std::string> shown;        // lines the screen shows, in this order
    std::string refused;                   // the row's refused entries
    std::vector<std::string> instruments;  // the row's eight instrument columns
  } cases[] = {
      {"an instrument due yesterday",
       overdue,
       "1\n1\nwo-1\nsn-1\n2\n1\n" + PASSING_COOLING,
       {"Instrument PP-1 was due for calibration on " + yesterday + ": it cannot be used.",
        "> Instrument PP-1 was due for calibration on " + yesterday + ". Try again."},
       "side=2",
       all_four},
      {"an instrument due today",
       due_today,
       "1\n1\nwo-1\nsn-1\n1\n" + PASSING_COOLING,
       {"Instrument FM-1 is due for calibration on " + today + "."},
       "",
       {"FM-1", today, "PK-1", later, "BA-1", later, "TT-1", later}},
      {"no instrument for a reading",
       no_psig,
       "1\n1\nwo-1\nsn-1\n2\n1\n" + PASSING_COOLING,
       {"> This bench has no instrument for static_inlet_pressure in PSIG. Try again."},
       "side=2",
       all_four},
      {"a reading in the side's range beyond its instrument's",
       narrow,
       "1\n1\nwo-1\nsn-1\n1\n100\n1.8\n1.05\n1013\n20\n",
       {"Enter static inlet pressure in KPA (or 'q' to quit):",
        "> Instrument PK-1 reads 0 to 1.5 KPA. Try again.", "> ",
        "Enter barometric pressure in MBAR (or 'q' to quit):"},
       "static_inlet_pressure=1.8",
       all_four},
      // 21-53-88, 969A0000-01, Cold Air Side: KPA, without correction.
      {"no barometer or thermometer for a side without correction",
       no_atmosphere,
       "6\n1\nwo-1\nsn-1\n1\n50\n1.05\n",
       {},
       "",
       {"FM-1", later, "PK-1", later, "", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bench_folder folder(c.bench);
    folder.write_key(new_key(today));
    const finished_run run = folder.run("js\n" + c.answers + "q\n");
    EXPECT_EQ(run.end.exit_status, 0) << run.errors;
    const std::vector<std::string> shown = output_lines(run.output);
    auto from = shown.begin();
    for (const std::string& line : c.shown) {
      from = std::find(from, shown.end(), line);
      EXPECT_NE(from, shown.end()) << "not shown in this order: " << line << "\n" << run.output;
    }
    const csv_records_t rows = folder.rows();
    ASSERT_EQ(rows.size(), 2U) << read_file(folder.record());
    const std::vector<std::string>& row = rows[1];
    ASSERT_EQ(row.size(), expected_record::COLUMNS);
    ASSERT_EQ(field(row, COLUMN_STARTED_AT).substr(0, 10), today) << "the day changed in the test";
    EXPECT_EQ(field(row, COLUMN_STATIC_INLET_PRESSURE), "1.05");
    EXPECT_EQ(field(row, COLUMN_REFUSED_ENTRIES), c.refused);
    EXPECT_EQ(std::vector<std::string>(row.begin() + at(COLUMN_AIRFLOW_INSTRUMENT),
                                       row.begin() + at(COLUMN_AIR_TEMPERATURE_INSTRUMENT_DUE) + 1),
              c.instruments);
  }
}

// A unit's work order and serial number are typed once for all of its
// sides: "n" tests another side of it, whose menu marks each side tested
// with its result; "q" there ends the run without a row; "r" starts a new
// unit, whose menu marks nothing.
TEST(BenchRun, AUnitsSidesShareItsWorkOrderAndSerialNumberAndShowTheirResults) {
  const bench_folder folder;
  folder.write_key(new_key(local_day()));
  const finished_run run = folder.run(unit_1("sn-5", "wo-5") + "1\n" + FAILING_COOLING + "n\n" +
                                      "2\n50\n0.5\n1003\n22\n" + "r\n" + unit_1("sn-6", "wo-6") +
                                      "1\n" + PASSING_COOLING + "n\nq\n");
  EXPECT_EQ(run.end.exit_status, 0) << run.errors;
  EXPECT_EQ(count_of(run.output, "Enter the work order number"), 2U) << run.output;
  EXPECT_EQ(count_of(run.output, "Enter the heat exchanger serial number"), 2U) << run.output;
  const std::vector<std::string> plain = {"1. Cooling Air Side", "2. Bleed Air Side"};
  EXPECT_EQ(side_menus(run.output), (std::vector<std::vector<std::string>>{
                                        plain,
                                        {"1. Cooling Air Side (FAILED)", "2. Bleed Air Side"},
                                        plain,
                                        {"1. Cooling Air Side (PASSED)", "2. Bleed Air Side"}}))
      << run.output;
  EXPECT_EQ(run.output.substr(run.output.rfind("> ")), as_written("> Goodbye.\n"))
      << "no row recorded at the quit";
  const csv_records_t rows = folder.rows();
  ASSERT_EQ(rows.size(), 4U) << read_file(folder.record());
  const auto identity = [](const std::vector<std::string>& row) {
    return std::vector<std::string>{field(row, COLUMN_WORK_ORDER), field(row, COLUMN_SERIAL_NUMBER),
                                    field(row, COLUMN_SIDE), field(row, COLUMN_RESULT)};
  };
  EXPECT_EQ(identity(rows[1]),
            (std::vector<std::string>{"WO-5", "SN-5", "Cooling Air Side", "FAILED"}));
  EXPECT_EQ(identity(rows[2]),
            (std::vector<std::string>{"WO-5", "SN-5", "Bleed Air Side", "PASSED"}));
  EXPECT_EQ(identity(rows[3]),
            (std::vector<std::string>{"WO-6", "SN-6", "Cooling Air Side", "PASSED"}));
}

// A side of a unit that has a PASSED or FAILED row is tested again only with
// a reason: the earlier row's result, time and line are shown, and the new
// row refers to its chain_sha256 with the reason typed. A row taken back
// by a VOID is passed over for the one before it.
TEST(BenchRun, ARetestNamesTheEarlierRowAndKeepsItsReasonAndAVoidedRowIsPassedOver) {
  const bench_folder folder;
  folder.write_key(new_key(local_day()));
  live_program first({"--bench", path_for_program(folder.bench())});
  for (const std::string& line : output_lines(unit_1("sn-7") + "1\n40\n0.9\n1003\n"))
    first.type(line);
  // The verdict in a second after the one the test started in, so that
  // the time shown can only be the earlier row's recorded_at.
  ASSERT_TRUE(first.wait_for(as_written("Enter air temperature in C (or 'q' to quit):\n> ")))
      << first.output();
  for (const std::time_t started = std::time(nullptr); std::time(nullptr) == started;)
    usleep(10000);
  // The serial number is one unit in whatever case it is typed.
  first.type_lines("22\nr\n" + unit_1("Sn-7") + "1\ngasket reseated\n" + PASSING_COOLING + "q\n");
  EXPECT_EQ(first.finish().exit_status, 0) << first.errors();
  csv_records_t rows = folder.rows();
  ASSERT_EQ(rows.size(), 3U) << read_file(folder.record());
  ASSERT_EQ(field(rows[1], COLUMN_RESULT), "FAILED");
  ASSERT_NE(field(rows[1], COLUMN_STARTED_AT), field(rows[1], COLUMN_RECORDED_AT));
  const std::string asked = "Cooling Air Side of serial number SN-7 was tested before: FAILED at " +
                            field(rows[1], COLUMN_RECORDED_AT) +
                            ", line 2\nEnter the reason for testing it again (or 'q' to quit):\n";
  EXPECT_EQ(count_of(first.output(), as_written(asked)), 1U) << first.output();
  EXPECT_EQ(field(rows[1], COLUMN_REFERS_TO) + field(rows[1], COLUMN_REASON), "");
  EXPECT_EQ(field(rows[2], COLUMN_REFERS_TO), field(rows[1], COLUMN_CHAIN_SHA256));
  EXPECT_EQ(field(rows[2], COLUMN_REASON), "gasket reseated");

  const finished_run voided = folder.run("js\nwrong unit\n", {"--void", "3"});
  EXPECT_EQ(voided.end.exit_status, 0) << voided.errors;
  // A reason holds printable ASCII alone, at most 200 characters of it,
  // and loses the spaces at its ends.
  const finished_run again =
      folder.run(unit_1("sn-7") + "1\nsecond\topinion\n" + std::string(201, 'r') + "\n" +
                 std::string(200, 'R') + "\n" + PASSING_COOLING + "r\n" + unit_1("sn-7") +
                 "1\n  second opinion  \n" + PASSING_COOLING + "q\n");
  EXPECT_EQ(again.end.exit_status, 0) << again.errors;
  EXPECT_EQ(count_of(again.output, as_written(asked)), 1U) << again.output;
  EXPECT_EQ(count_of(again.output, as_written("Incorrect reason. Try again.\n")), 2U)
      << again.output;
  rows = folder.rows();
  ASSERT_EQ(rows.size(), 6U) << read_file(folder.record());
  EXPECT_EQ(field(rows[4], COLUMN_REFERS_TO), field(rows[1], COLUMN_CHAIN_SHA256));
  EXPECT_EQ(field(rows[4], COLUMN_REASON), std::string(200, 'R'));
  EXPECT_EQ(count_of(field(rows[4], COLUMN_REFUSED_ENTRIES), "reason="), 2U)
      << field(rows[4], COLUMN_REFUSED_ENTRIES);
  EXPECT_EQ(field(rows[5], COLUMN_REFERS_TO), field(rows[4], COLUMN_CHAIN_SHA256));
  EXPECT_EQ(field(rows[5], COLUMN_REASON), "second opinion");
}

// --void LINE appends a sealed VOID row that refers to the row at the line
// and copies what names its test, with no reading, limit or instrument:
// for a corrected side's PASSED row, an uncorrected one's FAILED row and an
// ABORTED row of a side. --check then finds every row as the format has it.
TEST(BenchRun, AVoidRowTakesBackItsRowAndCopiesWhatNamesItsTest) {
  const bench_folder folder;
  const day_key key = new_key(local_day());
  folder.write_key(key);
  // 21-53-89, 968B0000-01, Cold Air Side: PSIG, without correction.
  const finished_run tests =
      folder.run(unit_1("sn-8", "wo-8") + "1\n" + PASSING_COOLING + "r\n" +
                 "5\n1\nwo-9\nsn-9\n1\n50\n0.9\n" + "r\n" + "1\n1\nwo-10\nsn-10\n2\nq\n");
  EXPECT_EQ(tests.end.exit_status, 0) << tests.errors;
  const struct {
    std::size_t line;
    const char *side, *pressure_unit, *density_corrected, *result;
  } cases[] = {
      {2, "Cooling Air Side", "KPA", "yes", "PASSED"},
      {3, "Cold Air Side", "PSIG", "no", "FAILED"},
      {4, "Bleed Air Side", "PSIG", "yes", "ABORTED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    const std::vector<std::string> before = folder.lines();
    ASSERT_LT(c.line - 1, before.size());
    const std::vector<std::string> voided = fields_of(before[c.line - 1]);
    ASSERT_EQ(field(voided, COLUMN_RESULT), c.result);
    const long long from = std::time(nullptr);
    const finished_run run =
        folder.run("js\nwrong serial number\n", {"--void", std::to_string(c.line)});
    const long long to = std::time(nullptr);
    EXPECT_EQ(run.end.exit_status, 0) << run.errors;
    const std::vector<std::string> lines = folder.lines();
    ASSERT_EQ(lines.size(), before.size() + 1);
    const std::vector<std::string> row = fields_of(lines.back());
    ASSERT_EQ(row.size(), expected_record::COLUMNS);
    EXPECT_EQ(
        run.output.substr(0, run.output.find('\n') + 1),
        as_written("Line " + std::to_string(c.line) + ": " + field(voided, COLUMN_RECORDED_AT) +
                   ", " + field(voided, COLUMN_PART_NUMBER) + ", work order " +
                   field(voided, COLUMN_WORK_ORDER) + ", serial number " +
                   field(voided, COLUMN_SERIAL_NUMBER) + ", " + c.side + ", " + c.result + "\n"));
    EXPECT_NE(run.output.find(as_written(
                  recorded_line("VOID recorded in: ", folder, field(row, COLUMN_CHAIN_SHA256)) +
                  "\nGoodbye.\n")),
              std::string::npos)
        << run.output;
    std::vector<std::string> want(expected_record::COLUMNS);
    const auto set = [&want](record_column_t column, const std::string& value) {
      want[at(column)] = value;
    };
    set(COLUMN_STARTED_AT, field(row, COLUMN_STARTED_AT));
    set(COLUMN_RECORDED_AT, field(row, COLUMN_RECORDED_AT));
    set(COLUMN_STATION, BENCH);
    set(COLUMN_COMPUTER, expected_record::host_name());
    set(COLUMN_OPERATOR_ID, "JS");
    set(COLUMN_OPERATOR, "Jane Smith");
    for (const record_column_t copied :
         {COLUMN_WORK_ORDER, COLUMN_UNIT, COLUMN_PART_NUMBER, COLUMN_SERIAL_NUMBER})
      set(copied, field(voided, copied));
    set(COLUMN_SIDE, c.side);
    set(COLUMN_PRESSURE_UNIT, c.pressure_unit);
    set(COLUMN_DENSITY_CORRECTED, c.density_corrected);
    set(COLUMN_RESULT, "VOID");
    set(COLUMN_REFERS_TO, field(voided, COLUMN_CHAIN_SHA256));
    set(COLUMN_REASON, "wrong serial number");
    set(COLUMN_BENCH_SHA256, sha256_text(folder.text()));
    set(COLUMN_PROGRAM_VERSION, expected_record::version_under_test());
    set(COLUMN_PLATFORM, expected_record::platform_under_test());
    set(COLUMN_CATALOGUE_SHA256, expected_record::digest_under_test());
    set(COLUMN_KEY_ID, field(row, COLUMN_KEY_ID));
    set(COLUMN_SEAL_DAY, field(row, COLUMN_SEAL_DAY));
    set(COLUMN_SEAL, field(row, COLUMN_SEAL));
    set(COLUMN_CHAIN_SHA256, field(row, COLUMN_CHAIN_SHA256));
    EXPECT_EQ(row, want);
    for (const record_column_t time : {COLUMN_STARTED_AT, COLUMN_RECORDED_AT}) {
      const long long instant = expected_record::instant_of(field(row, time));
      EXPECT_GE(instant, from) << field(row, time);
      EXPECT_LE(instant, to) << field(row, time);
    }
    expect_sealed(lines, lines.size() - 1, key);
  }
  const finished_run check =
      run_to_end({"--check", path_for_program(folder.record())}, "/dev/null");
  // No finding, but that a build from changed sources names itself so.
  bool findings = false;
  for (std::size_t at = 0; (at = check.output.find("line ", at)) != std::string::npos; at++) {
    if (at > 0 && check.output[at - 1] != '\n') continue;
    const std::size_t end = check.output.find('\n', at);
    const std::string line = check.output.substr(at, end - at);
    EXPECT_TRUE(expected_record::is_unidentified_build_finding(line)) << line;
    findings = true;
  }
  EXPECT_EQ(check.end.exit_status, findings ? 1 : 0) << check.output;
  EXPECT_NE(
      check.output.find(as_written("chain: intact\ntorn lines: 0; rows with format faults: 0\n")),
      std::string::npos)
      << check.output;
}

// --void refuses, with status 2 and one line on standard error, a line that
// is no row it may take back; it writes nothing and reads nothing.
TEST(BenchRun, AVoidIsRefusedForALineThatIsNoRowItMayTakeBack) {
  const bench_folder folder;
  folder.write_key(new_key(local_day()));
  // Line 2 PASSED, line 3 ABORTED before a side was chosen, line 4 VOID of line 2.
  const finished_run tests =
      folder.run(unit_1("sn-1") + "1\n" + PASSING_COOLING + "r\n" + unit_1("sn-2") + "q\n");
  EXPECT_EQ(tests.end.exit_status, 0) << tests.errors;
  const finished_run voided = folder.run("js\nwrong unit\n", {"--void", "2"});
  EXPECT_EQ(voided.end.exit_status, 0) << voided.errors;
  const std::string record = path_for_program(folder.record());
  const struct {
    const char* line;
    std::string refusal;
  } cases[] = {
      {"1", "line 1 of " + record + " is no row of a test"},
      {"5", "line 5 of " + record + " is no row of a test"},
      {"4", "line 4 of " + record + " is a VOID row, which takes back another row"},
      {"2", "line 2 of " + record + " was taken back already"},
      {"two", "line two of " + record + " is no row of a test"},
      // A VOID names the side whose test it takes back.
      {"3", "line 3 of " + record + " ended before a side was chosen: it holds no test of a side"},
  };
  const std::string record_before = read_file(folder.record());
  const std::string key_before = read_file(folder.key());
  ASSERT_EQ(folder.lines().size(), 4U) << record_before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Answers that a VOID accepted by mistake would take.
    const finished_run run = folder.run("js\nanother reason\n", {"--void", c.line});
    EXPECT_EQ(run.end.exit_status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, as_written(NAME + c.refusal + "\n"));
    EXPECT_EQ(read_file(folder.record()), record_before);
    EXPECT_EQ(read_file(folder.key()), key_before);
  }
}

// A test that was started and not finished gets its ABORTED row, sealed,
// naming what ended it and holding what was typed before: a quit typed
// ("q", "Q", or 65535 at a number's prompt), the end of the input, or the
// reader of the output gone. The signals are held in recording_test.
TEST(BenchRun, ATestLeftUnfinishedNamesWhatEndedItInItsRow) {
  enum class ending { typed, input_ends, reader_gone };
  const std::string later = local_day(365);
  const struct {
    const char* name;
    std::vector<std::string> lines;  // after the serial number, before the prompt it ends at
    std::string prompt;
    ending how;
    const char* typed;  // at that prompt (for reader_gone, after the reader went)
    const char* aborted_by;
    // The row from its side to its air temperature, and its instruments.
    std::vector<std::string> side_to_temperature;
    std::vector<std::string> instruments;
  } cases[] = {
      {"q at the side menu",
       {},
       "Enter the heat exchanger air passage number",
       ending::typed,
       "q",
       "quit",
       {"", "", "", "", "", "", ""},
       {"", "", "", "", "", "", "", ""}},
      {"Q at the airflow",
       {"1"},
       "Enter airflow in LB/MIN",
       ending::typed,
       "Q",
       "quit",
       {"Cooling Air Side", "KPA", "yes", "", "", "", ""},
       {"", "", "", "", "", "", "", ""}},
      {"65535 at the static inlet pressure",
       {"1", "100"},
       "Enter static inlet pressure in KPA",
       ending::typed,
       "65535",
       "quit",
       {"Cooling Air Side", "KPA", "yes", "100", "", "", ""},
       {"FM-1", later, "", "", "", "", "", ""}},
      {"the end of the input at the barometric pressure",
       {"2", "50", "0.5"},
       "Enter barometric pressure in MBAR",
       ending::input_ends,
       nullptr,
       "end_of_input",
       {"Bleed Air Side", "PSIG", "yes", "50", "0.5", "", ""},
       {"FM-1", later, "PP-1", later, "", "", "", ""}},
      {"the reader of the output gone at the air temperature",
       {"1", "100", "1.05"},
       "Enter barometric pressure in MBAR",
       ending::reader_gone,
       "1013",
       "output_failed",
       {"Cooling Air Side", "KPA", "yes", "100", "1.05", "1013", ""},
       {"FM-1", later, "PK-1", later, "BA-1", later, "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bench_folder folder;
    const day_key key = new_key(local_day());
    folder.write_key(key);
    live_program run({"--bench", path_for_program(folder.bench())});
    for (const std::string& line : output_lines(unit_1("sn-9"))) run.type(line);
    for (const std::string& line : c.lines) run.type(line);
    ASSERT_TRUE(run.wait_for(as_written(c.prompt + " (or 'q' to quit):\n> "))) << run.output();
    if (c.how == ending::reader_gone) run.stop_reading();
    if (c.typed != nullptr) run.type(c.typed);
    const program_end end = run.finish();
    if (c.how != ending::reader_gone)
      EXPECT_EQ(end.exit_status, 0) << run.errors();
    else if (windows_program())
      EXPECT_EQ(end.exit_status, 1);
    else
      EXPECT_EQ(end.signal, SIGPIPE) << "status " << end.exit_status;
    const std::vector<std::string> lines = folder.lines();
    ASSERT_EQ(lines.size(), 2U) << read_file(folder.record());
    const std::vector<std::string> row = fields_of(lines[1]);
    ASSERT_EQ(row.size(), expected_record::COLUMNS);
    EXPECT_EQ(field(row, COLUMN_RESULT), "ABORTED");
    EXPECT_EQ(field(row, COLUMN_ABORTED_BY), c.aborted_by);
    EXPECT_EQ(std::vector<std::string>(row.begin() + at(COLUMN_SIDE),
                                       row.begin() + at(COLUMN_AIR_TEMPERATURE) + 1),
              c.side_to_temperature);
    EXPECT_EQ(std::vector<std::string>(row.begin() + at(COLUMN_AIRFLOW_INSTRUMENT),
                                       row.begin() + at(COLUMN_AIR_TEMPERATURE_INSTRUMENT_DUE) + 1),
              c.instruments);
    expect_sealed(lines, 1, key);
    if (c.how != ending::reader_gone) {
      EXPECT_NE(run.output().find(as_written(recorded_line("Test recorded as ABORTED in: ", folder,
                                                           field(row, COLUMN_CHAIN_SHA256)) +
                                             "\nGoodbye.\n")),
                std::string::npos)
          << run.output();
    }
  }
}

// The key file that --new-bench-key makes holds a key of today, whose line
// for the key register it prints; every row of that day is sealed with
// that key, which stays in the file as it is.
TEST(BenchRun, EveryRowIsSealedWithTheKeyOfItsDayFromTheKeyFileTheProgramMade) {
  const bench_folder folder;
  const finished_run made =
      run_to_end({"--bench", path_for_program(folder.bench()), "--new-bench-key"}, "/dev/null");
  ASSERT_EQ(made.end.exit_status, 0) << made.errors;
  const std::string key_text = read_file(folder.key());
  const day_key key = key_in(key_text);
  ASSERT_EQ(key_file_text(key), key_text) << "not a key file as bench_key.h lays it out";
  EXPECT_EQ(key.day, local_day());
  EXPECT_EQ(key.id, sha256_text(std::string(key.bytes.begin(), key.bytes.end())).substr(0, 16));
  EXPECT_NE(made.output.find(as_written("bench,key_id,first_day,first_day_key,last_day\n" + BENCH +
                                        "," + key.id + "," + key.day + "," + key.hex() + ",\n")),
            std::string::npos)
      << made.output;
  // A PASSED row, then an ABORTED one after it.
  const finished_run run = folder.run(unit_1("sn-3") + "1\n" + PASSING_COOLING + "n\n2\n50\nq\n");
  EXPECT_EQ(run.end.exit_status, 0) << run.errors;
  EXPECT_EQ(run.output.find("Row not sealed"), std::string::npos) << run.output;
  const std::vector<std::string> lines = folder.lines();
  ASSERT_EQ(lines.size(), 3U) << read_file(folder.record());
  expect_sealed(lines, 1, key);
  expect_sealed(lines, 2, key);
  EXPECT_EQ(read_file(folder.key()), key_text) << "a key of the row's day is not replaced";
}

// A key file behind the row's day is moved forward to it, one HMAC a day,
// and the row sealed with the day's key; beyond a week only once the
// operator has said the day is today's, and else the row is written
// unsealed, its reason shown, and the key file left as it is, as it is
// for a key file of a later day. Without a key file the rows are unsealed.
TEST(BenchRun, AKeyFileIsMovedForwardToTheRowsDayOnlyAsFarAsItMayGo) {
  const std::string today = local_day(), tomorrow = local_day(1);
  const struct {
    const char* name;
    const char* answer;      // to the question whether today is today, when it is asked
    std::string not_sealed;  // why the row is not sealed, "@KEY@" the key file's path
    int behind;              // days the key file's day is before today
    bool key_file, sealed;
  } cases[] = {
      {"no key file", nullptr, "there is no key file @KEY@", 0, false, false},
      {"a key file of tomorrow", nullptr,
       "the key file is of " + tomorrow + ", after the row's day " + today +
           " (was the clock set back?)",
       -1, true, false},
      {"a week behind", nullptr, "", 7, true, true},
      {"eight days behind, the day confirmed", "Y", "", 8, true, true},
      {"a month behind, the day confirmed", "y", "", 30, true, true},
      {"a month behind, the day not confirmed", "n",
       "the key would move forward 30 days, from " + local_day(-30) + " to " + today + ", and " +
           today + " was not confirmed as today's date",
       30, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bench_folder folder;
    const day_key old = new_key(local_day(-c.behind));
    if (c.key_file) folder.write_key(old);
    const std::string key_before = read_file(folder.key());
    const finished_run run =
        folder.run(unit_1("sn-4") + "1\n" + PASSING_COOLING +
                   (c.answer != nullptr ? c.answer + std::string("\n") : "") + "q\n");
    EXPECT_EQ(run.end.exit_status, 0) << run.errors;
    const std::string question = "Enter 'y' if " + today + " is today's date:\n> ";
    EXPECT_EQ(count_of(run.output, as_written(question)), c.answer != nullptr ? 1U : 0U)
        << run.output;
    const std::vector<std::string> lines = folder.lines();
    ASSERT_EQ(lines.size(), 2U) << read_file(folder.record());
    if (c.sealed) {
      const day_key now = forwarded(old, c.behind, today);
      expect_sealed(lines, 1, now);
      EXPECT_EQ(read_file(folder.key()), key_file_text(now)) << "the day's key alone";
      struct stat key_file {};
      ASSERT_EQ(stat(folder.key().c_str(), &key_file), 0);
      // Under Wine an access list of the account alone is mode 0750: the
      // group's bits are not the list's.
      EXPECT_EQ(key_file.st_mode & (windows_program() ? 007U : 077U), 0U) << "its owner's alone";
      EXPECT_EQ(run.output.find("Row not sealed"), std::string::npos) << run.output;
    } else {
      expect_unsealed(lines, 1);
      std::string reason = c.not_sealed;
      const std::size_t mark = reason.find("@KEY@");
      if (mark != std::string::npos) reason.replace(mark, 5, path_for_program(folder.key()));
      EXPECT_EQ(count_of(run.output, as_written("\nRow not sealed: " + reason + "\n")), 1U)
          << run.output;
      EXPECT_EQ(read_file(folder.key()), key_before) << "the key file as it was";
    }
    // No temporary key file left behind.
    std::vector<std::string> files = {"bench.toml", "record.csv"};
    if (c.key_file) files.insert(files.begin(), "bench.key");
    EXPECT_EQ(folder.files(), files);
  }
}

// The Linux build and the .exe write one record in turn, sealing with one
// key file, which the Linux build moves forward to the day first: the file
// that the .exe makes under Wine has mode 0750 (Wine gives the group the
// owner's read and execute whatever the access list), which the Linux
// build refuses. Every row's seal holds.
TEST(BenchRun, BothBuildsSealOneRecordWithOneKeyFile) {
  if (program.partner.empty()) GTEST_SKIP() << "needs both builds (--partner): windows.* runs it";
  const program_settings exe = program;
  struct restored {
    program_settings settings;
    ~restored() { program = settings; }
  } const restore{exe};
  program_settings linux_build;
  linux_build.path = program.partner;
  const bench_folder folder;
  const day_key old = new_key(local_day(-3));
  folder.write_key(old);
  const std::size_t turns = 4;
  for (std::size_t turn = 0; turn < turns; turn++) {
    program = turn % 2 == 0 ? linux_build : exe;
    SCOPED_TRACE(program.path);
    const finished_run run =
        folder.run(unit_1("sn-" + std::to_string(turn)) + "1\n" + PASSING_COOLING + "q\n");
    EXPECT_EQ(run.end.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output.find("Row not sealed"), std::string::npos) << run.output;
  }
  const day_key now = forwarded(old, 3, local_day());
  EXPECT_EQ(read_file(folder.key()), key_file_text(now));
  const std::vector<std::string> lines = folder.lines();
  ASSERT_EQ(lines.size(), turns + 1) << read_file(folder.record());
  for (std::size_t line = 1; line <= turns; line++) {
    expect_sealed(lines, line, now);
    EXPECT_EQ(field(fields_of(lines[line]), COLUMN_PLATFORM),
              line % 2 == 1 ? "linux-x86_64" : "windows-x86_64");
  }
}

// A key file that others may read, or that is no key file, is refused
// before anything is shown, by a bench run and by --void alike: status 2,
// one line on standard error, the key file as it was, and no record made.
TEST(BenchRun, AKeyFileOthersMayReadOrThatIsNoKeyFileIsRefusedAtStart) {
  const std::string key_text = key_file_text(new_key(local_day()));
  std::string lf_only = key_text;
  for (std::size_t at; (at = lf_only.find("\r\n")) != std::string::npos;) lf_only.erase(at, 1);
  const struct {
    const char* name;
    std::string text;
    mode_t mode;
    std::string why;
  } cases[] = {
      {"others may read it", key_text, 0644,
       windows_program() ? "its access list lets another account (S-1-1-0) in"
                         : "others may read or write it (mode 0644; chmod 600 makes it its "
                           "owner's alone)"},
      {"line ends of LF alone", lf_only, 0600, "not a bench key file of this program (line 1)"},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{}, std::vector<std::string>{"--void", "2"}}) {
      SCOPED_TRACE(std::string(c.name) + (more.empty() ? "" : ", --void"));
      const bench_folder folder;
      write_key_file(folder.key(), c.text, c.mode);
      const finished_run run = folder.run(unit_1("sn-1") + "1\n" + PASSING_COOLING + "q\n", more);
      EXPECT_EQ(run.end.exit_status, 2);
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.errors,
                as_written(NAME + path_for_program(folder.key()) + ": " + c.why + "\n"));
      EXPECT_EQ(read_file(folder.key()), c.text);
      EXPECT_EQ(access(folder.record().c_str(), F_OK), -1) << "no record made";
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return run_tests_of_program(argc, argv); }
