// The test record's rows as the library makes and appends them: the columns
// of corrected and uncorrected sides, a catalogue text that needs quoting, a
// row that does not fit, and a retry that finds its row already written.
#include "vantrel/record.h"

#include <gtest/gtest.h>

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

}  // namespace
