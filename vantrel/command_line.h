// The program's command line, GNU style: with no argument the test
// dialogue; otherwise exactly one of the options below. Long options only,
// spelt out in full (no abbreviations).
#ifndef VANTREL_COMMAND_LINE_H
#define VANTREL_COMMAND_LINE_H

#include <cstddef>

enum program_mode_t {
  MODE_DIALOGUE,   // no argument
  MODE_VERSION,    // --version
  MODE_CATALOGUE,  // --catalogue
  MODE_HELP,       // --help
  MODE_RECORD,     // --record FILE, --record=FILE: the dialogue, keeping a test record
  MODE_CHECK,      // --check FILE, --check=FILE: a test record judged again
  MODE_REFUSED     // anything else: problem says what
};

// Long enough for any message with an argument quoted in it; a longer
// argument is cut short in the message.
constexpr std::size_t COMMAND_LINE_PROBLEM_SIZE = 200;

struct command_line_t {
  program_mode_t mode;
  const char* record_path;                  // MODE_RECORD, MODE_CHECK: FILE, as given
  char problem[COMMAND_LINE_PROBLEM_SIZE];  // MODE_REFUSED: one line, without its line feed
};

// Reads argv[1] to argv[argc - 1].
void read_command_line(command_line_t* line, int argc, const char* const* argv);

#endif  // VANTREL_COMMAND_LINE_H
