// The operating system's side of everything but the console, behind one
// interface: the test record file (open, lock, read, append, cut back,
// sync, close), the local time, the host's name and the interruptions of a
// record run. host_posix.cpp holds the POSIX side and host_win32.cpp the
// Win32 side, sharing only host_common.h; a build compiles one of them. Paths
// are UTF-8 on both.
//
// Every call says whether it worked; after a failure host_error_text names
// the system's reason in words the operator can act on.
#ifndef VANTREL_HOST_H
#define VANTREL_HOST_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vantrel/time_text.h"

// An open file: a descriptor, or a Windows handle.
struct host_file_t {
  intptr_t handle;
};

// Opens the file for reading and appending, creating it when it is missing.
bool host_open(host_file_t* file, const char* path);

// Opens an existing file for reading only (a record being checked).
bool host_open_to_read(host_file_t* file, const char* path);

// Takes the exclusive lock of the whole file, waiting a bounded time for
// another holder (another bench program appending) to let go; false, with
// the reason "locked", when it does not.
bool host_lock(host_file_t* file);

// Takes a shared lock of the whole file, waiting as host_lock does: no
// row is half-way written while it is held (a file opened to read).
bool host_lock_shared(host_file_t* file);

// The file's size in bytes.
bool host_size(const host_file_t* file, uint64_t* size);

// Reads up to length bytes at offset; *got tells how many (fewer at the end).
bool host_read_at(const host_file_t* file, uint64_t offset, char* bytes, std::size_t length,
                  std::size_t* got);

// Writes the bytes at the end, which is at offset, in one call; *written
// tells how many reached the file, also when it failed part-way.
bool host_append(const host_file_t* file, uint64_t offset, const char* bytes, std::size_t length,
                 std::size_t* written);

// Cuts the file back to size bytes.
bool host_cut_back(const host_file_t* file, uint64_t size);

// Hands the file's data to the disk and waits until it is there.
bool host_sync(const host_file_t* file);

// Hands the folder that holds the path's file to the disk, so that a file
// just created is found after a power loss; true where the system needs
// no such step (Windows), and where the folder cannot be opened for
// reading (a drop box that may be written but not read), which no program
// can sync: host_folder_can_be_synced says so before.
bool host_sync_folder(const char* path);

// False when the folder that holds the path's file cannot be opened for
// reading, and so is not synced.
bool host_folder_can_be_synced(const char* path);

// Lets go of the lock.
bool host_unlock(const host_file_t* file);

// Closes the file.
bool host_close(host_file_t* file);

// The reason of the last failed call, in words.
constexpr std::size_t HOST_ERROR_TEXT_SIZE = 128;
void host_error_text(char (&text)[HOST_ERROR_TEXT_SIZE]);

// The local time now, ISO 8601 to the second with the offset from UTC:
// "2026-12-31T09:14:03+01:00", "+00:00" for UTC.
constexpr std::size_t HOST_TIME_TEXT_SIZE = TIME_TEXT_SIZE;
bool host_local_time(char (&text)[HOST_TIME_TEXT_SIZE]);

// The computer's host name, in ASCII (anything else shows as "?").
constexpr std::size_t HOST_NAME_TEXT_SIZE = 256;
bool host_name(char (&text)[HOST_NAME_TEXT_SIZE]);

// An interruption of the run (Ctrl-C, SIGTERM, SIGHUP, a broken pipe; on Windows Ctrl-C,
// Ctrl-Break, closing the console window), once host_catch_interruptions
// has been called: 0 until one comes. A record run catches them so that
// the test under way still gets its row: a read that waits for the
// operator returns, and the prompts take it as the end of the input.
namespace host_detail {
extern std::atomic<int> interruption;
}
inline int host_interruption() { return host_detail::interruption.load(std::memory_order_relaxed); }
bool host_catch_interruptions();

// What the interruption caught was: Ctrl-C or Ctrl-Break (SIGINT), a
// request to end (SIGTERM; a logoff or shutdown on Windows), a hang-up
// (SIGHUP; the console window closed), or a reader of the output gone
// (SIGPIPE).
enum host_interruption_kind_t {
  INTERRUPTED_NOT,
  INTERRUPTED_BY_INTERRUPT,
  INTERRUPTED_BY_TERMINATE,
  INTERRUPTED_BY_HANGUP,
  INTERRUPTED_BY_BROKEN_PIPE
};
host_interruption_kind_t host_interruption_kind();

