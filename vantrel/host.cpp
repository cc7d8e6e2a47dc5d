// The operating system's side of the test record, the local time and the
// host's name: POSIX calls, or the Win32 API on Windows (whose C runtime has
// neither file locks nor a time zone offset it can be trusted with; under
// Wine its strftime("%z") prints a zone's name and its localtime ignores TZ).
//
// The lock is a whole-file write lock (fcntl; LockFileEx on Windows), tried
// every millisecond for at most LOCK_WAIT_MS: a bench program holds it for
// one append and one sync, so a longer wait means a holder that will not
// let go, which the operator is told about.
#include "vantrel/host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::atomic<int> host_detail::interruption{0};

namespace {

constexpr unsigned LOCK_WAIT_MS = 10000;

// Why the last call failed: the system's error number, the lock that would
// not come, or a file to be read that is no file on a disk (a pipe or a
// device, which could block the read or give different bytes on a second
// read).
enum class failure_kind { system, locked, not_a_file };
struct failure_t {
  failure_kind kind;
  unsigned long error;  // errno, or GetLastError() on Windows
};
failure_t last_failure = {failure_kind::system, 0};

// Records the system's error of a failed call; false, for returning.
bool failed(unsigned long error) {
  last_failure = {failure_kind::system, error};
  return false;
}

// Records a failure that is not the system's error; false, for returning.
bool failed_for(failure_kind kind) {
  last_failure = {kind, 0};
  return false;
}

// The words for a failure that is not the system's error, or nullptr.
const char* own_words() {
  switch (last_failure.kind) {
    case failure_kind::locked:
      return "locked by another program";
    case failure_kind::not_a_file:
      return "not a regular file";
    case failure_kind::system:
      break;
  }
  return nullptr;
}

// Writes the sign, hours and minutes of an offset east of UTC: "+05:45".
void write_offset(char* text, long minutes) {
  const char sign = minutes < 0 ? '-' : '+';
  const long magnitude = minutes < 0 ? -minutes : minutes;
  (void)std::snprintf(text, 7, "%c%02ld:%02ld", sign, magnitude / 60 % 100, magnitude % 60);
}

// Replaces every byte outside printable ASCII with "?".
void keep_ascii(char* text) {
  for (; *text != '\0'; text++)
    if (*text < ' ' || *text > '~') *text = '?';
}

#ifdef _WIN32

// A UTF-8 path as Windows takes it, in a buffer of the longest path.
wchar_t wide_path[32768];

bool widen(const char* path) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide_path,
                                    static_cast<int>(sizeof wide_path / sizeof wide_path[0]));
  return n > 0 || failed(GetLastError());
}

HANDLE handle_of(const host_file_t* file) { return reinterpret_cast<HANDLE>(file->handle); }

// An offset as the OVERLAPPED structure of a positioned read or write holds it.
OVERLAPPED at_offset(uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

#else

int descriptor_of(const host_file_t* file) { return static_cast<int>(file->handle); }

// Milliseconds on a clock that does not jump.
unsigned long long now_ms() {
  timespec t{};
  (void)clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<unsigned long long>(t.tv_sec) * 1000ULL +
         static_cast<unsigned long long>(t.tv_nsec) / 1000000ULL;
}

// Sets a whole-file lock of the type, once; EAGAIN or EACCES when held.
bool set_lock(int fd, short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 0;  // to the end, however far it grows
  int result = -1;
  do result = fcntl(fd, F_SETLK, &region);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

// The path's folder: the path up to its last "/", or the current one.
bool folder_of(const char* path, char (&folder)[4096]) {
  const char* slash = std::strrchr(path, '/');
  std::size_t length = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path);
  if (length >= sizeof folder) return failed(ENAMETOOLONG);
  if (slash == nullptr) {
    folder[0] = '.';
    length = 1;
  } else if (length == 0) {
    folder[0] = '/';
    length = 1;
  } else {
    std::memcpy(folder, path, length);
  }
  folder[length] = '\0';
  return true;
}

// Notes the signal for the prompts; an atomic that needs no lock is all a
// handler may touch.
extern "C" void note_interruption(int signal) { host_detail::interruption.store(signal); }

// Takes the lock of the type, waiting for another holder as host_lock says.
bool take_lock(host_file_t* file, short type) {
  const unsigned long long deadline = now_ms() + LOCK_WAIT_MS;
  for (;;) {
    if (set_lock(descriptor_of(file), type)) return true;
    if (errno != EAGAIN && errno != EACCES) return failed(static_cast<unsigned long>(errno));
    if (now_ms() > deadline) {
      return failed_for(failure_kind::locked);
    }
    const timespec millisecond = {0, 1000000};
    (void)nanosleep(&millisecond, nullptr);
  }
}

#endif

}  // namespace

