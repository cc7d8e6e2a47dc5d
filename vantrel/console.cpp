// Console services of the host system. What the console can do is decided
// once, on first use, and then simply used.
//
// Escape sequence written to a terminal elsewhere than on Windows:
//   ESC [ H    cursor to the top left corner
//   ESC [ 2 J  erase the whole screen
#include "vantrel/console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vantrel/output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// A console handle answers GetConsoleMode; a file or a pipe does not.
bool is_console(DWORD which) {
  DWORD mode = 0;
  HANDLE handle = GetStdHandle(which);
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}
#endif

// True when standard output is an interactive console that can be cleared.
bool output_is_console() {
#ifdef _WIN32
  return is_console(STD_OUTPUT_HANDLE);
#else
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
#endif
}

// After a read or write of the stream failed: when it failed only because
// the stream was not ready yet, waits until it is and returns true. Only a
// signal can cut the wait short; each one is a new wait.
bool wait_when_not_ready(FILE* stream, bool for_output) {
#ifdef _WIN32
  (void)stream;
  (void)for_output;
  return false;  // the C runtime's standard streams never work non-blocking
#else
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready_for = {fileno(stream), static_cast<short>(for_output ? POLLOUT : POLLIN), 0};
  int ready = -1;
  do {
    ready = poll(&ready_for, 1, -1);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
#endif
}

// Decided by console_prepare, before the first clear.
bool can_clear = false;

}  // namespace

void console_prepare(void) {
  can_clear = output_is_console();
#ifdef _WIN32
  // At a console stdin stays in text mode, where Ctrl-Z and Enter end the
  // input. Under Wine on a Unix terminal the terminal itself takes Ctrl-Z as
  // its suspend key (Wine leaves the terminal's signal keys on) before Wine's
  // console sees it; after `stty susp undef` it arrives and ends the input.
  // Should this fail, the script is read in text mode: CR LF still reads as
  // LF, only a Ctrl-Z byte would end it early.
  if (!is_console(STD_INPUT_HANDLE)) (void)_setmode(_fileno(stdin), _O_BINARY);
#endif
}

bool console_binary_output(void) {
#ifdef _WIN32
  return _setmode(_fileno(stdout), _O_BINARY) != -1;
#else
  return true;
#endif
}

void console_clear(void) {
  if (!can_clear) return;
#ifdef _WIN32
  // cls is a built-in of the command processor; the command text is constant.
  output_flush();
  (void)std::system("cls");
#else
  output_literal("\x1b[H\x1b[2J");
#endif
}

bool console_wait_for_input(void) { return wait_when_not_ready(stdin, false); }

bool console_wait_for_output(void) { return wait_when_not_ready(stdout, true); }

const char* console_write_error(int error) {
#ifdef _WIN32
  // The C runtime calls a pipe whose reader has gone an invalid argument;
  // the system's own error says which it was (under Wine: not connected).
  const DWORD last = GetLastError();
  if (error == EINVAL &&
      (last == ERROR_NO_DATA || last == ERROR_BROKEN_PIPE || last == ERROR_PIPE_NOT_CONNECTED))
    return "Broken pipe";
#endif
  return std::strerror(error);
}
