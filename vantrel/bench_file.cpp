// The bench file's reader (bench_file.h): the file read whole through the
// host's calls, its SHA-256 taken over the very bytes that are parsed,
// parsed by toml++ and checked table by table, key by key; the first rule
// broken is the one refused.
//
// Assumptions: this is the one file that reaches toml++, header-only and
// without exceptions, so that neither build links a toml++ library (the
// Windows build has none); the file is read into one static buffer, so
// bench files are read one at a time (the program reads one at its start).
#include "vantrel/bench_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "vantrel/host.h"

namespace {

// The figures the reasons' words name.
static_assert(BENCH_PATH_SIZE == HOST_PATH_SIZE, "a resolved path fits the bench's path");
static_assert(BENCH_PATH_SIZE - 1 == 4095, "the words of a path too long");
static_assert(NAME_LENGTH_MAX == 40, "the words of the name rule");
static_assert(CERTIFICATE_LENGTH_MAX == 80, "the words of a certificate");
static_assert(BENCH_OPERATORS_MAX == 100 && BENCH_INSTRUMENTS_MAX == 5, "the words of too many");
static_assert(BENCH_FILE_SIZE_MAX == 1048576, "the words of a file too large");

constexpr const char* MEASURES_NAMES[READING_COUNT] = {"airflow", "static_inlet_pressure",
                                                       "barometric_pressure", "air_temperature"};
constexpr const char* UNIT_NAMES[] = {"LB/MIN", "KPA", "PSIG", "MBAR", "C"};
static_assert(sizeof UNIT_NAMES / sizeof UNIT_NAMES[0] == UNIT_C + 1, "a name for every unit");
// The units that each measures allows, as a refused unit is told.
constexpr const char* ALLOWED_UNITS[READING_COUNT] = {"LB/MIN", "KPA or PSIG", "MBAR", "C"};

constexpr const char* TOP_KEYS[] = {"bench", "record", "key", "reports", "operator", "instrument"};
constexpr const char* OPERATOR_KEYS[] = {"id", "name"};
constexpr const char* INSTRUMENT_KEYS[] = {
    "id", "measures", "unit", "range", "serial_number", "certificate", "calibration_due"};

constexpr const char* NAME_RULE =
    "1 to 40 letters, digits, spaces and - / . _ ', the first a letter or a digit, the last not "
    "a space";
constexpr const char* RANGE_RULE = "'range' must be two numbers, [low, high]";

// The file's bytes, as parsed and as hashed.
char file_bytes[BENCH_FILE_SIZE_MAX];

// Who is refusing: the file as its path was given, and where the reason goes.
struct reader_t {
  const char* file;
  bench_reason_t* reason;
};

// A table whose keys are read, and how a reason names it ("[[operator]]");
// nullptr for the file's top level, which has no position of its own.
struct place_t {
  const toml::table* table;
  const char* title;
};

// True for a byte that is no printable ASCII character.
bool is_unprintable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte >= 0x7f;
}

// True for a control character, which a path cannot hold.
bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// Copies the text, cut to fit, each byte outside printable ASCII as "?",
// so that what the file or the parser says keeps the reason ASCII.
template <std::size_t N>
void ascii_of(std::string_view text, char (&out)[N]) {
  std::size_t length = 0;
  for (; length < text.size() && length + 1 < N; length++)
    out[length] = is_unprintable(text[length]) ? '?' : text[length];
  out[length] = '\0';
}

// Writes the reason, "FILE:LINE:COLUMN: " (or "FILE: " where at is
// nullptr) and the pieces one after the other, on one line; false, for
// returning.
bool refuse(const reader_t& r, const toml::source_position* at, const char* a, const char* b = "",
            const char* c = "", const char* d = "") {
  char(&reason)[BENCH_REASON_SIZE] = *r.reason;
  if (at == nullptr)
    (void)std::snprintf(reason, sizeof reason, "%s: %s%s%s%s", r.file, a, b, c, d);
  else
    (void)std::snprintf(reason, sizeof reason, "%s:%u:%u: %s%s%s%s", r.file,
                        static_cast<unsigned>(at->line), static_cast<unsigned>(at->column), a, b, c,
                        d);
  // A path given with a line break in it must not break the line.
  for (std::size_t i = 0; i < sizeof reason && reason[i] != '\0'; i++)
    if (is_control(reason[i])) reason[i] = '?';
  return false;
}

