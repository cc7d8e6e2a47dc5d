// CSV fields as RFC 4180 writes them, collected from the sink.
#include "vantrel/csv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/string_sink.h"

namespace {

// What one call writes, as a string.
template <typename Write>
std::string written(Write write) {
  std::string text;
  write(string_sink(&text));
  return text;
}

// A record split as RFC 4180 reads it, the slow way: every field, or false
// for a quote in an unquoted field, an open quote, or one followed by other
// than a comma.
bool split_slowly(const std::string& text, std::vector<std::string>* fields) {
  fields->clear();
  std::size_t at = 0;
  for (;;) {
    std::string field;
    if (at < text.size() && text[at] == '"') {
      for (at++;; at++) {
        if (at >= text.size()) return false;
        if (text[at] == '"' && at + 1 < text.size() && text[at + 1] == '"') {
          field += '"';
          at++;
        } else if (text[at] == '"') {
          at++;
          break;
        } else {
          field += text[at];
        }
      }
      if (at < text.size() && text[at] != ',') return false;
    } else {
      for (; at < text.size() && text[at] != ','; at++) {
        if (text[at] == '"') return false;
        field += text[at];
      }
    }
    fields->push_back(field);
    if (at >= text.size()) return true;
    at++;
  }
}

// csv_split, which looks for commas and quotes eight bytes at a time, gives
// what the slow reading gives, on records of commas, quotes and letters in
// every arrangement a fixed generator makes.
TEST(Csv, SplitsAsRfc4180ReadsWhereverTheCommasAndQuotesFall) {
  // Seeded with a constant on purpose: the same records on every run, so
  // that one that fails fails again.
  std::mt19937 next(20261231);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
  for (int round = 0; round < 20000; round++) {
    std::string text(next() % 40, 'x');
    for (char& c : text) c = "abcdefgh,,\""[next() % 11];
    std::vector<std::string> expected;
    const bool whole = split_slowly(text, &expected);
    csv_field_t fields[64];
    int count = 0;
    char storage[64];
    ASSERT_EQ(csv_split(text.data(), text.size(), fields, 64, &count, storage), whole) << text;
    if (!whole) continue;
    ASSERT_EQ(static_cast<std::size_t>(count), expected.size()) << text;
    for (int i = 0; i < count; i++)
      EXPECT_EQ(std::string(fields[i].text, fields[i].length),
                expected[static_cast<std::size_t>(i)])
          << text;
  }
}

// Each character that RFC 4180 quotes, on its own and within a text; every
// other text stands as it is.
TEST(Csv, QuotesEachSpecialCharacterOnItsOwn) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"", ""},
      {"Cold Air Side", "Cold Air Side"},
      {",", "\",\""},
      {"\"", "\"\"\"\""},
      {"\r", "\"\r\""},
      {"\n", "\"\n\""},
      {"a\rb", "\"a\rb\""},
      {"a\r\nb", "\"a\r\nb\""},
      {"1,2", "\"1,2\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"\"", "\"\"\"\"\"\""},
      {"tab\there; semicolon 'quote'", "tab\there; semicolon 'quote'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](const byte_sink_t& sink) { csv_text(sink, c.text, true); }), c.field)
        << c.text;
    EXPECT_EQ(written([&](const byte_sink_t& sink) { csv_text(sink, c.text); }),
              std::string(",") + c.field)
        << c.text;
  }
}

TEST(Csv, NumbersCountsAndTheRecordEnd) {
  const std::string record = written([](const byte_sink_t& sink) {
    csv_text(sink, "x", true);
    csv_number(sink, 0.14);
    csv_number(sink, 300.0);
    csv_number(sink, -2.2250738585072014e-308);
    csv_count(sink, 0);
    csv_count(sink, 7);
    csv_count(sink, 4294967295U);
    csv_end_record(sink);
  });
  EXPECT_EQ(record, "x,0.14,300,-2.2250738585072014e-308,0,7,4294967295\r\n");
}

}  // namespace