#ifdef _WIN32

namespace {

// Opens the file shared with every other reader, writer and renamer, with
// the access and the way of creating given; a folder is named as one.
bool open_shared(host_file_t* file, const char* path, DWORD access, DWORD creation) {
  if (!widen(path)) return false;
  const HANDLE handle =
      CreateFileW(wide_path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide_path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return failed(ERROR_DIRECTORY);
    return failed(error);
  }
  file->handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

}  // namespace

bool host_open(host_file_t* file, const char* path) {
  // Other programs may read, append and rename while the row is written; a
  // spreadsheet that holds the file without sharing it refuses this open.
  return open_shared(file, path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
}

bool host_open_to_read(host_file_t* file, const char* path) {
  // Shared with every writer: checking a record never stands in a bench's way.
  if (!open_shared(file, path, GENERIC_READ, OPEN_EXISTING)) return false;
  if (GetFileType(handle_of(file)) == FILE_TYPE_DISK) return true;
  (void)CloseHandle(handle_of(file));
  file->handle = 0;
  return failed_for(failure_kind::not_a_file);
}

namespace {

// Takes the lock of the kind (LOCKFILE_EXCLUSIVE_LOCK, or 0 for a shared
// one), waiting for another holder as host_lock says.
bool take_lock(host_file_t* file, DWORD kind) {
  const ULONGLONG deadline = GetTickCount64() + LOCK_WAIT_MS;
  for (;;) {
    OVERLAPPED whole = at_offset(0);
    if (LockFileEx(handle_of(file), kind | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole) != 0)
      return true;
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION) return failed(error);
    if (GetTickCount64() > deadline) {
      return failed_for(failure_kind::locked);
    }
    Sleep(1);
  }
}

}  // namespace

bool host_lock(host_file_t* file) { return take_lock(file, LOCKFILE_EXCLUSIVE_LOCK); }

bool host_lock_shared(host_file_t* file) { return take_lock(file, 0); }

bool host_unlock(const host_file_t* file) {
  OVERLAPPED whole = at_offset(0);
  return UnlockFileEx(handle_of(file), 0, MAXDWORD, MAXDWORD, &whole) != 0 ||
         failed(GetLastError());
}

bool host_size(const host_file_t* file, uint64_t* size) {
  LARGE_INTEGER value{};
  if (GetFileSizeEx(handle_of(file), &value) == 0) return failed(GetLastError());
  *size = static_cast<uint64_t>(value.QuadPart);
  return true;
}

bool host_read_at(const host_file_t* file, uint64_t offset, char* bytes, std::size_t length,
                  std::size_t* got) {
  OVERLAPPED at = at_offset(offset);
  DWORD read = 0;
  if (ReadFile(handle_of(file), bytes, static_cast<DWORD>(length), &read, &at) == 0 &&
      GetLastError() != ERROR_HANDLE_EOF)
    return failed(GetLastError());
  *got = read;
  return true;
}

bool host_append(const host_file_t* file, uint64_t offset, const char* bytes, std::size_t length,
                 std::size_t* written) {
  OVERLAPPED at = at_offset(offset);
  DWORD done = 0;
  const BOOL ok = WriteFile(handle_of(file), bytes, static_cast<DWORD>(length), &done, &at);
  *written = done;
  if (ok == 0) return failed(GetLastError());
  return done == length || failed(ERROR_DISK_FULL);
}

bool host_cut_back(const host_file_t* file, uint64_t size) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(size);
  if (SetFilePointerEx(handle_of(file), at, nullptr, FILE_BEGIN) == 0 ||
      SetEndOfFile(handle_of(file)) == 0)
    return failed(GetLastError());
  return true;
}

