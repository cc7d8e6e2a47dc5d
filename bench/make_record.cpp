// Writes a whole, correctly chained test record for the benchmarks of
// --check and of the record: ROWS rows of the current format, made,
// sealed and chained by the program's own record functions and judged by
// its own verdict, as four benches would have recorded them over months of
// work, each row with its operator, work order and instruments.
//
// The rows cycle over every side of the catalogue and over the benches.
// Each unit (a serial number under its part number) has all of its sides
// tested, and each side tested twice, the second a re-test after a repair
// that refers to the first; so no serial number appears under two part
// numbers, and the units stay within what --check lists. Readings spread
// over each side's accepted ranges, so that rows pass and fail. Every 50th
// test is aborted (at the side menu or after its airflow), every 25th was
// recorded by release 1.1's catalogue digest, and every 7th kept refused
// answers, one of them with commas that the CSV quotes. All other rows,
// the great majority, carry this build's digest: --check judges them
// again, its costliest path. ROWS 0 writes the header alone, as a new
// record begins.
//
// With --sealed REGISTER, each bench seals its rows with a key of its own,
// made at random and worked forward day by day, and REGISTER gets the key
// register's lines for --check --keys.
//
// Usage: make_record ROWS [--sealed REGISTER] > record.csv
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "vantrel/bench_key.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/crypto.h"
#include "vantrel/number.h"
#include "vantrel/record.h"
#include "vantrel/verdict.h"