// Refuses at the node's position.
bool refuse_at(const reader_t& r, const toml::node& node, const char* a, const char* b = "",
               const char* c = "", const char* d = "") {
  return refuse(r, &node.source().begin, a, b, c, d);
}

// Refuses with the host's reason for its last failed call, after the words.
bool refuse_for_host(const reader_t& r, const char* words) {
  char why[HOST_ERROR_TEXT_SIZE];
  host_error_text(why);
  return refuse(r, nullptr, words, why);
}

// Reads the open file whole into bytes; false, refused, when it cannot
// be read or is larger than any bench file.
bool read_open(const reader_t& r, const host_file_t* file, char (&bytes)[BENCH_FILE_SIZE_MAX],
               std::size_t* length) {
  uint64_t size = 0;
  if (!host_size(file, &size)) return refuse_for_host(r, "cannot read: ");
  if (size > BENCH_FILE_SIZE_MAX)
    return refuse(r, nullptr, "larger than 1 MB, which no bench file is");
  // A file cut shorter since its size was taken gives fewer bytes, and
  // those are what is hashed and parsed.
  if (!host_read_at(file, 0, bytes, static_cast<std::size_t>(size), length))
    return refuse_for_host(r, "cannot read: ");
  return true;
}

// Reads the file at the reader's path whole into bytes.
bool read_whole(const reader_t& r, char (&bytes)[BENCH_FILE_SIZE_MAX], std::size_t* length) {
  host_file_t file{};
  if (!host_open_to_read(&file, r.file)) return refuse_for_host(r, "cannot read: ");
  const bool read = read_open(r, &file, bytes, length);
  // A failed read keeps its own reason.
  if (!host_close(&file) && read) return refuse_for_host(r, "cannot read: ");
  return read;
}

// The index of the text in words, or N when it is none of them.
template <std::size_t N>
std::size_t word_index(std::string_view text, const char* const (&words)[N]) {
  std::size_t i = 0;
  while (i < N && text != words[i]) i++;
  return i;
}

