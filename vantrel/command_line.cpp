// The command line's options and its refusals. A refusal names the first
// problem found, reading from the left: an unknown option, an operand, an
// argument given to an option that takes none, an option given twice, or a
// second option.
#include "vantrel/command_line.h"

#include <cstring>
#include <initializer_list>

namespace {

// The names are held in place, not pointed to, so that the table costs the
// program's start nothing to relocate.
struct option_t {
  char name[sizeof "--catalogue"];
  program_mode_t mode;
  bool takes_file;  // FILE follows, as the next argument or after "="
};

constexpr option_t OPTIONS[] = {
    {"--version", MODE_VERSION, false}, {"--catalogue", MODE_CATALOGUE, false},
    {"--help", MODE_HELP, false},       {"--record", MODE_RECORD, true},
    {"--check", MODE_CHECK, true},
};

// The option that argument names, or nullptr; *value is what follows an
// "=" after the name, or nullptr.
const option_t* find_option(const char* argument, const char** value) {
  const char* equals = std::strchr(argument, '=');
  const std::size_t length =
      equals != nullptr ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
  *value = equals != nullptr ? equals + 1 : nullptr;
  for (const option_t& option : OPTIONS)
    if (std::strlen(option.name) == length && std::strncmp(option.name, argument, length) == 0)
      return &option;
  return nullptr;
}

// Refuses the command line with the message made of the pieces.
void refuse(command_line_t* line, std::initializer_list<const char*> pieces) {
  line->mode = MODE_REFUSED;
  std::size_t used = 0;
  for (const char* piece : pieces)
    for (; *piece != '\0' && used + 1 < sizeof line->problem; piece++)
      line->problem[used++] = *piece;
  // A message cut short still says what is wrong.
  line->problem[used] = '\0';
}

}  // namespace

void read_command_line(command_line_t* line, int argc, const char* const* argv) {
  line->mode = MODE_DIALOGUE;
  line->record_path = nullptr;
  line->problem[0] = '\0';
  const char* chosen = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* argument = argv[i];
    if (argument[0] != '-' || argument[1] == '\0')
      return refuse(line, {"unexpected operand '", argument, "'"});
    const char* value = nullptr;
    const option_t* option = find_option(argument, &value);
    if (option == nullptr) return refuse(line, {"unrecognized option '", argument, "'"});
    if (value != nullptr && !option->takes_file)
      return refuse(line, {"option '", option->name, "' takes no argument"});
    // As GNU getopt does, the argument after the option is its FILE,
    // whatever it looks like.
    if (option->takes_file && value == nullptr && i + 1 < argc) value = argv[++i];
    if (option->takes_file && (value == nullptr || value[0] == '\0'))
      return refuse(line, {"option '", option->name, "' requires a file name"});
    if (chosen != nullptr && std::strcmp(chosen, option->name) == 0)
      return refuse(line, {"option '", option->name, "' given twice"});
    if (chosen != nullptr)
      return refuse(line, {"option '", option->name, "' cannot be combined with '", chosen, "'"});
    chosen = option->name;
    line->mode = option->mode;
    if (option->takes_file) line->record_path = value;
  }
}
