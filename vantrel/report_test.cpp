// The name of a unit's report in a bench's reports folder: what a file
// system takes as it stands, the rest escaped so that two units never
// share a file, and a Windows device's name never taken for the device.
#include "vantrel/report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vantrel/name_rule.h"

namespace {

std::string name_of(const char* serial, const char* part_number) {
  char name[REPORT_NAME_SIZE];
  report_file_name(serial, part_number, name);
  return name;
}

TEST(ReportFileName, EscapesWhatAFileSystemMayRefuseAndKeepsDevicesApart) {
  const struct {
    const char* why;
    const char* serial;
    const char* part_number;
    const char* name;
  } cases[] = {
      {"letters, digits, '-' and '.' as they stand", "RX-1", "67200152-00",
       "RX-1_67200152-00.html"},
      {"lower case kept", "rx.7b", "968B0000-01", "rx.7b_968B0000-01.html"},
      {"a space", "RX 1", "P-1", "RX%201_P-1.html"},
      {"a slash", "RX/1", "P-1", "RX%2F1_P-1.html"},
      {"an apostrophe", "O'1", "P-1", "O%271_P-1.html"},
      {"an underscore, which parts the serial number from the part number", "A_B", "C",
       "A%5FB_C.html"},
      {"the same underscore in the part number", "A", "B_C", "A_B%5FC.html"},
      {"a per cent sign, which starts every escape", "A%5FB", "C", "A%255FB_C.html"},
      {"a slash in the part number", "S-1", "P/2", "S-1_P%2F2.html"},
      {"a device: NUL", "NUL", "P-1", "_NUL_P-1.html"},
      {"a device in lower case", "nul", "P-1", "_nul_P-1.html"},
      {"a device: CON", "CON", "P-1", "_CON_P-1.html"},
      {"a device: COM1", "COM1", "P-1", "_COM1_P-1.html"},
      {"a device: LPT9", "LPT9", "P-1", "_LPT9_P-1.html"},
      {"a device before a dot", "COM1.5", "P-1", "_COM1.5_P-1.html"},
      {"no device: COM10", "COM10", "P-1", "COM10_P-1.html"},
      {"no device: NULL", "NULL", "P-1", "NULL_P-1.html"},
      {"no device: COM without its digit", "COM", "P-1", "COM_P-1.html"},
  };
  std::set<std::string> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string name = name_of(c.serial, c.part_number);
    EXPECT_EQ(name, c.name);
    EXPECT_TRUE(names.insert(name).second) << "a second unit's report would replace " << name;
  }
}

// Every serial number the name rule accepts can be written whole: the
// longest, every character escaped, under a long part number.
TEST(ReportFileName, TheLongestSerialNumberIsWrittenWhole) {
  const std::string serial(NAME_LENGTH_MAX, '/'), part_number(127, ' ');
  std::string expected;
  for (std::size_t i = 0; i < serial.size(); i++) expected += "%2F";
  expected += "_";
  for (std::size_t i = 0; i < part_number.size(); i++) expected += "%20";
  EXPECT_EQ(name_of(serial.c_str(), part_number.c_str()), expected + ".html");
}

}  // namespace
