// The built program as the tests that start it see it: which build, started
// how (directly, or a Windows .exe behind Wine), and the ways to run it:
// to its end on given input, or live, typed at as an operator types.
//
// Assumptions: POSIX; one test process. The test executable's main calls
// run_tests_of_program, which reads PROGRAM [--launcher LAUNCHER] [--crlf]
// [--holder HOLDER] from its command line. Only the command line chooses
// these, so that a variable left in the shell cannot point the tests at
// another build.
#ifndef TESTS_PROGRAM_UNDER_TEST_H
#define TESTS_PROGRAM_UNDER_TEST_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/process_test_support.h"
#include "vantrel/crypto.h"

// The build under test, as the command line names it.
struct program_settings {
  std::string path;
  std::string launcher;  // empty when the program is started directly
  bool crlf = false;     // it writes CR LF line endings, as a Windows console program does
  std::string holder;    // a Windows program that holds a file open unshared (--holder)
  std::string partner;   // the other build, run directly, for a record both write (--partner)
};
inline program_settings program;  // set by run_tests_of_program

inline bool windows_program() { return !program.launcher.empty(); }

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

// The text with every line feed preceded by a carriage return.
inline std::string with_crlf(const std::string& expected) {
  std::string crlf;
  crlf.reserve(expected.size() + expected.size() / 8);
  for (char c : expected) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

// The expected text in the program's line endings.
inline std::string as_written(const std::string& expected) {
  return program.crlf ? with_crlf(expected) : expected;
}

// A double typed so that it reads back as exactly that double.
inline std::string typed(double value) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The lines of a program's output, without their breaks (LF, or CR LF).
inline std::vector<std::string> output_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : output) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The line of the output that starts with the text, or "".
inline std::string line_starting(const std::string& output, const std::string& start) {
  for (const std::string& text : output_lines(output))
    if (text.compare(0, start.size(), start) == 0) return text;
  return "";
}

// How often the text occurs in the output.
inline std::size_t count_of(const std::string& output, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
    n++;
  return n;
}

// A file's path as the program under test names it: under Wine, the Windows
// form of the Unix path (Z: is the Unix root).
inline std::string path_for_program(const std::string& path) {
  if (!windows_program()) return path;
  std::string windows = "Z:" + path;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// Starts a program, behind the launcher if one is set, with the given file
// actions, environment and arguments; 0 when it cannot be started. SIGPIPE
// and SIGXFSZ are reset to their defaults in the program, whatever the
// test runner's own setting, so that a broken pipe or a file-size limit
// meets it as it would from a shell.
inline pid_t start_program(const posix_spawn_file_actions_t* actions, char* const* envp,
                           const std::vector<std::string>& arguments = {},
                           const std::string& path = program.path) {
  std::vector<char*> argv;
  if (!program.launcher.empty()) argv.push_back(const_cast<char*>(program.launcher.c_str()));
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  sigset_t default_signals;
  if (posix_spawnattr_init(&attributes) != 0 || sigemptyset(&default_signals) != 0 ||
      sigaddset(&default_signals, SIGPIPE) != 0 || sigaddset(&default_signals, SIGXFSZ) != 0 ||
      posix_spawnattr_setsigdefault(&attributes, &default_signals) != 0 ||
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF) != 0) {
    ADD_FAILURE() << "cannot set up the program's signals";
    return 0;
  }
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], actions, &attributes, argv.data(), envp);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return 0;
  }
  return pid;
}

// How a started program ended.
struct program_end {
  int exit_status = -1;      // -1 when it did not exit normally
  int signal = 0;            // the signal that ended it, or 0
  double cpu_seconds = 0.0;  // the processor time it used
};

