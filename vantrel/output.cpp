// The dialogue's standard output: one fixed buffer in front of stdio. A test
// writes about 1.7 KB in some forty pieces between its reads; handing them
// to stdio one by one took more instructions than everything else the
// program does. Handed over in one piece before each read, the same bytes
// reach a file or a pipe in the same write calls as before; a terminal,
// which stdio fed line by line, now gets one write per read.
#include "vantrel/output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "vantrel/console.h"
#include "vantrel/number.h"

namespace output_detail {
char buffer[BUFFER_SIZE];
std::size_t used = 0;
}  // namespace output_detail

namespace {

using output_detail::buffer;
using output_detail::BUFFER_SIZE;
using output_detail::used;

// What a failed write does before the run ends, or nullptr.
void (*failure_words)(void) = nullptr;

// Reports a failed write of standard output, says the run's last words and
// ends the run with status 1. The output that could not be written is not
// tried again on the way out.
[[noreturn]] void fail_write(void) {
  const int error = errno;
  (void)std::fprintf(stderr,
                     "heat_exchander_airflow_pressure_drop: cannot write standard output: %s\n",
                     console_write_error(error));
  void (*last_words)(void) = failure_words;
  failure_words = nullptr;  // said once, whatever they write
  if (last_words != nullptr) last_words();
  std::_Exit(1);
}

// Hands the buffer's contents to stdio; what a non-blocking output refused
// is written again once it can take more.
void hand_over(void) {
  std::size_t written = 0;
  while (written < used) {
    written += std::fwrite(buffer + written, 1, used - written, stdout);
    if (written < used) {
      if (!console_wait_for_output()) fail_write();
      std::clearerr(stdout);
    }
  }
  used = 0;
}

}  // namespace

void output_on_failure(void (*last_words)(void)) { failure_words = last_words; }

void output_detail::append_in_pieces(const char* bytes, std::size_t length) {
  while (length > 0) {
    if (used == BUFFER_SIZE) hand_over();
    const std::size_t room = BUFFER_SIZE - used;
    const std::size_t piece = length < room ? length : room;
    std::memcpy(buffer + used, bytes, piece);
    used += piece;
    bytes += piece;
    length -= piece;
  }
}

void output_fixed2(double value) {
  char text[FIXED2_TEXT_MAX];
  output_bytes(text, format_fixed2(text, value));
}

void output_menu_line(uint8_t position, const char* text) {
  output_menu_number(position);
  output_line(text);
}

void output_menu_number(uint8_t position) {
  // One branch per number of digits, so that each copies a fixed length:
  // menus are printed in every test, and a copy of a varying length took
  // twice the instructions.
  const auto digit = [](unsigned value) { return static_cast<char>('0' + value % 10); };
  if (position < 10) {
    const char number[] = {digit(position), '.', ' '};
    output_bytes(number, sizeof number);
  } else if (position < 100) {
    const char number[] = {digit(position / 10U), digit(position), '.', ' '};
    output_bytes(number, sizeof number);
  } else {
    const char number[] = {digit(position / 100U), digit(position / 10U), digit(position), '.',
                           ' '};
    output_bytes(number, sizeof number);
  }
}

void output_prepare(void) {
  // Only a stream on a descriptor can be non-blocking; a memory stream (the
  // fuzz harness's) keeps its buffer, which is its contents. Should this
  // fail, stdout stays buffered: a non-blocking output with a slow reader
  // then ends the run as a failed write, nothing worse. The Windows C
  // runtime's streams never work non-blocking, so it keeps its buffer.
#ifndef _WIN32
  if (fileno(stdout) >= 0) (void)std::setvbuf(stdout, nullptr, _IONBF, 0);
#endif
}

void output_flush(void) {
  hand_over();
  if (std::fflush(stdout) != 0) fail_write();
}

void print_error(const char* what, const char* detail, const char* more) {
  (void)std::fprintf(stderr, "heat_exchander_airflow_pressure_drop: %s%s%s\n", what, detail, more);
}
