// The Win32 side of host.h: the record file through handles shared with
// every other reader, writer and renamer, with LockFileEx's whole-file
// locks, tried every millisecond for at most LOCK_WAIT_MS; the local time
// from the system's own time zone (the C runtime has no zone offset it can
// be trusted with: under Wine its strftime("%z") prints a zone's name and
// its localtime ignores TZ); the host name; the UTF-16 command line in
// UTF-8; and the interruptions a record run catches, as console events.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "vantrel/host.h"
#include "vantrel/host_common.h"
#include "vantrel/time_text.h"

std::atomic<int> host_detail::interruption{0};

using namespace host_common;

namespace {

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

}  // namespace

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
  const time_fields_t fields = {local.wYear,   local.wMonth,  local.wDay, local.wHour,
                                local.wMinute, local.wSecond, minutes};
  return time_text_write(text, fields) || failed(ERROR_INVALID_DATA);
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

host_interruption_kind_t host_interruption_kind() {
  // The console event that was caught, one more than its number.
  const int event = host_interruption() - 1;
  if (event < 0) return INTERRUPTED_NOT;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return INTERRUPTED_BY_INTERRUPT;
  if (event == CTRL_CLOSE_EVENT) return INTERRUPTED_BY_HANGUP;
  return INTERRUPTED_BY_TERMINATE;
}

void host_end_interrupted() {
  if (host_interruption() == 0) return;
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

bool host_ignore_file_size_signal() { return true; }

// The bench file's paths: a relative one taken from the bench file's folder.

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// True for a path that starts with a drive letter and ":".
bool names_a_drive(const char* path) {
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  return letter && path[1] == ':';
}

// True for a path that Windows does not take from the current folder: a
// drive letter, ":" and a separator, or a separator first (the current
// drive's root, or a share's "\\server").
bool is_absolute_path(const char* path) {
  return (names_a_drive(path) && is_separator(path[2])) || is_separator(path[0]);
}

// The length of the folder part of path, its last separator included, or
// its drive alone ("C:bench.toml"); 0 when it names neither.
std::size_t base_folder_length(const char* path) {
  std::size_t length = 0;
  for (std::size_t i = 0; path[i] != '\0'; i++)
    if (path[i] == '\\' || path[i] == '/' || (i == 1 && path[i] == ':')) length = i + 1;
  return length;
}

}  // namespace

// Files that their owner alone may read and write.

namespace {

// The second path of a rename, as Windows takes it.
wchar_t wide_target[32768];

// The current account's SID, read from the process's token into a buffer
// that holds the longest.
struct account_t {
  alignas(TOKEN_USER) unsigned char token_user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  PSID sid() const { return reinterpret_cast<const TOKEN_USER*>(token_user)->User.Sid; }
};

bool current_account(account_t* account) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0)
    return failed(GetLastError());
  DWORD size = 0;
  const BOOL read =
      GetTokenInformation(token, TokenUser, account->token_user, sizeof account->token_user, &size);
  const DWORD error = GetLastError();
  (void)CloseHandle(token);
  return read != 0 || failed(error);
}

// Writes the SID as text, "S-1-5-21-...", as far as the text holds it.
void sid_text(PSID sid, char* text, std::size_t size) {
  const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
  unsigned long long value = 0;
  for (const BYTE byte : authority->Value) value = value << 8 | byte;
  int used = std::snprintf(text, size, "S-1-%llu", value);
  const UCHAR count = *GetSidSubAuthorityCount(sid);
  for (UCHAR i = 0; i < count && used > 0 && static_cast<std::size_t>(used) < size; i++)
    used += std::snprintf(text + used, size - static_cast<std::size_t>(used), "-%lu",
                          *GetSidSubAuthority(sid, i));
}

// Whether the entry of an access list leaves the file to the account and
// the system: an entry that denies, one that applies only to what a folder
// holds, or one that allows the account or the system; else why not.
bool entry_is_owners(const ACE_HEADER* entry, PSID account, char (&why)[HOST_WHY_TEXT_SIZE]) {
  if ((entry->AceFlags & INHERIT_ONLY_ACE) != 0 || entry->AceType == ACCESS_DENIED_ACE_TYPE)
    return true;
  if (entry->AceType != ACCESS_ALLOWED_ACE_TYPE) {
    (void)std::snprintf(why, sizeof why,
                        "its access list holds an entry of type %u, which may grant others",
                        static_cast<unsigned>(entry->AceType));
    return false;
  }
  const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(entry);
  auto* sid = const_cast<DWORD*>(&allowed->SidStart);
  if (EqualSid(sid, account) != 0 || IsWellKnownSid(sid, WinLocalSystemSid) != 0) return true;
  char text[96];
  sid_text(sid, text, sizeof text);
  (void)std::snprintf(why, sizeof why, "its access list lets another account (%s) in", text);
  return false;
}