bool host_sync(const host_file_t* file) {
  return FlushFileBuffers(handle_of(file)) != 0 || failed(GetLastError());
}

bool host_sync_folder(const char* path) {
  (void)path;  // NTFS journals the folder's entry with the file
  return true;
}

bool host_folder_can_be_synced(const char* path) {
  (void)path;  // nothing to sync
  return true;
}

bool host_close(host_file_t* file) {
  return CloseHandle(handle_of(file)) != 0 || failed(GetLastError());
}

void host_error_text(char (&text)[HOST_ERROR_TEXT_SIZE]) {
  const char* words = own_words();
  if (words == nullptr) {
    switch (last_failure.error) {
      case ERROR_SHARING_VIOLATION:
        words = "open in another program that does not share it";
        break;
      case ERROR_LOCK_VIOLATION:
        words = "locked by another program";
        break;
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_NO_UNICODE_TRANSLATION:
        words = "No such file or directory";
        break;
      case ERROR_ACCESS_DENIED:
      case ERROR_WRITE_PROTECT:
        words = "Permission denied";
        break;
      case ERROR_DIRECTORY:
        words = "Is a directory";
        break;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        words = "No space left on device";
        break;
      case ERROR_NETNAME_DELETED:
      case ERROR_BAD_NETPATH:
      case ERROR_UNEXP_NET_ERR:
        words = "the network share is lost";
        break;
      default:
        break;
    }
  }
  if (words != nullptr)
    (void)std::snprintf(text, sizeof text, "%s", words);
  else
    (void)std::snprintf(text, sizeof text, "Windows error %lu", last_failure.error);
}

bool host_local_time(char (&text)[HOST_TIME_TEXT_SIZE]) {
  FILETIME utc_file{};
  GetSystemTimeAsFileTime(&utc_file);
  SYSTEMTIME utc{}, local{};
  if (FileTimeToSystemTime(&utc_file, &utc) == 0) return failed(GetLastError());
  utc.wMilliseconds = 0;
  FILETIME utc_second{}, local_second{};
  if (SystemTimeToFileTime(&utc, &utc_second) == 0 ||
      SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0 ||
      SystemTimeToFileTime(&local, &local_second) == 0)
    return failed(GetLastError());
  const auto ticks = [](const FILETIME& t) {
    return static_cast<long long>(static_cast<unsigned long long>(t.dwHighDateTime) << 32 |
                                  t.dwLowDateTime);
  };
  const long minutes = static_cast<long>((ticks(local_second) - ticks(utc_second)) / 600000000LL);
  (void)std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", local.wYear, local.wMonth,
                      local.wDay, local.wHour, local.wMinute, local.wSecond);
  write_offset(text + 19, minutes);
  return true;
}

bool host_utf8_arguments(int argc, wchar_t** wide_argv, char*** argv) {
  // A command line holds at most 32767 UTF-16 units, each at most three
  // bytes of UTF-8 (a pair of surrogates, four).
  static char text[3 * 32768];
  static char* pointers[1024];
  if (argc < 0 || static_cast<std::size_t>(argc) >= sizeof pointers / sizeof pointers[0])
    return false;
  std::size_t used = 0;
  for (int i = 0; i < argc; i++) {
    const int room = static_cast<int>(sizeof text - used);
    // A lone surrogate is refused rather than turned into another name.
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide_argv[i], -1, text + used,
                                      room, nullptr, nullptr);
    if (n <= 0) return false;
    pointers[i] = text + used;
    used += static_cast<std::size_t>(n);
  }
  pointers[argc] = nullptr;
  *argv = pointers;
  return true;
}

