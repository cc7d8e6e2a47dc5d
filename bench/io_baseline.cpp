// I/O-only baseline for the whole-program benchmark: the dialogue's reads,
// writes and flushes (dialogue_io.h), and nothing computed.
//
// Usage: io_baseline OUTPUT_BYTES LINES < script
#include <cstdio>
#include <cstdlib>

#include "bench/dialogue_io.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_BYTES LINES < script\n", argv[0]);
    return 2;
  }
  const long total = std::strtol(argv[1], nullptr, 10);
  const long lines = std::strtol(argv[2], nullptr, 10);
  if (total < 0 || lines < 1) return 2;
  static dialogue_io io(total, lines);
  bool failed = false;
  while (io.next_line(&failed)) {
  }
  return failed ? 1 : 0;
}