// Reads the open file's access list (its DACL) into the descriptor's
// buffer: whether it has one, and where.
bool access_list_of(const host_file_t* file, unsigned char (&descriptor)[4096], bool* present,
                    ACL** acl) {
  DWORD needed = 0;
  BOOL has = FALSE, defaulted = FALSE;
  if (GetKernelObjectSecurity(handle_of(file), DACL_SECURITY_INFORMATION, descriptor,
                              sizeof descriptor, &needed) == 0 ||
      GetSecurityDescriptorDacl(descriptor, &has, acl, &defaulted) == 0)
    return failed(GetLastError());
  *present = has != 0;
  return true;
}

}  // namespace

bool host_resolve_path(const char* base_file, const char* path, char (&out)[HOST_PATH_SIZE]) {
  const std::size_t folder = is_absolute_path(path) ? 0 : base_folder_length(base_file);
  const std::size_t length = std::strlen(path);
  if (folder + length >= sizeof out) return failed(ERROR_FILENAME_EXCED_RANGE);
  std::memcpy(out, base_file, folder);
  std::memcpy(out + folder, path, length + 1);
  return true;
}

bool host_is_drive_relative(const char* path) {
  return names_a_drive(path) && !is_separator(path[2]);
}

bool host_is_folder(const char* path, bool* folder) {
  if (!widen(path)) return false;
  const DWORD attributes = GetFileAttributesW(wide_path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return failed(GetLastError());
  *folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool host_create_owner_only(host_file_t* file, const char* path) {
  account_t account;
  if (!widen(path) || !current_account(&account)) return false;
  alignas(ACL) unsigned char list[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
  auto* acl = reinterpret_cast<ACL*>(list);
  SECURITY_DESCRIPTOR descriptor{};
  // Protected: nothing of the folder's access list is inherited.
  if (InitializeAcl(acl, sizeof list, ACL_REVISION) == 0 ||
      AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, account.sid()) == 0 ||
      InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) == 0 ||
      SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) == 0 ||
      SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED) == 0)
    return failed(GetLastError());
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  const HANDLE handle = CreateFileW(wide_path, GENERIC_READ | GENERIC_WRITE, 0, &attributes,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed(GetLastError());
  file->handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

bool host_create_new(host_file_t* file, const char* path) {
  if (!widen(path)) return false;
  const HANDLE handle = CreateFileW(wide_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return failed(GetLastError());
  file->handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

bool host_is_owner_only(const host_file_t* file, char (&why)[HOST_WHY_TEXT_SIZE]) {
  account_t account;
  alignas(SECURITY_DESCRIPTOR) unsigned char descriptor[4096];
  bool present = false;
  ACL* acl = nullptr;
  if (!current_account(&account) || !access_list_of(file, descriptor, &present, &acl)) {
    char error[HOST_ERROR_TEXT_SIZE];
    host_error_text(error);
    (void)std::snprintf(why, sizeof why, "cannot read its access list: %s", error);
    return false;
  }
  if (!present || acl == nullptr) {
    (void)std::snprintf(why, sizeof why, "it has no access list: everyone may read it");
    return false;
  }
  for (WORD i = 0; i < acl->AceCount; i++) {
    void* entry = nullptr;
    if (GetAce(acl, i, &entry) == 0) {
      (void)std::snprintf(why, sizeof why, "cannot read its access list: entry %u", i);
      return false;
    }
    if (!entry_is_owners(static_cast<const ACE_HEADER*>(entry), account.sid(), why)) return false;
  }
  return true;
}

bool host_no_file_at(const char* path) {
  (void)path;  // Windows tells a missing folder apart (ERROR_PATH_NOT_FOUND)
  return last_failure.kind == failure_kind::system && last_failure.error == ERROR_FILE_NOT_FOUND;
}

bool host_rename_over(const char* from, const char* to) {
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, to, -1, wide_target,
                          static_cast<int>(sizeof wide_target / sizeof wide_target[0])) <= 0)
    return failed(GetLastError());
  if (!widen(from)) return false;
  return MoveFileExW(wide_path, wide_target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
             0 ||
         failed(GetLastError());
}

bool host_remove(const char* path) {
  if (!widen(path)) return false;
  return DeleteFileW(wide_path) != 0 || failed(GetLastError());
}

unsigned long host_process_id() { return GetCurrentProcessId(); }
