// The recorded dialogues: NAME.in (the operator's input) with NAME.out (the
// program's whole expected output) in the dialogues directory, found when
// the tests are listed, so that a new pair needs no rebuild; and, for a run
// with arguments, NAME.args and NAME.record.
//
// Assumptions: POSIX directory reading; DIALOGUE_DIR is the directory,
// defined by the build.
#ifndef TESTS_DIALOGUE_FILES_H
#define TESTS_DIALOGUE_FILES_H

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace dialogue_files {

// The names of the dialogue files that end in suffix, without it, sorted.
inline std::vector<std::string> named(const std::string& suffix) {
  std::vector<std::string> names;
  DIR* dir = opendir(DIALOGUE_DIR);
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    if (file.size() > suffix.size() &&
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(file.substr(0, file.size() - suffix.size()));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Every recorded dialogue, by the name of its input.
inline std::vector<std::string> recorded() { return named(".in"); }

// The path of a dialogue's file: name and suffix (".in", ".out").
inline std::string path(const std::string& name, const std::string& suffix) {
  return std::string(DIALOGUE_DIR) + "/" + name + suffix;
}

// The program's arguments for the dialogue, from NAME.args, one per line;
// none when there is no such file. "@RECORD@" in an argument stands for the
// path of a test record file that the run starts without; the expected
// output names it "@RECORD@" too, and NAME.record is what it must hold
// afterwards (see expected_record.h).
inline std::vector<std::string> arguments(const std::string& name) {
  std::vector<std::string> lines;
  FILE* file = std::fopen(path(name, ".args").c_str(), "rb");
  if (file == nullptr) return lines;
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  (void)std::fclose(file);
  return lines;
}

// The placeholder for the record file's path.
constexpr char RECORD_PLACEHOLDER[] = "@RECORD@";

// A test's name for the dialogue: GoogleTest allows no hyphen there.
inline std::string test_name(const testing::TestParamInfo<std::string>& dialogue) {
  std::string name = dialogue.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

}  // namespace dialogue_files

#endif  // TESTS_DIALOGUE_FILES_H
