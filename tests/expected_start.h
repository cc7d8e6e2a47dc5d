// What the program shows from its start up to the first prompt's "> " marker,
// as the tests that run it expect it: the banner, the unit menu and the
// first question. Typed here and taken from the manuals' copy, not from the
// program, so that a change to the program's text fails the tests.
#ifndef TESTS_EXPECTED_START_H
#define TESTS_EXPECTED_START_H

#include <cstddef>
#include <iterator>
#include <string>

#include "tests/manual_catalogue.h"

inline std::string expected_start() {
  std::string start =
      "************************************************************\n"
      "*                                                          *\n"
      "* Heat Exchanger Airflow Pressure Drop Calculation Program *\n"
      "*                                                          *\n"
      "* Developed by @mellow_quintex                             *\n"
      "* Participation by @tovrinde                               *\n"
      "*                                                          *\n"
      "*                                                          *\n"
      "************************************************************\n"
      "\n";
  for (std::size_t u = 0; u < std::size(manual::expected_units); u++)
    start += std::to_string(u + 1) + ". " + manual::expected_units[u].description + "\n";
  return start + "\nEnter the heat exchanger number (or 'q' to quit):\n";
}

#endif  // TESTS_EXPECTED_START_H
