// The command line's reader on arguments held in buffers of exactly their
// size, so that the sanitizer build stops at any read past an argument's
// terminating zero; the problem it writes stays within its one line.
#include "vantrel/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"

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
  read_command_line(&line, static_cast<int>(argv.size()), argv.data(), program_command_table());
  return line;
}

// The place of the option of that name in the program's table.
std::size_t option_named(const char* name) {
  const command_table_t& table = program_command_table();
  std::size_t i = 0;
  while (i < table.option_count && std::strcmp(table.options[i].name, name) != 0) i++;
  return i;
}

TEST(CommandLineReader, ArgumentsOf4096CharactersAreReadNoFurtherThanTheirEnd) {
  const std::string x(4094, 'x');
  const std::string long_option = "--" + x;
  const struct {
    std::vector<std::string> arguments;
    bool read;  // the form is read, its file the long argument
    std::string problem_start;
  } cases[] = {
      {{long_option}, false, "unrecognized option '--xxx"},
      {{x + "yz"}, false, "unexpected operand 'xxx"},
      {{"--version=" + x}, false, "option '--version' takes no argument"},
      {{"--record", "a.csv", long_option}, false, "unrecognized option '--xxx"},
      {{"--record=" + x}, true, ""},
      {{"--record", x}, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front().substr(0, 20));
    std::vector<std::unique_ptr<char[]>> blocks;
    const command_line_t line = read(c.arguments, &blocks);
    EXPECT_EQ(line.form != nullptr, c.read);
    const std::string problem = line.problem;
    EXPECT_EQ(problem.compare(0, c.problem_start.size(), c.problem_start), 0) << problem;
    EXPECT_LT(problem.size(), COMMAND_LINE_PROBLEM_SIZE);
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    if (c.read) {
      EXPECT_STREQ(line.values[option_named("--record")], x.c_str());
    }
  }
}

}  // namespace
