// Replays inputs through the fuzz target without libFuzzer: each file named
// on the command line is read whole and passed to LLVMFuzzerTestOneInput
// once (after LLVMFuzzerInitialize, as libFuzzer calls it), so the fuzz rules run in the ordinary
// build and test run on the recorded dialogues and on saved findings.
//
// Assumes the target reports a broken rule by aborting; the abort handler
// names the file that was being replayed. Files over INPUT_SIZE_MAX bytes
// are refused: nothing the harness checks needs more.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

constexpr std::size_t INPUT_SIZE_MAX = 64U << 20;
constexpr std::size_t CHUNK_SIZE = 64U << 10;

const char* replaying = nullptr;  // the file being replayed, for the abort handler

// Writes a text to standard error from a signal handler.
void write_error(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

// Names the file that broke a rule, then lets the abort end the process.
extern "C" void on_abort(int signal_number) {
  write_error("dialogue_fuzz_replay: rule broken on ");
  write_error(replaying != nullptr ? replaying : "(no file)");
  write_error("\n");
  (void)std::signal(signal_number, SIG_DFL);
  (void)std::raise(signal_number);
}

// Reads the whole file into bytes; false, with a message, when it cannot.
bool read_input(const char* path, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    (void)std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return false;
  }
  bytes->clear();
  while (bytes->size() <= INPUT_SIZE_MAX) {
    const std::size_t used = bytes->size();
    bytes->resize(used + CHUNK_SIZE);
    const std::size_t got = std::fread(bytes->data() + used, 1, CHUNK_SIZE, file);
    bytes->resize(used + got);
    if (got < CHUNK_SIZE) break;
  }
  const bool failed = std::ferror(file) != 0;
  const bool too_large = bytes->size() > INPUT_SIZE_MAX;
  (void)std::fclose(file);
  if (failed) (void)std::fprintf(stderr, "%s: read error\n", path);
  if (too_large) (void)std::fprintf(stderr, "%s: larger than %zu bytes\n", path, INPUT_SIZE_MAX);
  return !failed && !too_large;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    (void)std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  if (std::signal(SIGABRT, on_abort) == SIG_ERR) {
    std::perror("signal");
    return 2;
  }
  if (LLVMFuzzerInitialize(&argc, &argv) != 0) return 2;
  int unreadable = 0;
  std::vector<uint8_t> bytes;
  for (int i = 1; i < argc; i++) {
    if (!read_input(argv[i], &bytes)) {
      unreadable++;
      continue;
    }
    replaying = argv[i];
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    std::printf("%s: every rule holds (%zu bytes)\n", argv[i], bytes.size());
  }
  return unreadable == 0 ? 0 : 1;
}
