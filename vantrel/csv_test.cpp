// CSV fields as RFC 4180 writes them, collected from the sink.
#include "vantrel/csv.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_sink.h"

namespace {

// What one call writes, as a string.
template <typename Write>
std::string written(Write write) {
  std::string text;
  write(string_sink(&text));
  return text;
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
