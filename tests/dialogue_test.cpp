// Dialogue tests: the built program is run on a recorded standard input and
// its whole standard output is compared with the expected one.
//
// The recorded dialogues are the files NAME.in / NAME.out of the dialogues
// directory, read when the tests are listed, so a new pair needs no rebuild.
//
// Usage: dialogue_test [gtest flags] PROGRAM [--launcher LAUNCHER] [--crlf]
// PROGRAM is the build under test (a Windows .exe, say), LAUNCHER a program
// to start it with (wine), and --crlf says that it writes CR LF line endings,
// as a Windows console program does in text mode. Only the command line
// chooses these, so that a variable left in the shell cannot point the
// tests at another build. Listing the tests (--gtest_list_tests) needs no
// PROGRAM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/string_sink.h"
#include "tests/dialogue_files.h"
#include "tests/expected_record.h"
#include "tests/expected_start.h"
#include "tests/process_test_support.h"
#include "tests/program_under_test.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/command_line.h"

namespace {

// What the program does with its standard input.
enum class stdin_kind { file, directory, closed };

struct run_result {
  std::string output;
  int exit_status;  // -1 when the program did not exit normally
};

using process_test::read_file;
using process_test::temp_path;

// The program's exit status, or -1 when it did not exit normally.
int exit_status_of(pid_t pid) { return wait_for_program(pid).exit_status; }

// Runs the program with stdin from a file, a directory or closed, and
// collects everything it writes to stdout.
run_result run_on_stdin(stdin_kind kind, const std::string& input_path = "") {
  const std::string output_path = temp_path("stdout");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (kind == stdin_kind::closed)
    posix_spawn_file_actions_addclose(&actions, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const pid_t pid = start_program(&actions, environ);
  posix_spawn_file_actions_destroy(&actions);
  run_result result{"", exit_status_of(pid)};
  result.output = read_file(output_path);
  (void)std::remove(output_path.c_str());
  return result;
}

// Why no pseudo-terminal can be opened here from both ends (a container
// without /dev/pts, say), or empty when one can.
std::string pseudo_terminal_missing() {
  int master = -1;
  std::string terminal;
  std::string reason = process_test::open_pseudo_terminal(&master, &terminal);
  if (!reason.empty()) return reason;
  const int program_side = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  if (program_side < 0)
    reason = terminal + ": " + std::strerror(errno);
  else
    (void)close(program_side);
  (void)close(master);
  return reason;
}

// Runs the program with stdout on a pseudo-terminal and TERM set to term
// (unset when empty), and collects what the terminal received.
run_result run_on_terminal(const std::string& input_path, const std::string& term) {
  run_result result{"", -1};
  int master = -1;
  std::string terminal;
  const std::string missing = process_test::open_pseudo_terminal(&master, &terminal);
  if (!missing.empty()) {
    ADD_FAILURE() << missing;
    return result;
  }
  const process_test::environment_with environment("TERM", term);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
  const pid_t pid = start_program(&actions, environment.envp());
  posix_spawn_file_actions_destroy(&actions);
  // Read while the program runs, so that it never blocks on a full
  // terminal; the read fails once its side of the terminal is closed.
  result.output = process_test::read_all(master);
  close(master);
  result.exit_status = exit_status_of(pid);
  return result;
}

// Runs the program on the given bytes as its standard input.
run_result run_with_input(const std::string& input) {
  const std::string input_path = temp_path("stdin");
  write_file(input_path, input);
  run_result result = run_on_stdin(stdin_kind::file, input_path);
  (void)std::remove(input_path.c_str());
  return result;
}

// Compares long outputs by their first difference, which is what a reader
// of a failure wants to see.
void expect_output(const run_result& result, const std::string& expected) {
  EXPECT_EQ(result.exit_status, 0);
  const std::string want = as_written(expected);
  if (result.output == want) return;
  const auto diff =
      std::mismatch(want.begin(), want.end(), result.output.begin(), result.output.end());
  const std::size_t at = static_cast<std::size_t>(diff.first - want.begin());
  const std::size_t from = at > 200 ? at - 200 : 0;
  ADD_FAILURE() << "output differs at byte " << at << " (expected " << want.size() << " bytes, got "
                << result.output.size() << ")\n--- expected from byte " << from << ":\n"
                << want.substr(from, 400) << "\n--- got:\n"
                << result.output.substr(from, 400);
}

using dialogue_files::recorded;

class RecordedDialogue : public testing::TestWithParam<std::string> {};

// Every occurrence of the text in the output replaced by the placeholder.
std::string with_placeholder(std::string output, const std::string& text,
                             const std::string& placeholder) {
  for (std::size_t at = 0; (at = output.find(text, at)) != std::string::npos;
       at += placeholder.size())
    output.replace(at, text.size(), placeholder);
  return output;
}

TEST_P(RecordedDialogue, WholeOutputMatches) {
  const std::string base = std::string(DIALOGUE_DIR) + "/" + GetParam();
  struct stat expected_file;
  ASSERT_EQ(stat((base + ".out").c_str(), &expected_file), 0)
      << "missing " << base << ".out (record it: make record-dialogue NAME=" << GetParam() << ")";
  std::vector<std::string> arguments = dialogue_files::arguments(GetParam());
  if (arguments.empty()) {
    expect_output(run_on_stdin(stdin_kind::file, base + ".in"), read_file(base + ".out"));
    return;
  }
  // A run with arguments, and a test record that it starts without.
  const std::string record_path = temp_path("dialogue_record.csv");
  (void)std::remove(record_path.c_str());
  const std::string record_name = path_for_program(record_path);
  for (std::string& argument : arguments)
    argument = with_placeholder(argument, dialogue_files::RECORD_PLACEHOLDER, record_name);
  const long long from = std::time(nullptr);
  const finished_run run = run_to_end(arguments, base + ".in");
  // Wine gives the .exe the system's clock through a conversion of its own,
  // whose second may turn up to one second later than this process's.
  const long long to = std::time(nullptr) + (windows_program() ? 1 : 0);
  const std::string record = read_file(record_path);
  expect_output(
      {expected_record::normalized_output(
           with_placeholder(run.output, record_name, dialogue_files::RECORD_PLACEHOLDER), record),
       run.end.exit_status},
      read_file(base + ".out"));
  EXPECT_EQ(run.errors, "");
  if (stat((base + ".record").c_str(), &expected_file) == 0)
    expected_record::expect_record(record, read_file(base + ".record"), from, to);
  (void)std::remove(record_path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Dialogues, RecordedDialogue, testing::ValuesIn(recorded()),
                         dialogue_files::test_name);

TEST(DialogueTable, IsNotEmpty) { EXPECT_FALSE(recorded().empty()); }

// An expected output whose input was renamed or deleted would never be
// compared again; a missing output fails its own dialogue's test.
TEST(DialogueTable, EveryOutputHasItsInput) {
  const std::vector<std::string> inputs = recorded();
  for (const char* suffix : {".out", ".args", ".record"})
    for (const std::string& name : dialogue_files::named(suffix))
      EXPECT_TRUE(std::binary_search(inputs.begin(), inputs.end(), name))
          << DIALOGUE_DIR "/" << name << suffix << " has no " << name << ".in";
}

// Everything up to the first prompt's marker.
const std::string start = expected_start();

const std::string read_errors_then_goodbye =
    "> Input error. Try again.\n"
    "> Input error. Try again.\n"
    "> Input error. Try again.\n"
    "Goodbye.\n";

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; i++) all += text;
  return all;
}

// A read error is retried twice, then counts as the end of input.
TEST(Stdin, DirectoryGivesThreeReadErrorsThenGoodbye) {
  expect_output(run_on_stdin(stdin_kind::directory, "."), start + read_errors_then_goodbye);
}

TEST(Stdin, ClosedGivesThreeReadErrorsThenGoodbye) {
  expect_output(run_on_stdin(stdin_kind::closed), start + read_errors_then_goodbye);
}

TEST(Stdin, EmptyInputQuitsAtTheFirstPrompt) {
  expect_output(run_with_input(""), start + "> Goodbye.\n");
}

// On a terminal the screen is cleared before the banner, unless the
// terminal is dumb or unnamed; the terminal itself turns each line feed
// into CR LF.
TEST(Terminal, ScreenIsClearedOnlyOnACapableTerminal) {
  if (!program.launcher.empty())
    GTEST_SKIP() << "a launched program's console is the launcher's own";
  const std::string missing = pseudo_terminal_missing();
  if (!missing.empty()) GTEST_SKIP() << "no pseudo-terminal can be opened: " << missing;
  const std::string input_path = temp_path("quit");
  write_file(input_path, "q\n");
  const std::string clear = "\x1b[H\x1b[2J";
  const std::string quit = with_crlf(start + "> Goodbye.\n");
  const struct {
    const char* term;
    std::string output;
  } cases[] = {{"xterm", clear + quit}, {"dumb", quit}, {"", quit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    const run_result result = run_on_terminal(input_path, c.term);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, c.output);
  }
  (void)std::remove(input_path.c_str());
}

TEST(LongInput, LineOfMegabytesIsJudgedOnItsStartAndDiscarded) {
  const std::size_t megabytes = 4 << 20;
  const std::string not_a_number = "> Error: Not a valid number. Try again.\n";
  const std::string unexpected = "> Error: Unexpected characters after number. Try again.\n";
  const std::string part_number_menu =
      "> \n"
      "1. 182820-1\n"
      "2. 182820-2\n"
      "3. 182820-3\n"
      "4. 182820-4\n"
      "\n"
      "Enter the heat exchanger part number (or 'q' to quit):\n"
      "> Goodbye.\n";
  const struct {
    const char* name;
    std::string input;
    std::string output;
  } cases[] = {
      {"letters", std::string(megabytes, 'x') + "\nq\n", not_a_number + "> Goodbye.\n"},
      {"number then spaces", "1" + std::string(megabytes, ' ') + "\n", part_number_menu},
      {"number, spaces, digit", "1" + std::string(megabytes, ' ') + "5\nq\n",
       unexpected + "> Goodbye.\n"},
      {"no line feed", "1" + std::string(megabytes, '7'), unexpected + "> Goodbye.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_output(run_with_input(c.input), start + c.output);
  }
}

TEST(LongInput, HundredThousandEmptyLinesAreEachRefused) {
  const std::size_t lines = 100000;
  expect_output(
      run_with_input(std::string(lines, '\n')),
      start + repeated("> Error: Not a valid number. Try again.\n", lines) + "> Goodbye.\n");
}

// The verdicts of a run's summaries, in order.
std::vector<std::string> verdicts_of(const std::string& output) {
  const std::string label = "Test result:                          ";
  std::vector<std::string> verdicts;
  for (std::size_t at = output.find(label); at != std::string::npos;
       at = output.find(label, at + 1)) {
    const std::size_t begin = at + label.size();
    verdicts.push_back(output.substr(begin, output.find_first_of("\r\n", begin) - begin));
  }
  return verdicts;
}

// On every side that judges the typed pressure, at every anchor whose
// pressure the side accepts: the tabulated limit itself passes, and the next
// double above it fails. Airflow and pressure are typed as the operator
// would type the manual's figures.
TEST(Verdict, AtEveryAnchorTheTabulatedLimitPassesAndTheNextDoubleAboveFails) {
  std::string script;
  std::vector<std::string> want;
  std::vector<std::string> cases;  // which anchor each pair of verdicts is for
  for (const catalogue_place_t& place : sides_of(program_catalogue)) {
    const air_passage_data_t& side = *place.side;
    if (side.recalculated_required) continue;
    for (uint8_t k = 0; k < side.anchors_data_size; k++) {
      const airflow_to_pressure_anchors_data_t& anchor = side.air_passage_anchors[k];
      const double above = std::nextafter(anchor.pressure, HUGE_VAL);
      if (anchor.pressure < side.min_airflow_pressure || above > side.max_airflow_pressure)
        continue;
      for (const double pressure : {anchor.pressure, above}) {
        script += std::to_string(place.unit_index + 1) + "\n" +
                  std::to_string(place.part_number_index + 1) + "\n" +
                  std::to_string(place.side_index + 1) + "\n" + typed(anchor.airflow) + "\n" +
                  typed(pressure) + "\nr\n";
      }
      want.insert(want.end(), {"PASSED", "FAILED"});
      cases.push_back(std::string(place.part_number->part_number_description) + " " +
                      side.air_passage_description + " at " + typed(anchor.airflow));
    }
  }
  ASSERT_FALSE(cases.empty());
  const run_result result = run_with_input(script + "q\n");
  EXPECT_EQ(result.exit_status, 0);
  const std::vector<std::string> got = verdicts_of(result.output);
  ASSERT_EQ(got.size(), want.size()) << "a value was refused";
  for (std::size_t i = 0; i < want.size(); i++)
    EXPECT_EQ(got[i], want[i]) << cases[i / 2] << (i % 2 == 0 ? ", the limit" : ", above it");
}

// Every menu refuses the number one past its last line and takes its last
// line, with the counts taken from the catalogue itself, so that a unit,
// part number or side added later moves the boundary with it. One test per
// part number: the unit menu and the part-number menu refuse their count
// plus one, then the side menu does, and its last side is chosen.
TEST(MenuBoundary, EveryMenuRefusesOnePastItsLastLine) {
  const std::string refused_unit = "Incorrect heat exchanger number. Try again.";
  const std::string refused_part = "Incorrect heat exchanger part number. Try again.";
  const std::string refused_side = "Incorrect heat exchanger air passage number. Try again.";
  std::string script;
  std::vector<std::string> want_refusals, want_sides;
  const catalogue_index_t& index = program_catalogue;
  for (uint8_t u = 0; u < index.size; u++) {
    const heat_exchanger_data_t& unit = index.units[u];
    for (uint8_t p = 0; p < unit.heat_exchanger_type_data_size; p++) {
      const heat_exchanger_type_data_t& part_number = unit.heat_exchanger_type_data[p];
      const uint8_t sides = part_number.air_passages_data_size;
      const air_passage_data_t& side = part_number.air_passages_data[sides - 1];
      script += std::to_string(index.size + 1) + "\n" + std::to_string(u + 1) + "\n" +
                std::to_string(unit.heat_exchanger_type_data_size + 1) + "\n" +
                std::to_string(p + 1) + "\n" + std::to_string(sides + 1) + "\n" +
                std::to_string(sides) + "\n" + typed(side.air_passage_anchors[0].airflow) + "\n" +
                typed(side.min_airflow_pressure) + "\n";
      if (side.recalculated_required)
        script +=
            typed(side.min_barometric_pressure) + "\n" + typed(side.min_airflow_temperature) + "\n";
      script += "r\n";
      want_refusals.insert(want_refusals.end(), {refused_unit, refused_part, refused_side});
      want_sides.push_back(std::string("Side: ") + side.air_passage_description);
    }
  }
  const run_result result = run_with_input(script + "q\n");
  EXPECT_EQ(result.exit_status, 0);
  std::vector<std::string> refusals, sides;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 2, "> ") == 0) line.erase(0, 2);
    if (line == refused_unit || line == refused_part || line == refused_side)
      refusals.push_back(line);
    if (line.compare(0, 6, "Side: ") == 0) sides.push_back(line);
  }
  EXPECT_EQ(refusals, want_refusals);
  EXPECT_EQ(sides, want_sides);
}

