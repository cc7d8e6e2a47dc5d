// Output tests: what the dialogue's output buffer hands to standard output,
// and when. Standard output is swapped for a memory stream (POSIX), as the
// fuzz harness does, so the test sees exactly what stdio was given.
#include "vantrel/output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Runs write with standard output captured; returns what reached it and,
// through before_flush, how much had reached it before the final flush.
std::string captured(const std::function<void()>& write, long* before_flush = nullptr) {
  (void)std::fflush(stdout);
  char* text = nullptr;
  std::size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  if (stream == nullptr) {
    ADD_FAILURE() << "no memory stream";
    return "";
  }
  FILE* const saved = stdout;
  stdout = stream;
  write();
  if (before_flush != nullptr) *before_flush = std::ftell(stream);
  output_flush();
  stdout = saved;
  (void)std::fclose(stream);
  std::string result(text, size);
  std::free(text);
  return result;
}

TEST(Output, NothingIsHandedOverBeforeTheFlush) {
  long before_flush = -1;
  const std::string text = captured(
      [] {
        output_literal("Airflow: ");
        output_fixed2(100.0);
        output_text(" LB/MIN");
        output_line("");
        output_bytes("> ", 2);
      },
      &before_flush);
  EXPECT_EQ(before_flush, 0);
  EXPECT_EQ(text, "Airflow: 100.00 LB/MIN\n> ");
}

// More between two flushes than the buffer holds: in many small pieces that
// cross its end, and in one piece larger than the whole buffer.
TEST(Output, LongerStretchesArriveWholeAndInOrder) {
  std::string want;
  const std::string text = captured([&want] {
    for (int i = 0; i < 3000; i++) {
      const std::string piece = std::to_string(i) + ",";
      output_text(piece.c_str());
      want += piece;
    }
    const std::string large(3 * output_detail::BUFFER_SIZE + 7, 'x');
    output_bytes(large.data(), large.size());
    want += large;
    output_literal("end\n");
    want += "end\n";
  });
  EXPECT_EQ(text.size(), want.size());
  EXPECT_TRUE(text == want);
}

// Menu lines are numbered with one, two or three digits, as printf's "%d. "
// numbers them; the catalogue's menus are short, so only a menu beyond nine
// lines would show a fault here.
TEST(Output, MenuLinesAreNumberedWithEveryDigit) {
  const struct {
    uint8_t position;
    const char* line;
  } cases[] = {{1, "1. Text\n"},     {9, "9. Text\n"},     {10, "10. Text\n"},
               {99, "99. Text\n"},   {100, "100. Text\n"}, {109, "109. Text\n"},
               {200, "200. Text\n"}, {255, "255. Text\n"}};
  for (const auto& c : cases)
    EXPECT_EQ(captured([&c] { output_menu_line(c.position, "Text"); }), c.line);
}

}  // namespace
