// Console services of the host system. What the console can do is decided
// once, on first use, and then simply used.
//
// Escape sequence written to a terminal elsewhere than on Windows:
//   ESC [ H    cursor to the top left corner
//   ESC [ 2 J  erase the whole screen
#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output.h"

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

// Decided by console_prepare, before the first clear. A plain flag rather
// than a function-local static: the program then needs no C++ runtime
// support library at all, which halves its start-up time.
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

bool console_wait_for_input(void) {
#ifdef _WIN32
  return false;  // the C runtime's standard input never reads non-blocking
#else
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd input = {fileno(stdin), POLLIN, 0};
  int ready = -1;
  // Only a signal can cut the wait short; each one is a new wait.
  do {
    ready = poll(&input, 1, -1);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
#endif
}
