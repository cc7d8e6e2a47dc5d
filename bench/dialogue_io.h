// The input and output of a dialogue, and nothing else, for the baselines
// that the program is timed against: standard input read line by line
// with getc, as the program's line reader does, and for every line read
// its share of OUTPUT_BYTES written and flushed once, as the program
// flushes once per prompt.
#ifndef BENCH_DIALOGUE_IO_H
#define BENCH_DIALOGUE_IO_H

#include <cstdio>

class dialogue_io {
 public:
  dialogue_io(long output_bytes, long lines) : total_(output_bytes), lines_(lines) {
    for (char& c : text_) c = '.';
  }

  // Reads one line and writes and flushes its share of the output; false
  // at the end of the input or after the last line (the program writes and
  // flushes a prompt marker for every read, the last one included), or when
  // a write fails (*failed).
  bool next_line(bool* failed) {
    int c = 0;
    while ((c = std::getc(stdin)) != EOF && c != '\n') {
    }
    line_++;
    long share = total_ * line_ / lines_ - written_;
    while (share > 0) {
      const long chunk = share < static_cast<long>(sizeof text_) ? share : sizeof text_;
      if (std::fwrite(text_, 1, static_cast<size_t>(chunk), stdout) != static_cast<size_t>(chunk)) {
        *failed = true;
        return false;
      }
      share -= chunk;
      written_ += chunk;
    }
    if (std::fflush(stdout) != 0) {
      *failed = true;
      return false;
    }
    return c != EOF && line_ < lines_;
  }

  long line() const { return line_; }

 private:
  char text_[4096];
  long total_, lines_;
  long written_ = 0, line_ = 0;
};

#endif  // BENCH_DIALOGUE_IO_H
