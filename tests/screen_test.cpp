// Screen tests: the program runs on a pseudo-terminal inside a terminal
// emulator (libvterm) and is typed at as the operator would type; what is
// checked is what the screen shows, not the bytes the program wrote. That is
// what tells a real clear from a console that redraws itself (Wine's does).
//
// Usage: screen_test PROGRAM [LAUNCHER]. With a launcher (wine) the program
// is taken for a Windows console program, whose operator ends the input with
// Ctrl-Z and Enter; without one for a POSIX program, ended with Ctrl-D, the
// terminal's own end-of-file key.
//
// Assumptions: the program prints its "> " marker and then waits for a line;
// Wine may take many seconds to start, so every wait is long but bounded, and
// a program still running at the end is killed.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/expected_start.h"
#include "tests/process_test_support.h"

namespace {

std::string program_path;  // set by main
std::string launcher;      // set by main; empty for a program started directly

// Large enough for both tests of a repeat together, so that a clear that did
// not happen leaves the first test visible instead of scrolled away.
constexpr int ROWS = 120;
constexpr int COLS = 80;
constexpr int WAIT_SECONDS = 60;
constexpr int SLICE_MILLISECONDS = 20;

bool windows_program() { return !launcher.empty(); }

// Seconds on a clock that does not jump.
double now_seconds() {
  timespec t{};
  if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

using process_test::read_file;

// One program on a pseudo-terminal, and the emulated screen that shows it.
class terminal {
 public:
  terminal() : vt_(vterm_new(ROWS, COLS)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    // A real terminal answers the cursor and device queries that a console
    // may send; the answers go back to the program as typed input does.
    vterm_output_set_callback(vt_, &terminal::answer, this);
  }

  ~terminal() {
    if (pid_ > 0) {
      (void)kill(-pid_, SIGKILL);  // the program's own process group
      (void)waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) (void)close(master_);
    if (!stderr_path_.empty()) (void)std::remove(stderr_path_.c_str());
    vterm_free(vt_);
  }

  terminal(const terminal&) = delete;
  terminal& operator=(const terminal&) = delete;

  // Opens the pseudo-terminal; false, with the reason, when there is none.
  bool open_pty(std::string* why) {
    *why = process_test::open_pseudo_terminal(&master_, &slave_path_);
    if (!why->empty()) return false;
    winsize size{};
    size.ws_row = ROWS;
    size.ws_col = COLS;
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) return fail(why, "TIOCSWINSZ");
    return true;
  }

  // Starts the program as the session leader of the terminal, with stdin and
  // stdout on it and TERM=xterm; stderr goes to a file, so that the launcher's
  // own messages stay off the screen.
  ::testing::AssertionResult start() {
    stderr_path_ = process_test::temp_path("screen_stderr");
    const process_test::environment_with environment("TERM", "xterm");
    std::vector<char*> argv;
    if (!launcher.empty()) argv.push_back(launcher.data());
    argv.push_back(program_path.data());
    argv.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return ::testing::AssertionFailure() << "pipe2 failed";
    pid_ = fork();
    if (pid_ < 0) {
      (void)close(report[0]);
      (void)close(report[1]);
      return ::testing::AssertionFailure() << "fork failed";
    }
    if (pid_ == 0) run_child(report[1], argv.data(), environment.envp());
    (void)close(report[1]);
    int child_errno = 0;
    ssize_t n;
    do n = read(report[0], &child_errno, sizeof child_errno);
    while (n < 0 && errno == EINTR);
    (void)close(report[0]);
    if (n > 0) {
      (void)waitpid(pid_, nullptr, 0);
      pid_ = 0;
      return ::testing::AssertionFailure()
             << "cannot start " << argv[0] << ": " << std::strerror(child_errno);
    }
    return ::testing::AssertionSuccess();
  }

  // Sends keystrokes, as the terminal does when the operator types them.
  void type(const std::string& keys) const {
    ASSERT_TRUE(process_test::write_all(master_, keys)) << "write to the terminal failed";
  }

  // Shows the program's output until the screen meets the condition or the
  // wait runs out; true when it was met. The condition is looked at every
  // slice, since some (the terminal's modes) change without any output.
  bool wait_for(const std::function<bool()>& condition) {
    const double deadline = now_seconds() + WAIT_SECONDS;
    for (;;) {
      if (condition()) return true;
      if (now_seconds() > deadline) return false;
      if (!pump(SLICE_MILLISECONDS)) return condition();
    }
  }

  // True when the program shows its "> " marker under the given line and
  // waits there for an answer (the line shows as ">", its blank trimmed).
  bool prompt_shown(const std::string& question) {
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    return cursor.row > 0 && cursor.col == 2 && row(cursor.row) == ">" &&
           row(cursor.row - 1) == question;
  }

  // True while the terminal itself echoes what is typed. Wine's console
  // takes the terminal over (no echo, no line editing of its own) only when
  // the program first reads, after the prompt is already on the screen; keys
  // typed before that arrive mangled (Enter as a line feed), so a Windows
  // program is typed at once the echo is off.
  bool echoes() const {
    termios modes{};
    return tcgetattr(master_, &modes) != 0 || (modes.c_lflag & ECHO) != 0;
  }

  // True when the program waits under the question for an answer to be typed.
  bool ready_for(const std::string& question) {
    return prompt_shown(question) && (!windows_program() || !echoes());
  }

  // True when some screen line ends in the text.
  bool line_ends_with(const std::string& text) {
    for (int r = 0; r < ROWS; r++) {
      const std::string line = row(r);
      if (line.size() >= text.size() &&
          line.compare(line.size() - text.size(), text.size(), text) == 0)
        return true;
    }
    return false;
  }

  // The screen's lines, each without trailing blanks and ended by a line
  // feed, down to the last line that is not empty.
  std::string text() {
    std::string all;
    std::size_t used = 0;  // up to the end of the last line that is not empty
    for (int r = 0; r < ROWS; r++) {
      const std::string line = row(r);
      all += line + "\n";
      if (!line.empty()) used = all.size();
    }
    all.resize(used);
    return all;
  }

  // The screen and the program's stderr, for a failure message.
  std::string describe() {
    return "--- screen:\n" + text() + "--- stderr:\n" + read_file(stderr_path_);
  }

  // The program's exit status once it has ended, or -1 when it did not exit
  // normally within the wait (it is then killed).
  int exit_status() {
    const double deadline = now_seconds() + WAIT_SECONDS;
    for (;;) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (done < 0 || now_seconds() > deadline) return -1;  // the destructor kills it
      if (!pump(SLICE_MILLISECONDS)) (void)poll(nullptr, 0, SLICE_MILLISECONDS);  // closed: wait
    }
  }

