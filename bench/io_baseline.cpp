// I/O-only baseline for the whole-program benchmark: reads standard input
// line by line with getc, as the program's line reader does, and for every
// line read writes its share of OUTPUT_BYTES and flushes once, as the
// program flushes once per prompt. Nothing is computed.
//
// Usage: io_baseline OUTPUT_BYTES LINES < script
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_BYTES LINES < script\n", argv[0]);
    return 2;
  }
  const long total = std::strtol(argv[1], nullptr, 10);
  const long lines = std::strtol(argv[2], nullptr, 10);
  if (total < 0 || lines < 1) return 2;
  static char text[4096];
  for (char& c : text) c = '.';
  long written = 0;
  long line = 0;
  for (;;) {
    int c = 0;
    while ((c = std::getc(stdin)) != EOF && c != '\n') {
    }
    // The program writes and flushes a prompt marker for every read, the
    // last one (at the end of input or a quit) included.
    line++;
    long share = total * line / lines - written;
    while (share > 0) {
      const long chunk = share < static_cast<long>(sizeof text) ? share : sizeof text;
      if (std::fwrite(text, 1, static_cast<size_t>(chunk), stdout) != static_cast<size_t>(chunk))
        return 1;
      share -= chunk;
      written += chunk;
    }
    if (std::fflush(stdout) != 0) return 1;
    if (c == EOF || line >= lines) break;
  }
  return 0;
}
