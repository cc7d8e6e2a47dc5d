// Helpers of the tests that run the built program as a process of its own
// (the dialogue, record and screen tests): whole files, temporary paths, a
// pseudo-terminal, and an environment with one variable set.
//
// Assumptions: POSIX; one test process, which names its temporary files
// after its process number.
#ifndef PROCESS_TEST_SUPPORT_H
#define PROCESS_TEST_SUPPORT_H

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace process_test {

// The whole file, or an empty text when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes all the bytes to the descriptor, as often as it takes; false when
// a write fails.
inline bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Everything that can still be read from the descriptor, up to its end or
// a read that fails (a pseudo-terminal whose other side was closed).
inline std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// A path for a temporary file of this test process, in TMPDIR or /tmp.
inline std::string temp_path(const std::string& name) {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") +
         "/vantrel_test_" + std::to_string(getpid()) + "_" + name;
}

// Opens a pseudo-terminal: its controlling side in *master, and the path of
// the program's side in *terminal. Returns empty, or on failure the reason
// (and *master is -1).
inline std::string open_pseudo_terminal(int* master, std::string* terminal) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0) return std::string("posix_openpt: ") + std::strerror(errno);
  const char* step = nullptr;
  const char* name = nullptr;
  if (grantpt(*master) != 0)
    step = "grantpt";
  else if (unlockpt(*master) != 0)
    step = "unlockpt";
  else if ((name = ptsname(*master)) == nullptr)
    step = "ptsname";
  if (step != nullptr) {
    std::string reason = std::string(step) + ": " + std::strerror(errno);
    (void)close(*master);
    *master = -1;
    return reason;
  }
  *terminal = name;
  return "";
}

// This process's environment with NAME=value, or without NAME when value is
// empty, as the envp of a new program.
class environment_with {
 public:
  environment_with(const std::string& name, const std::string& value) {
    const std::string prefix = name + "=";
    for (char** v = environ; *v != nullptr; v++)
      if (std::strncmp(*v, prefix.c_str(), prefix.size()) != 0) variables_.emplace_back(*v);
    if (!value.empty()) variables_.push_back(prefix + value);
    pointers_.reserve(variables_.size() + 1);
    for (std::string& v : variables_) pointers_.push_back(v.data());
    pointers_.push_back(nullptr);
  }
  environment_with(const environment_with&) = delete;
  environment_with& operator=(const environment_with&) = delete;

  char* const* envp() const { return pointers_.data(); }

 private:
  std::vector<std::string> variables_;
  std::vector<char*> pointers_;
};

}  // namespace process_test

#endif  // PROCESS_TEST_SUPPORT_H