 private:
  // Says which call failed and why; false.
  static bool fail(std::string* why, const char* call) {
    *why = std::string(call) + ": " + std::strerror(errno);
    return false;
  }

  // Writes the emulator's answers to queries back to the program.
  static void answer(const char* bytes, size_t len, void* self) {
    const int master = static_cast<terminal*>(self)->master_;
    while (len > 0) {
      const ssize_t n = write(master, bytes, len);
      if (n <= 0) return;
      bytes += n;
      len -= static_cast<size_t>(n);
    }
  }

  // In the child: reports errno through the pipe and ends.
  [[noreturn]] static void child_failed(int report) {
    const int error = errno;
    (void)write(report, &error, sizeof error);
    _exit(127);
  }

  // In the child: becomes the terminal's session leader and starts the
  // program; only async-signal-safe calls from here on.
  [[noreturn]] void run_child(int report, char* const* argv, char* const* envp) {
    if (setsid() < 0) child_failed(report);
    const int slave = open(slave_path_.c_str(), O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) child_failed(report);
    // Wine's console leaves the terminal's signal keys on, so Ctrl-Z would
    // suspend it instead of reaching the program. Without a suspend key, as
    // after `stty susp undef`, Ctrl-Z is typed through like at a Windows
    // console; Ctrl-C and Ctrl-D keep their meaning.
    termios modes{};
    if (tcgetattr(slave, &modes) != 0) child_failed(report);
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (tcsetattr(slave, TCSANOW, &modes) != 0) child_failed(report);
    const int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(err, 2) < 0)
      child_failed(report);
    (void)close(slave);
    (void)close(err);
    (void)close(master_);
    execvpe(argv[0], argv, envp);
    child_failed(report);
  }

  // Feeds what the program writes within the given time to the screen;
  // false once its side of the terminal is closed.
  bool pump(int milliseconds) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return true;  // quiet, or interrupted
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    (void)vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    return true;
  }

  // One screen line, without trailing blanks; a cell outside ASCII shows as "?".
  std::string row(int r) {
    std::string line;
    for (int c = 0; c < COLS; c++) {
      VTermScreenCell cell{};
      if (vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell) == 0) break;
      const uint32_t ch = cell.chars[0];
      line += ch == 0 ? ' ' : ch < 128 ? static_cast<char>(ch) : '?';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }

  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = 0;
  std::string slave_path_;
  std::string stderr_path_;
};

// One answer: what the operator types once the question is on the screen.
struct step {
  const char* question;
  const char* answer;
};

const char* const unit_question = "Enter the heat exchanger number (or 'q' to quit):";
const char* const part_question = "Enter the heat exchanger part number (or 'q' to quit):";
const char* const command_question = "Enter 'q' to quit or 'r' to REPEAT:";

// Types each answer when its question waits on the screen.
::testing::AssertionResult play(terminal* term, const std::vector<step>& steps) {
  for (const step& s : steps) {
    if (!term->wait_for([&] { return term->ready_for(s.question); }))
      return ::testing::AssertionFailure() << "no prompt under \"" << s.question << "\"\n"
                                           << term->describe();
    term->type(std::string(s.answer) + "\r");
  }
  return ::testing::AssertionSuccess();
}

