// Holds a file open without sharing it, as a spreadsheet holds an open CSV
// file on Windows, until its standard input ends; then lets go. It prints
// "held" once the file is held.
//
// Usage: hold_file FILE (Windows; the record tests run it under Wine).
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    (void)std::fputs("usage: hold_file FILE\n", stderr);
    return 2;
  }
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    (void)std::fprintf(stderr, "hold_file: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  if (std::puts("held") < 0 || std::fflush(stdout) != 0) return 1;
  while (std::getchar() != EOF) {
  }
  return CloseHandle(file) != 0 ? 0 : 1;
}
