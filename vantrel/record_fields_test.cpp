// A row's fields as the record writes them: every column of a corrected and
// an uncorrected test in the written format's order, a catalogue text that
// needs quoting, and what an aborted test keeps.
#include "vantrel/record_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/record_fixture.h"

namespace {

using record_fixture::sides;
using record_fixture::text_of;
using record_fixture::values;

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
    record_values_set_side(&v, c.side);
    v.readings = c.readings;
    record_values_set_result(&v, RESULT_ABORTED);
    record_row_t row;
    record_make_row(&row, v);
    const std::string before = "Fixture Unit CMM 00-00-00,1234-5,SN-1,";
    const std::string text = text_of(row);
    const std::size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at + before.size(), std::strlen(c.fields)), c.fields) << text;
  }
}

}  // namespace
