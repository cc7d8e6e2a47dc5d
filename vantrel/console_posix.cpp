// The POSIX side of console.h: a terminal is cleared with an ANSI escape
// sequence, and a standard input or output that another program left
// non-blocking is waited for with poll.
//
// Escape sequence written to a terminal:
//   ESC [ H    cursor to the top left corner
//   ESC [ 2 J  erase the whole screen
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vantrel/console.h"

namespace {

// Decided by console_prepare, before the first clear.
bool can_clear = false;

// After a read or write of the stream failed: when it failed only because
// the stream was not ready yet, waits until it is and returns true. Only a
// signal can cut the wait short; each one is a new wait.
bool wait_when_not_ready(FILE* stream, bool for_output) {
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready_for = {fileno(stream), static_cast<short>(for_output ? POLLOUT : POLLIN), 0};
  int ready = -1;
  do {
    ready = poll(&ready_for, 1, -1);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace

void console_prepare(void) {
  // A terminal that says it cannot move its cursor is not cleared.
  const char* term = std::getenv("TERM");
  can_clear = isatty(STDOUT_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

bool console_binary_output(void) { return true; }

bool console_can_clear(void) { return can_clear; }

void console_clear(void) { (void)std::fputs("\x1b[H\x1b[2J", stdout); }

bool console_wait_for_input(void) { return wait_when_not_ready(stdin, false); }

bool console_wait_for_output(void) { return wait_when_not_ready(stdout, true); }

const char* console_write_error(int error) { return std::strerror(error); }
