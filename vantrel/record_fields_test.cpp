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

// A row up to the fields written under the lock (key_id, seal_day, seal,
// chain_sha256), in the written format's order: a corrected and an
// uncorrected test of a bench run, a re-test with its reason.
TEST(RecordRow, HoldsEveryColumnInOrderUpToTheSeal) {
  record_row_t row;
  record_make_row(&row, values(&sides[0], "SN-1", true));
  EXPECT_EQ(text_of(row),
            "2026-12-31T09:12:41+05:45,2026-12-31T09:14:03+05:45,BENCH-7,PC-12,JO,Jane O'Neil,"
            "WO-7,Fixture Unit CMM 00-00-00,1234-5,SN-1,\"Cold, \"\"A\"\" Side\",KPA,yes,12.5,"
            "0.75,1013.25,20,0.7408445962653479,1.0606601717798212,PASSED,,,,,FM-1,2027-03-31,"
            "PG-K,2027-01-05,BA-2,2027-06-30,TT-3,2027-02-28,"
            "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb,1.1.0+e163983,"
            "linux-x86_64,0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef,");
  EXPECT_STREQ(row.seal_day, "2026-12-31") << "the local date it was recorded";
  // No barometric pressure, temperature, correction or their instruments
  // where none is asked; a re-test names the row it follows, and why.
  record_values_t retest = values(&sides[1], "SN-2", false);
  retest.refers_to = "7437b6963d394443f835e2fa7bb096a40762d9b6cb66fabfdc5c7ec8b00f421c";
  retest.reason = "seal replaced, see WO-7";
  record_make_row(&row, retest);
  EXPECT_EQ(text_of(row),
            "2026-12-31T09:12:41+05:45,2026-12-31T09:14:03+05:45,BENCH-7,PC-12,JO,Jane O'Neil,"
            "WO-7,Fixture Unit CMM 00-00-00,1234-5,SN-2,Hot Side,PSIG,no,12.5,0.75,,,,"
            "1.0606601717798212,FAILED,,"
            "7437b6963d394443f835e2fa7bb096a40762d9b6cb66fabfdc5c7ec8b00f421c,"
            "\"seal replaced, see WO-7\",,FM-1,2027-03-31,PG-P,2027-01-05,,,,,"
            "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb,1.1.0+e163983,"
            "linux-x86_64,0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef,");
}

// Runs of hexadecimal digits and of printable text, which the check reads
// eight bytes at a time: every byte in every place of fields of every length
// up to two words and a half is judged as by its definition.
TEST(RecordFields, JudgeEveryByteInEveryPlaceOfHexAndText) {
  record_values_t v = values(&sides[0], "SN-1", true);
  for (std::size_t length = 1; length <= 20; length++)
    for (std::size_t at = 0; at < length; at++)
      for (int c = 1; c < 256; c++) {  // a NUL ends the row's C strings
        std::string hex(length, '7'), station(length, 'B');
        hex[at] = station[at] = static_cast<char>(c);
        const bool is_hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        EXPECT_EQ(record_is_hex(csv_field_t{hex.data(), hex.size()}), is_hex)
            << c << " at " << at << " of " << length;
        if (c == ',' || c == '"') continue;  // the row quotes them, which is text too
        v.station = station.c_str();
        record_row_t row;
        record_make_row(&row, v);
        csv_field_t fields[COLUMN_COUNT + 1];
        int count = 0;
        static char storage[RECORD_ROW_SIZE];
        // The seal's fields and the chain, which the row does not hold yet.
        std::string line = text_of(row) + ",,," + std::string(64, '0');
        ASSERT_TRUE(csv_split(line.data(), line.size(), fields, COLUMN_COUNT + 1, &count, storage));
        std::string faults;
        const record_fault_sink_t sink{
            [](void* context, const char* text) { *static_cast<std::string*>(context) += text; },
            &faults};
        record_result_t result = RESULT_ABORTED;
        static record_numbers_t numbers;
        (void)record_check_fields(RECORD_FORMAT_1_3, fields, sink, &result, &numbers);
        EXPECT_EQ(faults.find("printable") == std::string::npos, c >= ' ' && c <= '~')
            << c << " at " << at << " of " << length << ": " << faults;
      }
}

// An aborted test holds what was accepted up to then, in the order it was
// asked, and never a limit or a corrected pressure.
TEST(RecordRow, OfAnAbortedTestHoldsWhatWasAcceptedOnly) {
  const struct {
    const air_passage_data_t* side;
    int readings;
    const char* fields;  // from side to refused_entries
  } cases[] = {
      {nullptr, 0, ",,,,,,,,,ABORTED,quit,,,"},
      {&sides[0], 0, "\"Cold, \"\"A\"\" Side\",KPA,yes,,,,,,,ABORTED,quit,,,"},
      {&sides[0], 1, "\"Cold, \"\"A\"\" Side\",KPA,yes,12.5,,,,,,ABORTED,quit,,,"},
      {&sides[0], 3, "\"Cold, \"\"A\"\" Side\",KPA,yes,12.5,0.75,1013.25,,,,ABORTED,quit,,,"},
      {&sides[1], 2, "Hot Side,PSIG,no,12.5,0.75,,,,,ABORTED,quit,,,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    record_values_t v = values(&sides[0], "SN-1", true);
    record_values_set_side(&v, c.side);
    v.readings = c.readings;
    record_values_set_result(&v, RESULT_ABORTED);
    v.aborted_by = ABORT_NAMES[ABORT_QUIT];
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
