// The command line read against a table, and the table's help.
#include "vantrel/command_line.h"

#include <cstring>
#include <initializer_list>

namespace {

// The column where a form's help begins.
constexpr std::size_t HELP_COLUMN = 15;

// The option that argument names, or -1; *value is what follows an "="
// after the name, or nullptr.
int find_option(const command_table_t& table, const char* argument, const char** value) {
  const char* equals = std::strchr(argument, '=');
  const std::size_t length =
      equals != nullptr ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
  *value = equals != nullptr ? equals + 1 : nullptr;
  for (std::size_t i = 0; i < table.option_count; i++) {
    const char* name = table.options[i].name;
    if (std::strlen(name) == length && std::strncmp(name, argument, length) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// Refuses the command line with the message made of the pieces.
void refuse(command_line_t* line, std::initializer_list<const char*> pieces) {
  line->form = nullptr;
  std::size_t used = 0;
  for (const char* piece : pieces)
    for (; *piece != '\0' && used + 1 < sizeof line->problem; piece++)
      line->problem[used++] = *piece;
  // A message cut short still says what is wrong.
  line->problem[used] = '\0';
}

// True when some form allows all of the options.
bool allowed(const command_table_t& table, command_options_t options) {
  for (std::size_t f = 0; f < table.form_count; f++)
    if ((options & ~table.forms[f].allowed) == 0) return true;
  return false;
}

// The first option of the set, in the table's order.
std::size_t first_of(command_options_t options) {
  std::size_t i = 0;
  while (i + 1 < COMMAND_OPTIONS_MAX && (options & command_option_bit(i)) == 0) i++;
  return i;
}

// Refuses options that every form that allows them needs more of: names
// the first option given and what the first such form misses.
void refuse_missing(command_line_t* line, const command_table_t& table, const char* first_given) {
  for (std::size_t f = 0; f < table.form_count; f++) {
    const command_form_t& form = table.forms[f];
    if ((line->given & ~form.allowed) != 0) continue;
    const command_options_t missing = form.required & ~line->given;
    return refuse(line, {"option '", first_given, "' requires '",
                         table.options[first_of(missing)].name, "'"});
  }
}

// Writes text to the sink.
void put(const byte_sink_t& sink, const char* text, std::size_t length) {
  sink.write(sink.context, text, length);
}

}  // namespace

void read_command_line(command_line_t* line, int argc, const char* const* argv,
                       const command_table_t& table) {
  line->form = nullptr;
  line->given = 0;
  for (const char*& value : line->values) value = nullptr;
  line->problem[0] = '\0';
  const char* first_given = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* argument = argv[i];
    if (argument[0] != '-' || argument[1] == '\0')
      return refuse(line, {"unexpected operand '", argument, "'"});
    const char* value = nullptr;
    const int found = find_option(table, argument, &value);
    if (found < 0) return refuse(line, {"unrecognized option '", argument, "'"});
    const command_option_t& option = table.options[found];
    const command_options_t bit = command_option_bit(static_cast<std::size_t>(found));
    if (value != nullptr && option.value == nullptr)
      return refuse(line, {"option '", option.name, "' takes no argument"});
    // As GNU getopt does, the argument after the option is its value,
    // whatever it looks like.
    if (option.value != nullptr && value == nullptr && i + 1 < argc) value = argv[++i];
    if (option.value != nullptr && (value == nullptr || value[0] == '\0'))
      return refuse(line, {"option '", option.name, "' requires ", option.value_words});
    if ((line->given & bit) != 0) return refuse(line, {"option '", option.name, "' given twice"});
    if (!allowed(table, line->given | bit))
      return refuse(line,
                    {"option '", option.name, "' cannot be combined with '", first_given, "'"});
    if (first_given == nullptr) first_given = option.name;
    line->given |= bit;
    line->values[found] = value;
  }
  for (std::size_t f = 0; f < table.form_count; f++) {
    const command_form_t& form = table.forms[f];
    if ((line->given & ~form.allowed) == 0 && (form.required & ~line->given) == 0) {
      line->form = &form;
      return;
    }
  }
  refuse_missing(line, table, first_given);
}

void write_command_help(const command_table_t& table, const byte_sink_t& sink) {
  static constexpr char SPACES[] = "               ";
  static_assert(sizeof SPACES - 1 == HELP_COLUMN, "a help line's indent");
  for (std::size_t f = 0; f < table.form_count; f++) {
    const command_form_t& form = table.forms[f];
    if (form.usage == nullptr) continue;
    const std::size_t usage = std::strlen(form.usage);
    put(sink, SPACES, 2);
    put(sink, form.usage, usage);
    // The help beside a short usage, at least two spaces after it.
    bool indent = 2 + usage + 2 > HELP_COLUMN;
    if (indent)
      put(sink, "\n", 1);
    else
      put(sink, SPACES, HELP_COLUMN - 2 - usage);
    for (const char* at = form.help; *at != '\0';) {
      const char* end = std::strchr(at, '\n');
      const std::size_t length =
          end != nullptr ? static_cast<std::size_t>(end - at + 1) : std::strlen(at);
      if (indent) put(sink, SPACES, HELP_COLUMN);
      put(sink, at, length);
      indent = true;
      at += length;
    }
  }
}