// Where the program's standard output goes in the write-failure tests.
enum class stdout_kind { file, full_device, closed, unread_pipe };

struct edge_result {
  int exit_status;     // -1 when the program did not exit normally
  int signal;          // the signal that ended it, or 0
  std::string errors;  // everything written to standard error
  std::string output;  // everything written to standard output, when it is a file
  bool input_read;     // whether anything of standard input was read
};

// Runs the program with the arguments on the given standard input with its
// standard output sent as kind says, and collects what it wrote.
edge_result run_with_stdout(stdout_kind kind, const std::string& input_path,
                            const std::vector<std::string>& arguments = {}) {
  const std::string output_path = temp_path("stdout"), errors_path = temp_path("stderr");
  int pipe_ends[2] = {-1, -1};
  if (kind == stdout_kind::unread_pipe && pipe(pipe_ends) != 0) ADD_FAILURE() << "no pipe";
  // Opened here, so that its offset afterwards tells whether it was read.
  const int input = open(input_path.c_str(), O_RDONLY);
  if (input < 0) ADD_FAILURE() << input_path << ": " << std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  switch (kind) {
    case stdout_kind::file:
      posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
    case stdout_kind::full_device:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case stdout_kind::closed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case stdout_kind::unread_pipe:
      posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
      posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
      break;
  }
  posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Nobody reads the pipe: its reading end is closed before the program
  // writes, so the first write finds it broken.
  if (pipe_ends[0] >= 0) close(pipe_ends[0]);
  const pid_t pid = start_program(&actions, environ, arguments);
  posix_spawn_file_actions_destroy(&actions);
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);

  const program_end end = wait_for_program(pid);
  edge_result result{end.exit_status, end.signal, read_file(errors_path), read_file(output_path),
                     lseek(input, 0, SEEK_CUR) != 0};
  (void)close(input);
  (void)std::remove(output_path.c_str());
  (void)std::remove(errors_path.c_str());
  return result;
}

