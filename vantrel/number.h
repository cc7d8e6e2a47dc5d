// Numbers in the dialogue's text: a typed number read exactly as the C
// library's strtod reads it, and a value printed exactly as printf's "%.2f"
// prints it, each without the C library's general machinery where that is
// provably the same.
//
// Assumptions: the numeric locale is "C" (the test driver sets it at start).
#ifndef VANTREL_NUMBER_H
#define VANTREL_NUMBER_H

#include <cstddef>

// Converts the number at the start of text, as strtod(text, &stop) does, and
// returns stop: text itself when nothing could be converted. text must end
// in a terminating zero at end (it may hold zero bytes before that).
const char* parse_number(const char* text, const char* end, double* value);

// The longest two-decimal text of a double: a sign, 309 integer digits, the
// point and two decimals.
constexpr std::size_t FIXED2_TEXT_MAX = 1 + 309 + 1 + 2;

// Writes the value as printf's "%.2f" does, without a terminating zero,
// into text (FIXED2_TEXT_MAX characters) and returns its length.
std::size_t format_fixed2(char* text, double value);

// The longest shortest round-trip text of a double: "-2.2250738585072014e-308".
constexpr std::size_t SHORTEST_TEXT_MAX = 24;

// Writes the shortest text that reads back to the same double (0.14, 300,
// 1e-300), as std::to_chars does without a precision, without a
// terminating zero, into text (SHORTEST_TEXT_MAX characters), and returns
// its length.
std::size_t format_shortest(char* text, double value);

#endif  // VANTREL_NUMBER_H
