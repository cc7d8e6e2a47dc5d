// A record's lines rewritten as a forger, or a build that a commit names,
// would write them: fields set, each row chained to the line before it
// again, and sealed again with a bench's key where the register line of
// that key is given. For the tests that hold --check and --report to what
// a record edited after the fact must show.
#ifndef TESTS_RECORD_REWRITE_H
#define TESTS_RECORD_REWRITE_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/csv_reader.h"
#include "tests/expected_record.h"
#include "vantrel/crypto.h"
#include "vantrel/record_format.h"
#include "vantrel/time_text.h"

namespace record_rewrite {

namespace er = expected_record;

// A row's fields, and a row written from fields as the program writes it
// (a field quoted only when it must be).
inline std::vector<std::string> fields_of(const std::string& line) {
  csv_records_t records;
  EXPECT_TRUE(parse_csv(line + "\r\n", &records)) << line;
  return records.empty() ? std::vector<std::string>{} : records[0];
}
inline std::string row_of(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); i++) {
    const std::string& field = fields[i];
    if (i > 0) line += ',';
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line += '"';
    for (const char c : field) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

// The lines joined with CR LF, as a record holds them.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The key of the day in the register line's key, worked forward from its
// first day one HMAC a day, as the bench's key file moves.
inline std::vector<unsigned char> day_key(const std::string& key_line, const std::string& day) {
  const std::vector<std::string> key = fields_of(key_line);  // bench,key_id,first_day,key,last
  std::vector<unsigned char> bytes(SHA256_SIZE);
  EXPECT_TRUE(bytes_of_hex(key[3].c_str(), bytes.size(), bytes.data())) << key_line;
  const crypto_piece_t next_day = {"next day", 8};
  for (long d = day_number(key[2].c_str()); d < day_number(day.c_str()); d++) {
    unsigned char forward[SHA256_SIZE];
    hmac_sha256_pieces(bytes.data(), bytes.size(), &next_day, 1, forward);
    std::memcpy(bytes.data(), forward, sizeof forward);
  }
  return bytes;
}

// Gives the rows from the index on the chain that follows from the row
// before each, as a forger who knows the rule would: a refers_to names the
// row it named before; with a register line (a forger who has the key
// too), each sealed row of its bench is sealed again first.
inline void chain_again(std::vector<std::string>* lines, std::size_t from,
                        const std::string& key_line = "") {
  const bool format_1_3 = (*lines)[0] == er::HEADER_LINE.substr(0, er::HEADER_LINE.size() - 2);
  std::map<std::string, std::string> chain_now;  // a row's chain before, and now
  for (std::size_t i = from; i < lines->size(); i++) {
    std::string& row = (*lines)[i];
    const std::string before = (*lines)[i - 1].substr((*lines)[i - 1].size() - 64);
    const std::string chain_before = row.substr(row.size() - 64);
    if (format_1_3) {
      std::vector<std::string> fields = fields_of(row);
      std::string& refers_to = fields[er::at(COLUMN_REFERS_TO)];
      if (chain_now.count(refers_to) > 0) refers_to = chain_now[refers_to];
      if (!key_line.empty() && !fields[er::at(COLUMN_SEAL)].empty()) {
        std::string covered = row_of(fields);
        covered.resize(covered.size() -
                       (std::size_t{2} * 64 + 1));  // up to the comma before the seal
        const std::vector<unsigned char> key = day_key(key_line, fields[er::at(COLUMN_SEAL_DAY)]);
        const crypto_piece_t pieces[] = {{before.data(), before.size()},
                                         {covered.data(), covered.size()}};
        unsigned char seal[SHA256_SIZE];
        hmac_sha256_pieces(key.data(), key.size(), pieces, 2, seal);
        char hex[SHA256_HEX_SIZE];
        hex_of(seal, sizeof seal, hex);
        fields[er::at(COLUMN_SEAL)] = hex;
      }
      row = row_of(fields);
    }
    row.replace(row.size() - 64, 64, er::chain_of((*lines)[i - 1], row));
    chain_now[chain_before] = row.substr(row.size() - 64);
  }
}

// The lines with fields of one row set and the chain made again from
// there.
inline std::vector<std::string> with_fields(
    std::vector<std::string> lines, std::size_t row,
    const std::vector<std::pair<std::size_t, std::string>>& set) {
  std::vector<std::string> fields = fields_of(lines[row]);
  for (const auto& [column, value] : set) fields[column] = value;
  lines[row] = row_of(fields);
  chain_again(&lines, row);
  return lines;
}

// The lines as a build that a commit names would have written them: a
// build from changed sources names itself so in every row, which --check
// holds against each; where the build under test is such a build, its
// version is put back to its commit's and the rows sealed and chained
// again with the bench's key (its register line).
inline std::vector<std::string> as_from_a_commit(std::vector<std::string> lines,
                                                 const std::string& key_line) {
  if (!er::build_is_unidentified()) return lines;
  const std::string version = er::version_under_test();
  const std::size_t plus = version.find('+');
  const std::string commit = version.find("+sources.") != std::string::npos
                                 ? version.substr(0, plus) + "+0000000"
                                 : version.substr(0, version.find("-dirty."));
  for (std::size_t i = 1; i < lines.size(); i++) {
    std::vector<std::string> fields = fields_of(lines[i]);
    fields[er::at(COLUMN_PROGRAM_VERSION)] = commit;
    lines[i] = row_of(fields);
  }
  chain_again(&lines, 1, key_line);
  return lines;
}

}  // namespace record_rewrite

#endif  // TESTS_RECORD_REWRITE_H
