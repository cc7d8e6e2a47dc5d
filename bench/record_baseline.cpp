// The system calls of one test record row, and nothing else: the baseline
// that the program's record mode is timed against. Each of ROWS rounds
// opens FILE for appending, locks it, looks at its size, its first line
// and its last byte, appends one row of the program's length in one write,
// syncs it, unlocks and closes it, as the program does for every test.
//
// Usage: record_baseline FILE ROWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A row as long as the program's rows of a corrected side.
constexpr char ROW[] =
    "2026-12-31T09:14:03+00:00,bench,Bench Operator,Honeywell Heat Exchanger CMM 21-50-14,"
    "182820-1,SN-0001,Cooling Air Side,KPA,yes,164.6875,1.0053125,955,25,0.987,2.2,PASSED,"
    "1.1.0+e163983,7642711f79ac17a0954329f3b0eae5387154e4c0e3b2a4663bd00f11cf4d8610\r\n";

// Locks or unlocks the whole file.
bool set_lock(int fd, short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLKW, &region) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    (void)std::fprintf(stderr, "usage: %s FILE ROWS\n", argv[0]);
    return 2;
  }
  const long rows = std::strtol(argv[2], nullptr, 10);
  char first[400];
  char last = 0;
  for (long i = 0; i < rows; i++) {
    const int fd = open(argv[1], O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    struct stat status {};
    if (fd < 0 || !set_lock(fd, F_WRLCK) || fstat(fd, &status) != 0 ||
        pread(fd, first, sizeof first, 0) < 0 ||
        (status.st_size > 0 && pread(fd, &last, 1, status.st_size - 1) != 1) ||
        write(fd, ROW, sizeof ROW - 1) != static_cast<ssize_t>(sizeof ROW - 1) || fsync(fd) != 0 ||
        !set_lock(fd, F_UNLCK) || close(fd) != 0) {
      std::perror(argv[1]);
      return 1;
    }
  }
  return 0;
}
