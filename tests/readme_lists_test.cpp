// The README's lists held to the program's tables: the bullets of its
// "Command line" section name, in order, the forms that --help lists, each
// by its usage (its first spelling, before any ", "), and those of
// "Finding codes" the codes of findings.csv; so that a new option, form or
// kind of finding cannot be left out of the README, nor one the program no
// longer has stay in it.
//
// Assumptions: README_PATH names the source tree's README.md (CMake sets it).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "vantrel/audit_findings.h"

namespace {

// The first backticked text of each bullet of the README's section under
// that heading (with its #s), in order, up to the next heading.
std::vector<std::string> bullets_under(const std::string& heading) {
  std::ifstream in(README_PATH, std::ios::binary);
  std::vector<std::string> names;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 1, "#") == 0) inside = line == heading;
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
  EXPECT_EQ(bullets_under("### Command line"), forms)
      << "README.md, Command line: one bullet per form, in the order --help lists them";
}

TEST(ReadmeFindings, ListEveryCodeOfFindingsCsvInItsOrder) {
  const std::vector<std::string> codes(std::begin(FINDING_CODES), std::end(FINDING_CODES));
  EXPECT_EQ(bullets_under("#### Finding codes"), codes)
      << "README.md, Finding codes: one bullet per code, in the order of FINDING_CODES";
}

}  // namespace
