// The cases that tests/gtest_outcomes_in_ctest.sh registers as the project
// registers its own and runs through ctest: one of each outcome that ctest
// must show as GoogleTest ended it. Never registered among the project's
// tests, since two of its cases fail on purpose.
#include <gtest/gtest.h>

#include <cstdio>

TEST(Outcome, Passes) { EXPECT_EQ(2 + 2, 4); }

TEST(Outcome, IsSkipped) { GTEST_SKIP() << "skipped on purpose"; }

TEST(Outcome, Fails) { ADD_FAILURE() << "failed on purpose"; }

// A failing case whose own output holds the lines that end a skipped
// case's run.
TEST(Outcome, PrintsTheLinesOfASkipAndFails) {
  (void)std::fputs(
      "[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Outcome.PrintsTheLinesOfASkipAndFails\n",
      stdout);
  ADD_FAILURE() << "failed on purpose, after the lines";
}
