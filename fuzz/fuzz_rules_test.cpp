// The fuzz rules on every recorded dialogue, one GoogleTest case each
// (Dialogues/FuzzRules.Hold/NAME): the dialogue's input goes through the fuzz
// target's checks, with a test record where the dialogue's arguments keep
// one. A broken rule aborts with the rule and the output on standard error,
// which fails the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/dialogue_fuzz.h"
#include "tests/dialogue_files.h"
#include "tests/process_test_support.h"

namespace {

class FuzzRules : public testing::TestWithParam<std::string> {};

TEST_P(FuzzRules, Hold) {
  const std::string input = process_test::read_file(dialogue_files::path(GetParam(), ".in"));
  const std::vector<std::string> arguments = dialogue_files::arguments(GetParam());
  const bool record = std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
    return a.compare(0, 8, "--record") == 0;
  });
  check_dialogue(reinterpret_cast<const uint8_t*>(input.data()), input.size(), record);
}

INSTANTIATE_TEST_SUITE_P(Dialogues, FuzzRules, testing::ValuesIn(dialogue_files::recorded()),
                         dialogue_files::test_name);

}  // namespace
