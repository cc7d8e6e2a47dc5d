// The catalogue as a CSV file, and its digest: one record per anchor of
// every side, in menu order, after a header record. The same bytes go to
// the program's --catalogue output and to the catalogue sheet, and their
// SHA-256 is the catalogue's identity, which --version prints: it changes
// when any value, text or order of the file changes, and only then.
#ifndef VANTREL_CATALOGUE_CSV_H
#define VANTREL_CATALOGUE_CSV_H

#include <cstddef>

#include "vantrel/csv.h"
#include "vantrel/sha256.h"
#include "vantrel/vantrel.h"

// The header record: the columns, in order, and its CR LF.
constexpr char CATALOGUE_CSV_HEADER[] =
    "unit,part_number,side,pressure_unit,density_corrected,airflow_min_lb_min,"
    "airflow_max_lb_min,static_inlet_pressure_min,static_inlet_pressure_max,"
    "barometric_pressure_min_mbar,barometric_pressure_max_mbar,air_temperature_min_c,"
    "air_temperature_max_c,anchor,airflow_lb_min,max_pressure_drop\r\n";

// Writes the whole file. Barometric and temperature bounds are left empty
// on sides without density correction, where they are never asked for.
void write_catalogue_csv(const catalogue_index_t& index, const byte_sink_t& sink);

// The SHA-256 of the file's bytes, in hexadecimal.
void catalogue_digest(const catalogue_index_t& index, char (&hex)[SHA256_HEX_SIZE]);

#endif  // VANTREL_CATALOGUE_CSV_H
