// The catalogue index exactly as the program is built with it, for the
// tools and tests that need the whole catalogue or the whole dialogue in
// process: the root source is compiled in with its entry renamed, so the
// index is the program's own and not a copy.
#ifndef VANTREL_PROGRAM_INDEX_H
#define VANTREL_PROGRAM_INDEX_H

#define main heat_exchander_airflow_pressure_drop_main
#include "heat_exchander_airflow_pressure_drop.cpp"  // NOLINT(bugprone-suspicious-include)
#undef main

#include "vantrel/catalogue_walk.h"

#endif  // VANTREL_PROGRAM_INDEX_H
