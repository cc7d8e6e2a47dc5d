// The bench's key file: made owner-only and read back, refused when a file
// is there, moved forward by HMACs worked out here through the library
// (which crypto_test holds to RFC 4231), replaced whole, refused when
// others may read it or it is not a key file, and its register line.
//
// On Windows (run under Wine) a file is opened up to others through its
// access list. Wine keeps no access list of its own: it shows one made
// from the file's Unix mode (the account's entry from the owner's bits,
// Everyone's from the others', Local System's always, nothing for the
// group), and turns an access list that is set into such a mode. So what
// Wine can show is a file that Everyone may read, or that has no access
// list (which Wine turns into mode 0777, and shows as Everyone's); a list
// that lets a group in shows as the account's alone, and the case that
// holds it is skipped there.
#include "vantrel/bench_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/replaced_path.h"
#include "vantrel/host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool exists(const std::string& path) { return std::ifstream(path).good(); }

std::string hex_text(const unsigned char* bytes, std::size_t length) {
  char hex[2 * SHA256_SIZE + 1];
  hex_of(bytes, length, hex);
  return hex;
}

// A new key of the bench BENCH-3 on the day, at the path; fails the case
// when it cannot be made.
bench_key_t created(const replaced_path& path, const char* day) {
  bench_key_t key{};
  bench_key_reason_t reason = "";
  EXPECT_TRUE(bench_key_create(path.c_str(), "BENCH-3", day, &key, &reason)) << reason;
  return key;
}

// The file at path written with the bytes, owner-only as a key file is,
// through the same host calls, so that only its bytes are at fault.
void write_owner_only(const replaced_path& path, const std::string& bytes) {
  path.remove_all();
  host_file_t file{};
  ASSERT_TRUE(host_create_owner_only(&file, path.c_str()));
  std::size_t written = 0;
  EXPECT_TRUE(host_append(&file, 0, bytes.data(), bytes.size(), &written));
  EXPECT_TRUE(host_close(&file));
}

// The text of a key file as the header describes it, from its values.
std::string key_file_of(const std::string& bench, const std::string& key_id, const std::string& day,
                        const std::string& key_hex) {
  return "heat_exchander_airflow_pressure_drop bench key\r\nbench=" + bench +
         "\r\nkey_id=" + key_id + "\r\nday=" + day + "\r\nkey=" + key_hex + "\r\n";
}

TEST(BenchKey, CreatedOwnerOnlyThenReadBack) {
  const replaced_path path("bench_key_test_created.key");
#ifndef _WIN32
  // The mode is the owner's alone whatever the umask lets through.
  const mode_t umask_before = umask(0277);
#endif
  const bench_key_t key = created(path, "2026-12-31");
#ifndef _WIN32
  (void)umask(umask_before);
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);
#endif
  char digest[SHA256_HEX_SIZE];
  sha256_of(key.key, SHA256_SIZE, digest);
  EXPECT_EQ(std::string(key.key_id), std::string(digest, 16)) << "the SHA-256 of the first key";
  EXPECT_STREQ(key.bench, "BENCH-3");
  EXPECT_STREQ(key.day, "2026-12-31");
  EXPECT_EQ(read_whole_file(path.path),
            key_file_of("BENCH-3", key.key_id, "2026-12-31", hex_text(key.key, SHA256_SIZE)));

  bench_key_t back{};
  bench_key_reason_t reason = "";
  ASSERT_EQ(bench_key_read(path.c_str(), &back, &reason), KEY_FOUND) << reason;
  EXPECT_STREQ(back.bench, key.bench);
  EXPECT_STREQ(back.key_id, key.key_id);
  EXPECT_STREQ(back.day, key.day);
  EXPECT_EQ(hex_text(back.key, SHA256_SIZE), hex_text(key.key, SHA256_SIZE));

  // A second key is drawn afresh.
  const replaced_path other("bench_key_test_other.key");
  const bench_key_t second = created(other, "2026-12-31");
  EXPECT_NE(hex_text(second.key, SHA256_SIZE), hex_text(key.key, SHA256_SIZE));
}

