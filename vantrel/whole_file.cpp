// A file written whole: buffered into its temporary file, then renamed.
#include "vantrel/whole_file.h"

#include <cstdio>
#include <cstring>

namespace {

// Notes why the file failed, with the system's words; the first reason
// stays.
void fail(whole_file_t* file, const char* what, const char* path) {
  if (file->failed) return;
  file->failed = true;
  char error[HOST_ERROR_TEXT_SIZE];
  host_error_text(error);
  (void)std::snprintf(file->reason, sizeof file->reason, "cannot %s %s: %s", what, path, error);
}

// Hands the buffer to the temporary file.
void drain(whole_file_t* file) {
  if (file->used == 0 || file->failed) {
    file->used = 0;
    return;
  }
  std::size_t done = 0;
  if (!host_append(&file->file, file->written, file->buffer, file->used, &done))
    fail(file, "write", file->temporary);
  file->written += done;
  file->used = 0;
}

// Takes the bytes of the sink into the buffer.
void take(void* context, const char* bytes, std::size_t length) {
  auto* file = static_cast<whole_file_t*>(context);
  while (length > 0 && !file->failed) {
    if (file->used == sizeof file->buffer) drain(file);
    const std::size_t room = sizeof file->buffer - file->used;
    const std::size_t piece = length < room ? length : room;
    std::memcpy(file->buffer + file->used, bytes, piece);
    file->used += piece;
    bytes += piece;
    length -= piece;
  }
}

}  // namespace

bool whole_file_start(whole_file_t* file, const char* path) {
  file->used = 0;
  file->written = 0;
  file->open = file->failed = false;
  file->reason[0] = '\0';
  const int n = std::snprintf(file->path, sizeof file->path, "%s", path);
  const int m =
      std::snprintf(file->temporary, sizeof file->temporary, "%s.%lu.tmp", path, host_process_id());
  if (n < 0 || m < 0 || static_cast<std::size_t>(m) >= sizeof file->temporary) {
    file->failed = true;
    (void)std::snprintf(file->reason, sizeof file->reason, "cannot write %s: its name is too long",
                        path);
    return false;
  }
  // A temporary file that a run killed outright left behind is its own.
  (void)host_remove(file->temporary);
  if (!host_create_new(&file->file, file->temporary)) {
    fail(file, "write", file->path);
    return false;
  }
  file->open = true;
  return true;
}

byte_sink_t whole_file_sink(whole_file_t* file) { return {take, file}; }

bool whole_file_finish(whole_file_t* file) {
  drain(file);
  if (!file->failed && !host_sync(&file->file)) fail(file, "save", file->temporary);
  if (file->open) {
    if (!host_close(&file->file)) fail(file, "close", file->temporary);
    file->open = false;
  }
  if (!file->failed && !host_rename_over(file->temporary, file->path))
    fail(file, "put in place", file->path);
  if (!file->failed && !host_sync_folder(file->path)) fail(file, "save the folder of", file->path);
  if (file->failed) (void)host_remove(file->temporary);
  return !file->failed;
}

void whole_file_abandon(whole_file_t* file) {
  if (file->open) (void)host_close(&file->file);
  file->open = false;
  (void)host_remove(file->temporary);
}