// Output that cannot be written is a failed run, reported once on standard
// error with the system's reason; a pipe that nobody reads ends the
// program as the platform does by default: SIGPIPE on POSIX, a failed
// write on Windows.
TEST(WriteFailure, IsReportedAndEndsTheRunWithStatusOne) {
  const std::string input_path = std::string(DIALOGUE_DIR) + "/quit_at_8_command.in";
  const std::string cannot_write =
      "heat_exchander_airflow_pressure_drop: cannot write standard output: ";
  const bool on_windows = !program.launcher.empty();
  struct end_t {
    int exit_status;
    int signal;
    std::string errors;
  };
  const struct {
    const char* name;
    stdout_kind kind;
    end_t want;
  } cases[] = {
      {"a file", stdout_kind::file, {0, 0, ""}},
      {"a full device",
       stdout_kind::full_device,
       {1, 0, cannot_write + "No space left on device\n"}},
      {"closed", stdout_kind::closed, {1, 0, cannot_write + "Bad file descriptor\n"}},
      {"a pipe nobody reads", stdout_kind::unread_pipe,
       on_windows ? end_t{1, 0, cannot_write + "Broken pipe\n"} : end_t{-1, SIGPIPE, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const edge_result result = run_with_stdout(c.kind, input_path);
    EXPECT_EQ(result.exit_status, c.want.exit_status);
    EXPECT_EQ(result.signal, c.want.signal);
    EXPECT_EQ(result.errors, as_written(c.want.errors));
  }
}

// The usage text, typed here from what --help must say.
const std::string help_text =
    "Usage: heat_exchander_airflow_pressure_drop [OPTION]...\n"
    "Airflow pressure-drop test of aircraft heat exchangers. With no option, the\n"
    "test dialogue runs on standard input and output.\n"
    "\n"
    "  --version    print the program's version and the SHA-256 digest of its\n"
    "               catalogue, which together identify what judges a unit\n"
    "  --catalogue  write the catalogue built into the program as CSV (RFC 4180);\n"
    "               its SHA-256 is the digest that --version prints\n"
    "  --record FILE, --record=FILE\n"
    "               keep a test record, for a first try: ask for the operator's name\n"
    "               once and for every unit's work order and serial number, and\n"
    "               append every test to FILE (CSV), created if missing; unsealed\n"
    "  --bench FILE, --bench=FILE\n"
    "               test on the bench that the bench file FILE describes: its record,\n"
    "               operators and calibrated instruments; every row sealed with the\n"
    "               bench's key\n"
    "  --bench FILE --void LINE\n"
    "               take the row at LINE of the bench's record back, with a reason:\n"
    "               a VOID row appended, the row itself left as it is\n"
    "  --bench FILE --new-bench-key\n"
    "               make the bench's key file, and print its line for the quality\n"
    "               department's key register\n"
    "  --check FILE [--keys REGISTER] [--csv DIR]\n"
    "               check a test record: every row's format, chain and seal (held\n"
    "               to the key register with --keys), every verdict judged again,\n"
    "               every unit's state; changes nothing; with --csv, also writes\n"
    "               DIR/units.csv and DIR/findings.csv\n"
    "  --report FILE --serial SN [--part-number PN] [--keys REGISTER]\n"
    "               write the test report of the unit of serial number SN (under part\n"
    "               number PN where it is under several) from the record FILE, as\n"
    "               --check judges it: one HTML page on standard output, for a\n"
    "               browser to show and print\n"
    "  --help       print this help\n";

// The command line: --help, and every kind of refusal. A refusal names its
// problem on standard error, writes nothing else, and reads nothing; so
// does every option. (--version and --catalogue are held below.)
TEST(CommandLine, HelpAndEveryKindOfRefusal) {
  const std::string input_path = std::string(DIALOGUE_DIR) + "/quit_at_8_command.in";
  const std::string name = "heat_exchander_airflow_pressure_drop: ";
  const std::string try_help = "\nTry 'heat_exchander_airflow_pressure_drop --help'.\n";
  // Arguments of 4,096 characters: the problem is cut to its one line,
  // nothing beyond an argument is read (the sanitizer build would stop).
  const std::string long_option = "--" + std::string(4094, 'x');
  const std::string long_operand(4096, 'y');
  const auto cut = [&](const std::string& problem) {
    return name + problem.substr(0, COMMAND_LINE_PROBLEM_SIZE - 1) + try_help;
  };
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output, errors;
  } cases[] = {
      {{"--help"}, 0, help_text, ""},
      {{"--foo"}, 2, "", name + "unrecognized option '--foo'" + try_help},
      {{"-h"}, 2, "", name + "unrecognized option '-h'" + try_help},
      {{"--ver"}, 2, "", name + "unrecognized option '--ver'" + try_help},
      {{"--"}, 2, "", name + "unrecognized option '--'" + try_help},
      {{"test.txt"}, 2, "", name + "unexpected operand 'test.txt'" + try_help},
      {{"-"}, 2, "", name + "unexpected operand '-'" + try_help},
      {{""}, 2, "", name + "unexpected operand ''" + try_help},
      {{"--catalogue", "x"}, 2, "", name + "unexpected operand 'x'" + try_help},
      {{"--version=2"}, 2, "", name + "option '--version' takes no argument" + try_help},
      {{"--help="}, 2, "", name + "option '--help' takes no argument" + try_help},
      {{"--version", "--version"}, 2, "", name + "option '--version' given twice" + try_help},
      {{"--help", "--catalogue"},
       2,
       "",
       name + "option '--catalogue' cannot be combined with '--help'" + try_help},
      {{"--catalogue", "--version", "--help"},
       2,
       "",
       name + "option '--version' cannot be combined with '--catalogue'" + try_help},
      {{"--record"}, 2, "", name + "option '--record' requires a file name" + try_help},
      {{"--record="}, 2, "", name + "option '--record' requires a file name" + try_help},
      {{"--record", ""}, 2, "", name + "option '--record' requires a file name" + try_help},
      {{"--record", "a.csv", "b.csv"}, 2, "", name + "unexpected operand 'b.csv'" + try_help},
      {{"--record=a.csv", "--record", "b.csv"},
       2,
       "",
       name + "option '--record' given twice" + try_help},
      {{"--record", "a.csv", "--version"},
       2,
       "",
       name + "option '--version' cannot be combined with '--record'" + try_help},
      {{"--help", "--record=a.csv"},
       2,
       "",
       name + "option '--record' cannot be combined with '--help'" + try_help},
      {{"--check"}, 2, "", name + "option '--check' requires a file name" + try_help},
      {{"--check=a.csv", "--record", "b.csv"},
       2,
       "",
       name + "option '--record' cannot be combined with '--check'" + try_help},
      {{"--keys", "k.csv"}, 2, "", name + "option '--keys' requires '--check'" + try_help},
      {{"--check", "a.csv", "--keys"},
       2,
       "",
       name + "option '--keys' requires a file name" + try_help},
      {{"--csv", "out", "--check", "a.csv", "--csv", "out"},
       2,
       "",
       name + "option '--csv' given twice" + try_help},
      {{"--report", "a.csv"}, 2, "", name + "option '--report' requires '--serial'" + try_help},
      {{"--serial", "SN-1", "--report", "a.csv", "--csv", "out"},
       2,
       "",
       name + "option '--csv' cannot be combined with '--serial'" + try_help},
      {{"--part-number", "182820-1"},
       2,
       "",
       name + "option '--part-number' requires '--report'" + try_help},
      {{"--check", "a.csv", "--serial", "SN-1"},
       2,
       "",
       name + "option '--serial' cannot be combined with '--check'" + try_help},
      {{long_option}, 2, "", cut("unrecognized option '" + long_option)},
      {{long_operand}, 2, "", cut("unexpected operand '" + long_operand)},
      {{"--version=" + long_operand},
       2,
       "",
       name + "option '--version' takes no argument" + try_help},
      {{"--record", "a.csv", long_option}, 2, "", cut("unrecognized option '" + long_option)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const edge_result result = run_with_stdout(stdout_kind::file, input_path, c.arguments);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.output, as_written(c.output));
    EXPECT_EQ(result.errors, as_written(c.errors));
    EXPECT_FALSE(result.input_read);
  }
}

// The SHA-256 of the file, in hexadecimal, as the system's sha256sum gives it.
std::string sha256sum_of(const std::string& path) {
  // The command is the system's sha256sum on the test's own file.
  std::FILE* pipe = popen(("sha256sum < " + path).c_str(), "r");  // NOLINT(cert-env33-c)
  if (pipe == nullptr) return "no sha256sum";
  char digest[65] = {};
  const std::size_t got = std::fread(digest, 1, 64, pipe);
  (void)pclose(pipe);
  return std::string(digest, got);
}

// The catalogue CSV as the program's own library writes it.
std::string catalogue_csv() {
  std::string text;
  write_catalogue_csv(program_catalogue, string_sink(&text));
  return text;
}

// --catalogue writes the catalogue CSV byte for byte, CR LF included (on
// Windows too, where standard output is otherwise text); --version names the
// program's VERSION and the SHA-256 of exactly those bytes, as the system's
// sha256sum computes it and as the program's library does.
TEST(CommandLine, VersionNamesTheDigestOfWhatCatalogueWrites) {
  const std::string input_path = std::string(DIALOGUE_DIR) + "/quit_at_8_command.in";
  const edge_result csv = run_with_stdout(stdout_kind::file, input_path, {"--catalogue"});
  EXPECT_EQ(csv.exit_status, 0);
  EXPECT_EQ(csv.errors, "");
  EXPECT_FALSE(csv.input_read);
  EXPECT_TRUE(csv.output == catalogue_csv()) << "the CSV differs from the library's";

  const std::string csv_path = temp_path("catalogue.csv");
  write_file(csv_path, csv.output);
  const std::string digest = sha256sum_of(csv_path);
  (void)std::remove(csv_path.c_str());
  char library_digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, library_digest);
  EXPECT_EQ(digest, library_digest);

  const edge_result version = run_with_stdout(stdout_kind::file, input_path, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.errors, "");
  EXPECT_FALSE(version.input_read);
  const std::string eol = program.crlf ? "\r\n" : "\n";
  const std::size_t first_end = version.output.find(eol);
  ASSERT_NE(first_end, std::string::npos) << version.output;
  const std::string first = version.output.substr(0, first_end);
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      first, testing::internal::RE("heat_exchander_airflow_pressure_drop [0-9]+\\.[0-9]+\\.[0-9]+"
                                   "\\+([0-9a-f]+|[0-9a-f]+-dirty\\.[0-9a-f]{12}|"
                                   "sources\\.[0-9a-f]{12}) " +
                                   std::string(program.crlf ? "windows" : "linux") + "-x86_64")))
      << first;
  std::string grouped;
  for (std::size_t i = 0; i < digest.size(); i += 8) grouped += " " + digest.substr(i, 8);
  EXPECT_EQ(version.output.substr(first_end + eol.size()),
            "catalogue sha256 " + digest + eol + "catalogue sha256" + grouped + eol);
}

