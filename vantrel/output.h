// The dialogue's standard output, and the program's one-line problems on
// standard error with its exit statuses. Everything written between two
// reads is gathered in one fixed buffer and handed to stdio in one piece
// when the program is about to read (or to end), then flushed, so that
// the operator sees each prompt's "> " marker before typing.
//
// A write that fails is a failed run, not a quiet one: the program names the
// system's reason on standard error and exits with status 1, so a replayed
// test whose record was lost never looks finished. A closed pipe keeps the
// platform's default (SIGPIPE on POSIX) unless the run catches it. Before it
// exits, the run's last words are said (output_on_failure), once.
#ifndef VANTREL_OUTPUT_H
#define VANTREL_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace output_detail {

// Holds the most the dialogue writes between two reads (the summary and the
// command prompt, or the banner and the unit menu, about 1 KB); a longer
// stretch is handed over in pieces.
constexpr std::size_t BUFFER_SIZE = 4096;

extern char buffer[BUFFER_SIZE];
extern std::size_t used;

// Appends what does not fit, handing the buffer over as it fills.
void append_in_pieces(const char* bytes, std::size_t length);

}  // namespace output_detail

// Appends bytes. Inline, so that a text of known length is copied in place.
inline void output_bytes(const char* bytes, std::size_t length) {
  using namespace output_detail;
  if (length > BUFFER_SIZE - used) {
    append_in_pieces(bytes, length);
    return;
  }
  std::memcpy(buffer + used, bytes, length);
  used += length;
}

// Appends a string literal (or another constant character array that is
// full up to its terminating zero), its length known at compile time.
template <std::size_t N>
inline void output_literal(const char (&text)[N]) {
  output_bytes(text, N - 1);
}

// Appends a zero-terminated text whose length is known only at run time.
inline void output_text(const char* text) { output_bytes(text, std::strlen(text)); }

// Appends a text and a line feed, as puts writes it.
inline void output_line(const char* text) {
  output_text(text);
  output_literal("\n");
}

// Appends the value in fixed notation with two decimals, as "%.2f" does.
void output_fixed2(double value);

// Appends one menu line: its position (1 to 255), a point, a space, the
// text and a line feed, as printf("%d. %s\n") writes it.
void output_menu_line(uint8_t position, const char* text);

// Appends a menu line's position, its point and its space, alone.
void output_menu_number(uint8_t position);

// Once at start, before anything is written: standard output is made
// unbuffered, so that what the retry in output_flush is told fwrite wrote
// is what the system took, and a refused rest can be written again. The
// buffer here already hands stdio one piece per read.
void output_prepare(void);

// Hands everything appended so far to standard output and flushes it.
void output_flush(void);

// Sets what a failed write does before the run ends with status 1: what
// must still be written elsewhere (a started test's row). nullptr: nothing.
void output_on_failure(void (*last_words)(void));

// The exit status of a refused command line, or of a file that cannot be
// used as asked; status 1 stays for a failed write (and a test left
// unrecorded, which a run counts as one).
constexpr int EXIT_REFUSED = 2;

// Names a problem on standard error, after the program's name: what, and
// the details that follow it, in one line.
void print_error(const char* what, const char* detail = "", const char* more = "");

#endif  // VANTREL_OUTPUT_H
