// The tests' reader of a test record, from the record's own column table:
// where each column stands, the header lines, and a file held to what it
// must hold. The expected rows give
// every column exactly but those that no recording can fix: "@TIME@"
// (started_at, recorded_at: ISO 8601 with its offset, naming an instant
// within the run), "@STATION@" (this computer's host name), "@VERSION@"
// and "@DIGEST@" (the VERSION and the catalogue digest that the program
// under test prints), "@PLATFORM@" (the build's) and "@CHAIN@" (the
// chain_sha256 that follows from the line before and the row itself).
#ifndef TESTS_EXPECTED_RECORD_H
#define TESTS_EXPECTED_RECORD_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "support/sha256_text.h"
#include "tests/csv_reader.h"
#include "tests/program_under_test.h"
#include "vantrel/record_format.h"

namespace expected_record {

// Where a column stands in the rows that --record writes.
inline std::size_t at(record_column_t column) {
  return static_cast<std::size_t>(RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].position[column]);
}

// The columns a test reads, and how many columns a row has.
inline const std::size_t STARTED_AT = at(COLUMN_STARTED_AT), RECORDED_AT = at(COLUMN_RECORDED_AT),
                         STATION = at(COLUMN_STATION), UNIT = at(COLUMN_UNIT),
                         SERIAL_NUMBER = at(COLUMN_SERIAL_NUMBER), SIDE = at(COLUMN_SIDE),
                         DENSITY_CORRECTED = at(COLUMN_DENSITY_CORRECTED),
                         AIRFLOW = at(COLUMN_AIRFLOW),
                         CORRECTED_PRESSURE = at(COLUMN_CORRECTED_PRESSURE),
                         LIMIT = at(COLUMN_LIMIT), RESULT = at(COLUMN_RESULT),
                         REFUSED_ENTRIES = at(COLUMN_REFUSED_ENTRIES),
                         CHAIN = at(COLUMN_CHAIN_SHA256);
inline const std::size_t COLUMNS =
    static_cast<std::size_t>(RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].columns);

// The header line that --record writes, and that of the records of
// version 1.1.
inline const std::string HEADER_LINE(RECORD_HEADER_LINE.text, RECORD_HEADER_LINE.length);
inline const std::string HEADER_LINE_1_1 =
    std::string(record_header_text(RECORD_FORMAT_1_1)) + "\r\n";

// The header line's columns, as a parsed record holds them.
inline const std::vector<std::string>& header() {
  static const std::vector<std::string> columns = [] {
    csv_records_t records;
    return parse_csv(HEADER_LINE, &records) && records.size() == 1 ? records[0]
                                                                   : std::vector<std::string>();
  }();
  return columns;
}

// This computer's host name.
inline std::string host_name() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

// The text after the prefix on the line of --version's output that starts
// with it, asked of the program under test once.
inline std::string version_line_value(const std::string& prefix) {
  static const std::string output = run_to_end({"--version"}, "/dev/null").output;
  const std::size_t at = output.find(prefix);
  if (at == std::string::npos) return "(not in --version)";
  const std::size_t end = output.find_first_of("\r\n", at);
  return output.substr(at + prefix.size(), end - at - prefix.size());
}

// The VERSION and the catalogue digest that the program under test prints:
// the word after the program's name on the first line (a platform may
// follow it), and the line "catalogue sha256 " with 64 digits.
inline std::string version_under_test() {
  const std::string line = version_line_value("heat_exchander_airflow_pressure_drop ");
  return line.substr(0, line.find(' '));
}
// A build from uncommitted sources or a source archive, whose every row
// --check names as built by no commit.
inline bool build_is_unidentified() {
  const std::string version = version_under_test();
  return version.find("-dirty.") != std::string::npos ||
         version.find("+sources.") != std::string::npos;
}
// The text of that finding, which tests of other findings pass over when
// the build under test is such a build.
inline bool is_unidentified_build_finding(const std::string& line) {
  return build_is_unidentified() && line.find(": program_version " + version_under_test() +
                                              " is a build that no commit") != std::string::npos;
}
inline std::string digest_under_test() {
  const std::string digest = version_line_value("catalogue sha256 ");
  return digest.size() == 64 ? digest : "(no digest in --version)";
}

// The platform the build under test names in its rows.
inline std::string platform_under_test() {
  return windows_program() ? "windows-x86_64" : "linux-x86_64";
}

// The chain_sha256 of a row after the line before it, each given without
// its line break: the row's bytes up to its last field follow the last 64
// characters of the line before.
inline std::string chain_of(const std::string& before, const std::string& row) {
  const std::string tail = before.substr(before.size() > 64 ? before.size() - 64 : 0);
  return sha256_text(tail + row.substr(0, row.size() - 64));
}

// The lines of a text, split at CR LF, without their breaks.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

