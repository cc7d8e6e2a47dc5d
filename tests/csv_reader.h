// A strict reader of RFC 4180 text in which every record ends in CR LF, for
// the tests that read back the CSV files the program and its tools write.
#ifndef TESTS_CSV_READER_H
#define TESTS_CSV_READER_H

#include <string>
#include <vector>

using csv_records_t = std::vector<std::vector<std::string>>;

// Parses text into records; false on any other form (a bare LF or CR, a
// stray quote, a record without its CR LF).
inline bool parse_csv(const std::string& text, csv_records_t* records) {
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (i++;; i++) {
        if (i >= text.size()) return false;
        if (text[i] == '"' && text.compare(i, 2, "\"\"") == 0) {
          field += '"';
          i++;
        } else if (text[i] == '"') {
          i++;
          break;
        } else {
          field += text[i];
        }
      }
    } else {
      for (; i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n'; i++) {
        if (text[i] == '"') return false;
        field += text[i];
      }
    }
    record.push_back(field);
    field.clear();
    if (i < text.size() && text[i] == ',') {
      i++;
      if (i == text.size()) return false;
      continue;
    }
    if (text.compare(i, 2, "\r\n") != 0) return false;
    i += 2;
    records->push_back(record);
    record.clear();
  }
  return record.empty();
}

#endif  // TESTS_CSV_READER_H