// A failed write of an option's output fails the run, as in the dialogue.
TEST(CommandLine, AFailedWriteOfAnOptionsOutputEndsWithStatusOne) {
  const std::string input_path = std::string(DIALOGUE_DIR) + "/quit_at_8_command.in";
  const std::string cannot_write =
      "heat_exchander_airflow_pressure_drop: cannot write standard output: ";
  for (const char* option : {"--version", "--catalogue", "--help"}) {
    for (const stdout_kind kind : {stdout_kind::full_device, stdout_kind::closed}) {
      SCOPED_TRACE(std::string(option) + (kind == stdout_kind::closed ? " closed" : " full"));
      const edge_result result = run_with_stdout(kind, input_path, {option});
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(result.errors, as_written(cannot_write + (kind == stdout_kind::closed
                                                              ? "Bad file descriptor\n"
                                                              : "No space left on device\n")));
    }
  }
}

// How long the tests below keep the other end of a non-blocking pipe
// waiting, and the most processor time the program may use meanwhile: a
// program that polled in a loop instead of waiting would use all of it.
constexpr useconds_t PEER_DELAY_US = 500000;
constexpr double WAITING_CPU_SECONDS_MAX = 0.4;

// Another program may leave standard input non-blocking: a read that finds
// no data yet waits for it, even when a line arrives in two pieces.
TEST(Stdin, NonBlockingPipeIsWaitedFor) {
  const std::string base = std::string(DIALOGUE_DIR) + "/quit_at_8_command";
  const std::string input = read_file(base + ".in");
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(fcntl(pipe_ends[0], F_SETFL, fcntl(pipe_ends[0], F_GETFL) | O_NONBLOCK), 0);
  const std::string output_path = temp_path("stdout");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const pid_t pid = start_program(&actions, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[0]);
  const std::size_t half = input.size() / 2 + 1;  // within a line
  // A program that gave up early must fail this test, not end it.
  const sighandler_t saved_sigpipe = signal(SIGPIPE, SIG_IGN);
  usleep(PEER_DELAY_US);
  EXPECT_EQ(write(pipe_ends[1], input.data(), half), static_cast<ssize_t>(half));
  usleep(PEER_DELAY_US);
  EXPECT_EQ(write(pipe_ends[1], input.data() + half, input.size() - half),
            static_cast<ssize_t>(input.size() - half));
  close(pipe_ends[1]);
  (void)signal(SIGPIPE, saved_sigpipe);
  const program_end end = wait_for_program(pid);
  run_result result{"", end.exit_status};
  result.output = read_file(output_path);
  (void)std::remove(output_path.c_str());
  expect_output(result, read_file(base + ".out"));
  EXPECT_LT(end.cpu_seconds, WAITING_CPU_SECONDS_MAX);
}