// Opens the terminal and starts the program, or says why the test cannot run.
#define START_ON_TERMINAL(term)                                                \
  do {                                                                         \
    std::string why;                                                           \
    if (!(term).open_pty(&why)) GTEST_SKIP() << "no pseudo-terminal: " << why; \
    ASSERT_TRUE((term).start());                                               \
  } while (0)

// The banner, the unit menu and the second test as the screen shows them
// after the repeat, typed answers included.
const std::string second_test_screen =
    expected_start() +
    "> 5\n"
    "\n"
    "1. 968B0000-01\n"
    "2. 968A0000-03\n"
    "\n"
    "Enter the heat exchanger part number (or 'q' to quit):\n"
    "> 1\n"
    "\n"
    "1. Cold Air Side\n"
    "2. Hot Air Side\n"
    "\n"
    "Enter the heat exchanger air passage number (or 'q' to quit):\n"
    "> 1\n"
    "\n"
    "Enter airflow in LB/MIN (or 'q' to quit):\n"
    "> 50\n"
    "\n"
    "Enter static inlet pressure in PSIG (or 'q' to quit):\n"
    "> 0.5\n"
    "\n"
    "****************** Test summary *******************\n"
    "Name: Liebherr Reheater CMM 21-53-89\n"
    "P/N:  968B0000-01\n"
    "Side: Cold Air Side\n"
    "Airflow:                              50.00 LB/MIN\n"
    "Static inlet pressure:                0.50 PSIG\n"
    "Max allowed pressure drop:            0.55 PSIG\n"
    "Test result:                          PASSED\n"
    "***************************************************\n"
    "\n"
    "Enter 'q' to quit or 'r' to REPEAT:\n"
    ">\n";

// A repeat clears the screen: the second test starts at the top with the
// banner and nothing of the first test is left to be misread.
TEST(Screen, RepeatShowsOnlyTheSecondTest) {
  terminal term;
  START_ON_TERMINAL(term);
  ASSERT_TRUE(play(&term, {{unit_question, "1"},
                           {part_question, "1"},
                           {"Enter the heat exchanger air passage number (or 'q' to quit):", "1"},
                           {"Enter airflow in LB/MIN (or 'q' to quit):", "100"},
                           {"Enter static inlet pressure in KPA (or 'q' to quit):", "1"},
                           {"Enter barometric pressure in MBAR (or 'q' to quit):", "1013.25"},
                           {"Enter air temperature in C (or 'q' to quit):", "20"}}));
  ASSERT_TRUE(term.wait_for([&] { return term.ready_for(command_question); })) << term.describe();
  // The first summary was on the screen, so its absence later means a clear.
  ASSERT_TRUE(term.line_ends_with("Side: Cooling Air Side")) << term.describe();
  ASSERT_TRUE(term.line_ends_with("1013.25 MBAR")) << term.describe();

  term.type("r\r");
  ASSERT_TRUE(play(&term, {{unit_question, "5"},
                           {part_question, "1"},
                           {"Enter the heat exchanger air passage number (or 'q' to quit):", "1"},
                           {"Enter airflow in LB/MIN (or 'q' to quit):", "50"},
                           {"Enter static inlet pressure in PSIG (or 'q' to quit):", "0.5"}}));
  ASSERT_TRUE(term.wait_for([&] { return term.ready_for(command_question); })) << term.describe();
  EXPECT_EQ(term.text(), second_test_screen);

  term.type("q\r");
  EXPECT_TRUE(term.wait_for([&] { return term.line_ends_with("Goodbye."); })) << term.describe();
  EXPECT_EQ(term.exit_status(), 0) << term.describe();
}

// The operator's end-of-input key on an empty line ends the run as "q" does:
// Ctrl-Z and Enter at a Windows console, Ctrl-D at a POSIX terminal.
TEST(Screen, EndOfInputKeyAtAPromptSaysGoodbye) {
  terminal term;
  START_ON_TERMINAL(term);
  ASSERT_TRUE(play(&term, {{unit_question, "1"}}));
  ASSERT_TRUE(term.wait_for([&] { return term.ready_for(part_question); })) << term.describe();
  term.type(windows_program() ? "\x1a\r" : "\x04");
  EXPECT_TRUE(term.wait_for([&] { return term.line_ends_with("Goodbye."); })) << term.describe();
  EXPECT_FALSE(term.line_ends_with("Try again.")) << term.describe();
  EXPECT_EQ(term.exit_status(), 0) << term.describe();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // ctest lists the tests before any of them runs, with no program named.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (argc < 2 || argc > 3) {
    (void)std::fprintf(stderr, "usage: %s PROGRAM [LAUNCHER]\n", argv[0]);
    return 2;
  }
  program_path = argv[1];
  if (argc == 3) launcher = argv[2];
  return RUN_ALL_TESTS();
}
