// A path in the test's folder for the cases of a file replaced whole (the
// bench's key, a report, the check's CSV): the path and the temporary file
// a replace by this process makes beside it, both removed before and after
// the case; and a file's bytes read back.
//
// Assumptions: one test process at a time per folder, which names its
// temporary files after its process number, as the program does.
#ifndef REPLACED_PATH_H
#define REPLACED_PATH_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "vantrel/host.h"

struct replaced_path {
  std::string path;
  std::string temporary;
  explicit replaced_path(const char* name)
      : path(name), temporary(path + "." + std::to_string(host_process_id()) + ".tmp") {
    remove_all();
  }
  ~replaced_path() { remove_all(); }
  replaced_path(const replaced_path&) = delete;
  replaced_path& operator=(const replaced_path&) = delete;
  // A folder made at the path goes too, with what it holds.
  void remove_all() const {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::remove(temporary, ignored);
  }
  const char* c_str() const { return path.c_str(); }
};

// The whole file, or an empty text when it cannot be read.
inline std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

#endif  // REPLACED_PATH_H
