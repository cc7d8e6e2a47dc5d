// The operating system's side of the console, behind one interface: how
// standard input is read and how the screen is cleared. console_posix.cpp
// holds the POSIX side and console_win32.cpp the Win32 side; a build
// compiles one of them. Everything else in the program is plain standard C
// I/O on stdin and stdout.
#ifndef VANTREL_CONSOLE_H
#define VANTREL_CONSOLE_H

#include <cstdio>

// Once at start, before anything is read or written: decides whether the
// console can be cleared (see console_can_clear). On Windows a recorded script
// (stdin not a console) is read in binary mode, so its bytes reach the line
// reader as they do elsewhere: no Ctrl-Z end of file, no CR LF translation.
void console_prepare(void);

// Before bytes are written that must reach standard output unchanged (a
// CSV file's CR LF): on Windows standard output is put in binary mode;
// elsewhere it always is. False when that failed.
bool console_binary_output(void);

// True when standard output is an interactive console, which is cleared
// before each test; a file or a pipe is not, so that a recorded run starts
// with the banner.
bool console_can_clear(void);

// Clears the screen of a console that can be cleared; what was written
// before must have been flushed, or it lands after the clear. A failed
// clear is ignored: the banner then follows earlier output.
void console_clear(void);

// Reads one byte of standard input. The program has one thread, so stdio's
// per-call locking is skipped where the platform offers that.
inline int console_read_byte(void) {
#ifdef _WIN32
  return std::getc(stdin);
#else
  return getc_unlocked(stdin);
#endif
}

// After a read of standard input failed: true when it failed only because
// no input was ready yet (another program left the pipe or terminal
// non-blocking) and input is ready now, so the read is simply tried again;
// false for a real read failure.
bool console_wait_for_input(void);

// After a write of standard output stopped short: true when it stopped only
// because the output could take no more yet (a non-blocking pipe or terminal
// with a slow reader) and can take more now, so the rest is simply written
// again; false for a real write failure.
bool console_wait_for_output(void);

// The system's reason for a failed write of standard output, from the C
// library's error number.
const char* console_write_error(int error);

#endif  // VANTREL_CONSOLE_H
