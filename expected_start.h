// What the program shows from its start up to the first prompt's "> " marker,
// as the tests that run it expect it: the banner, the unit menu and the
// first question. Typed here, not taken from the program, so that a change
// to the program's text fails the tests.
#ifndef EXPECTED_START_H
#define EXPECTED_START_H

constexpr char EXPECTED_START[] =
    "************************************************************\n"
    "*                                                          *\n"
    "* Heat Exchanger Airflow Pressure Drop Calculation Program *\n"
    "*                                                          *\n"
    "* Developed by @mellow_quintex                             *\n"
    "* Participation by @tovrinde                               *\n"
    "*                                                          *\n"
    "*                                                          *\n"
    "************************************************************\n"
    "\n"
    "1. Honeywell Heat Exchanger CMM 21-50-14\n"
    "2. Honeywell Ram Heat Exchanger CMM 21-52-80\n"
    "3. Honeywell NGS Heat Exchanger CMM 47-32-06\n"
    "4. Honeywell NGS Regen Heat Exchanger CMM 47-32-14\n"
    "5. Liebherr Reheater CMM 21-53-89\n"
    "6. Liebherr Condenser CMM 21-53-88\n"
    "\n"
    "Enter the heat exchanger number (or 'q' to quit):\n";

#endif  // EXPECTED_START_H
