// The refused entries as a row keeps them, and read back.
#include "vantrel/refused_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A refused answer is kept so that the field splits back into its entries:
// ";" and every byte outside printable ASCII as \xNN, a backslash doubled;
// a field that would pass 500 characters is cut after a whole character.
TEST(RefusedEntries, SplitBackIntoTheirEntriesAndStopAt500Characters) {
  refused_entries_t entries;
  refused_entries_clear(&entries);
  EXPECT_STREQ(entries.text, "");
  const std::string odd("1;5\\ \x01\x7f\xc3\xa9\0x", 11);
  refused_entries_add(&entries, "airflow", odd.data(), odd.size());
  refused_entries_add(&entries, "side", "", 0);
  EXPECT_STREQ(entries.text, "airflow=1\\x3b5\\\\ \\x01\\x7f\\xc3\\xa9\\x00x; side=");
  refused_entries_clear(&entries);
  const std::string line(63, '\x01');  // 252 characters escaped
  for (int i = 0; i < 3; i++) refused_entries_add(&entries, "airflow", line.data(), line.size());
  const std::string text = entries.text;
  EXPECT_EQ(text.size(), entries.length);
  EXPECT_LE(text.size(), REFUSED_ENTRIES_MAX);
  EXPECT_GE(text.size(), REFUSED_ENTRIES_MAX - 3) << "cut no earlier than it must";
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  EXPECT_EQ((text.size() - 3 - std::string("airflow=; airflow=").size()) % 4, 0U)
      << "no escape cut in two: " << text;
  refused_entries_add(&entries, "side", "9", 1);
  EXPECT_EQ(entries.text, text) << "nothing after the cut";
}

}  // namespace
