// The operating system's side of the console, kept in one place: how standard
// input is read and how the screen is cleared. Everything else in the program
// is plain standard C I/O on stdin and stdout.
#ifndef VANTREL_CONSOLE_H
#define VANTREL_CONSOLE_H

// Once at start, before anything is read or written: decides whether the
// console can be cleared (see console_clear). On Windows a recorded script
// (stdin not a console) is read in binary mode, so its bytes reach the line
// reader as they do elsewhere: no Ctrl-Z end of file, no CR LF translation.
void console_prepare(void);

// Clears the screen when standard output is an interactive console, and does
// nothing when it is a file or a pipe, so a recorded run starts with the
// banner. A failed clear is ignored: the banner then follows earlier output.
void console_clear(void);

#endif  // VANTREL_CONSOLE_H
