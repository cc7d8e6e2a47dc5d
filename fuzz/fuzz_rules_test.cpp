// The fuzz rules on every recorded dialogue, one GoogleTest case each
// (Dialogues/FuzzRules.Hold/NAME): the dialogue's input goes through the fuzz
// target as libFuzzer would pass it. A broken rule aborts with the rule and
// the output on standard error, which fails the case.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/dialogue_files.h"
#include "tests/process_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

class FuzzRules : public testing::TestWithParam<std::string> {};

TEST_P(FuzzRules, Hold) {
  const std::string input = process_test::read_file(dialogue_files::path(GetParam(), ".in"));
  EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()),
            0);
}

INSTANTIATE_TEST_SUITE_P(Dialogues, FuzzRules, testing::ValuesIn(dialogue_files::recorded()),
                         dialogue_files::test_name);

}  // namespace