// True when position a comes before position b in the file.
bool is_before(const toml::source_position& a, const toml::source_position& b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// Refuses the first key of the table, in the file's order, that keys does
// not list: a typo must not pass as a key left out.
template <std::size_t N>
bool known_keys(const reader_t& r, const toml::table& table, const char* const (&keys)[N]) {
  const toml::key* unknown = nullptr;
  for (const auto& entry : table)
    if (word_index(entry.first.str(), keys) == N &&
        (unknown == nullptr || is_before(entry.first.source().begin, unknown->source().begin)))
      unknown = &entry.first;
  if (unknown == nullptr) return true;
  char name[128];
  ascii_of(unknown->str(), name);
  return refuse(r, &unknown->source().begin, "unknown key '", name, "'");
}

// The key's value, or nullptr once it is refused as missing: at the
// table's position where it has one.
const toml::node* need(const reader_t& r, const place_t& place, const char* key) {
  const toml::node* node = place.table->get(key);
  if (node != nullptr) return node;
  if (place.title == nullptr)
    (void)refuse(r, nullptr, "the file has no '", key, "'");
  else
    (void)refuse(r, &place.table->source().begin, place.title, " has no '", key, "'");
  return nullptr;
}

// The key's string, or nullptr once it is refused as missing or not a string.
const toml::value<std::string>* need_string(const reader_t& r, const place_t& place,
                                            const char* key) {
  const toml::node* node = need(r, place, key);
  if (node == nullptr) return nullptr;
  const toml::value<std::string>* text = node->as_string();
  if (text == nullptr) (void)refuse_at(r, *node, "'", key, "' must be a string");
  return text;
}

// Reads the key's name, as written, by the name rule.
bool read_name(const reader_t& r, const place_t& place, const char* key, name_text_t& name) {
  const toml::value<std::string>* value = need_string(r, place, key);
  if (value == nullptr) return false;
  const std::string& text = value->get();
  if (!is_accepted_name(text.data(), text.size()))
    return refuse_at(r, *value, "'", key, "' must be ", NAME_RULE);
  std::memcpy(name, text.data(), text.size());
  name[text.size()] = '\0';
  return true;
}

// Reads the key's path, resolved from the bench file's folder.
bool read_path(const reader_t& r, const place_t& place, const char* key,
               char (&path)[BENCH_PATH_SIZE]) {
  const toml::value<std::string>* value = need_string(r, place, key);
  if (value == nullptr) return false;
  const std::string& text = value->get();
  if (text.empty()) return refuse_at(r, *value, "'", key, "' is an empty path");
  for (const char c : text)
    if (is_control(c))
      return refuse_at(r, *value,
                       "a path that holds a control character: write paths as literal strings, "
                       "in single quotes");
  // Taken from the bench file's folder it would name a stream of a file
  // called after the drive letter, and the record would go where no one
  // looks for it.
  if (host_is_drive_relative(text.c_str()))
    return refuse_at(
        r, *value,
        "a path on a drive but not from its root: write it in full, as 'D:\\records\\...'");
  if (!host_resolve_path(r.file, text.c_str(), path))
    return refuse_at(r, *value, "a path longer than 4095 characters, from the bench file's folder");
  return true;
}

// Reads the optional reports folder, which must exist: a report that
// cannot be written is found before a unit is tested, not after.
bool read_reports(const reader_t& r, const place_t& place, bench_t* bench) {
  const toml::node* node = place.table->get("reports");
  if (node == nullptr) return true;
  if (!read_path(r, place, "reports", bench->reports)) return false;
  bool folder = false;
  if (!host_is_folder(bench->reports, &folder)) {
    char why[HOST_ERROR_TEXT_SIZE];
    host_error_text(why);
    return refuse_at(r, *node, "'reports' must be an existing folder: ", why);
  }
  if (!folder) return refuse_at(r, *node, "'reports' must be an existing folder, not a file");
  return true;
}

// Reads one [[operator]], whose id no earlier one has once folded.
bool read_operator(const reader_t& r, const toml::table& table, bench_t* bench) {
  const place_t place = {&table, "[[operator]]"};
  bench_operator_t& one = bench->operators[bench->operator_count];
  if (!known_keys(r, table, OPERATOR_KEYS) || !read_name(r, place, "id", one.id)) return false;
  fold_to_capitals(one.id, std::strlen(one.id));
  if (bench_operator(*bench, one.id) != nullptr)
    return refuse_at(r, *table.get("id"), "a second [[operator]] whose id is '", one.id,
                     "' once folded to capitals");
  if (!read_name(r, place, "name", one.name)) return false;
  bench->operator_count++;
  return true;
}

// Reads the operators: at least one, at most BENCH_OPERATORS_MAX.
bool read_operators(const reader_t& r, const toml::table& top, bench_t* bench) {
  const toml::node* node = top.get("operator");
  if (node == nullptr) return refuse(r, nullptr, "the file has no [[operator]]");
  if (!node->is_array_of_tables())
    return refuse_at(r, *node, "'operator' must be tables, each an [[operator]]");
  for (const toml::node& table : *node->as_array()) {
    if (bench->operator_count == BENCH_OPERATORS_MAX)
      return refuse_at(r, table, "more than 100 [[operator]]");
    if (!read_operator(r, *table.as_table(), bench)) return false;
  }
  return true;
}

// Reads the instrument's id, which no earlier instrument has.
bool read_instrument_id(const reader_t& r, const place_t& place, const bench_t& bench,
                        bench_instrument_t* instrument) {
  if (!read_name(r, place, "id", instrument->id)) return false;
  for (std::size_t i = 0; i < bench.instrument_count; i++)
    if (std::strcmp(bench.instruments[i].id, instrument->id) == 0)
      return refuse_at(r, *place.table->get("id"), "a second [[instrument]] whose id is '",
                       instrument->id, "'");
  return true;
}

// Reads what the instrument measures.
bool read_measures(const reader_t& r, const place_t& place, bench_instrument_t* instrument) {
  const toml::value<std::string>* value = need_string(r, place, "measures");
  if (value == nullptr) return false;
  const std::size_t i = word_index(value->get(), MEASURES_NAMES);
  if (i == READING_COUNT)
    return refuse_at(r, *value,
                     "'measures' must be airflow, static_inlet_pressure, barometric_pressure or "
                     "air_temperature");
  instrument->measures = static_cast<reading_t>(i);
  return true;
}

// True when an instrument that measures the reading may read in the unit.
bool unit_allowed(reading_t measures, bench_unit_t unit) {
  switch (measures) {
    case READING_AIRFLOW:
      return unit == UNIT_LB_MIN;
    case READING_STATIC_INLET_PRESSURE:
      return unit == UNIT_KPA || unit == UNIT_PSIG;
    case READING_BAROMETRIC_PRESSURE:
      return unit == UNIT_MBAR;
    case READING_AIR_TEMPERATURE:
      return unit == UNIT_C;
    case READING_COUNT:
      break;
  }
  return false;
}

// Reads the instrument's unit, one that its measures allows.
bool read_unit(const reader_t& r, const place_t& place, bench_instrument_t* instrument) {
  const toml::value<std::string>* value = need_string(r, place, "unit");
  if (value == nullptr) return false;
  const std::size_t i = word_index(value->get(), UNIT_NAMES);
  const reading_t measures = instrument->measures;
  if (i == UNIT_C + 1 || !unit_allowed(measures, static_cast<bench_unit_t>(i)))
    return refuse_at(r, *value, "'unit' of ", MEASURES_NAMES[measures], " must be ",
                     ALLOWED_UNITS[measures]);
  instrument->unit = static_cast<bench_unit_t>(i);
  return true;
}

// Reads one end of a range: an integer or a float, finite.
bool read_range_end(const reader_t& r, const toml::node& node, double* end) {
  if (const toml::value<int64_t>* integer = node.as_integer())
    *end = static_cast<double>(integer->get());
  else if (const toml::value<double>* floating = node.as_floating_point())
    *end = floating->get();
  else
    return refuse_at(r, node, RANGE_RULE);
  if (!std::isfinite(*end)) return refuse_at(r, node, "'range' must be finite numbers");
  return true;
}

// Reads the instrument's range, its low below its high.
bool read_range(const reader_t& r, const place_t& place, bench_instrument_t* instrument) {
  const toml::node* node = need(r, place, "range");
  if (node == nullptr) return false;
  const toml::array* ends = node->as_array();
  if (ends == nullptr || ends->size() != 2) return refuse_at(r, *node, RANGE_RULE);
  if (!read_range_end(r, (*ends)[0], &instrument->low) ||
      !read_range_end(r, (*ends)[1], &instrument->high))
    return false;
  if (!(instrument->low < instrument->high))
    return refuse_at(r, *node, "'range' must be [low, high], its low below its high");
  return true;
}

// Reads the certificate: 1 to CERTIFICATE_LENGTH_MAX printable ASCII characters.
bool read_certificate(const reader_t& r, const place_t& place, bench_instrument_t* instrument) {
  const toml::value<std::string>* value = need_string(r, place, "certificate");
  if (value == nullptr) return false;
  const std::string& text = value->get();
  bool printable = !text.empty() && text.size() <= CERTIFICATE_LENGTH_MAX;
  for (std::size_t i = 0; printable && i < text.size(); i++) printable = !is_unprintable(text[i]);
  if (!printable)
    return refuse_at(r, *value, "'certificate' must be 1 to 80 characters of printable ASCII");
  std::memcpy(instrument->certificate, text.data(), text.size());
  instrument->certificate[text.size()] = '\0';
  return true;
}

// Reads the key's TOML date, a day alone, as "YYYY-MM-DD".
bool read_day(const reader_t& r, const place_t& place, const char* key,
              char (&day)[DAY_TEXT_SIZE]) {
  const toml::node* node = need(r, place, key);
  if (node == nullptr) return false;
  if (node->is_date_time())
    return refuse_at(r, *node, "'", key, "' must be a date alone, without a time of day");
  const toml::value<toml::date>* date = node->as_date();
  if (date == nullptr)
    return refuse_at(r, *node, "'", key, "' must be a date, written 2027-03-31 without quotes");
  // The date's text is the first part of a time text at its midnight.
  const toml::date& d = date->get();
  char time[TIME_TEXT_SIZE];
  if (!time_text_write(time, {d.year, d.month, d.day, 0, 0, 0, 0}) ||
      !is_day_text(time, DAY_TEXT_LENGTH))
    return refuse_at(r, *node, "'", key, "' is no day of the calendar");
  day_of(time, day);
  return true;
}

// Reads one [[instrument]]: the only one of its measures and unit.
bool read_instrument(const reader_t& r, const toml::table& table, bench_t* bench) {
  const place_t place = {&table, "[[instrument]]"};
  bench_instrument_t* one = &bench->instruments[bench->instrument_count];
  if (!known_keys(r, table, INSTRUMENT_KEYS) || !read_instrument_id(r, place, *bench, one) ||
      !read_measures(r, place, one) || !read_unit(r, place, one) || !read_range(r, place, one) ||
      !read_name(r, place, "serial_number", one->serial_number) ||
      !read_certificate(r, place, one) ||
      !read_day(r, place, "calibration_due", one->calibration_due))
    return false;
  if (bench_instrument(*bench, one->measures, one->unit) != nullptr)
    return refuse_at(r, table, "a second [[instrument]] that measures ",
                     MEASURES_NAMES[one->measures], " in ", UNIT_NAMES[one->unit]);
  bench->instrument_count++;
  return true;
}

// Reads the instruments, which may be none.
bool read_instruments(const reader_t& r, const toml::table& top, bench_t* bench) {
  const toml::node* node = top.get("instrument");
  if (node == nullptr) return true;
  if (!node->is_array_of_tables())
    return refuse_at(r, *node, "'instrument' must be tables, each an [[instrument]]");
  for (const toml::node& table : *node->as_array()) {
    if (bench->instrument_count == BENCH_INSTRUMENTS_MAX)
      return refuse_at(r, table, "more than 5 [[instrument]], one per measures and unit");
    if (!read_instrument(r, *table.as_table(), bench)) return false;
  }
  return true;
}

// Reads the parsed file's tables into the bench.
bool read_bench(const reader_t& r, const toml::table& top, bench_t* bench) {
  const place_t place = {&top, nullptr};
  return known_keys(r, top, TOP_KEYS) && read_name(r, place, "bench", bench->name) &&
         read_path(r, place, "record", bench->record) && read_path(r, place, "key", bench->key) &&
         read_reports(r, place, bench) && read_operators(r, top, bench) &&
         read_instruments(r, top, bench);
}

}  // namespace

