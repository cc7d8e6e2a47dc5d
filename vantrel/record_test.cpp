// The test record's rows as the library makes and appends them: the columns
// of corrected, uncorrected and aborted tests, a catalogue text that needs
// quoting, the refused entries, a row that does not fit, the chain, a retry
// that finds its row already written, a record of version 1.1, and,
// on POSIX, a sync that fails (the test executable is linked with fsync
// wrapped, so that a test can have a chosen call fail as a failing disk
// would).
#include "vantrel/record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/sha256_text.h"

namespace {

constexpr airflow_to_pressure_anchors_data_t curve[] = {{10.0, 0.5}, {20.0, 1.5}};
constexpr air_passage_data_t sides[] = {
    {"Cold, \"A\" Side", curve, 2, true, KPA, 840, 1070, 15, 35, 0.01, 2},
    {"Hot Side", curve, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15}};
constexpr heat_exchanger_type_data_t part_numbers[] = {{"1234-5", sides, 2}};
constexpr heat_exchanger_data_t unit = {"Fixture Unit CMM 00-00-00", part_numbers, 1};

// The values of a completed test on the side.
record_values_t values(const air_passage_data_t* side, const char* serial, bool passed) {
  record_values_t v{};
  v.started_at = "2026-12-31T09:12:41+05:45";
  v.recorded_at = "2026-12-31T09:14:03+05:45";
  v.station = "bench-7";
  v.operator_name = "Jane O'Neil";
  v.unit = &unit;
  v.part_number = &part_numbers[0];
  v.serial_number = serial;
  v.side = side;
  v.readings = side->recalculated_required ? 4 : 2;
  v.airflow = 12.5;
  v.airflow_pressure = 0.75;
  v.barometric_pressure = 1013.25;
  v.airflow_temperature = 20.0;
  v.corrected_airflow_pressure = 0.7408445962653479;
  v.pressure_drop_limit = 1.0606601717798212;
  v.result = passed ? RESULT_PASSED : RESULT_FAILED;
  v.refused_entries = "";
  v.program_version = "1.1.0+e163983";
  v.platform = "linux-x86_64";
  v.catalogue_sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  return v;
}

std::string text_of(const record_row_t& row) { return std::string(row.text, row.length); }

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Removes the file when the test ends, also when it fails.
struct removed_at_end {
  const char* path;
  explicit removed_at_end(const char* name) : path(name) { (void)std::remove(path); }
  ~removed_at_end() { (void)std::remove(path); }
  removed_at_end(const removed_at_end&) = delete;
  removed_at_end& operator=(const removed_at_end&) = delete;
};

// The row as the file holds it after the line that ends in previous.
std::string chained(const std::string& previous, const record_row_t& row) {
  const std::string tail = previous.substr(previous.size() > 64 ? previous.size() - 64 : 0);
  return text_of(row) + sha256_text(tail + text_of(row)) + "\r\n";
}

const std::string HEADER = RECORD_HEADER;

// A first attempt at a row: nothing left in the file before it.
record_attempt_t* fresh() {
  static record_attempt_t attempt;
  attempt = record_attempt_t{};
  return &attempt;
}

TEST(RecordRow, HoldsEveryColumnInOrderUpToTheChain) {
  record_row_t row;
  record_make_row(&row, values(&sides[0], "SN-1", true));
  EXPECT_EQ(text_of(row),
            "2026-12-31T09:12:41+05:45,2026-12-31T09:14:03+05:45,bench-7,Jane O'Neil,"
            "Fixture Unit CMM 00-00-00,1234-5,SN-1,\"Cold, \"\"A\"\" Side\",KPA,yes,12.5,0.75,"
            "1013.25,20,0.7408445962653479,1.0606601717798212,PASSED,,1.1.0+e163983,linux-x86_64,"
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef,");
  // No barometric pressure, temperature or correction where none is asked.
  record_make_row(&row, values(&sides[1], "SN-2", false));
  EXPECT_EQ(text_of(row),
            "2026-12-31T09:12:41+05:45,2026-12-31T09:14:03+05:45,bench-7,Jane O'Neil,"
            "Fixture Unit CMM 00-00-00,1234-5,SN-2,Hot Side,PSIG,no,12.5,0.75,,,,"
            "1.0606601717798212,FAILED,,1.1.0+e163983,linux-x86_64,"
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef,");
}

// An aborted test holds what was accepted up to then, in the order it was
// asked, and never a limit or a corrected pressure.
TEST(RecordRow, OfAnAbortedTestHoldsWhatWasAcceptedOnly) {
  const struct {
    const air_passage_data_t* side;
    int readings;
    const char* fields;  // from side to refused_entries
  } cases[] = {
      {nullptr, 0, ",,,,,,,,,ABORTED,"},
      {&sides[0], 0, "\"Cold, \"\"A\"\" Side\",KPA,yes,,,,,,,ABORTED,"},
      {&sides[0], 1, "\"Cold, \"\"A\"\" Side\",KPA,yes,12.5,,,,,,ABORTED,"},
      {&sides[0], 3, "\"Cold, \"\"A\"\" Side\",KPA,yes,12.5,0.75,1013.25,,,,ABORTED,"},
      {&sides[1], 2, "Hot Side,PSIG,no,12.5,0.75,,,,,ABORTED,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    record_values_t v = values(&sides[0], "SN-1", true);
    v.side = c.side;
    v.readings = c.readings;
    v.result = RESULT_ABORTED;
    record_row_t row;
    record_make_row(&row, v);
    const std::string before = "Fixture Unit CMM 00-00-00,1234-5,SN-1,";
    const std::string text = text_of(row);
    const std::size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at + before.size(), std::strlen(c.fields)), c.fields) << text;
  }
}

// A refused answer is kept so that the field splits back into its entries:
// ";" and every byte outside printable ASCII as \xNN, a backslash doubled;
// a field that would pass 500 characters is cut after a whole character.
TEST(RefusedEntries, SplitBackIntoTheirEntriesAndStopAt500Characters) {
  refused_entries_t entries;
  refused_entries_clear(&entries);
  EXPECT_STREQ(entries.text, "");
  const std::string odd("1;5\\ \x01\x7f\xc3\xa9\0x", 11);
  refused_entries_add(&entries, "airflow", odd.data(), odd.size());
  refused_entries_add(&entries, "side", "", 0);
  EXPECT_STREQ(entries.text, "airflow=1\\x3b5\\\\ \\x01\\x7f\\xc3\\xa9\\x00x; side=");
  refused_entries_clear(&entries);
  const std::string line(63, '\x01');  // 252 characters escaped
  for (int i = 0; i < 3; i++) refused_entries_add(&entries, "airflow", line.data(), line.size());
  const std::string text = entries.text;
  EXPECT_EQ(text.size(), entries.length);
  EXPECT_LE(text.size(), REFUSED_ENTRIES_MAX);
  EXPECT_GE(text.size(), REFUSED_ENTRIES_MAX - 3) << "cut no earlier than it must";
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  EXPECT_EQ((text.size() - 3 - std::string("airflow=; airflow=").size()) % 4, 0U)
      << "no escape cut in two: " << text;
  refused_entries_add(&entries, "side", "9", 1);
  EXPECT_EQ(entries.text, text) << "nothing after the cut";
}

TEST(RecordRow, ThatDoesNotFitIsRefusedNotCut) {
  const removed_at_end file("record_row_test_unused.csv");
  const std::string long_station(RECORD_ROW_SIZE, 's');
  record_values_t v = values(&sides[1], "SN-3", true);
  v.station = long_station.c_str();
  record_row_t row;
  record_make_row(&row, v);
  EXPECT_EQ(row.length, 0U);
  record_reason_t reason;
  EXPECT_EQ(record_append(file.path, row, fresh(), &reason), APPEND_FAILED);
  EXPECT_STREQ(reason, "the row is longer than 4096 bytes");
  EXPECT_EQ(std::fopen(file.path, "rb"), nullptr) << "no file made for it";
}

// Each row is chained to the line before it, the header's last 64
// characters for the first; a torn line gets its line break, and the next
// row is chained to what it holds.
TEST(RecordRow, EachRowIsChainedToTheLineBeforeIt) {
  const removed_at_end file("record_row_chain_test.csv");
  record_row_t first, second, third;
  record_make_row(&first, values(&sides[0], "SN-1", true));
  record_make_row(&second, values(&sides[0], "SN-1", true));
  record_make_row(&third, values(&sides[1], "SN-2", true));
  record_reason_t reason;
  ASSERT_EQ(record_append(file.path, first, fresh(), &reason), APPEND_DONE) << reason;
  ASSERT_EQ(record_append(file.path, second, fresh(), &reason), APPEND_DONE) << reason;
  const std::string one = chained(HEADER, first);
  const std::string two = chained(one.substr(0, one.size() - 2), second);
  EXPECT_EQ(file_text(file.path), HEADER + "\r\n" + one + two);
  EXPECT_NE(one, two) << "two tests alike are two rows unlike";
  {
    std::ofstream torn(file.path, std::ios::binary | std::ios::app);
    torn << "2026-12-31T09:12:41+05:45,bench";
  }
  ASSERT_EQ(record_append(file.path, third, fresh(), &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(file.path), HEADER + "\r\n" + one + two +
                                      "2026-12-31T09:12:41+05:45,bench\r\n" +
                                      chained("2026-12-31T09:12:41+05:45,bench", third));
}

// A retry looks for its row only after an attempt left it in the file,
// and then trusts it only where that attempt wrote it and when its chain
// holds to the line before it.
TEST(RecordRow, ARetryTrustsOnlyItsOwnChainedRow) {
  const removed_at_end file("record_row_test.csv");
  record_row_t first, second;
  record_make_row(&first, values(&sides[0], "SN-1", true));
  record_make_row(&second, values(&sides[1], "SN-2", true));
  record_reason_t reason;
  ASSERT_EQ(record_append(file.path, first, fresh(), &reason), APPEND_DONE) << reason;
  const std::string after_first = file_text(file.path);
  const uint64_t first_at = HEADER.size() + 2;
  record_attempt_t left{true, first_at};
  EXPECT_EQ(record_append(file.path, first, &left, &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(file.path), after_first) << "found, not written again";
  EXPECT_EQ(record_append(file.path, first, fresh(), &reason), APPEND_DONE) << reason;
  const std::string after_again = file_text(file.path);
  EXPECT_GT(after_again.size(), after_first.size()) << "not looked for: written";
  // The same bytes, chained, as the file's last line, but not where the
  // failed attempt wrote: another test's row alike in every value.
  left = {true, after_again.size()};
  EXPECT_EQ(record_append(file.path, first, &left, &reason), APPEND_DONE) << reason;
  const std::string after_third = file_text(file.path);
  EXPECT_GT(after_third.size(), after_again.size()) << "another test's row: written";
  // Its bytes as the last line where the attempt wrote, but a chain that
  // does not hold: not its own.
  const std::string forged = text_of(second) + std::string(64, '0') + "\r\n";
  {
    std::ofstream out(file.path, std::ios::binary | std::ios::app);
    out << forged;
  }
  left = {true, after_third.size()};
  EXPECT_EQ(record_append(file.path, second, &left, &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(file.path),
            after_third + forged + chained(forged.substr(0, forged.size() - 2), second));
}

// A record of version 1.1 is refused at start, for --check to read.
TEST(RecordFile, OfVersion11IsRefused) {
  const removed_at_end file("record_row_old_test.csv");
  {
    std::ofstream out(file.path, std::ios::binary);
    out << RECORD_HEADER_1_1 << "\r\n";
  }
  record_reason_t reason;
  EXPECT_FALSE(record_check(file.path, &reason));
  EXPECT_STREQ(reason,
               "record_row_old_test.csv is a test record of an earlier format (1.1): start a new "
               "file for this version; --check reads it");
}

#ifndef _WIN32

// The fsync calls still to pass before one fails, or -1; and how many
// there were.
int syncs_before_a_failure = -1;
int syncs = 0;

}  // namespace

extern "C" int __real_fsync(int fd);

// fsync as the test executable's link wraps it: the real one, or a failure.
extern "C" int __wrap_fsync(int fd) {
  syncs++;
  if (syncs_before_a_failure >= 0 && syncs_before_a_failure-- == 0) {
    errno = EIO;
    return -1;
  }
  return __real_fsync(fd);
}

namespace {

// A row whose sync fails is taken back, so that a row the operator is told
// was not recorded is not in the file; the retry writes it afresh rather
// than trusting a sync that failed once.
TEST(RecordRow, ARowWhoseSyncFailsIsTakenBackAndWrittenAfresh) {
  const removed_at_end file("record_row_sync_test.csv");
  const char* path = file.path;
  record_row_t first, second;
  record_make_row(&first, values(&sides[0], "SN-1", true));
  record_make_row(&second, values(&sides[1], "SN-2", true));
  record_reason_t reason;
  ASSERT_EQ(record_append(path, first, fresh(), &reason), APPEND_DONE) << reason;
  const std::string before = file_text(path);
  syncs_before_a_failure = 0;
  EXPECT_EQ(record_append(path, second, fresh(), &reason), APPEND_FAILED);
  EXPECT_STREQ(reason, "cannot save record_row_sync_test.csv to the disk: Input/output error");
  EXPECT_EQ(file_text(path), before);
  syncs = 0;
  EXPECT_EQ(record_append(path, second, fresh(), &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(path), before + chained(before.substr(0, before.size() - 2), second));
  EXPECT_EQ(syncs, 1);
}

// A new file whose folder cannot be synced is left without the row, and the
// retry syncs the folder again: the file's entry must reach the disk too.
TEST(RecordRow, AFolderSyncThatFailsIsDoneAgainOnRetry) {
  const removed_at_end file("record_row_folder_test.csv");
  const char* path = file.path;
  record_row_t row;
  record_make_row(&row, values(&sides[0], "SN-1", true));
  record_reason_t reason;
  syncs_before_a_failure = 1;  // the file's sync passes, the folder's fails
  EXPECT_EQ(record_append(path, row, fresh(), &reason), APPEND_FAILED);
  EXPECT_STREQ(reason,
               "cannot save the folder of record_row_folder_test.csv to the disk: "
               "Input/output error");
  EXPECT_EQ(file_text(path), "");
  syncs = 0;
  EXPECT_EQ(record_append(path, row, fresh(), &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(path), HEADER + "\r\n" + chained(HEADER, row));
  EXPECT_EQ(syncs, 2) << "the file's sync and the folder's";
}

#endif  // _WIN32

}  // namespace
