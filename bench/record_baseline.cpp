// The system calls of a recorded dialogue, and nothing else: the baseline
// that the program's record mode is timed against. The dialogue's reads,
// writes and flushes (dialogue_io.h), and spread evenly among them ROWS
// rounds of a row's calls: open FILE for appending, lock it, look at its
// size, its header line and the end of its last line (which the new row's
// chain follows), append one row of the program's length in one write,
// sync it, unlock and close it, as the program does for every test.
//
// Usage: record_baseline FILE ROWS OUTPUT_BYTES LINES < script
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/dialogue_io.h"
#include "vantrel/record.h"

namespace {

// A row of the current format, 22 fields, as long as the program's rows are
// on average over the benchmark's script (372 bytes with its CR LF).
constexpr char ROW[] =
    "2026-12-31T09:14:03+00:00,2026-12-31T09:16:41+00:00,bench-1,Bench Operator,"
    "Honeywell Heat Exchanger CMM 21-50-14,182820-1,SN-000001,Cooling Air Side,KPA,yes,164.6875,"
    "1.0053125,955,25,0.9870091236507108,2.2,PASSED,,1.2.0+351b1d3,linux-x86_64,"
    "8aab7538e9aecf73d9f299bbdb3cd7d0b25ead81bccd30a1c1cdea4d08519431,"
    "579bb43984285fd8b5e7ac38e15691ff0d788dfabc461b5740650cb1817c1d5c\r\n";
static_assert(sizeof ROW - 1 == 372, "the row's length is the program's average");

// What the program reads of the file for each row: as much of its start as
// tells one header line from another, and the last line's 64 characters
// with the line break.
constexpr std::size_t HEADER_LINE_SIZE = RECORD_START_BYTES;
constexpr std::size_t END_WINDOW = RECORD_CHAIN_TAIL + 2;

// Locks or unlocks the whole file.
bool set_lock(int fd, short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLK, &region) == 0;
}

// Makes one row's calls; false, with the reason on standard error, when one
// fails.
bool append_row(const char* path) {
  char first[HEADER_LINE_SIZE];
  char end[END_WINDOW];
  const int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  struct stat status {};
  if (fd < 0 || !set_lock(fd, F_WRLCK) || fstat(fd, &status) != 0 ||
      pread(fd, first, sizeof first, 0) < 0 ||
      (status.st_size >= static_cast<off_t>(sizeof end) &&
       pread(fd, end, sizeof end, status.st_size - static_cast<off_t>(sizeof end)) !=
           static_cast<ssize_t>(sizeof end)) ||
      write(fd, ROW, sizeof ROW - 1) != static_cast<ssize_t>(sizeof ROW - 1) || fsync(fd) != 0 ||
      !set_lock(fd, F_UNLCK) || close(fd) != 0) {
    std::perror(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    (void)std::fprintf(stderr, "usage: %s FILE ROWS OUTPUT_BYTES LINES < script\n", argv[0]);
    return 2;
  }
  const long rows = std::strtol(argv[2], nullptr, 10);
  const long total = std::strtol(argv[3], nullptr, 10);
  const long lines = std::strtol(argv[4], nullptr, 10);
  if (rows < 0 || total < 0 || lines < 1) return 2;
  static dialogue_io io(total, lines);
  long appended = 0;
  bool failed = false;
  for (bool more = true; more;) {
    more = io.next_line(&failed);
    for (; appended < rows * io.line() / lines; appended++)
      if (!append_row(argv[1])) return 1;
  }
  return failed ? 1 : 0;
}