TEST(BenchKey, CreateIsRefusedWhereAFileIsThere) {
  const replaced_path path("bench_key_test_there.key");
  const std::string before = "a file that is there\r\n";
  std::ofstream(path.path, std::ios::binary) << before;
  bench_key_t key{};
  bench_key_reason_t reason = "";
  EXPECT_FALSE(bench_key_create(path.c_str(), "BENCH-3", "2026-12-31", &key, &reason));
  EXPECT_NE(std::strstr(reason, "bench_key_test_there.key: cannot be created: "), nullptr)
      << reason;
  EXPECT_EQ(read_whole_file(path.path), before) << "left as it was";
}

TEST(BenchKey, AMissingFileIsMissingAndAMissingFolderRefused) {
  bench_key_t key{};
  bench_key_reason_t reason = "";
  EXPECT_EQ(bench_key_read("bench_key_test_missing.key", &key, &reason), KEY_MISSING);
  EXPECT_EQ(bench_key_read("bench_key_test_no_folder/bench.key", &key, &reason), KEY_REFUSED);
  EXPECT_NE(std::strstr(reason, "bench_key_test_no_folder/bench.key: cannot be read: "), nullptr)
      << reason;
}

// The key of the day after the key's, by the rule of the header, worked
// out here through the library's HMAC.
void next_day(unsigned char (&key)[SHA256_SIZE]) {
  const crypto_piece_t piece = {"next day", 8};
  unsigned char next[SHA256_SIZE];
  hmac_sha256_pieces(key, SHA256_SIZE, &piece, 1, next);
  std::memcpy(key, next, SHA256_SIZE);
}

TEST(BenchKey, ForwardIsOneHmacPerDay) {
  const struct {
    const char* from;
    const char* to;
  } months[] = {{"2026-01-01", "2026-01-31"}, {"2026-12-17", "2027-01-16"}};
  for (const auto& month : months) {
    const replaced_path path("bench_key_test_forward.key");
    bench_key_t key = created(path, month.from);
    const std::string key_id = key.key_id;
    unsigned char expected[SHA256_SIZE];
    std::memcpy(expected, key.key, SHA256_SIZE);
    for (int day = 0; day < 30; day++) next_day(expected);
    bench_key_forward(&key, month.to);
    EXPECT_EQ(hex_text(key.key, SHA256_SIZE), hex_text(expected, SHA256_SIZE))
        << "30 HMACs from " << month.from;
    EXPECT_STREQ(key.day, month.to);
    EXPECT_EQ(key.key_id, key_id) << "the id stays the first day's";
  }
}

TEST(BenchKey, AKeyAtOrPastTheDayIsLeftAsItIs) {
  const replaced_path path("bench_key_test_past.key");
  const bench_key_t made = created(path, "2026-06-15");
  for (const char* day : {"2026-06-15", "2026-06-14", "2025-12-31"}) {
    bench_key_t key = made;
    bench_key_forward(&key, day);
    EXPECT_EQ(hex_text(key.key, SHA256_SIZE), hex_text(made.key, SHA256_SIZE)) << day;
    EXPECT_STREQ(key.day, "2026-06-15") << day;
  }
}

TEST(BenchKey, ReplaceLeavesTheNewKeyAloneInTheFile) {
  const replaced_path path("bench_key_test_replaced.key");
  const bench_key_t old_key = created(path, "2026-03-01");
  bench_key_t key = old_key;
  bench_key_forward(&key, "2026-03-02");
  bench_key_reason_t reason = "";
  ASSERT_TRUE(bench_key_replace(path.c_str(), key, &reason)) << reason;

  bench_key_t back{};
  ASSERT_EQ(bench_key_read(path.c_str(), &back, &reason), KEY_FOUND) << reason;
  EXPECT_EQ(hex_text(back.key, SHA256_SIZE), hex_text(key.key, SHA256_SIZE));
  EXPECT_STREQ(back.day, "2026-03-02");
  EXPECT_STREQ(back.key_id, old_key.key_id);
  EXPECT_FALSE(exists(path.temporary)) << path.temporary;
  const std::string bytes = read_whole_file(path.path);
  const std::string old_hex = hex_text(old_key.key, SHA256_SIZE);
  const std::string old_raw(reinterpret_cast<const char*>(old_key.key), SHA256_SIZE);
  EXPECT_EQ(bytes.find(old_hex), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find(old_raw), std::string::npos) << bytes;
#ifndef _WIN32
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);
#endif
}