// The instant a recorded_at names, in seconds since 1970; -1 when it is not
// ISO 8601 to the second with a "+HH:MM" or "-HH:MM" offset. *offset gets
// the offset's text.
inline long long instant_of(const std::string& text, std::string* offset = nullptr) {
  // "2026-12-31T09:14:03+01:00": digits, and these characters at these places.
  static const char FORM[] = "dddd-dd-ddTdd:dd:dd+dd:dd";
  if (text.size() != sizeof FORM - 1) return -1;
  for (std::size_t i = 0; i < text.size(); i++) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (FORM[i] == 'd'   ? !digit
        : FORM[i] == '+' ? text[i] != '+' && text[i] != '-'
                         : text[i] != FORM[i])
      return -1;
  }
  const auto number = [&text](std::size_t at, std::size_t length) {
    long long value = 0;
    for (std::size_t i = at; i < at + length; i++) value = value * 10 + (text[i] - '0');
    return value;
  };
  if (offset != nullptr) *offset = text.substr(19);
  const long long year = number(0, 4), month = number(5, 2), day = number(8, 2);
  // Days from 1970-01-01 to the date (the proleptic Gregorian calendar).
  const long long y = month <= 2 ? year - 1 : year;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long year_of_era = y - era * 400;
  const long long day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const long long days = era * 146097 + day_of_era - 719468;
  const long long local = days * 86400 + number(11, 2) * 3600 + number(14, 2) * 60 + number(17, 2);
  const long long east = (number(20, 2) * 60 + number(23, 2)) * 60;
  return text[19] == '+' ? local - east : local + east;
}

// Holds the file's text to the expected rows: the header, then each row's
// columns, the three placeholders by what they stand for, recorded_at
// within [from, to] (seconds since 1970).
inline void expect_record(const std::string& actual, const std::string& expected, long long from,
                          long long to) {
  csv_records_t got, want;
  ASSERT_TRUE(parse_csv(actual, &got)) << "not RFC 4180 with CR LF:\n" << actual;
  ASSERT_TRUE(parse_csv(expected, &want)) << "the expected record:\n" << expected;
  ASSERT_EQ(got.size(), want.size()) << actual;
  const std::vector<std::string> lines = lines_of(actual);  // for the chains
  for (std::size_t row = 0; row < got.size(); row++) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    ASSERT_EQ(got[row].size(), want[row].size());
    for (std::size_t c = 0; c < got[row].size(); c++) {
      const std::string& value = got[row][c];
      const std::string& pattern = want[row][c];
      if (pattern == "@TIME@") {
        const long long instant = instant_of(value);
        EXPECT_GE(instant, from) << value;
        EXPECT_LE(instant, to) << value;
      } else if (pattern == "@STATION@" || pattern == "@COMPUTER@") {
        EXPECT_EQ(value, host_name());
      } else if (pattern == "@KEY_ID@") {
        EXPECT_EQ(value.size(), 16U) << value;
        EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos) << value;
      } else if (pattern == "@DAY@") {
        EXPECT_EQ(value, got[row][RECORDED_AT].substr(0, 10)) << "the local date it was recorded";
      } else if (pattern == "@SEAL@") {
        EXPECT_EQ(value.size(), 64U) << value;
        EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos) << value;
      } else if (pattern == "@VERSION@") {
        EXPECT_EQ(value, version_under_test());
      } else if (pattern == "@DIGEST@") {
        EXPECT_EQ(value, digest_under_test());
      } else if (pattern == "@PLATFORM@") {
        EXPECT_EQ(value, platform_under_test());
      } else if (pattern == "@CHAIN@") {
        ASSERT_LT(row, lines.size());
        EXPECT_EQ(value, chain_of(lines[row - 1], lines[row]));
      } else {
        EXPECT_EQ(value, pattern) << "column " << c + 1;
      }
    }
  }
}

// The program's output of a recorded run with what differs from run to run
// put as the recording writes it: each "(chain_sha256 XXXXXXXX)" as
// "(chain_sha256 @CHAIN@)", once held to the chain of the row it stands for
// (the record's rows in turn), and the time of an earlier test that a
// re-test names as "@TIME@", once held to that row's recorded_at.
inline std::string normalized_output(std::string output, const std::string& record) {
  csv_records_t rows;
  if (!parse_csv(record, &rows)) rows.clear();
  const std::string chain_mark = "(chain_sha256 ";
  std::size_t row = 1;
  for (std::size_t at = 0; (at = output.find(chain_mark, at)) != std::string::npos; row++) {
    at += chain_mark.size();
    const std::string shown = output.substr(at, 8);
    if (row < rows.size() && rows[row].size() > CHAIN) {
      EXPECT_EQ(shown, rows[row][CHAIN].substr(0, 8)) << "the chain of row " << row;
    } else {
      ADD_FAILURE() << "a recorded line for a row the record does not hold: " << shown;
    }
    output.replace(at, 8, "@CHAIN@");
  }
  const std::string before = "was tested before: ";
  for (std::size_t at = 0; (at = output.find(before, at)) != std::string::npos;) {
    const std::size_t time = output.find(" at ", at) + 4;
    const std::size_t end = output.find(", line ", time);
    if (time < 4 || end == std::string::npos) break;
    const std::size_t line = std::strtoul(output.c_str() + end + 7, nullptr, 10);
    if (line >= 2 && line - 1 < rows.size()) {
      EXPECT_EQ(output.substr(time, end - time), rows[line - 1][RECORDED_AT]) << "line " << line;
    }
    output.replace(time, end - time, "@TIME@");
    at = time;
  }
  return output;
}

}  // namespace expected_record

#endif  // TESTS_EXPECTED_RECORD_H
