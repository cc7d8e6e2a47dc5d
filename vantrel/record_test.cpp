// The test record file as the library appends to it: a row that does not
// fit, the chain, a retry that finds its row already written, a record of
// version 1.1 refused at start, and,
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
#include "tests/record_fixture.h"

namespace {

using record_fixture::sides;
using record_fixture::text_of;
using record_fixture::values;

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

// The row as the file holds it after the row (or header) that ends in
// previous: unsealed unless its seal's three fields are given.
std::string chained(const std::string& previous, const record_row_t& row,
                    const std::string& seal_fields = ",,,") {
  const std::string tail = previous.substr(previous.size() > 64 ? previous.size() - 64 : 0);
  return text_of(row) + seal_fields + sha256_text(tail + text_of(row) + seal_fields) + "\r\n";
}

// A sealer that seals nothing.
const record_sealer_t UNSEALED{nullptr, nullptr};

// How long a row is in the file, unsealed, with its CR LF.
std::size_t unsealed_length(const record_row_t& row) { return chained("", row).size(); }

const std::string HEADER(record_header_text(RECORD_FORMAT_WRITTEN));

// A first attempt at a row: nothing left in the file before it.
record_attempt_t* fresh() {
  static record_attempt_t attempt;
  attempt = record_attempt_t{};
  return &attempt;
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
  EXPECT_EQ(record_append(file.path, row, UNSEALED, fresh(), &reason), APPEND_FAILED);
  EXPECT_STREQ(reason, "the row is longer than 4096 bytes");
  EXPECT_EQ(std::fopen(file.path, "rb"), nullptr) << "no file made for it";
}

// Each row is chained to the row before it, the header's last 64
// characters for the first; a torn line gets its line break, and is passed
// over: the next row is chained to the last whole row before it.
TEST(RecordRow, EachRowIsChainedToTheLastWholeRowBeforeIt) {
  const removed_at_end file("record_row_chain_test.csv");
  record_row_t first, second, third, fourth;
  record_make_row(&first, values(&sides[0], "SN-1", true));
  record_make_row(&second, values(&sides[0], "SN-1", true));
  record_make_row(&third, values(&sides[1], "SN-2", true));
  record_make_row(&fourth, values(&sides[1], "SN-3", true));
  record_reason_t reason;
  ASSERT_EQ(record_append(file.path, first, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  ASSERT_EQ(record_append(file.path, second, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  const std::string one = chained(HEADER, first);
  const std::string two = chained(one.substr(0, one.size() - 2), second);
  EXPECT_EQ(file_text(file.path), HEADER + "\r\n" + one + two);
  EXPECT_NE(one, two) << "two tests alike are two rows unlike";
  {
    std::ofstream torn(file.path, std::ios::binary | std::ios::app);
    torn << "2026-12-31T09:12:41+05:45,bench";
  }
  ASSERT_EQ(record_append(file.path, third, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  const std::string three = chained(two.substr(0, two.size() - 2), third);
  EXPECT_EQ(file_text(file.path),
            HEADER + "\r\n" + one + two + "2026-12-31T09:12:41+05:45,bench\r\n" + three);
  // A torn line that already has its break (a run that gave it one was
  // stopped before its row) is passed over the same.
  {
    std::ofstream torn(file.path, std::ios::binary | std::ios::app);
    torn << "2026-12-31T09:12:42+05:45,bench,\r\n";
  }
  ASSERT_EQ(record_append(file.path, fourth, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(file.path), HEADER + "\r\n" + one + two +
                                      "2026-12-31T09:12:41+05:45,bench\r\n" + three +
                                      "2026-12-31T09:12:42+05:45,bench,\r\n" +
                                      chained(three.substr(0, three.size() - 2), fourth));
}

// What a sealer was handed, and what it gave.
struct seal_seen_t {
  std::string day, covered;
};

// A sealer whose key_id and seal follow from the bytes it is handed, as a
// bench's HMAC does (here their digest, which the test works out again).
bool seal_of_digest(void* context, const char* seal_day, const char* previous,
                    std::size_t previous_length, const char* row, std::size_t row_length,
                    char (&key_id)[KEY_ID_TEXT_SIZE], char (&seal)[SHA256_HEX_SIZE]) {
  auto* seen = static_cast<seal_seen_t*>(context);
  seen->day = seal_day;
  seen->covered = std::string(previous, previous_length) + std::string(row, row_length) +
                  "0123456789abcdef," + seal_day + ",";
  (void)std::snprintf(key_id, sizeof key_id, "0123456789abcdef");
  (void)std::snprintf(seal, sizeof seal, "%s", sha256_text(seen->covered).c_str());
  return true;
}

// A sealed row: its seal covers the row it follows and its own bytes up to
// the comma before the seal, key_id and seal_day among them; its chain
// covers the seal too. The day is the local date of its recorded_at.
TEST(RecordRow, ASealCoversTheRowItFollowsAndItsOwnBytesUpToItself) {
  const removed_at_end file("record_row_seal_test.csv");
  record_row_t first, second;
  record_make_row(&first, values(&sides[0], "SN-1", true));
  record_make_row(&second, values(&sides[1], "SN-2", true));
  seal_seen_t seen;
  const record_sealer_t sealer{seal_of_digest, &seen};
  record_reason_t reason;
  ASSERT_EQ(record_append(file.path, first, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  const std::string one = chained(HEADER, first);
  ASSERT_EQ(record_append(file.path, second, sealer, fresh(), &reason), APPEND_DONE) << reason;
  const std::string previous = one.substr(one.size() - 2 - 64, 64);
  EXPECT_EQ(seen.day, "2026-12-31");
  EXPECT_EQ(seen.covered, previous + text_of(second) + "0123456789abcdef,2026-12-31,");
  const std::string seal_fields = "0123456789abcdef,2026-12-31," + sha256_text(seen.covered) + ",";
  EXPECT_EQ(file_text(file.path),
            HEADER + "\r\n" + one + chained(one.substr(0, one.size() - 2), second, seal_fields));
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
  ASSERT_EQ(record_append(file.path, first, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  const std::string after_first = file_text(file.path);
  const uint64_t first_at = HEADER.size() + 2;
  record_attempt_t left{true, first_at, unsealed_length(first), ""};
  EXPECT_EQ(record_append(file.path, first, UNSEALED, &left, &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(file.path), after_first) << "found, not written again";
  EXPECT_EQ(record_append(file.path, first, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  const std::string after_again = file_text(file.path);
  EXPECT_GT(after_again.size(), after_first.size()) << "not looked for: written";
  // The same bytes, chained, as the file's last line, but not where the
  // failed attempt wrote: another test's row alike in every value.
  left = {true, after_again.size(), unsealed_length(first), ""};
  EXPECT_EQ(record_append(file.path, first, UNSEALED, &left, &reason), APPEND_DONE) << reason;
  const std::string after_third = file_text(file.path);
  EXPECT_GT(after_third.size(), after_again.size()) << "another test's row: written";
  // Its bytes as the last line where the attempt wrote, but a chain that
  // does not hold: not its own.
  const std::string forged = text_of(second) + ",,," + std::string(64, '0') + "\r\n";
  {
    std::ofstream out(file.path, std::ios::binary | std::ios::app);
    out << forged;
  }
  left = {true, after_third.size(), unsealed_length(second), ""};
  EXPECT_EQ(record_append(file.path, second, UNSEALED, &left, &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(file.path),
            after_third + forged + chained(forged.substr(0, forged.size() - 2), second));
}

// A record of version 1.1 is refused at start, for --check to read.
TEST(RecordFile, OfVersion11IsRefused) {
  const removed_at_end file("record_row_old_test.csv");
  {
    std::ofstream out(file.path, std::ios::binary);
    out << record_header_text(RECORD_FORMAT_1_1) << "\r\n";
  }
  record_reason_t reason;
  EXPECT_FALSE(record_can_append(file.path, &reason));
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
  ASSERT_EQ(record_append(path, first, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  const std::string before = file_text(path);
  syncs_before_a_failure = 0;
  EXPECT_EQ(record_append(path, second, UNSEALED, fresh(), &reason), APPEND_FAILED);
  EXPECT_STREQ(reason, "cannot save record_row_sync_test.csv to the disk: Input/output error");
  EXPECT_EQ(file_text(path), before);
  syncs = 0;
  EXPECT_EQ(record_append(path, second, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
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
  EXPECT_EQ(record_append(path, row, UNSEALED, fresh(), &reason), APPEND_FAILED);
  EXPECT_STREQ(reason,
               "cannot save the folder of record_row_folder_test.csv to the disk: "
               "Input/output error");
  EXPECT_EQ(file_text(path), "");
  syncs = 0;
  EXPECT_EQ(record_append(path, row, UNSEALED, fresh(), &reason), APPEND_DONE) << reason;
  EXPECT_EQ(file_text(path), HEADER + "\r\n" + chained(HEADER, row));
  EXPECT_EQ(syncs, 2) << "the file's sync and the folder's";
}

#endif  // _WIN32

}  // namespace
