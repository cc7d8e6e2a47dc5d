// The bench file as bench_read reads it: a whole file read back field by
// field, from a folder whose name is not ASCII, its relative paths taken
// from that folder and its SHA-256 that of the bytes written; every broken
// rule refused with its one line and position; paths resolved as each
// platform reads them; and the lookups by operator, instrument and unit.
// The files are written in the test's working folder, so that the reasons'
// paths are the same on both builds.
#include "vantrel/bench_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/sha256_text.h"
#include "tests/record_fixture.h"
#include "vantrel/host.h"

namespace {

namespace fs = std::filesystem;

// Writes the bytes to the file, replacing it.
void write_file(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps each "\n" as one byte. In text mode Windows would write CR LF, and the file
  // would no longer match the digest taken of the string in memory.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so the check comes after it: a write that fails only at the flush
  // still shows in good(). The ASSERT leaves this function alone, not the test that called it.
  out.close();
  ASSERT_TRUE(out.good()) << "cannot write " << path.u8string();
}

// A folder of the test's own, removed when the test ends, also when it fails.
struct test_folder {
  fs::path path;
  // u8path reads the name as UTF-8 on both platforms. Windows would otherwise take the bytes in
  // its own code page and make a folder of another name than the one bench_read is given.
  explicit test_folder(const char* utf8_name) : path(fs::u8path(utf8_name)) {
    // A run that was killed never reached the destructor, so its leftovers go first; a folder that
    // is not there is no error. Creating the inner folder makes the outer one too, and the reports
    // key needs it to exist before the bench file is read.
    fs::remove_all(path);
    fs::create_directories(path / "reports");
  }
  ~test_folder() {
    // The overload that takes an error code does not throw. An exception leaving a destructor
    // would end the whole test program, and with it the tests still to run.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  // A copy would remove the folder when it went out of scope, while the first object's test was
  // still using it.
  test_folder(const test_folder&) = delete;
  test_folder& operator=(const test_folder&) = delete;
};

// An instrument as the whole file below writes it, and the words it is written in.
struct written_instrument_t {
  // whole_text puts the id, the words and the certificate in single quotes and the serial number
  // in double quotes. So an apostrophe may stand in a serial number, as in T1 'A', but not in the
  // others, and a serial number may hold no double quote or backslash.
  const char *id, *measures_word, *unit_word;
  double low, high;
  const char *serial_number, *certificate, *calibration_due;
  reading_t measures;
  bench_unit_t unit;
};

// The order matters twice: whole_text pairs each entry with the range text of the same index, and
// the test expects the instruments back in this order. The values lie near the rules' edges: a
// negative low, a leap day, punctuation in the ids and serial numbers.
constexpr written_instrument_t WRITTEN[] = {
    {"FM-12", "airflow", "LB/MIN", 0.0, 600.0, "F12-0042", "CAL-2026-0117", "2027-03-31",
     READING_AIRFLOW, UNIT_LB_MIN},
    {"PT-3", "static_inlet_pressure", "PSIG", -1.5, 25.0, "pt 3/a", "CAL 2026/0118 (rev. 2)",
     "2026-12-31", READING_STATIC_INLET_PRESSURE, UNIT_PSIG},
    {"BARO", "barometric_pressure", "MBAR", 800.0, 1100.0, "B_77", "C-1", "2028-02-29",
     READING_BAROMETRIC_PRESSURE, UNIT_MBAR},
    {"TC.1", "air_temperature", "C", -40.0, 150.5, "T1 'A'", "CAL-2026-0120", "2027-01-01",
     READING_AIR_TEMPERATURE, UNIT_C},
};

// The whole file: every key, operators and instruments in an order of
// their own, numbers as integers, floats and exponents.
std::string whole_text(const std::string& reports) {
  std::string text =
      "# Bench 3, kept by the quality department.\n"
      "bench = 'Bench 3 / Hall B'\n"
      "record = 'records/bench-3.csv'\n"
      "key = \"bench-3.key\"\n"
      "reports = '" +
      reports +
      "'\n"
      "\n"
      "[[operator]]\n"
      "id = 'js'\n"
      "name = 'J. Smith'\n"
      "\n"
      "[[operator]]\n"
      "name = \"A. O'Brien-Lee\"\n"
      "id = 'Ab-1'\n";
  // One text for each entry of WRITTEN, in the same order; an entry added there needs its text
  // here, or the loop below reads past the end. Each must give that entry's low and high as
  // doubles: 2.5e1 is the 25.0 of PT-3, and the integer 600 is the 600.0 of FM-12.
  const char* ranges[] = {"[0, 600]", "[-1.5, 2.5e1]", "[800, 1100.0]", "[-40, 150.5]"};
  std::size_t i = 0;
  for (const written_instrument_t& w : WRITTEN)
    text += std::string("\n[[instrument]]\n") + "calibration_due = " + w.calibration_due +
            "\nid = '" + w.id + "'\nmeasures = '" + w.measures_word + "'\nunit = '" + w.unit_word +
            "'\nrange = " + ranges[i++] + "\nserial_number = \"" + w.serial_number +
            "\"\ncertificate = '" + w.certificate + "'\n";
  return text;
}

TEST(BenchFile, AWholeFileIsReadBackWithItsPathsResolvedAndTheDigestOfItsBytes) {
  const test_folder folder("bench_file_test_whole_\xc3\xa9");
  const std::string base = folder.path.u8string();
  // An absolute path must come back as written, not joined to the bench file's folder. On Windows
  // it holds backslashes, which whole_text can carry because it writes the value as a literal
  // string.
  const std::string reports = fs::absolute(folder.path / "reports").u8string();
  const std::string text = whole_text(reports);
  write_file(folder.path / "bench.toml", text);

  // Static storage keeps the struct off the stack: it holds three paths of 4096 bytes and room for
  // 100 operators.
  static bench_t bench;
  bench_reason_t reason;
  const std::string path = base + "/bench.toml";
  ASSERT_TRUE(bench_read(path.c_str(), &bench, &reason)) << reason;

  EXPECT_STREQ(bench.name, "Bench 3 / Hall B");
  // The path given to bench_read is relative, so the resolved one is too: it is the folder as the
  // caller wrote it, then the file's own text, not an absolute path.
  EXPECT_EQ(std::string(bench.record), base + "/records/bench-3.csv");
  EXPECT_EQ(std::string(bench.key), base + "/bench-3.key");
  EXPECT_EQ(std::string(bench.reports), reports);  // absolute: as written
  EXPECT_EQ(std::string(bench.sha256), sha256_text(text));

  ASSERT_EQ(bench.operator_count, 2U);
  EXPECT_STREQ(bench.operators[0].id, "JS");
  EXPECT_STREQ(bench.operators[0].name, "J. Smith");
  EXPECT_STREQ(bench.operators[1].id, "AB-1");
  EXPECT_STREQ(bench.operators[1].name, "A. O'Brien-Lee");

  // This must stop the test when it fails: the loop runs to the count that was read and indexes
  // WRITTEN with it, so a larger count would read past the table.
  ASSERT_EQ(bench.instrument_count, sizeof WRITTEN / sizeof WRITTEN[0]);
  for (std::size_t i = 0; i < bench.instrument_count; i++) {
    const bench_instrument_t& got = bench.instruments[i];
    const written_instrument_t& w = WRITTEN[i];
    SCOPED_TRACE(w.id);
    EXPECT_STREQ(got.id, w.id);
    // The unary plus turns the enum into an integer, so that a failure prints a number and not a
    // character.
    EXPECT_EQ(+got.measures, +w.measures);
    EXPECT_STREQ(bench_measures_name(got.measures), w.measures_word);
    EXPECT_EQ(+got.unit, +w.unit);
    EXPECT_STREQ(bench_unit_name(got.unit), w.unit_word);
    // Exact comparison of doubles holds here because every low and high in WRITTEN, such as -1.5
    // and 150.5, has an exact binary form.
    EXPECT_EQ(got.low, w.low);
    EXPECT_EQ(got.high, w.high);
    EXPECT_STREQ(got.serial_number, w.serial_number);
    EXPECT_STREQ(got.certificate, w.certificate);
    EXPECT_STREQ(got.calibration_due, w.calibration_due);
  }
}

TEST(BenchFile, OperatorsAreFoundByTheirIdAsTypedAndInstrumentsByMeasuresAndUnit) {
  const test_folder folder("bench_file_test_lookups");
  // This reports path is relative, so it passes only because it is taken from the bench file's
  // folder, where test_folder made a folder of that name.
  write_file(folder.path / "bench.toml", whole_text("reports"));
  static bench_t bench;
  bench_reason_t reason;
  ASSERT_TRUE(bench_read("bench_file_test_lookups/bench.toml", &bench, &reason)) << reason;

  // The addresses are compared, not the contents: a lookup returns a pointer into the bench it was
  // given, which is good only as long as that bench is.
  EXPECT_EQ(bench_operator(bench, "jS"), &bench.operators[0]);
  EXPECT_EQ(bench_operator(bench, "ab-1"), &bench.operators[1]);
  // A prefix of JS is not enough; the whole id must match.
  EXPECT_EQ(bench_operator(bench, "J"), nullptr);
  // One character more than an id can have. It must simply not be found, neither cut to a length
  // that fits nor written past the end of a folded copy.
  EXPECT_EQ(bench_operator(bench, std::string(NAME_LENGTH_MAX + 1, 'J').c_str()), nullptr);

  EXPECT_EQ(bench_instrument(bench, READING_AIRFLOW, UNIT_LB_MIN), &bench.instruments[0]);
  EXPECT_EQ(bench_instrument(bench, READING_STATIC_INLET_PRESSURE, UNIT_PSIG),
            &bench.instruments[1]);
  // The bench has this measure in PSIG alone. A reading in KPA gets no instrument, as the lookup
  // does not convert between units.
  EXPECT_EQ(bench_instrument(bench, READING_STATIC_INLET_PRESSURE, UNIT_KPA), nullptr);
  EXPECT_EQ(bench_instrument(bench, READING_AIR_TEMPERATURE, UNIT_C), &bench.instruments[3]);

  // A side's reading is measured in the side's own pressure unit.
  const air_passage_data_t& kpa_side = record_fixture::sides[0];
  const air_passage_data_t& psig_side = record_fixture::sides[1];
  // The table below rests on these two units. Should the fixture change, the test stops here and
  // does not report a wrong unit from bench_unit_of.
  ASSERT_EQ(kpa_side.airflow_pressure_unit, KPA);
  ASSERT_EQ(psig_side.airflow_pressure_unit, PSIG);
  // Only static inlet pressure depends on the side, so it is tried on both; the other three
  // readings have one unit each, whichever side they come from.
  const struct {
    const air_passage_data_t* side;
    reading_t reading;
    bench_unit_t unit;
  } units[] = {{&kpa_side, READING_AIRFLOW, UNIT_LB_MIN},
               {&kpa_side, READING_STATIC_INLET_PRESSURE, UNIT_KPA},
               {&psig_side, READING_STATIC_INLET_PRESSURE, UNIT_PSIG},
               {&psig_side, READING_BAROMETRIC_PRESSURE, UNIT_MBAR},
               {&psig_side, READING_AIR_TEMPERATURE, UNIT_C}};
  for (const auto& u : units)
    EXPECT_STREQ(bench_unit_name(bench_unit_of(*u.side, u.reading)), bench_unit_name(u.unit))
        << u.side->air_passage_description << ", reading " << +u.reading;
}

// The file's lines before its instruments: lines 1 to 6.
const std::string HEAD =
    "bench = 'BENCH-3'\n"
    "record = 'bench-3.csv'\n"
    "key = 'bench-3.key'\n"
    "[[operator]]\n"
    "id = 'JS'\n"
    "name = 'J. Smith'\n";

// One instrument, lines 7 to 14 after HEAD.
const std::string INSTRUMENT =
    "[[instrument]]\n"
    "id = 'FM-12'\n"
    "measures = 'airflow'\n"
    "unit = 'LB/MIN'\n"
    "range = [0, 600]\n"
    "serial_number = 'F12-0042'\n"
    "certificate = 'CAL-2026-0117'\n"
    "calibration_due = 2027-03-31\n";

// The text with its first line of the key replaced by the lines given
// (none: the line is left out).
std::string with(const std::string& text, const std::string& key, const std::string& lines) {
  // The first line has no line end before it, so it is compared on its own; any other key is found
  // after a "\n". The space after the key keeps a longer key with the same beginning from
  // matching. The key must be in the text: when find fails, adding 1 gives 0, and the first line
  // would be replaced.
  const std::size_t at =
      text.compare(0, key.size() + 1, key + " ") == 0 ? 0 : text.find("\n" + key + " ") + 1;
  // The end is taken past the line's own "\n", which is put back only when there are lines to
  // insert. One line for one line keeps the numbers below it; leaving a line out moves them up by
  // one.
  const std::size_t end = text.find('\n', at) + 1;
  return text.substr(0, at) + lines + (lines.empty() ? "" : "\n") + text.substr(end);
}

// HEAD, INSTRUMENT and this string must stay above REFUSED: strings at namespace scope are built
// in the order of their definitions, and REFUSED copies them while it is built.
const std::string NAME_RULE =
    "1 to 40 letters, digits, spaces and - / . _ ', the first a letter or a digit, the last not "
    "a space";

struct refused_t {
  const char* what;
  std::optional<std::string> text;  // none: no file at all
  std::string reason;               // after the file's path
};

const std::vector<refused_t> REFUSED = {
    {"an unknown key, the first in the file's order",
     "reocrd = 'bench-3.csv'\nbench = 'BENCH-3'\nkye = 'bench-3.key'\n",
     ":1:1: unknown key 'reocrd'"},
    {"an unknown key of an operator", with(HEAD, "name", "nmae = 'J. Smith'"),
     ":6:1: unknown key 'nmae'"},
    {"an unknown key of an instrument",
     HEAD + with(INSTRUMENT, "serial_number", "serial = 'F12-0042'"),
     ":12:1: unknown key 'serial'"},
    {"an unknown key held to ASCII", "\"b\xc3\xa9nch\" = 'BENCH-3'\n",
     ":1:1: unknown key 'b??nch'"},
    {"a key missing at the top", with(HEAD, "key", ""), ": the file has no 'key'"},
    {"a key missing in an operator", with(HEAD, "name", ""), ":4:1: [[operator]] has no 'name'"},
    {"a key missing in an instrument", HEAD + with(INSTRUMENT, "range", ""),
     ":7:1: [[instrument]] has no 'range'"},
    {"a value of the wrong type", with(HEAD, "record", "record = 3"),
     ":2:10: 'record' must be a string"},
    {"a bench name too long", with(HEAD, "bench", "bench = '" + std::string(41, 'B') + "'"),
     ":1:9: 'bench' must be " + NAME_RULE},
    {"an operator id the name rule refuses", with(HEAD, "id", "id = '-JS'"),
     ":5:6: 'id' must be " + NAME_RULE},
    {"two operator ids that fold alike", HEAD + "[[operator]]\nid = 'js'\nname = 'J. Smythe'\n",
     ":8:6: a second [[operator]] whose id is 'JS' once folded to capitals"},
    {"no [[operator]]", "bench = 'BENCH-3'\nrecord = 'bench-3.csv'\nkey = 'bench-3.key'\n",
     ": the file has no [[operator]]"},
    {"two instruments of one id",
     HEAD + INSTRUMENT +
         with(with(INSTRUMENT, "measures", "measures = 'barometric_pressure'"), "unit",
              "unit = 'MBAR'"),
     ":16:6: a second [[instrument]] whose id is 'FM-12'"},
    {"a measures word unknown", HEAD + with(INSTRUMENT, "measures", "measures = 'flow'"),
     ":9:12: 'measures' must be airflow, static_inlet_pressure, barometric_pressure or "
     "air_temperature"},
    {"a unit that airflow does not allow", HEAD + with(INSTRUMENT, "unit", "unit = 'KPA'"),
     ":10:8: 'unit' of airflow must be LB/MIN"},
    {"a unit that static inlet pressure does not allow",
     HEAD + with(INSTRUMENT, "measures", "measures = 'static_inlet_pressure'"),
     ":10:8: 'unit' of static_inlet_pressure must be KPA or PSIG"},
    {"a range of one number", HEAD + with(INSTRUMENT, "range", "range = [600]"),
     ":11:9: 'range' must be two numbers, [low, high]"},
    {"a range reversed", HEAD + with(INSTRUMENT, "range", "range = [600, 0]"),
     ":11:9: 'range' must be [low, high], its low below its high"},
    {"a range of strings", HEAD + with(INSTRUMENT, "range", "range = ['0', '600']"),
     ":11:10: 'range' must be two numbers, [low, high]"},
    {"a range to infinity", HEAD + with(INSTRUMENT, "range", "range = [0, inf]"),
     ":11:13: 'range' must be finite numbers"},
    {"a certificate too long",
     HEAD + with(INSTRUMENT, "certificate", "certificate = '" + std::string(81, 'C') + "'"),
     ":13:15: 'certificate' must be 1 to 80 characters of printable ASCII"},
    {"a calibration due date and time",
     HEAD + with(INSTRUMENT, "calibration_due", "calibration_due = 2027-03-31T12:00:00"),
     ":14:19: 'calibration_due' must be a date alone, without a time of day"},
    {"a calibration due string",
     HEAD + with(INSTRUMENT, "calibration_due", "calibration_due = '2027-03-31'"),
     ":14:19: 'calibration_due' must be a date, written 2027-03-31 without quotes"},
    {"two instruments of one measures and unit",
     HEAD + INSTRUMENT + with(INSTRUMENT, "id", "id = 'FM-13'"),
     ":15:1: a second [[instrument]] that measures airflow in LB/MIN"},
    {"a path with control characters from a basic string",
     with(HEAD, "record", "record = \"D:\\records\\bench-3.csv\""),
     ":2:10: a path that holds a control character: write paths as literal strings, in single "
     "quotes"},
#ifdef _WIN32
    {"a path on a drive but not from its root",
     with(HEAD, "record", "record = 'D:records\\bench-3.csv'"),
     ":2:10: a path on a drive but not from its root: write it in full, as 'D:\\records\\...'"},
#endif
    {"a path too long",
     with(HEAD, "record", "record = '" + std::string(BENCH_PATH_SIZE, 'r') + "'"),
     ":2:10: a path longer than 4095 characters, from the bench file's folder"},
    {"an empty path", with(HEAD, "key", "key = ''"), ":3:7: 'key' is an empty path"},
    {"reports that is a file",
     with(HEAD, "key", "key = 'bench-3.key'\nreports = 'bench_file_test_refused.toml'"),
     ":4:11: 'reports' must be an existing folder, not a file"},
    {"reports that is missing", with(HEAD, "key", "key = 'bench-3.key'\nreports = 'no-reports'"),
     ":4:11: 'reports' must be an existing folder: No such file or directory"},
    {"not TOML at all", "this is not TOML\n",
     ":1:6: Error while parsing key-value pair: expected '=', saw 'i'"},
    {"a file larger than any bench file", std::string(BENCH_FILE_SIZE_MAX + 1, '\n'),
     ": larger than 1 MB, which no bench file is"},
    {"no file", std::nullopt, ": cannot read: No such file or directory"},
};

TEST(BenchFile, EachBrokenRuleIsRefusedWithOneLineAtItsPosition) {
  // The case of reports that is a file names this same file, so the two names must be changed
  // together. A bare name also leaves relative paths without a folder in front.
  const char* path = "bench_file_test_refused.toml";
  static bench_t bench;
  for (const refused_t& c : REFUSED) {
    SCOPED_TRACE(c.what);
    (void)std::remove(path);
    // The file of the case before is already gone, so a case without text finds no file at all.
    if (c.text) write_file(path, *c.text);
    bench_reason_t reason;
    EXPECT_FALSE(bench_read(path, &bench, &reason));
    // The whole reason is compared, so extra words, a second line or another position fail as
    // well.
    EXPECT_EQ(std::string(reason), path + c.reason);
  }
  (void)std::remove(path);
}

TEST(BenchFile, ARelativePathIsTakenFromTheBenchFilesFolderAsThePlatformReadsPaths) {
  // Windows takes both slashes as separators and knows drives and shares; elsewhere a backslash or
  // a colon is an ordinary character, so C:\records\r.csv is a relative name and is joined. The
  // separator already in the bench file's path is kept, and after the bare drive in C:bench.toml
  // none is added.
  const struct {
    const char* base_file;
    const char* path;
    const char* resolved;
  } cases[] = {
      {"bench.toml", "r.csv", "r.csv"},
      {"dir/bench.toml", "sub/r.csv", "dir/sub/r.csv"},
      {"/bench/bench.toml", "/records/r.csv", "/records/r.csv"},
#ifdef _WIN32
      {"C:\\bench\\bench.toml", "r.csv", "C:\\bench\\r.csv"},
      {"C:\\bench\\bench.toml", "D:\\records\\r.csv", "D:\\records\\r.csv"},
      {"C:\\bench\\bench.toml", "d:/records/r.csv", "d:/records/r.csv"},
      {"C:\\bench\\bench.toml", "\\\\server\\share\\r.csv", "\\\\server\\share\\r.csv"},
      {"C:\\bench\\bench.toml", "\\records\\r.csv", "\\records\\r.csv"},
      {"C:/bench/bench.toml", "records\\r.csv", "C:/bench/records\\r.csv"},
      {"C:bench.toml", "r.csv", "C:r.csv"},
#else
      {"/bench/bench.toml", "r.csv", "/bench/r.csv"},
      {"/bench/bench.toml", "C:\\records\\r.csv", "/bench/C:\\records\\r.csv"},
      {"/bench/bench.toml", "\\records", "/bench/\\records"},
      {"/bench/bench.toml", "D:records", "/bench/D:records"},
#endif
  };
  for (const auto& c : cases) {
    char resolved[HOST_PATH_SIZE];
    // A failed call must stop the test, as the buffer was never set and the next line would read
    // it.
    ASSERT_TRUE(host_resolve_path(c.base_file, c.path, resolved)) << c.path;
    EXPECT_STREQ(resolved, c.resolved) << c.base_file << " + " << c.path;
    // Off Windows this covers D:records too, which is a plain file name there; the Windows build
    // meets such a path among the refused files.
    EXPECT_FALSE(host_is_drive_relative(c.path)) << c.path;
  }
  // "dir/" and the path: the longest that fits, then one more.
  char resolved[HOST_PATH_SIZE];
  // One byte goes to the terminating null and four to "dir/". With a buffer of 4096 that leaves
  // 4091 characters, and the joined path is 4095 long.
  const std::string longest(HOST_PATH_SIZE - 1 - 4, 'p');
  ASSERT_TRUE(host_resolve_path("dir/bench.toml", longest.c_str(), resolved));
  EXPECT_EQ(std::string(resolved), "dir/" + longest);
  // One character more leaves no room for the null. The call must fail and not cut the path, since
  // a shortened path would name another file.
  EXPECT_FALSE(host_resolve_path("dir/bench.toml", (longest + "p").c_str(), resolved));
}

}  // namespace
