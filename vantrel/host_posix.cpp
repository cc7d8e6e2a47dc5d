// The POSIX side of host.h: the record file through descriptors with
// fcntl's whole-file locks, tried every millisecond for at most
// LOCK_WAIT_MS (a bench program holds the lock for one append and one
// sync, so a longer wait means a holder that will not let go, which the
// operator is told about); the local time from localtime_r; the host name
// from gethostname; and the interruptions a record run catches, as
// signals.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "vantrel/host.h"
#include "vantrel/host_common.h"
#include "vantrel/time_text.h"

std::atomic<int> host_detail::interruption{0};

using namespace host_common;

namespace {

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

}  // namespace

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
  const time_fields_t fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour,        local.tm_min,     local.tm_sec,
                                local.tm_gmtoff / 60};
  return time_text_write(text, fields) || failed(EINVAL);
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

host_interruption_kind_t host_interruption_kind() {
  switch (host_interruption()) {
    case 0:
      return INTERRUPTED_NOT;
    case SIGINT:
      return INTERRUPTED_BY_INTERRUPT;
    case SIGHUP:
      return INTERRUPTED_BY_HANGUP;
    case SIGPIPE:
      return INTERRUPTED_BY_BROKEN_PIPE;
    default:
      break;
  }
  return INTERRUPTED_BY_TERMINATE;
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

// The bench file's paths: a relative one taken from the bench file's folder.

namespace {

// The length of the folder part of path, its last "/" included; 0 when it
// names none.
std::size_t base_folder_length(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
}

}  // namespace

bool host_resolve_path(const char* base_file, const char* path, char (&out)[HOST_PATH_SIZE]) {
  const std::size_t folder = path[0] == '/' ? 0 : base_folder_length(base_file);
  const std::size_t length = std::strlen(path);
  if (folder + length >= sizeof out) return failed(ENAMETOOLONG);
  std::memcpy(out, base_file, folder);
  std::memcpy(out + folder, path, length + 1);
  return true;
}

bool host_is_drive_relative(const char* /*path*/) { return false; }

bool host_is_folder(const char* path, bool* folder) {
  struct stat status {};
  if (stat(path, &status) != 0) return failed(static_cast<unsigned long>(errno));
  *folder = S_ISDIR(status.st_mode);
  return true;
}

// Files that their owner alone may read and write.

bool host_create_owner_only(host_file_t* file, const char* path) {
  const int fd =
      open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, S_IRUSR | S_IWUSR);
  if (fd < 0) return failed(static_cast<unsigned long>(errno));
  // The umask may have taken the owner's bits too: the mode is set again.
  if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    const int error = errno;
    (void)close(fd);
    (void)unlink(path);  // made here a moment ago, and not the owner's as it must be
    return failed(static_cast<unsigned long>(error));
  }
  file->handle = fd;
  return true;
}

bool host_create_new(host_file_t* file, const char* path) {
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return failed(static_cast<unsigned long>(errno));
  file->handle = fd;
  return true;
}

bool host_is_owner_only(const host_file_t* file, char (&why)[HOST_WHY_TEXT_SIZE]) {
  struct stat status {};
  if (fstat(descriptor_of(file), &status) != 0) {
    (void)std::snprintf(why, sizeof why, "cannot read its permissions: %s", std::strerror(errno));
    return false;
  }
  if (status.st_uid != geteuid()) {
    (void)std::snprintf(why, sizeof why, "it belongs to user %lu, not to this program's user %lu",
                        static_cast<unsigned long>(status.st_uid),
                        static_cast<unsigned long>(geteuid()));
    return false;
  }
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    (void)std::snprintf(why, sizeof why,
                        "others may read or write it (mode %04o; chmod 600 makes it its owner's "
                        "alone)",
                        static_cast<unsigned>(status.st_mode & 07777));
    return false;
  }
  return true;
}

bool host_no_file_at(const char* path) {
  if (last_failure.kind != failure_kind::system || last_failure.error != ENOENT) return false;
  char folder[4096];
  struct stat status {};
  return folder_of(path, folder) && stat(folder, &status) == 0 && S_ISDIR(status.st_mode);
}

bool host_rename_over(const char* from, const char* to) {
  return rename(from, to) == 0 || failed(static_cast<unsigned long>(errno));
}

bool host_remove(const char* path) {
  return unlink(path) == 0 || failed(static_cast<unsigned long>(errno));
}

unsigned long host_process_id() { return static_cast<unsigned long>(getpid()); }