bool bench_read(const char* path, bench_t* bench, bench_reason_t* reason) {
  *bench = bench_t{};
  (*reason)[0] = '\0';
  const reader_t r = {path, reason};
  std::size_t length = 0;
  if (!read_whole(r, file_bytes, &length)) return false;
  sha256_of(file_bytes, length, bench->sha256);
  const toml::parse_result parsed = toml::parse(std::string_view(file_bytes, length));
  if (!parsed) {
    char words[BENCH_REASON_SIZE];
    ascii_of(parsed.error().description(), words);
    return refuse(r, &parsed.error().source().begin, words);
  }
  return read_bench(r, parsed.table(), bench);
}

const bench_operator_t* bench_operator(const bench_t& bench, const char* id) {
  std::size_t length = 0;
  while (length <= NAME_LENGTH_MAX && id[length] != '\0') length++;
  if (length > NAME_LENGTH_MAX) return nullptr;  // longer than any id
  name_text_t folded;
  std::memcpy(folded, id, length);
  folded[length] = '\0';
  fold_to_capitals(folded, length);
  for (std::size_t i = 0; i < bench.operator_count && i < BENCH_OPERATORS_MAX; i++)
    if (std::strcmp(bench.operators[i].id, folded) == 0) return &bench.operators[i];
  return nullptr;
}

const bench_instrument_t* bench_instrument(const bench_t& bench, reading_t measures,
                                           bench_unit_t unit) {
  for (std::size_t i = 0; i < bench.instrument_count && i < BENCH_INSTRUMENTS_MAX; i++)
    if (bench.instruments[i].measures == measures && bench.instruments[i].unit == unit)
      return &bench.instruments[i];
  return nullptr;
}

const char* bench_measures_name(reading_t measures) {
  return measures < READING_COUNT ? MEASURES_NAMES[measures] : "?";
}

const char* bench_unit_name(bench_unit_t unit) { return unit <= UNIT_C ? UNIT_NAMES[unit] : "?"; }

bench_unit_t bench_unit_of(const air_passage_data_t& side, reading_t reading) {
  switch (reading) {
    case READING_AIRFLOW:
      return UNIT_LB_MIN;
    case READING_STATIC_INLET_PRESSURE:
      return side.airflow_pressure_unit == KPA ? UNIT_KPA : UNIT_PSIG;
    case READING_BAROMETRIC_PRESSURE:
      return UNIT_MBAR;
    case READING_AIR_TEMPERATURE:
    case READING_COUNT:
      break;
  }
  return UNIT_C;
}