TEST(BenchKey, AReplaceThatFailsLeavesNoTemporaryFile) {
  // A folder where the key file should be: the temporary file is made and
  // written beside it, and cannot be renamed over it.
  const replaced_path path("bench_key_test_folder.key");
  std::filesystem::create_directory(path.path);
  bench_key_t key{};
  std::memcpy(key.bench, "BENCH-3", sizeof "BENCH-3");
  std::memcpy(key.key_id, "0123456789abcdef", KEY_ID_SIZE);
  std::memcpy(key.day, "2026-03-02", DAY_TEXT_SIZE);
  bench_key_reason_t reason = "";
  EXPECT_FALSE(bench_key_replace(path.c_str(), key, &reason));
  EXPECT_NE(std::strstr(reason, "bench_key_test_folder.key: not replaced: "), nullptr) << reason;
  EXPECT_FALSE(exists(path.temporary)) << path.temporary;
  EXPECT_TRUE(std::filesystem::is_directory(path.path));
  std::filesystem::remove(path.path);
}

#ifdef _WIN32
// Sets the file's access list to one that lets the account in and the
// other account (a well-known SID), or to none at all when none.
bool open_up(const std::string& path, WELL_KNOWN_SID_TYPE other, bool none) {
  HANDLE token = nullptr;
  alignas(TOKEN_USER) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return false;
  const BOOL read = GetTokenInformation(token, TokenUser, user, sizeof user, &size);
  (void)CloseHandle(token);
  alignas(SID) unsigned char other_sid[SECURITY_MAX_SID_SIZE];
  DWORD other_size = sizeof other_sid;
  alignas(ACL) unsigned char list[512];
  auto* acl = reinterpret_cast<ACL*>(list);
  SECURITY_DESCRIPTOR descriptor{};
  if (read == 0 || CreateWellKnownSid(other, nullptr, other_sid, &other_size) == 0 ||
      InitializeAcl(acl, sizeof list, ACL_REVISION) == 0 ||
      AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS,
                          reinterpret_cast<TOKEN_USER*>(user)->User.Sid) == 0 ||
      AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, other_sid) == 0 ||
      InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) == 0 ||
      SetSecurityDescriptorDacl(&descriptor, TRUE, none ? nullptr : acl, FALSE) == 0)
    return false;
  const HANDLE file = CreateFileA(path.c_str(), READ_CONTROL | WRITE_DAC,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL set = SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, &descriptor);
  return CloseHandle(file) != 0 && set != 0;
}

// True under Wine, which shows no access list of its own.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

TEST(BenchKey, AFileOthersMayReadIsRefused) {
  const replaced_path path("bench_key_test_open.key");
#ifdef _WIN32
  const struct {
    const char* name;
    WELL_KNOWN_SID_TYPE other;
    bool none;
    const char* why;
    const char* why_under_wine;  // nullptr: Wine cannot show it
  } cases[] = {
      {"Everyone may read it", WinWorldSid, false, "lets another account (S-1-1-0) in",
       "lets another account (S-1-1-0) in"},
      // Wine turns no list into mode 0777, which it shows as Everyone's.
      {"no access list", WinWorldSid, true, "it has no access list",
       "lets another account (S-1-1-0) in"},
      {"the Users group may read it", WinBuiltinUsersSid, false,
       "lets another account (S-1-5-32-545) in", nullptr},
  };
  const bool wine = under_wine();
  for (const auto& c : cases) {
    const char* why = wine ? c.why_under_wine : c.why;
    if (why == nullptr) {
      std::printf("Not shown under Wine, which shows no group's entry: %s\n", c.name);
      continue;
    }
    SCOPED_TRACE(c.name);
    (void)created(path, "2026-12-31");
    ASSERT_TRUE(open_up(path.path, c.other, c.none));
    bench_key_t key{};
    bench_key_reason_t reason = "";
    EXPECT_EQ(bench_key_read(path.c_str(), &key, &reason), KEY_REFUSED);
    EXPECT_NE(std::strstr(reason, why), nullptr) << reason;
    path.remove_all();
  }
#else
  for (const mode_t mode : {0644, 0640, 0604, 0620, 0602, 0610, 0601}) {
    (void)created(path, "2026-12-31");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    bench_key_t key{};
    bench_key_reason_t reason = "";
    EXPECT_EQ(bench_key_read(path.c_str(), &key, &reason), KEY_REFUSED) << std::oct << mode;
    char expected[64];
    (void)std::snprintf(expected, sizeof expected, "others may read or write it (mode %04o",
                        static_cast<unsigned>(mode));
    EXPECT_NE(std::strstr(reason, expected), nullptr) << reason;
    path.remove_all();
  }
  // Another user's file, though only its owner may read it.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  (void)created(path, "2026-12-31");
  ASSERT_EQ(chown(path.c_str(), 1, static_cast<gid_t>(-1)), 0);
  bench_key_t key{};
  bench_key_reason_t reason = "";
  EXPECT_EQ(bench_key_read(path.c_str(), &key, &reason), KEY_REFUSED);
  EXPECT_NE(std::strstr(reason, "it belongs to user 1, not to this program's user 0"), nullptr)
      << reason;
#endif
}

