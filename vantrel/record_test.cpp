// The test record's rows as the library makes and appends them: the columns
// of corrected and uncorrected sides, a catalogue text that needs quoting, a
// row that does not fit, a retry that finds its row already written, and,
// on POSIX, a sync that fails (the test executable is linked with fsync
// wrapped, so that a test can have a chosen call fail as a failing disk
// would).
#include "vantrel/record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr airflow_to_pressure_anchors_data_t curve[] = {{10.0, 0.5}, {20.0, 1.5}};
constexpr air_passage_data_t sides[] = {
    {"Cold, \"A\" Side", curve, 2, true, KPA, 840, 1070, 15, 35, 0.01, 2},
    {"Hot Side", curve, 2, false, PSIG, 840, 1070, 15, 35, 0.01, 15}};
constexpr heat_exchanger_type_data_t part_numbers[] = {{"1234-5", sides, 2}};
constexpr heat_exchanger_data_t unit = {"Fixture Unit CMM 00-00-00", part_numbers, 1};

record_values_t values(const air_passage_data_t* side, const char* serial, bool passed) {
  return {"2026-12-31T09:14:03+05:45",
          "bench-7",
          "Jane O'Neil",
          &unit,
          &part_numbers[0],
          serial,
          side,
          12.5,
          0.75,
          1013.25,
          20.0,
          0.7408445962653479,
          1.0606601717798212,
          passed,
          "1.1.0+e163983",
          "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"};
}

std::string text_of(const record_row_t& row) { return std::string(row.text, row.length); }

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RecordRow, HoldsEveryColumnInOrder) {
  record_row_t row;
  record_make_row(&row, values(&sides[0], "SN-1", true));
  EXPECT_EQ(text_of(row),
            "2026-12-31T09:14:03+05:45,bench-7,Jane O'Neil,Fixture Unit CMM 00-00-00,1234-5,SN-1,"
            "\"Cold, \"\"A\"\" Side\",KPA,yes,12.5,0.75,1013.25,20,0.7408445962653479,"
            "1.0606601717798212,PASSED,1.1.0+e163983,"
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\r\n");
  // No barometric pressure, temperature or correction where none is asked.
  record_make_row(&row, values(&sides[1], "SN-2", false));
  EXPECT_EQ(text_of(row),
            "2026-12-31T09:14:03+05:45,bench-7,Jane O'Neil,Fixture Unit CMM 00-00-00,1234-5,SN-2,"
            "Hot Side,PSIG,no,12.5,0.75,,,,1.0606601717798212,FAILED,1.1.0+e163983,"
            "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\r\n");
}

TEST(RecordRow, ThatDoesNotFitIsRefusedNotCut) {
  const std::string long_station(RECORD_ROW_SIZE, 's');
  record_values_t v = values(&sides[1], "SN-3", true);
  v.station = long_station.c_str();
  record_row_t row;
  record_make_row(&row, v);
  EXPECT_EQ(row.length, 0U);
  record_reason_t reason;
  EXPECT_FALSE(record_append("record_row_test_unused.csv", row, false, &reason));
  EXPECT_STREQ(reason, "the row is longer than 2048 bytes");
  EXPECT_EQ(std::fopen("record_row_test_unused.csv", "rb"), nullptr) << "no file made for it";
}

// A retry writes nothing when its row is already the file's last line (an
// earlier attempt wrote it, and failed after); a new attempt always writes.
TEST(RecordRow, ARetryFindsItsRowAlreadyWritten) {
  const char* path = "record_row_test.csv";
  (void)std::remove(path);
  record_row_t first, second;
  record_make_row(&first, values(&sides[0], "SN-1", true));
  record_make_row(&second, values(&sides[1], "SN-2", true));
  const std::string header = std::string(RECORD_HEADER) + "\r\n";
  record_reason_t reason;
  const struct {
    const record_row_t* row;
    bool retry;
    std::string file;
  } steps[] = {
      {&first, false, header + text_of(first)},
      {&first, true, header + text_of(first)},
      {&second, true, header + text_of(first) + text_of(second)},
      {&second, true, header + text_of(first) + text_of(second)},
      {&first, true, header + text_of(first) + text_of(second) + text_of(first)},
      {&first, false, header + text_of(first) + text_of(second) + text_of(first) + text_of(first)},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(record_append(path, *step.row, step.retry, &reason)) << reason;
    EXPECT_EQ(file_text(path), step.file);
  }
  EXPECT_EQ(std::remove(path), 0);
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
  const char* path = "record_row_sync_test.csv";
  (void)std::remove(path);
  record_row_t first, second;
  record_make_row(&first, values(&sides[0], "SN-1", true));
  record_make_row(&second, values(&sides[1], "SN-2", true));
  record_reason_t reason;
  ASSERT_TRUE(record_append(path, first, false, &reason)) << reason;
  const std::string before = file_text(path);
  syncs_before_a_failure = 0;
  EXPECT_FALSE(record_append(path, second, false, &reason));
  EXPECT_STREQ(reason, "cannot save record_row_sync_test.csv to the disk: Input/output error");
  EXPECT_EQ(file_text(path), before);
  syncs = 0;
  EXPECT_TRUE(record_append(path, second, true, &reason)) << reason;
  EXPECT_EQ(file_text(path), before + text_of(second));
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(std::remove(path), 0);
}

// A new file whose folder cannot be synced is left without the row, and the
// retry syncs the folder again: the file's entry must reach the disk too.
TEST(RecordRow, AFolderSyncThatFailsIsDoneAgainOnRetry) {
  const char* path = "record_row_folder_test.csv";
  (void)std::remove(path);
  record_row_t row;
  record_make_row(&row, values(&sides[0], "SN-1", true));
  record_reason_t reason;
  syncs_before_a_failure = 1;  // the file's sync passes, the folder's fails
  EXPECT_FALSE(record_append(path, row, false, &reason));
  EXPECT_STREQ(reason,
               "cannot save the folder of record_row_folder_test.csv to the disk: "
               "Input/output error");
  EXPECT_EQ(file_text(path), "");
  syncs = 0;
  EXPECT_TRUE(record_append(path, row, true, &reason)) << reason;
  EXPECT_EQ(file_text(path), std::string(RECORD_HEADER) + "\r\n" + text_of(row));
  EXPECT_EQ(syncs, 2) << "the file's sync and the folder's";
  EXPECT_EQ(std::remove(path), 0);
}

#endif  // _WIN32

}  // namespace