bool host_name(char (&text)[HOST_NAME_TEXT_SIZE]) {
  DWORD size = sizeof text;
  if (GetComputerNameExA(ComputerNameDnsHostname, text, &size) == 0) {
    text[0] = '\0';
    return failed(GetLastError());
  }
  keep_ascii(text);
  return true;
}

namespace {

// The thread that reads the operator's answers, whose wait a console event
// cuts short.
HANDLE main_thread = nullptr;

// Runs on a thread of its own when the console sends an event. Ctrl-C and
// Ctrl-Break: the prompts take the interruption as the end of the input
// and the run ends as after a quit. Closing the window, logging off or
// shutting down end the process when this returns, so it waits (Windows
// grants some five seconds) for the main thread to write the row and end
// the process itself.
BOOL WINAPI note_console_event(DWORD event) {
  host_detail::interruption.store(static_cast<int>(event) + 1);
  if (main_thread != nullptr) (void)CancelSynchronousIo(main_thread);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  for (int waited = 0; waited < 45; waited++) Sleep(100);
  return TRUE;
}

}  // namespace

bool host_catch_interruptions() {
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0,
                      FALSE, DUPLICATE_SAME_ACCESS) == 0)
    return failed(GetLastError());
  return SetConsoleCtrlHandler(note_console_event, TRUE) != 0 || failed(GetLastError());
}

