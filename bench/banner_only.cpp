// Start-up baseline: a C++ program that prints the program's banner and
// ends, against which a run that quits at the first prompt is timed.
#include <cstdio>

int main() {
  std::puts(
      "************************************************************\n"
      "*                                                          *\n"
      "* Heat Exchanger Airflow Pressure Drop Calculation Program *\n"
      "*                                                          *\n"
      "* Developed by @mellow_quintex                             *\n"
      "* Participation by @tovrinde                               *\n"
      "*                                                          *\n"
      "*                                                          *\n"
      "************************************************************\n");
  return 0;
}
