// The README's list of options held to the program's command-line table:
// the bullets of its "Command line" section name, in order, the forms that
// --help lists, each by its usage (its first spelling, before any ", "), so
// that a new option or form cannot be left out of the README, nor one the
// program no longer has stay in it.
//
// Assumptions: README_PATH names the source tree's README.md (CMake sets it).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"

namespace {

// The first backticked text of each bullet of the README's section under
// that heading, in order.
std::vector<std::string> bullets_under(const std::string& heading) {
  std::ifstream in(README_PATH, std::ios::binary);
  std::vector<std::string> names;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 4, "### ") == 0 || line.compare(0, 3, "## ") == 0)
      inside = line == "### " + heading;
    if (!inside || line.compare(0, 3, "- `") != 0) continue;
    const std::size_t end = line.find('`', 3);
    if (end != std::string::npos) names.push_back(line.substr(3, end - 3));
  }
  return names;
}

TEST(ReadmeOptions, ListEveryFormOfTheCommandLineInItsOrder) {
  const command_table_t& table = program_command_table();
  std::vector<std::string> forms;
  for (std::size_t f = 0; f < table.form_count; f++) {
    const char* usage = table.forms[f].usage;
    if (usage == nullptr) continue;  // the dialogue, which takes no option
    const std::string text = usage;
    forms.push_back(text.substr(0, text.find(", ")));
  }
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(bullets_under("Command line"), forms)
      << "README.md, Command line: one bullet per form, in the order --help lists them";
}

}  // namespace