void host_end_interrupted() {
  if (host_interruption() == 0) return;
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

bool host_ignore_file_size_signal() { return true; }

#else

bool host_open(host_file_t* file, const char* path) {
  const int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return failed(static_cast<unsigned long>(errno));
  file->handle = fd;
  return true;
}

bool host_open_to_read(host_file_t* file, const char* path) {
  // O_NONBLOCK: a FIFO with no writer must not hold the open; it is
  // refused below, and a regular file's reads ignore the flag.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failed(static_cast<unsigned long>(errno));
  struct stat status {};
  const bool stated = fstat(fd, &status) == 0;
  const unsigned long error = static_cast<unsigned long>(errno);
  if (stated && S_ISREG(status.st_mode)) {
    file->handle = fd;
    return true;
  }
  (void)close(fd);
  if (!stated) return failed(error);
  return S_ISDIR(status.st_mode) ? failed(EISDIR) : failed_for(failure_kind::not_a_file);
}

bool host_lock(host_file_t* file) { return take_lock(file, F_WRLCK); }

bool host_lock_shared(host_file_t* file) { return take_lock(file, F_RDLCK); }

bool host_unlock(const host_file_t* file) {
  return set_lock(descriptor_of(file), F_UNLCK) || failed(static_cast<unsigned long>(errno));
}

bool host_size(const host_file_t* file, uint64_t* size) {
  struct stat status {};
  if (fstat(descriptor_of(file), &status) != 0) return failed(static_cast<unsigned long>(errno));
  *size = static_cast<uint64_t>(status.st_size);
  return true;
}

bool host_read_at(const host_file_t* file, uint64_t offset, char* bytes, std::size_t length,
                  std::size_t* got) {
  *got = 0;
  while (*got < length) {
    const ssize_t n =
        pread(descriptor_of(file), bytes + *got, length - *got, static_cast<off_t>(offset + *got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(static_cast<unsigned long>(errno));
    if (n == 0) break;
    *got += static_cast<std::size_t>(n);
  }
  return true;
}

bool host_append(const host_file_t* file, uint64_t offset, const char* bytes, std::size_t length,
                 std::size_t* written) {
  (void)offset;  // O_APPEND writes at the end, which the lock holds still
  *written = 0;
  // One write; should the system take only part of it, one more for the
  // rest, which either completes the row or says why it cannot.
  for (int call = 0; call < 2 && *written < length; call++) {
    ssize_t n = -1;
    do n = write(descriptor_of(file), bytes + *written, length - *written);
    while (n < 0 && errno == EINTR);
    if (n < 0) return failed(static_cast<unsigned long>(errno));
    *written += static_cast<std::size_t>(n);
  }
  return *written == length || failed(ENOSPC);
}

bool host_cut_back(const host_file_t* file, uint64_t size) {
  int result = -1;
  do result = ftruncate(descriptor_of(file), static_cast<off_t>(size));
  while (result != 0 && errno == EINTR);
  return result == 0 || failed(static_cast<unsigned long>(errno));
}

bool host_sync(const host_file_t* file) {
  int result = -1;
  do result = fsync(descriptor_of(file));
  while (result != 0 && errno == EINTR);
  return result == 0 || failed(static_cast<unsigned long>(errno));
}

namespace {

// Opens the folder that holds path, for its sync: its descriptor, or -1
// with errno set.
int open_folder_of(const char* path) {
  char folder[4096];
  if (!folder_of(path, folder)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// True for the error of a folder that may be written but not read (a drop
// box), which is not synced: the file itself still is.
bool unreadable_folder(int error) { return error == EACCES || error == EPERM; }

}  // namespace

bool host_sync_folder(const char* path) {
  const int fd = open_folder_of(path);
  if (fd < 0 && unreadable_folder(errno)) return true;
  if (fd < 0) return failed(static_cast<unsigned long>(errno));
  int result = -1;
  do result = fsync(fd);
  while (result != 0 && errno == EINTR);
  const int error = errno;
  (void)close(fd);
  return result == 0 || failed(static_cast<unsigned long>(error));
}

bool host_folder_can_be_synced(const char* path) {
  const int fd = open_folder_of(path);
  if (fd < 0) return !unreadable_folder(errno);  // any other failure the sync will say
  (void)close(fd);                               // opened only to see that it can be
  return true;
}

bool host_close(host_file_t* file) {
  // Linux closes the descriptor even when close reports EINTR: no retry.
  return close(descriptor_of(file)) == 0 || failed(static_cast<unsigned long>(errno));
}

void host_error_text(char (&text)[HOST_ERROR_TEXT_SIZE]) {
  if (const char* words = own_words())
    (void)std::snprintf(text, sizeof text, "%s", words);
  else
    (void)std::snprintf(text, sizeof text, "%s",
                        std::strerror(static_cast<int>(last_failure.error)));
}

bool host_local_time(char (&text)[HOST_TIME_TEXT_SIZE]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
    return failed(static_cast<unsigned long>(errno));
  if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) != 19) return failed(EINVAL);
  write_offset(text + 19, local.tm_gmtoff / 60);
  return true;
}

bool host_name(char (&text)[HOST_NAME_TEXT_SIZE]) {
  if (gethostname(text, sizeof text) != 0) {
    text[0] = '\0';
    return failed(static_cast<unsigned long>(errno));
  }
  text[sizeof text - 1] = '\0';  // a name cut short may lack its zero
  keep_ascii(text);
  return true;
}

bool host_catch_interruptions() {
  // No SA_RESTART: a read that waits for the operator returns EINTR, and
  // the prompts see the interruption at once.
  struct sigaction action {};
  action.sa_handler = note_interruption;
  if (sigemptyset(&action.sa_mask) != 0) return false;
  // SIGPIPE too: a reader of the output that went away fails the write,
  // and the test under way still gets its row before the signal ends the
  // run.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    if (sigaction(signal, &action, nullptr) != 0) return failed(static_cast<unsigned long>(errno));
  return true;
}

void host_end_interrupted() {
  const int signal = host_interruption();
  if (signal == 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  if (sigemptyset(&action.sa_mask) == 0 && sigaction(signal, &action, nullptr) == 0)
    (void)raise(signal);
  std::_Exit(128 + signal);  // should the signal not end it
}

bool host_ignore_file_size_signal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  return (sigemptyset(&action.sa_mask) == 0 && sigaction(SIGXFSZ, &action, nullptr) == 0) ||
         failed(static_cast<unsigned long>(errno));
}

#endif
