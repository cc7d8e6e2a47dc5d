// A file that others read (the quality system's CSV, a unit's report)
// written whole or not at all: its bytes go to a temporary file beside it,
// named for the process, which is synced and then renamed over the file,
// and the folder synced. A reader finds the old file or the new one, whole;
// a run that fails leaves the old one as it was and no temporary file.
//
// Assumptions: the path is at most WHOLE_FILE_PATH_SIZE - 32 bytes.
#ifndef VANTREL_WHOLE_FILE_H
#define VANTREL_WHOLE_FILE_H

#include <cstddef>
#include <cstdint>

#include "vantrel/csv.h"
#include "vantrel/host.h"

constexpr std::size_t WHOLE_FILE_PATH_SIZE = 4096;
constexpr std::size_t WHOLE_FILE_REASON_SIZE = WHOLE_FILE_PATH_SIZE + 256;

// A file being written.
struct whole_file_t {
  host_file_t file;
  char path[WHOLE_FILE_PATH_SIZE];
  char temporary[WHOLE_FILE_PATH_SIZE];
  char buffer[1 << 16];
  std::size_t used;  // bytes in the buffer
  uint64_t written;  // bytes in the temporary file
  bool open, failed;
  char reason[WHOLE_FILE_REASON_SIZE];  // why it failed, once it has
};

// Starts the file at path; false, with the reason in file->reason.
bool whole_file_start(whole_file_t* file, const char* path);

// The sink that writes into it.
byte_sink_t whole_file_sink(whole_file_t* file);

// Puts the file in place of the old one; false, with the reason, when any
// write failed or this fails (the old file then stays as it was).
bool whole_file_finish(whole_file_t* file);

// Gives the file up: the temporary file goes, the old file stays.
void whole_file_abandon(whole_file_t* file);

#endif  // VANTREL_WHOLE_FILE_H
