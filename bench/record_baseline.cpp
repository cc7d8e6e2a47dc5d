// The system calls of a recorded dialogue, and nothing else: the baseline
// that the program's record mode is timed against. The dialogue's reads,
// writes and flushes (dialogue_io.h), and spread evenly among them ROWS
// rounds of a test's calls on its record, as the program makes them: when
// the side is chosen, the file opened to read, its last known row's line
// and what was appended since read, and closed; then open FILE for
// appending, lock it, look at its size, its header line and the end of the
// file back to the last whole row (which the new row's chain follows),
// append one row of the program's length in one write, sync it, unlock
// and close it.
//
// Usage: record_baseline FILE ROWS OUTPUT_BYTES LINES < script
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/dialogue_io.h"
#include "vantrel/record.h"

namespace {

// A row of the current format, 40 fields, about as long as the program's
// rows are on average over the benchmark's script: 400 to 420 bytes with
// their CR LF, by the length of the host's name and whether the build is
// of a commit.
constexpr char ROW[] =
    "2026-12-31T09:14:03+00:00,2026-12-31T09:16:41+00:00,bench-1,bench-1,,Bench Operator,"
    "WO-000067,Honeywell NGS Heat Exchanger CMM 47-32-06,2341790-1,SN-000067,Ram Air Side,KPA,"
    "yes,3.379,1.959,844.79,15.42,1.6498280404214882,0.03379,FAILED,,,,,,,,,,,,,,1.2.0+d705d17,"
    "linux-x86_64,8aab7538e9aecf73d9f299bbdb3cd7d0b25ead81bccd30a1c1cdea4d08519431,,,,"
    "fe7c62ad8c87e7fad04c5e0dd434afb7f9c20ea6c69e84832b089846449026eb\r\n";
static_assert(sizeof ROW - 1 == 410, "the row's length is about the program's average");

// What the program reads of the file for each row: as much of its start as
// tells one header line from another, and a window at its end.
constexpr std::size_t START_BYTES = RECORD_START_BYTES;
constexpr std::size_t END_WINDOW = 4 * RECORD_ROW_SIZE;

// Where the last row began, and where the last look for earlier tests
// ended; -1 before the first.
off_t last_row = -1, read_to = -1;

// Locks or unlocks the whole file.
bool set_lock(int fd, short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLK, &region) == 0;
}

// Makes the calls of a look for the unit's earlier tests; false, with the
// reason on standard error, when one fails.
bool read_new_rows(const char* path) {
  static char text[2 * RECORD_ROW_SIZE];
  static char chunk[1 << 20];
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat status {};
  bool read = fd >= 0 && fstat(fd, &status) == 0;
  if (read && last_row >= 0) read = pread(fd, text, sizeof text, last_row) >= 0;
  const off_t from = std::max<off_t>(read_to, 0);
  if (read && status.st_size > from) {
    const auto wanted = static_cast<std::size_t>(
        std::min<off_t>(status.st_size - from, static_cast<off_t>(sizeof chunk)));
    read = pread(fd, chunk, wanted, from) >= 0;
  }
  if (!read || close(fd) != 0) {
    std::perror(path);
    return false;
  }
  read_to = status.st_size;
  return true;
}

// Makes one row's calls; false, with the reason on standard error, when one
// fails.
bool append_row(const char* path) {
  static char first[START_BYTES];
  static char end[END_WINDOW];
  if (!read_new_rows(path)) return false;
  const int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  struct stat status {};
  bool made = fd >= 0 && set_lock(fd, F_WRLCK) && fstat(fd, &status) == 0 &&
              pread(fd, first, sizeof first, 0) >= 0;
  const auto window =
      static_cast<std::size_t>(std::min<off_t>(status.st_size, static_cast<off_t>(sizeof end)));
  made = made && pread(fd, end, window, status.st_size - static_cast<off_t>(window)) ==
                     static_cast<ssize_t>(window);
  made = made && write(fd, ROW, sizeof ROW - 1) == static_cast<ssize_t>(sizeof ROW - 1) &&
         fsync(fd) == 0 && set_lock(fd, F_UNLCK) && close(fd) == 0;
  if (!made) {
    std::perror(path);
    return false;
  }
  last_row = status.st_size;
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
