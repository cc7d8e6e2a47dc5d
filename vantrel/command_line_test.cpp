// The command line's reader on arguments held in buffers of exactly their
// size, so that the sanitizer build stops at any read past an argument's
// terminating zero; the problem it writes stays within its one line.
#include "vantrel/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// An argument in a heap block of its length and its zero, nothing more.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// Reads the arguments, each in its own exact block.
command_line_t read(const std::vector<std::string>& arguments,
                    std::vector<std::unique_ptr<char[]>>* blocks) {
  std::vector<const char*> argv{"program"};
  for (const std::string& argument : arguments) {
    blocks->push_back(exact_copy(argument));
    argv.push_back(blocks->back().get());
  }
  command_line_t line;
  read_command_line(&line, static_cast<int>(argv.size()), argv.data());
  return line;
}

TEST(CommandLineReader, ArgumentsOf4096CharactersAreReadNoFurtherThanTheirEnd) {
  const std::string x(4094, 'x');
  const std::string long_option = "--" + x;
  const struct {
    std::vector<std::string> arguments;
    program_mode_t mode;
    std::string problem_start;
  } cases[] = {
      {{long_option}, MODE_REFUSED, "unrecognized option '--xxx"},
      {{x + "yz"}, MODE_REFUSED, "unexpected operand 'xxx"},
      {{"--version=" + x}, MODE_REFUSED, "option '--version' takes no argument"},
      {{"--record", "a.csv", long_option}, MODE_REFUSED, "unrecognized option '--xxx"},
      {{"--record=" + x}, MODE_RECORD, ""},
      {{"--record", x}, MODE_RECORD, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front().substr(0, 20));
    std::vector<std::unique_ptr<char[]>> blocks;
    const command_line_t line = read(c.arguments, &blocks);
    EXPECT_EQ(line.mode, c.mode);
    const std::string problem = line.problem;
    EXPECT_EQ(problem.compare(0, c.problem_start.size(), c.problem_start), 0) << problem;
    EXPECT_LT(problem.size(), COMMAND_LINE_PROBLEM_SIZE);
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    if (c.mode == MODE_RECORD) {
      EXPECT_STREQ(line.record_path, x.c_str());
    }
  }
}

}  // namespace
