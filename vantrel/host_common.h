// What the POSIX and the Win32 halves of host.h share, for their own use
// only: how long a lock is waited for, how the last failed call is kept
// for host_error_text, and the host name held to ASCII.
#ifndef VANTREL_HOST_COMMON_H
#define VANTREL_HOST_COMMON_H

namespace host_common {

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
inline failure_t last_failure = {failure_kind::system, 0};

// Records the system's error of a failed call; false, for returning.
inline bool failed(unsigned long error) {
  last_failure = {failure_kind::system, error};
  return false;
}

// Records a failure that is not the system's error; false, for returning.
inline bool failed_for(failure_kind kind) {
  last_failure = {kind, 0};
  return false;
}

// The words for a failure that is not the system's error, or nullptr.
inline const char* own_words() {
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

// Replaces every byte outside printable ASCII with "?".
inline void keep_ascii(char* text) {
  for (; *text != '\0'; text++)
    if (*text < ' ' || *text > '~') *text = '?';
}

}  // namespace host_common

#endif  // VANTREL_HOST_COMMON_H