// Ends the process as the interruption would have ended it (the signal's
// own death on POSIX, STATUS_CONTROL_C_EXIT on Windows) when one was
// caught; returns when none was.
void host_end_interrupted();

// Has a write beyond a file-size limit (ulimit -f, LimitFSIZE) fail as a
// full disk does, for the record and standard output, instead of ending
// the process with SIGXFSZ part-way through a row; true where there is no
// such signal (Windows).
bool host_ignore_file_size_signal();

// The targets the program is built for, as --version and the test record
// name them, and the one this build is for.
constexpr const char* HOST_PLATFORMS[] = {"linux-x86_64", "windows-x86_64"};
#ifdef _WIN32
constexpr const char* HOST_PLATFORM = HOST_PLATFORMS[1];
#else
constexpr const char* HOST_PLATFORM = HOST_PLATFORMS[0];
#endif

// What joins a folder's path and a name in it, as the platform writes it.
#ifdef _WIN32
constexpr char HOST_PATH_SEPARATOR = '\\';
#else
constexpr char HOST_PATH_SEPARATOR = '/';
#endif

#ifdef _WIN32
// The command line as the program reads it, in UTF-8, from the UTF-16 one
// that Windows holds: *argv points to it, in a fixed buffer. False when it
// is not valid UTF-16 or has more than 1023 arguments.
bool host_utf8_arguments(int argc, wchar_t** wide_argv, char*** argv);
#endif

// The paths that the bench file names. A relative path is taken from the
// folder that holds base_file: on POSIX one that does not start with "/";
// on Windows one that starts neither with a drive letter, ":" and a
// backslash or "/", nor with a backslash or "/". out gets the path as the
// program opens it; false when it does not fit.
constexpr std::size_t HOST_PATH_SIZE = 4096;
bool host_resolve_path(const char* base_file, const char* path, char (&out)[HOST_PATH_SIZE]);

// True for a path that names a drive but not its root ("D:records"), which
// Windows takes from that drive's own current folder, unknown to the bench
// file; always false on POSIX, where a name may hold a ':'.
bool host_is_drive_relative(const char* path);

// Whether the path names a folder (*folder), or something else; false,
// with the reason, when nothing by that name can be found.
bool host_is_folder(const char* path, bool* folder);

// Files that their owner alone may read and write (the bench's key file):
// made exclusively, held to their owner before they are read, replaced
// whole by renaming another file over them.

// Creates the file at path, refused when anything is there already, open
// for writing (host_append, host_sync, host_close), readable and writable
// by its owner alone: POSIX mode 0600 whatever the umask; on Windows an
// access list that grants the current account alone, nothing inherited
// from its folder.
bool host_create_owner_only(host_file_t* file, const char* path);

// Creates the file at path, refused when anything is there already, open
// for writing (host_append, host_sync, host_close), with the permissions a
// new file of the folder gets (a result for others to read).
bool host_create_new(host_file_t* file, const char* path);

// True when no one but its owner may read or write the open file (POSIX:
// no group or other permission bit, and its owner the process's effective
// user; Windows: an access list that grants no account but the current one
// and the system, which reads every file anyway); else false, with why in
// words, also when it cannot be told.
constexpr std::size_t HOST_WHY_TEXT_SIZE = 160;
bool host_is_owner_only(const host_file_t* file, char (&why)[HOST_WHY_TEXT_SIZE]);

// After an open of path failed: true when there was no file at the path,
// in a folder that is there (a missing folder is no missing file).
bool host_no_file_at(const char* path);

// Renames the file at from over the file at to, which is replaced in one
// step: a reader finds the one or the other, whole.
bool host_rename_over(const char* from, const char* to);

// Removes the file at path.
bool host_remove(const char* path);

// The process's id, which no other running process has.
unsigned long host_process_id();

#endif  // VANTREL_HOST_H
