// A file written whole through its temporary file: the bytes read back as
// they were given, in pieces that cross the buffer's edge or outgrow it; an
// old file replaced by them; a write given up, or refused at its start or
// at its finish, leaving what was at the path as it was and no temporary
// file, with the reason the refusal names.
#include "vantrel/whole_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/replaced_path.h"
#include "vantrel/host.h"

namespace {

constexpr std::size_t BUFFER = sizeof(whole_file_t::buffer);

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The file holds the bytes, or where it first differs from them (the
// bytes themselves are too many to show).
testing::AssertionResult holds(const std::string& path, const std::string& bytes) {
  const std::string found = read_whole_file(path);
  std::size_t at = 0;
  while (at < found.size() && at < bytes.size() && found[at] == bytes[at]) at++;
  if (at == found.size() && at == bytes.size()) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << path << " holds " << found.size() << " bytes, of " << bytes.size()
         << " written; the first that differs is at " << at;
}

bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// Bytes that no shift, repeat or lost piece leaves equal: every byte value,
// NUL and CR LF among them, at a period prime to the buffer's size.
std::string bytes_of(std::size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; i++)
    bytes[i] = static_cast<char>((i * 131 + i / 251 + seed) % 256);
  return bytes;
}

// The bytes handed to the file's sink in pieces of the sizes given, in
// turn, the last size repeated until all are written.
void write_in_pieces(whole_file_t* file, const std::string& bytes,
                     const std::vector<std::size_t>& pieces) {
  const byte_sink_t sink = whole_file_sink(file);
  std::size_t at = 0;
  for (std::size_t i = 0; at < bytes.size(); i++) {
    const std::size_t piece = pieces[i < pieces.size() ? i : pieces.size() - 1];
    const std::size_t length = piece < bytes.size() - at ? piece : bytes.size() - at;
    sink.write(sink.context, bytes.data() + at, length);
    at += length;
  }
}

// A file being written is some 80 KiB: off the test's stack.
std::unique_ptr<whole_file_t> new_file() { return std::make_unique<whole_file_t>(); }

TEST(WholeFile, ANewFileIsReadBackAsWrittenAndNoTemporaryFileIsLeft) {
  const struct {
    const char* name;
    std::size_t length;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {"empty", 0, {1}},
      {"one byte", 1, {1}},
      {"the buffer exactly, in one piece", BUFFER, {BUFFER}},
      {"a byte past the buffer, in one piece", BUFFER + 1, {BUFFER + 1}},
      {"three buffers and more, in one piece", 3 * BUFFER + 17, {3 * BUFFER + 17}},
      {"pieces that end across the buffer's edge", 2 * BUFFER + 5, {4093}},
      {"the buffer less a byte, then pieces past it", 3 * BUFFER, {BUFFER - 1, 2, BUFFER}},
      {"a byte at a time past the buffer", BUFFER + 3, {1}},
  };
  const replaced_path path("whole_file_test_new.csv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path.remove_all();
    const std::string bytes = bytes_of(c.length, 7);
    const auto file = new_file();
    ASSERT_TRUE(whole_file_start(file.get(), path.c_str())) << file->reason;
    write_in_pieces(file.get(), bytes, c.pieces);
    ASSERT_TRUE(whole_file_finish(file.get())) << file->reason;
    EXPECT_TRUE(holds(path.path, bytes));
    EXPECT_FALSE(exists(path.temporary)) << path.temporary;
  }
}

TEST(WholeFile, AnOldFileIsReplacedByTheNewBytesAlone) {
  const struct {
    const char* name;
    std::size_t old_length, new_length;
  } cases[] = {
      // A new file shorter than the old: none of the old one's end stays.
      {"three buffers by ten bytes", 3 * BUFFER, 10},
      {"ten bytes by three buffers", 10, 3 * BUFFER + 1},
      {"a buffer by an empty file", BUFFER, 0},
  };
  const replaced_path path("whole_file_test_old.csv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path.path, bytes_of(c.old_length, 1));
    const std::string bytes = bytes_of(c.new_length, 2);
    const auto file = new_file();
    ASSERT_TRUE(whole_file_start(file.get(), path.c_str())) << file->reason;
    write_in_pieces(file.get(), bytes, {1000});
    EXPECT_TRUE(holds(path.path, bytes_of(c.old_length, 1))) << "the old file until finish";
    ASSERT_TRUE(whole_file_finish(file.get())) << file->reason;
    EXPECT_TRUE(holds(path.path, bytes));
    EXPECT_FALSE(exists(path.temporary)) << path.temporary;
  }
}

TEST(WholeFile, AnAbandonedWriteLeavesWhatWasThereAndNoTemporaryFile) {
  const struct {
    const char* name;
    bool old_file;
    std::size_t written;  // bytes handed over before the write is given up
  } cases[] = {
      {"an old file, nothing written", true, 0},
      {"an old file, more than a buffer written", true, 2 * BUFFER + 3},
      {"no old file, more than a buffer written", false, 2 * BUFFER + 3},
  };
  const replaced_path path("whole_file_test_abandoned.csv");
  const std::string old_bytes = "the quality system's last results\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path.remove_all();
    if (c.old_file) write_file(path.path, old_bytes);
    const auto file = new_file();
    ASSERT_TRUE(whole_file_start(file.get(), path.c_str())) << file->reason;
    write_in_pieces(file.get(), bytes_of(c.written, 3), {4096});
    whole_file_abandon(file.get());
    if (c.old_file)
      EXPECT_EQ(read_whole_file(path.path), old_bytes);
    else
      EXPECT_FALSE(exists(path.path)) << path.path;
    EXPECT_FALSE(exists(path.temporary)) << path.temporary;
  }
}

TEST(WholeFile, APathWhoseFolderIsMissingIsRefusedAtStart) {
  const replaced_path folder("whole_file_test_no_folder");
  const std::string path = folder.path + "/units.csv";
  const auto file = new_file();
  EXPECT_FALSE(whole_file_start(file.get(), path.c_str()));
  EXPECT_STREQ(file->reason, ("cannot write " + path + ": No such file or directory").c_str());
  EXPECT_FALSE(exists(folder.path)) << "no folder made";
}

TEST(WholeFile, AFolderAtThePathIsRefusedAtFinishAndLeftAsItWas) {
  // The temporary file beside it is made and written; only the rename over
  // the folder fails.
  const replaced_path path("whole_file_test_folder.csv");
  ASSERT_TRUE(std::filesystem::create_directory(path.path));
  const std::string inside = path.path + "/kept.txt";
  write_file(inside, "kept\r\n");
  const auto file = new_file();
  ASSERT_TRUE(whole_file_start(file.get(), path.c_str())) << file->reason;
  write_in_pieces(file.get(), bytes_of(BUFFER + 1, 4), {BUFFER + 1});
  EXPECT_FALSE(whole_file_finish(file.get()));
  const std::string start = "cannot put in place " + path.path + ": ";
  EXPECT_EQ(std::string(file->reason).compare(0, start.size(), start), 0) << file->reason;
  EXPECT_GT(std::strlen(file->reason), start.size()) << "the system's reason follows";
  EXPECT_FALSE(exists(path.temporary)) << path.temporary;
  EXPECT_TRUE(std::filesystem::is_directory(path.path));
  EXPECT_EQ(read_whole_file(inside), "kept\r\n");
  std::error_code ignored;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.path, ignored),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing added to the folder";
}

}  // namespace
