// A program's command line, GNU style, read against the program's one
// table of options and of the forms they may be given in (the table also
// writes --help, and the tests hold the README's option list to it): with
// no argument the form that needs none; otherwise long options only, spelt
// out in full (no abbreviations), a value as the next argument or after
// "=", in any order, each at most once, together only as a form allows.
#ifndef VANTREL_COMMAND_LINE_H
#define VANTREL_COMMAND_LINE_H

#include <cstddef>
#include <cstdint>

#include "vantrel/csv.h"

// One option: its name, and the value it takes (nullptr for none) as the
// help shows it and as a refusal of a missing one says it.
struct command_option_t {
  const char* name;
  const char* value;        // "FILE"
  const char* value_words;  // "a file name"
};

// A set of options, one bit for each in the table's order.
using command_options_t = uint32_t;
constexpr command_options_t command_option_bit(std::size_t option) {
  return command_options_t{1} << option;
}

struct command_line_t;

// One form of the command line: the options it needs, all the options it
// allows (those it needs among them), its lines in --help (nullptr: none,
// the form without options), and what the program does for it, returning
// the exit status.
struct command_form_t {
  int (*run)(const command_line_t& line);
  command_options_t required;
  command_options_t allowed;
  const char* usage;  // "--record FILE, --record=FILE"
  const char* help;   // what it does, its lines ending in line feeds
};

// The program's options and forms.
struct command_table_t {
  const command_option_t* options;
  std::size_t option_count;
  const command_form_t* forms;
  std::size_t form_count;
};

constexpr std::size_t COMMAND_OPTIONS_MAX = 32;

// Long enough for any message with an argument quoted in it; a longer
// argument is cut short in the message.
constexpr std::size_t COMMAND_LINE_PROBLEM_SIZE = 200;

// A command line as read: the form given, or a refusal.
struct command_line_t {
  const command_form_t* form;               // nullptr: refused, problem says why
  const char* values[COMMAND_OPTIONS_MAX];  // each option's value as given, or nullptr
  command_options_t given;
  char problem[COMMAND_LINE_PROBLEM_SIZE];  // one line, without its line feed
};

// Reads argv[1] to argv[argc - 1] against the table. A refusal names the
// first problem found, reading from the left: an unknown option, an
// operand, a value given to an option that takes none or missing where one
// is taken, an option given twice, or an option that no form allows with
// those before it; then an option that the form needs and that is missing.
void read_command_line(command_line_t* line, int argc, const char* const* argv,
                       const command_table_t& table);

// Writes the table's forms as --help lists them: each usage indented by
// two, its help beside it from the 15th column when the usage leaves room,
// else on the lines below.
void write_command_help(const command_table_t& table, const byte_sink_t& sink);

#endif  // VANTREL_COMMAND_LINE_H
