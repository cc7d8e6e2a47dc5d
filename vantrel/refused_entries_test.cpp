// The refused entries as a row keeps them, and read back: the writer's
// every field is one the reader takes, and a field that is not is refused.
#include "vantrel/refused_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A refused answer is kept so that the field splits back into its entries:
// ";" and every byte outside printable ASCII as \xNN, a backslash doubled;
// a field that would pass 500 characters ends in "; ..." after its last
// whole entry.
TEST(RefusedEntries, SplitBackIntoTheirEntriesAndStopAfterAWholeOne) {
  refused_entries_t entries;
  refused_entries_clear(&entries);
  EXPECT_STREQ(entries.text, "");
  const std::string odd("1;5\\ \x01\x7f\xc3\xa9\0x", 11);
  refused_entries_add(&entries, "airflow", odd.data(), odd.size());
  refused_entries_add(&entries, "side", "", 0);
  EXPECT_STREQ(entries.text, "airflow=1\\x3b5\\\\ \\x01\\x7f\\xc3\\xa9\\x00x; side=");
  EXPECT_TRUE(is_refused_entries(entries.text, entries.length, CUT_AFTER_AN_ENTRY));
  refused_entries_clear(&entries);
  const std::string line(63, '\x01');  // 252 characters escaped
  std::string escaped;
  for (int i = 0; i < 63; i++) escaped += "\\x01";
  for (int i = 0; i < 3; i++) refused_entries_add(&entries, "airflow", line.data(), line.size());
  EXPECT_EQ(entries.text, "airflow=" + escaped + "; ...") << "the second entry does not fit";
  EXPECT_EQ(std::string(entries.text).size(), entries.length);
  EXPECT_TRUE(is_refused_entries(entries.text, entries.length, CUT_AFTER_AN_ENTRY));
  const std::string cut = entries.text;
  refused_entries_add(&entries, "side", "9", 1);
  EXPECT_EQ(entries.text, cut) << "nothing after the cut";
  // Short entries up to the limit: the last whole one that leaves room for
  // the mark ends the field.
  refused_entries_clear(&entries);
  for (int i = 0; i < 60; i++) refused_entries_add(&entries, "side", "12", 2);
  const std::string many = entries.text;
  EXPECT_LE(many.size(), REFUSED_ENTRIES_MAX);
  EXPECT_GE(many.size(), REFUSED_ENTRIES_MAX - 9) << "cut no earlier than it must";
  EXPECT_EQ(many.substr(many.size() - 14), "; side=12; ...") << many;
  EXPECT_TRUE(is_refused_entries(entries.text, entries.length, CUT_AFTER_AN_ENTRY));
}

// The reader: what the writer writes, and nothing else; a record of 1.2
// cut its field anywhere, and is read so.
TEST(RefusedEntries, AreReadAsTheirCutWritesThem) {
  const struct {
    const char* field;
    bool after_an_entry, anywhere;
  } cases[] = {
      {"", true, true},
      {"airflow=abc", true, true},
      {"airflow=abc; side=0", true, true},
      {"airflow=1\\x3b5\\\\", true, true},
      {"airflow=abc; ...", true, true},
      {"airflow=a\\x0...", false, true},  // 1.2's cut inside an escape
      {"airf...", false, true},           // and inside a prompt's name
      {"airflow=abc;side=0", false, false},
      {"airflow=abc; ", false, false},
      {"colour=red", false, false},
      {"airflow=a;b", false, false},
      {"airflow=\\q", false, false},
      {"airflow=\\x3", false, false},
      {"; ...", false, false},
      {"airflow=a\tb", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::size_t length = std::string(c.field).size();
    EXPECT_EQ(is_refused_entries(c.field, length, CUT_AFTER_AN_ENTRY), c.after_an_entry);
    EXPECT_EQ(is_refused_entries(c.field, length, CUT_ANYWHERE), c.anywhere);
  }
}

}  // namespace