// Waits for the program (0: it never started) and says how it ended.
inline program_end wait_for_program(pid_t pid) {
  program_end end;
  int status = 0;
  rusage usage{};
  if (pid == 0 || wait4(pid, &status, 0, &usage) != pid) return end;
  end.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

// What a program run to its end wrote, and how it ended.
struct finished_run {
  std::string output;  // standard output
  std::string errors;  // standard error
  program_end end;
};

// Runs the program with the arguments and environment (this process's when
// envp is nullptr) on the file as its standard input, to its end.
inline finished_run run_to_end(const std::vector<std::string>& arguments,
                               const std::string& input_path, char* const* envp = nullptr) {
  const std::string output_path = process_test::temp_path("run_stdout");
  const std::string errors_path = process_test::temp_path("run_stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  const pid_t pid = start_program(&actions, envp != nullptr ? envp : environ, arguments);
  posix_spawn_file_actions_destroy(&actions);
  finished_run run;
  run.end = wait_for_program(pid);
  run.output = process_test::read_file(output_path);
  run.errors = process_test::read_file(errors_path);
  (void)std::remove(output_path.c_str());
  (void)std::remove(errors_path.c_str());
  return run;
}

// Runs the program with the arguments and environment on the input, typed
// from a file of its own, to its end.
inline finished_run run_on(const std::vector<std::string>& arguments, const std::string& input,
                           char* const* envp = nullptr) {
  const std::string input_path = process_test::temp_path("run_stdin");
  write_file(input_path, input);
  finished_run run = run_to_end(arguments, input_path, envp);
  (void)std::remove(input_path.c_str());
  return run;
}

// Seconds on a clock that does not jump.
inline double monotonic_seconds() {
  timespec t{};
  if (clock_gettime(CLOCK_MONOTONIC, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A program running on pipes, typed at line by line as its output shows
// what it waits for. Every wait is bounded (Wine may take seconds to
// start); a program still running at the end is killed.
class live_program {
 public:
  static constexpr double WAIT_SECONDS = 60;

  live_program(const std::vector<std::string>& arguments, const std::string& path = program.path) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    errors_path_ = process_test::temp_path("live_stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errors_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_ = start_program(&actions, environ, arguments, path);
    posix_spawn_file_actions_destroy(&actions);
    (void)close(in[0]);
    (void)close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }

  ~live_program() {
    if (input_ >= 0) (void)close(input_);
    if (output_ >= 0) (void)close(output_);
    if (pid_ > 0) {
      (void)kill(pid_, SIGKILL);
      (void)waitpid(pid_, nullptr, 0);
    }
    if (!errors_path_.empty()) (void)std::remove(errors_path_.c_str());
  }

  live_program(const live_program&) = delete;
  live_program& operator=(const live_program&) = delete;

  // Types a line, and the line feed that ends it.
  void type(const std::string& line) const { type_lines(line + "\n"); }

  // Types lines that end in their line feeds, as they stand.
  void type_lines(const std::string& lines) const {
    ASSERT_TRUE(process_test::write_all(input_, lines)) << "write to the program failed";
  }

  // Reads the program's output until it holds the text after everything
  // waited for before; true when it came within the wait.
  bool wait_for(const std::string& text) {
    const double deadline = monotonic_seconds() + WAIT_SECONDS;
    for (;;) {
      const std::size_t at = output_text_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      const double left = deadline - monotonic_seconds();
      if (left <= 0) return false;
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // it ended without writing the text
      output_text_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Ends the input, reads the rest of the output and waits for the end.
  // Stops reading the output, as a reader that went away does: the
  // program's next write meets a broken pipe.
  void stop_reading() {
    (void)close(output_);
    output_ = -1;
  }

  program_end finish() {
    (void)close(input_);
    input_ = -1;
    if (output_ >= 0) output_text_ += process_test::read_all(output_);
    const program_end end = wait_for_program(pid_);
    pid_ = 0;
    return end;
  }

  const std::string& output() const { return output_text_; }
  std::string errors() const { return process_test::read_file(errors_path_); }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  int output_ = -1;
  std::string output_text_;
  std::size_t seen_ = 0;
  std::string errors_path_;
};

// Reads PROGRAM [--launcher LAUNCHER] [--crlf] [--holder HOLDER]
// [--partner PARTNER] from what
// GoogleTest left of the command line; false when it is anything else.
inline bool read_program_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const std::string argument = argv[i];
    if (argument == "--crlf")
      program.crlf = true;
    else if (argument == "--launcher" && i + 1 < argc)
      program.launcher = argv[++i];
    else if (argument == "--holder" && i + 1 < argc)
      program.holder = argv[++i];
    else if (argument == "--partner" && i + 1 < argc)
      program.partner = argv[++i];
    else if (argument.compare(0, 2, "--") != 0 && program.path.empty())
      program.path = argument;
    else
      return false;
  }
  return !program.path.empty();
}

// The main of a test executable that runs the program. Its cases work out
// digests and chains of their own, so the crypto library is started first.
inline int run_tests_of_program(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  char reason[CRYPTO_REASON_SIZE];
  if (!crypto_start(reason)) {
    (void)std::fprintf(stderr, "%s\n", reason);
    return 2;
  }
  // ctest lists the tests before any of them runs, with no program named.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  if (!read_program_arguments(argc, argv)) {
    (void)std::fprintf(stderr,
                       "usage: %s [gtest flags] PROGRAM [--launcher LAUNCHER] [--crlf] "
                       "[--holder HOLDER] [--partner PARTNER]\n",
                       argv[0]);
    return 2;
  }
  // A missing build would otherwise show as every output differing.
  struct stat file;
  if (stat(program.path.c_str(), &file) != 0) {
    (void)std::fprintf(stderr, "%s: %s (build it first)\n", program.path.c_str(),
                       std::strerror(errno));
    return 2;
  }
  return RUN_ALL_TESTS();
}

#endif  // TESTS_PROGRAM_UNDER_TEST_H
