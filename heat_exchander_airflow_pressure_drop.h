// The program as the tools and tests reach it without starting it as a
// process of its own: its catalogue index, and its whole run. They link the
// program's library build, which is the root source without main.
#ifndef HEAT_EXCHANDER_AIRFLOW_PRESSURE_DROP_H
#define HEAT_EXCHANDER_AIRFLOW_PRESSURE_DROP_H

#include "vantrel/command_line.h"
#include "vantrel/vantrel.h"

// The catalogue index the program is built with, in menu order.
extern const catalogue_index_t program_catalogue;

// The program's VERSION: the project version, and in a build from a git
// checkout "+" and the commit ("1.1.0+e163983", "-dirty" for a changed
// tree). With the catalogue's digest it names what judged a unit.
extern const char program_version[];

// The program's options and the forms they may be given in, from which its
// command line is read and its --help written.
const command_table_t& program_command_table();

// Runs the program as main does, on the standard input and output it finds,
// and returns its exit status.
int run_program(int argc, char** argv);

#endif  // HEAT_EXCHANDER_AIRFLOW_PRESSURE_DROP_H
