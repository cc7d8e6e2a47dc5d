// The Win32 side of console.h: a console is cleared by the command
// processor's cls, a recorded script is read in binary mode, and standard
// output is put in binary mode where its bytes must arrive unchanged. The C
// runtime's standard streams never work non-blocking, so nothing is waited
// for.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vantrel/console.h"

namespace {

// Decided by console_prepare, before the first clear.
bool can_clear = false;

// A console handle answers GetConsoleMode; a file or a pipe does not.
bool is_console(DWORD which) {
  DWORD mode = 0;
  HANDLE handle = GetStdHandle(which);
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

void console_prepare(void) {
  can_clear = is_console(STD_OUTPUT_HANDLE);
  // At a console stdin stays in text mode, where Ctrl-Z and Enter end the
  // input. Under Wine on a Unix terminal the terminal itself takes Ctrl-Z as
  // its suspend key (Wine leaves the terminal's signal keys on) before Wine's
  // console sees it; after `stty susp undef` it arrives and ends the input.
  // Should this fail, the script is read in text mode: CR LF still reads as
  // LF, only a Ctrl-Z byte would end it early.
  if (!is_console(STD_INPUT_HANDLE)) (void)_setmode(_fileno(stdin), _O_BINARY);
}

bool console_binary_output(void) { return _setmode(_fileno(stdout), _O_BINARY) != -1; }

bool console_can_clear(void) { return can_clear; }

void console_clear(void) {
  // cls is a built-in of the command processor; the command text is constant.
  (void)std::system("cls");
}

bool console_wait_for_input(void) { return false; }

bool console_wait_for_output(void) { return false; }

const char* console_write_error(int error) {
  // The C runtime calls a pipe whose reader has gone an invalid argument;
  // the system's own error says which it was (under Wine: not connected).
  const DWORD last = GetLastError();
  if (error == EINVAL &&
      (last == ERROR_NO_DATA || last == ERROR_BROKEN_PIPE || last == ERROR_PIPE_NOT_CONNECTED))
    return "Broken pipe";
  return std::strerror(error);
}