TEST(BenchKey, WhatIsNotAKeyFileIsRefused) {
  const std::string key_id = "0123456789abcdef";
  const std::string key = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
  const std::string good = key_file_of("BENCH-3", key_id, "2026-12-31", key);
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"the key file itself", good, nullptr},
      {"empty", "", "(line 1)"},
      {"another first line", "heat_exchanger bench key" + good.substr(good.find("\r\n")),
       "(line 1)"},
      {"LF line ends", "heat_exchander_airflow_pressure_drop bench key\nbench=BENCH-3\n",
       "(line 1)"},
      {"a bench name the name rule refuses", key_file_of("-BENCH", key_id, "2026-12-31", key),
       "line 2 is not bench="},
      {"a key id of 15 digits", key_file_of("BENCH-3", key_id.substr(1), "2026-12-31", key),
       "line 3 is not key_id="},
      {"a key id in capitals", key_file_of("BENCH-3", "0123456789ABCDEF", "2026-12-31", key),
       "line 3 is not key_id="},
      {"a day that is no date", key_file_of("BENCH-3", key_id, "2026-02-29", key),
       "line 4 is not day="},
      {"a key of 63 digits", key_file_of("BENCH-3", key_id, "2026-12-31", key.substr(1)),
       "line 5 is not key="},
      {"the last line end missing", good.substr(0, good.size() - 2), "line 5 is not key="},
      {"a line more", good + "more=1\r\n", "it goes on after its fifth line"},
      {"longer than a key file", good + std::string(300, ' '), "longer than a key file can be"},
  };
  const replaced_path path("bench_key_test_malformed.key");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_owner_only(path, c.text);
    bench_key_t read{};
    bench_key_reason_t reason = "";
    const bench_key_found_t found = bench_key_read(path.c_str(), &read, &reason);
    if (c.why == nullptr) {
      EXPECT_EQ(found, KEY_FOUND) << reason;
      EXPECT_EQ(hex_text(read.key, SHA256_SIZE), key);
      continue;
    }
    EXPECT_EQ(found, KEY_REFUSED);
    EXPECT_NE(std::strstr(reason, "bench_key_test_malformed.key: not a bench key file"), nullptr)
        << reason;
    EXPECT_NE(std::strstr(reason, c.why), nullptr) << reason;
  }
}

TEST(BenchKey, RegisterLine) {
  bench_key_t key{};
  std::memcpy(key.bench, "BENCH 3/B", sizeof "BENCH 3/B");
  std::memcpy(key.key_id, "0123456789abcdef", KEY_ID_SIZE);
  std::memcpy(key.day, "2026-12-31", DAY_TEXT_SIZE);
  for (std::size_t i = 0; i < SHA256_SIZE; i++)
    key.key[i] = static_cast<unsigned char>(i % 16 * 17);
  char line[KEY_REGISTER_LINE_SIZE];
  bench_key_register_line(key, line);
  EXPECT_STREQ(line,
               "BENCH 3/B,0123456789abcdef,2026-12-31,"
               "00112233445566778899aabbccddeeff0011223344556677"
               "8899aabbccddeeff,");
  const auto commas = [](const char* text) {
    return std::count(text, text + std::strlen(text), ',');
  };
  EXPECT_EQ(commas(line), commas(KEY_REGISTER_HEADER)) << "a field for each of the header's";
}

}  // namespace
