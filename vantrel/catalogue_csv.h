// The catalogue as a CSV file, and its digest: after a header record, one
// record per constant and per rule of the method, then one per anchor of
// every side, in menu order. The same bytes go to the program's --catalogue
// output and to the catalogue sheet, and their SHA-256 is the identity of
// all that judges a unit besides the code, which --version prints: it
// changes when any value, text or order of the file changes, and only then.
//
// One rectangular table, so that a spreadsheet opens it as one sheet and a
// filter on its first column, "record", shows the method or the anchors:
// a method record fills the pressure unit (of a conversion) and the three
// method columns, an anchor record everything else.
#ifndef VANTREL_CATALOGUE_CSV_H
#define VANTREL_CATALOGUE_CSV_H

#include <cstddef>

#include "vantrel/catalogue.h"
#include "vantrel/crypto.h"
#include "vantrel/csv.h"
#include "vantrel/method.h"

// The header record: the columns, in order, and its CR LF.
constexpr char CATALOGUE_CSV_HEADER[] =
    "record,unit,part_number,side,pressure_unit,density_corrected,airflow_min_lb_min,"
    "airflow_max_lb_min,static_inlet_pressure_min,static_inlet_pressure_max,"
    "barometric_pressure_min_mbar,barometric_pressure_max_mbar,air_temperature_min_c,"
    "air_temperature_max_c,anchor,airflow_lb_min,max_pressure_drop,method_name,method_value,"
    "method_words\r\n";

// Writes the whole file: the index by the method. Barometric and temperature
// bounds are left empty on sides without density correction, where they
// are never asked for.
void write_catalogue_csv(const catalogue_index_t& index, const byte_sink_t& sink,
                         const method_t& method = BENCH_METHOD);

// The catalogue digests that earlier releases judged by, oldest first: a
// record's row of one of these is read but not judged again, since this
// build's limits and method are not the ones it was judged by.
constexpr const char* EARLIER_CATALOGUE_DIGESTS[] = {
    "7642711f79ac17a0954329f3b0eae5387154e4c0e3b2a4663bd00f11cf4d8610",  // 1.1
    "8aab7538e9aecf73d9f299bbdb3cd7d0b25ead81bccd30a1c1cdea4d08519431",  // 1.2
};

// The SHA-256 of the file's bytes, in hexadecimal.
void catalogue_digest(const catalogue_index_t& index, char (&hex)[SHA256_HEX_SIZE],
                      const method_t& method = BENCH_METHOD);

#endif  // VANTREL_CATALOGUE_CSV_H
