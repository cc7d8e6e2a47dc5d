// Number tests: the dialogue's own conversions held against the C library's,
// which define what the dialogue reads and prints: strtod for a typed
// number (value bits and end position), printf's "%.2f" for a value.
#include "vantrel/number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <limits>
#include <string>
#include <vector>

#include "vantrel/bits.h"

namespace {

std::string fixed2(double value) {
  char text[FIXED2_TEXT_MAX];
  return std::string(text, format_fixed2(text, value));
}

std::string printf_fixed2(double value) {
  char text[FIXED2_TEXT_MAX + 1];
  const int n = std::snprintf(text, sizeof text, "%.2f", value);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string("snprintf failed");
}

// Every halfway point k + 0.005 (k in hundredths) from -1100 to 1100, which
// spans every value a summary prints, with its two neighbouring doubles:
// where rounding to two decimals can go either way.
TEST(FormatFixed2, EqualsPrintfAtEveryHalfwayPointAndItsNeighbours) {
  int differences = 0;
  for (long k = -110000; k < 110000; k++) {
    // A correctly rounded quotient: the double nearest to the decimal.
    const double halfway = static_cast<double>(10 * k + 5) / 1000.0;
    for (const double value :
         {std::nextafter(halfway, -HUGE_VAL), halfway, std::nextafter(halfway, HUGE_VAL)}) {
      if (fixed2(value) != printf_fixed2(value) && ++differences <= 10)
        ADD_FAILURE() << std::hexfloat << value << ": " << fixed2(value) << " against "
                      << printf_fixed2(value);
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(FormatFixed2, EqualsPrintfOnTiesTinyHugeAndSpecialValues) {
  const double values[] = {
      // Exact binary ties at the third decimal: round half to even.
      0.125, 0.375, 0.625, 0.875, 1.125, 2.5, 1000.125, -0.125, -0.375,
      // Tiny values, down to the smallest subnormal, and both zeros.
      0.0, -0.0, 0.005, -0.005, 0.0049999999999999992, 1e-10, -1e-10, DBL_MIN, 5e-324, -5e-324,
      // Large values, where every integer digit must be exact.
      65535.0, 65518.0, 1e15, 1e22, 1e23, 1.7976931348623157e308, -1.7976931348623157e308,
      9007199254740993.0, HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN()};
  for (const double value : values) EXPECT_EQ(fixed2(value), printf_fixed2(value)) << value;
}

// A not-a-number never reaches a summary (every value is range-checked,
// the limit is a positive number or -1), but its sign shows the one place
// where the Windows C library's printf and to_chars disagree.
TEST(FormatFixed2, NegativeNotANumber) {
  const double negative_nan = -std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(fixed2(negative_nan), "-nan");
#ifdef _WIN32
  EXPECT_EQ(printf_fixed2(negative_nan), "nan");
#else
  EXPECT_EQ(printf_fixed2(negative_nan), "-nan");
#endif
}

TEST(FormatFixed2, LongestValueFitsTheBuffer) {
  EXPECT_EQ(fixed2(-DBL_MAX).size(), FIXED2_TEXT_MAX);
}

// Holds parse_number against strtod on one text: the same value, bit for
// bit, and the same end position. Counts the differences it reports.
int differences = 0;
void expect_same_as_strtod(const std::string& text) {
  char* stop = nullptr;
  const double want = std::strtod(text.c_str(), &stop);
  double got = 0.0;
  const char* end = parse_number(text.c_str(), text.c_str() + text.size(), &got);
  if ((bits_of(want) != bits_of(got) || end != stop) && ++differences <= 10)
    ADD_FAILURE() << '"' << text << "\": " << got << " ending at " << end - text.c_str()
                  << ", strtod " << want << " ending at " << stop - text.c_str();
}

// A small deterministic generator, so that a failure repeats.
std::uint64_t state = 0x9e3779b97f4a7c15U;
std::uint64_t next_random() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

TEST(ParseNumber, EqualsStrtodOnHandPickedForms) {
  differences = 0;
  const char* texts[] = {
      // What the fast path takes.
      "1", "100", "0.01", "1013.25", "-1", "-.5", ".5", "1.", "1.e5", "1e5", "1E-5", "1e+5", "007",
      "65535", "65535.0", "65518", "1e5x", "1.5.5", "2 ", "3\t", "1e", "1e+", "1e-x",
      // What it leaves to strtod: zeros, white space, signs, hexadecimal,
      // words, and results that are not normal numbers.
      "0", "-0", "0.0", "00x10", "0x10", "0X1p3", "-0x1.8p1", " 5", "\t5", "+5", "+.5", "-", ".",
      "-.", "e5", "inf", "-inf", "infinity", "-Infinity", "nan", "-nan", "NaN(123)", "1e400",
      "-1e400", "1e-400", "4.9e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
      "1.7976931348623157e308", "1.7976931348623159e308",
      // Hard roundings: halfway between two doubles, and long digit strings.
      "9007199254740993", "9007199254740993.0000000000000000001", "0.1", "0.3",
      "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203124",
      "123456789012345678901234567890123456789012345678901234567890123",
      "0.000000000000000000000000000000000000000000000000000000000001", "", "x", ",5", "1,5"};
  for (const char* text : texts) expect_same_as_strtod(text);
  EXPECT_EQ(differences, 0);
}

// "nan(" with anything but letters, digits and '_' before its ")", or with
// no ")", is a number only up to its "nan", as C reads it, on every build
// (MinGW-w64's strtod alone would take the whole). A zero byte ends the
// text for strtod.
TEST(ParseNumber, NanEndsBeforeParenthesesThatHoldAnythingElse) {
  using namespace std::string_literals;
  differences = 0;
  const struct {
    std::string text;
    long end;
  } cases[] = {{"nan(a b)", 3},  {"nan(-)", 3},     {"nan(.)", 3},    {"nan(", 3},
               {"NaN(abc", 3},   {" -nan(1,5)", 5}, {"+nan(\t)", 4},  {"nan()", 5},
               {"nan(_1aZ)", 9}, {"nan(a)b", 6},    {"nan(a\0b)"s, 3}};
  for (const auto& c : cases) {
    double value = 0.0;
    const char* end = parse_number(c.text.c_str(), c.text.c_str() + c.text.size(), &value);
    EXPECT_EQ(end - c.text.c_str(), c.end) << '"' << c.text << '"';
    EXPECT_TRUE(std::isnan(value)) << c.text;
#ifndef _WIN32
    expect_same_as_strtod(c.text);
#endif
  }
  EXPECT_EQ(differences, 0);
}

// Random texts over the characters that matter to either conversion, and
// random decimals with up to 63 characters, as the line reader passes them.
TEST(ParseNumber, EqualsStrtodOnGeneratedTexts) {
  differences = 0;
  const char alphabet[] = "0123456789012345678901234567890123456789..--++eEeE xXpPinfatyINFATY\t,";
  for (int round = 0; round < 300000; round++) {
    std::string text;
    const std::size_t length = 1 + next_random() % 12;
    for (std::size_t i = 0; i < length; i++)
      text += alphabet[next_random() % (sizeof alphabet - 1)];
    expect_same_as_strtod(text);
  }
  for (int round = 0; round < 300000; round++) {
    std::string text = next_random() % 4 == 0 ? "-" : "";
    const std::size_t digits = 1 + next_random() % 25;
    const std::size_t point = next_random() % (digits + 1);
    for (std::size_t i = 0; i < digits; i++) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + next_random() % 10);
    }
    if (next_random() % 3 == 0) {
      text += "e" + std::to_string(static_cast<long>(next_random() % 700) - 350);
    }
    expect_same_as_strtod(text.substr(0, 63));
  }
  EXPECT_EQ(differences, 0);
}

// Every double's shortest text and its neighbours in the last digit: the
// decimals a person types are short, and these are the closest calls.
TEST(ParseNumber, EqualsStrtodNextToShortestTexts) {
  differences = 0;
  for (int round = 0; round < 100000; round++) {
    const double value = double_of(next_random());
    if (!std::isfinite(value)) continue;
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.17g", value);
    expect_same_as_strtod(text);
    (void)std::snprintf(text, sizeof text, "%.16g", value);
    expect_same_as_strtod(text);
    (void)std::snprintf(text, sizeof text, "%.3f", std::fmod(std::fabs(value), 2000.0));
    expect_same_as_strtod(text);
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace

namespace {

// The shortest text reads back to the same double, in the form the
// manuals print their figures (0.14, not 0.14000000000000001); the longest
// form of any double fits its buffer.
TEST(FormatShortest, ReadsBackToTheSameDoubleInTheManualsForm) {
  const struct {
    double value;
    const char* text;  // nullptr: any text that reads back
  } cases[] = {{0.14, "0.14"},
               {43.22, "43.22"},
               {2.6, "2.6"},
               {300.0, "300"},
               {1070.0, "1070"},
               {0.01, "0.01"},
               {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
               {1.0 / 3.0, nullptr},
               {1e-300, nullptr},
               {5e-324, nullptr},
               {1.7976931348623157e308, nullptr}};
  for (const auto& c : cases) {
    char text[SHORTEST_TEXT_MAX + 1];
    const std::size_t length = format_shortest(text, c.value);
    text[length] = '\0';
    EXPECT_EQ(std::strtod(text, nullptr), c.value) << text;
    if (c.text != nullptr) {
      EXPECT_STREQ(text, c.text);
    }
  }
}

}  // namespace
