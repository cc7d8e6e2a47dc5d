// The one reader of a typed line, under every prompt: reads standard input
// up to the line feed or the end of input, however long the line, and
// keeps its first 63 characters, which are all a prompt judges (a name
// prompt also sees every character through its take). It is the hot path
// of a replayed script, so it is inline, and reads byte by byte from
// stdio without locking it.
//
// Assumptions: one thread; standard input delivers bytes as typed (one
// carriage return before the line feed is tolerated, for scripts saved with
// Windows line endings). A read that finds no input ready yet (a
// non-blocking pipe or terminal) waits for it; an interruption that the
// record caught ends the input at once.
#ifndef VANTREL_LINE_READER_H
#define VANTREL_LINE_READER_H

#include <cstdio>

#include "vantrel/console.h"
#include "vantrel/host.h"

// At most 63 characters of a line are judged; the terminating zero takes
// the last byte.
constexpr int INPUT_BUFFER_SIZE = 64;
constexpr int INPUT_LENGTH_MAX = INPUT_BUFFER_SIZE - 1;

enum read_status_t { READ_LINE, READ_END, READ_FAILURE, READ_INTERRUPTED };

// One line as the prompts judge it and the test record keeps a refused one:
// its first 63 characters as typed (NUL bytes included, so the length is
// kept apart from the terminating zero; the carriage return that ends the
// line left out), and whether anything but spaces stood beyond them.
struct input_line_t {
  char text[INPUT_BUFFER_SIZE];
  int length;
  bool junk_beyond;
};

namespace line_reader_detail {

// Reads the next byte of standard input; EOF at the end of the input, after
// a failed read, or after an interruption the record caught, as *status
// says.
inline int read_byte(read_status_t* status) {
  for (;;) {
    const int c = console_read_byte();
    if (c != EOF) return c;
    *status = READ_END;
    if (!std::ferror(stdin)) return EOF;
    if (host_interruption() != 0) {
      *status = READ_INTERRUPTED;
      return EOF;
    }
    if (!console_wait_for_input()) {
      *status = READ_FAILURE;
      return EOF;
    }
    std::clearerr(stdin);
  }
}

// Keeps one character of the line: in the first 63, or judged beyond them.
template <typename Take>
inline void keep(input_line_t* line, int c, Take& take) {
  if (line->length < INPUT_LENGTH_MAX)
    line->text[line->length++] = static_cast<char>(c);
  else if (c != ' ')
    line->junk_beyond = true;
  take(c);
}

}  // namespace line_reader_detail

// Reads one line into *line, handing every character to take. One carriage
// return that ends the line is dropped. READ_END at the end of the input
// or an interruption (a part line unjudged), READ_FAILURE after a failed
// read.
template <typename Take>
read_status_t read_line(input_line_t* line, Take take) {
  using line_reader_detail::keep;
  line->length = 0;
  line->junk_beyond = false;
  if (host_interruption() != 0) return READ_END;
  bool read_any = false;
  bool cr_pending = false;  // a carriage return not yet known to end the line
  for (;;) {
    read_status_t status = READ_LINE;
    const int c = line_reader_detail::read_byte(&status);
    if (c == EOF) {
      if (status == READ_INTERRUPTED) return READ_END;
      if (status == READ_FAILURE) return READ_FAILURE;
      if (!read_any) return READ_END;
      break;  // a last line without a line feed is still judged
    }
    read_any = true;
    if (c == '\n') break;
    // A carriage return is rare: the plain character is kept at once.
    if (c != '\r' && !cr_pending) {
      keep(line, c, take);
      continue;
    }
    if (cr_pending) keep(line, '\r', take);
    cr_pending = c == '\r';
    if (!cr_pending) keep(line, c, take);
  }
  line->text[line->length] = '\0';
  return READ_LINE;
}

// Takes nothing: the number prompts judge the first 63 characters only.
inline void take_nothing(int c) { (void)c; }

#endif  // VANTREL_LINE_READER_H