// Reads, after a pause, everything the program writes to the descriptor
// (which it closes), and holds it to the start, the refusals of that many
// empty lines, and the end: nothing lost, nothing written twice, and
// almost no processor time used while the reader paused.
void expect_every_refusal_after_a_pause(int fd, pid_t pid, std::size_t refusals) {
  usleep(PEER_DELAY_US);
  run_result result{process_test::read_all(fd), -1};
  (void)close(fd);
  const program_end end = wait_for_program(pid);
  result.exit_status = end.exit_status;
  expect_output(result, start + repeated("> Error: Not a valid number. Try again.\n", refusals) +
                            "> Goodbye.\n");
  EXPECT_LT(end.cpu_seconds, WAITING_CPU_SECONDS_MAX);
}

// Standard output may be non-blocking too (on a terminal it is the same
// open file as standard input): output that a slow reader cannot take yet
// is written once it can, and none of it is lost. The output is larger
// than the pipe holds, so the program must wait for the reader.
TEST(Stdout, NonBlockingPipeWithASlowReaderGetsEverything) {
  const std::size_t refusals = 4000;
  const std::string input_path = temp_path("stdin");
  write_file(input_path, std::string(refusals, '\n'));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(fcntl(pipe_ends[1], F_SETFL, fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  const pid_t pid = start_program(&actions, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  expect_every_refusal_after_a_pause(pipe_ends[0], pid, refusals);
  (void)std::remove(input_path.c_str());
}

// A write to a pipe of up to 4,096 bytes, the size of the program's output
// buffer, is never cut short; a non-blocking terminal whose reader pauses
// takes part of a write and refuses the rest. The part that was taken must
// not be sent again, and the rest must follow it: the screen shows every
// byte once, in order. The terminal is raw, so that it passes the bytes as
// written.
TEST(Stdout, NonBlockingTerminalThatTakesPartOfAWriteGetsTheRestOnce) {
  if (!program.launcher.empty())
    GTEST_SKIP() << "a launched program's console is the launcher's own";
  const std::string missing = pseudo_terminal_missing();
  if (!missing.empty()) GTEST_SKIP() << "no pseudo-terminal can be opened: " << missing;
  int master = -1;
  std::string terminal;
  ASSERT_EQ(process_test::open_pseudo_terminal(&master, &terminal), "");
  const int program_side = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(program_side, 0) << std::strerror(errno);
  termios modes{};
  ASSERT_EQ(tcgetattr(program_side, &modes), 0);
  cfmakeraw(&modes);
  ASSERT_EQ(tcsetattr(program_side, TCSANOW, &modes), 0);

  const std::size_t refusals = 4000;
  const std::string input_path = temp_path("stdin");
  write_file(input_path, std::string(refusals, '\n'));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, program_side, 1);
  posix_spawn_file_actions_addclose(&actions, master);
  const process_test::environment_with environment("TERM", "");  // no clear: the bytes alone
  const pid_t pid = start_program(&actions, environment.envp());
  posix_spawn_file_actions_destroy(&actions);
  (void)close(program_side);
  expect_every_refusal_after_a_pause(master, pid, refusals);
  (void)std::remove(input_path.c_str());
}

}  // namespace

int main(int argc, char** argv) { return run_tests_of_program(argc, argv); }