namespace {

// Rows judged by release 1.1's catalogue: --check reads them but cannot
// judge them again.
constexpr const char* EARLIER_DIGEST = EARLIER_CATALOGUE_DIGESTS[0];
constexpr char EARLIER_VERSION[] = "1.1.0+e163983";

constexpr int BENCHES = 4;
constexpr const char* STATIONS[BENCHES] = {"BENCH-1", "BENCH-2", "FLOW BENCH 3", "BENCH-4"};
constexpr const char* COMPUTERS[BENCHES] = {"PC-11", "PC-12", "PC-13", "PC-14"};
constexpr const char* OPERATOR_IDS[] = {"JS", "AO", "MR", "KT"};
constexpr const char* OPERATORS[] = {"J. Smith", "A. Okafor", "M. Rossi", "K. Tanaka"};
constexpr const char* REFUSALS[] = {"airflow=999", "side=9; airflow=abc",
                                    "static_inlet_pressure=1,2,3"};
constexpr char BENCH_FILE_DIGEST[] =
    "5e1c0a6f2b9d8e7c4a3f1b0d9e8c7a6f5b4e3d2c1b0a9f8e7d6c5b4a3f2e1d0c";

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

// The benches' keys, each worked forward to the day of the row it seals,
// as a bench's key file moves; and the bench of the row being sealed.
struct keys_t {
  bench_key_t key[BENCHES];
  int bench;
};

// Seals a row with its bench's key of the row's day.
bool seal_with_bench_key(void* context, const char* seal_day, const char* previous,
                         std::size_t previous_length, const char* row, std::size_t row_length,
                         char (&key_id)[KEY_ID_TEXT_SIZE], char (&seal)[SHA256_HEX_SIZE]) {
  bench_key_t& key = static_cast<keys_t*>(context)->key[static_cast<keys_t*>(context)->bench];
  bench_key_forward(&key, seal_day);
  bench_key_seal(key, previous, previous_length, row, row_length, seal);
  (void)std::snprintf(key_id, sizeof key_id, "%s", key.key_id);
  return true;
}

// The version a build that a commit names would write: this build's, its
// "-dirty." or "+sources." part (a build from changed sources, whose every
// row --check names) left out, so that the record is clean.
const char* committed_version() {
  static char version[128];
  (void)std::snprintf(version, sizeof version, "%s", program_version);
  char* dirty = std::strstr(version, "-dirty.");
  if (dirty != nullptr) *dirty = '\0';
  char* sources = std::strstr(version, "+sources.");
  if (sources != nullptr) (void)std::snprintf(sources, 9, "+0000000");
  return version;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long rows = argc == 2 || argc == 4 ? std::strtol(argv[1], &end, 10) : -1;
  const bool sealed = argc == 4 && std::strcmp(argv[2], "--sealed") == 0;
  if (rows < 0 || end == argv[1] || *end != '\0' || (argc == 4 && !sealed)) {
    (void)std::fprintf(stderr, "usage: %s ROWS [--sealed REGISTER] > record.csv\n", argv[0]);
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
  const time_t first = 1767596400;  // 2026-01-05T07:00:00Z
  static keys_t keys;
  if (sealed) {
    FILE* register_file = std::fopen(argv[3], "wb");
    bool written =
        register_file != nullptr && std::fprintf(register_file, "%s\r\n", KEY_REGISTER_HEADER) > 0;
    for (int b = 0; b < BENCHES && written; b++) {
      char line[KEY_REGISTER_LINE_SIZE];
      written = bench_key_new(STATIONS[b], "2026-01-05", &keys.key[b]);
      bench_key_register_line(keys.key[b], line);
      written = written && std::fprintf(register_file, "%s\r\n", line) > 0;
    }
    if (register_file == nullptr || !written || std::fclose(register_file) != 0) {
      std::perror(argv[3]);
      return 1;
    }
  }
  const record_sealer_t sealer = {sealed ? seal_with_bench_key : nullptr, &keys};

  std::vector<char> out;
  out.reserve(static_cast<std::size_t>(rows) * 700 + RECORD_HEADER_LINE.length);
  out.insert(out.end(), RECORD_HEADER_LINE.text,
             RECORD_HEADER_LINE.text + RECORD_HEADER_LINE.length);
  std::size_t previous = 0, previous_length = RECORD_HEADER_LINE.length - 2;
  const long count = static_cast<long>(sides.size());
  // The chain of each side's row of the round before, which a re-test
  // refers to; empty where that row named no side.
  std::vector<std::vector<char>> chains(sides.size(), std::vector<char>(SHA256_HEX_SIZE, '\0'));
  record_row_t row;
  static char bytes[RECORD_ROW_SIZE];
  for (long i = 0; i < rows; i++) {
    const std::size_t at = static_cast<std::size_t>(i % count);
    const catalogue_place_t& place = sides[at];
    const air_passage_data_t& side = *place.side;
    const long round = i / count;
    char serial[NAME_LENGTH_MAX + 1], work_order[NAME_LENGTH_MAX + 1];
    const long unit = (round / 2) * parts + part_of[at] + 1;
    (void)std::snprintf(serial, sizeof serial, "SN-%07ld", unit);
    (void)std::snprintf(work_order, sizeof work_order, "WO-%07ld", unit);
    char started[HOST_TIME_TEXT_SIZE], recorded[HOST_TIME_TEXT_SIZE];
    time_text(first + i * 150, started);
    time_text(first + i * 150 + 95, recorded);
    const int bench = static_cast<int>(i % BENCHES);
    keys.bench = bench;

    const double fraction = static_cast<double>((i * 37) % 97) / 96.0;
    record_values_t values{};
    values.started_at = started;
    values.recorded_at = recorded;
    values.station = STATIONS[bench];
    values.computer = COMPUTERS[bench];
    values.operator_id = OPERATOR_IDS[(i / 40) % 4];
    values.operator_name = OPERATORS[(i / 40) % 4];
    values.work_order = work_order;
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
    const bool retest = round % 2 == 1 && chains[at][0] != '\0';
    values.refers_to = retest ? chains[at].data() : "";
    values.reason = retest ? "re-test after repair" : "";
    const bool earlier = i % 25 == 11;
    values.program_version = earlier ? EARLIER_VERSION : committed_version();
    values.platform = HOST_PLATFORM;
    values.catalogue_sha256 = earlier ? EARLIER_DIGEST : digest;
    values.bench_sha256 = BENCH_FILE_DIGEST;
    if (i % 50 == 17) {
      record_values_set_result(&values, RESULT_ABORTED);
      values.aborted_by = ABORT_NAMES[ABORT_QUIT];
      values.readings = static_cast<int>((i / 50) % 2);
      if (values.readings == 0) {  // at the side menu: no side, so no re-test of one
        record_values_set_side(&values, nullptr);
        values.refers_to = values.reason = "";
      }
    } else {
      const verdict_t verdict = judge_test(&side, values.airflow, values.airflow_pressure,
                                           values.barometric_pressure, values.airflow_temperature);
      record_values_set_result(&values, verdict.passed ? RESULT_PASSED : RESULT_FAILED);
      values.pressure_drop_limit = verdict.pressure_drop_limit;
      values.corrected_airflow_pressure = verdict.corrected_airflow_pressure;
    }
    // The instruments that read what the test took, each due after it.
    const bool kpa = side.airflow_pressure_unit == KPA;
    const auto read = [&values](int reading) { return values.readings > reading; };
    values.airflow_instrument = read(0) ? "FM-12" : "";
    values.airflow_instrument_due = read(0) ? "2099-03-31" : "";
    values.static_inlet_pressure_instrument = read(1) ? (kpa ? "PG-7" : "PG-8") : "";
    values.static_inlet_pressure_instrument_due = read(1) ? "2099-01-04" : "";
    values.barometric_pressure_instrument = read(2) ? "BA-2" : "";
    values.barometric_pressure_instrument_due = read(2) ? "2099-06-30" : "";
    values.air_temperature_instrument = read(3) ? "TT-3" : "";
    values.air_temperature_instrument_due = read(3) ? "2099-12-01" : "";
    record_make_row(&row, values);
    if (row.length == 0) {
      (void)std::fprintf(stderr, "%s: row %ld does not fit\n", argv[0], i + 1);
      return 1;
    }
    const std::size_t tail =
        previous_length < RECORD_CHAIN_TAIL ? previous_length : RECORD_CHAIN_TAIL;
    const std::size_t length =
        record_finish_row(row, out.data() + previous + previous_length - tail, tail, sealer, bytes);
    previous = out.size();
    out.insert(out.end(), bytes, bytes + length);
    previous_length = length - 2;
    // The chain of the row just written, for the re-test of the next round.
    if (values.side != nullptr)
      std::memcpy(chains[at].data(), bytes + length - 2 - RECORD_CHAIN_SIZE, RECORD_CHAIN_SIZE);
    else
      chains[at][0] = '\0';
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::perror(argv[0]);
    return 1;
  }
  return 0;
}
