// Writes a whole, correctly chained test record for the benchmark of
// --check: ROWS rows of the current format, made and chained by the
// program's own record functions and judged by its own verdict, as a bench
// would have recorded them over months of work.
//
// The rows cycle over every side of the catalogue. Each unit (a serial
// number under its part number) has all of its sides tested, and each side
// tested twice, as a retest after a repair would be; so no serial number
// appears under two part numbers, and the units stay within what --check
// lists. Readings spread over each side's accepted ranges, so that rows
// pass and fail. Every 50th test is aborted (at the side menu or after its
// airflow), every 25th was recorded by an earlier build with another
// catalogue digest, and every 7th kept refused answers, one of them with
// commas that the CSV quotes. All other rows, the great majority, carry
// this build's digest: --check judges them again, its costliest path.
// ROWS 0 writes the header alone, as a new record begins.
//
// Usage: make_record ROWS > record.csv
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/crypto.h"
#include "vantrel/number.h"
#include "vantrel/record.h"
#include "vantrel/verdict.h"

namespace {

// Another build's catalogue digest: rows that --check reads but cannot
// judge again.
constexpr char EARLIER_DIGEST[] =
    "0f3c9a41d2b87e6650a1c4e9f7d3b2a18c6e5f4d3a2b1c0e9f8a7b6c5d4e3f21";
constexpr char EARLIER_VERSION[] = "1.1.3+4be02f9";

constexpr const char* STATIONS[] = {"bench-1", "bench-2", "FLOW BENCH 3"};
constexpr const char* OPERATORS[] = {"J. Smith", "A. Okafor", "M. Rossi", "K. Tanaka"};
constexpr const char* REFUSALS[] = {"airflow=999", "side=9; airflow=abc",
                                    "static_inlet_pressure=1,2,3"};

// A reading a fraction of the way through [min, max], kept off both ends so
// that its rounding to the decimals typed stays inside, read back as the
// program reads what the operator types.
double typed(double min, double max, double fraction, int decimals) {
  char text[64];
  const double value = min + (max - min) * (0.02 + 0.96 * fraction);
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  double read = 0.0;
  (void)parse_number(text, text + length, &read);
  return read;
}

// A time as the program writes one, in UTC.
void time_text(time_t seconds, char (&text)[HOST_TIME_TEXT_SIZE]) {
  struct tm parts {};
  (void)gmtime_r(&seconds, &parts);
  (void)strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &parts);
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long rows = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
  if (rows < 0 || end == argv[1] || *end != '\0') {
    (void)std::fprintf(stderr, "usage: %s ROWS > record.csv\n", argv[0]);
    return 2;
  }
  const std::vector<catalogue_place_t> sides = sides_of(program_catalogue);
  // Each part number's first place among the sides, for its units' serials.
  std::vector<long> part_of(sides.size());
  long parts = 0;
  for (std::size_t i = 0; i < sides.size(); i++) {
    if (i == 0 || sides[i].part_number != sides[i - 1].part_number) parts++;
    part_of[i] = parts - 1;
  }
  char reason[CRYPTO_REASON_SIZE];
  if (!crypto_start(reason)) {
    (void)std::fprintf(stderr, "%s: %s\n", argv[0], reason);
    return 1;
  }
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);

  std::vector<char> out;
  out.reserve(static_cast<std::size_t>(rows) * 400 + RECORD_HEADER_LINE.length);
  out.insert(out.end(), RECORD_HEADER_LINE.text,
             RECORD_HEADER_LINE.text + RECORD_HEADER_LINE.length);
  std::size_t previous = 0, previous_length = RECORD_HEADER_LINE.length - 2;

  const time_t first = 1767596400;  // 2026-01-05T07:00:00Z
  const long count = static_cast<long>(sides.size());
  record_row_t row;
  for (long i = 0; i < rows; i++) {
    const catalogue_place_t& place = sides[static_cast<std::size_t>(i % count)];
    const air_passage_data_t& side = *place.side;
    const long round = i / count;
    char serial[NAME_LENGTH_MAX + 1];
    (void)std::snprintf(serial, sizeof serial, "SN-%07ld",
                        (round / 2) * parts + part_of[static_cast<std::size_t>(i % count)] + 1);
    char started[HOST_TIME_TEXT_SIZE], recorded[HOST_TIME_TEXT_SIZE];
    time_text(first + i * 150, started);
    time_text(first + i * 150 + 95, recorded);

    const double fraction = static_cast<double>((i * 37) % 97) / 96.0;
    record_values_t values{};
    values.started_at = started;
    values.recorded_at = recorded;
    values.station = STATIONS[i % 3];
    values.operator_name = OPERATORS[(i / 40) % 4];
    values.unit = place.unit->heat_exchanger_description;
    values.part_number = place.part_number->part_number_description;
    values.serial_number = serial;
    record_values_set_side(&values, &side);
    values.airflow = typed(first_airflow(side), last_airflow(side), fraction, 3);
    values.airflow_pressure =
        typed(side.min_airflow_pressure, side.max_airflow_pressure, 1 - fraction, 3);
    values.barometric_pressure =
        typed(side.min_barometric_pressure, side.max_barometric_pressure, fraction, 1);
    values.airflow_temperature =
        typed(side.min_airflow_temperature, side.max_airflow_temperature, 1 - fraction, 1);
    values.readings = side.recalculated_required ? 4 : 2;
    values.refused_entries = i % 7 == 3 ? REFUSALS[(i / 7) % 3] : "";
    const bool earlier = i % 25 == 11;
    values.program_version = earlier ? EARLIER_VERSION : program_version;
    values.platform = HOST_PLATFORM;
    values.catalogue_sha256 = earlier ? EARLIER_DIGEST : digest;
    if (i % 50 == 17) {
      record_values_set_result(&values, RESULT_ABORTED);
      values.readings = static_cast<int>((i / 50) % 2);
      if (values.readings == 0) record_values_set_side(&values, nullptr);
    } else {
      const verdict_t verdict = judge_test(&side, values.airflow, values.airflow_pressure,
                                           values.barometric_pressure, values.airflow_temperature);
      record_values_set_result(&values, verdict.passed ? RESULT_PASSED : RESULT_FAILED);
      values.pressure_drop_limit = verdict.pressure_drop_limit;
      values.corrected_airflow_pressure = verdict.corrected_airflow_pressure;
    }
    record_make_row(&row, values);
    if (row.length == 0) {
      (void)std::fprintf(stderr, "%s: row %ld does not fit\n", argv[0], i + 1);
      return 1;
    }
    char chain[SHA256_HEX_SIZE];
    record_chain(out.data() + previous, previous_length, row.text, row.length, chain);
    previous = out.size();
    out.insert(out.end(), row.text, row.text + row.length);
    out.insert(out.end(), chain, chain + RECORD_CHAIN_SIZE);
    previous_length = out.size() - previous;
    out.push_back('\r');
    out.push_back('\n');
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::perror(argv[0]);
    return 1;
  }
  return 0;
}
