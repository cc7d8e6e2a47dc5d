// The record's index: fixed tables of its rows in the order of their
// lines, a row found by the 64-bit hash of its unit's side (the rows of
// one linked newest first) and by its chain. Two sides are told apart by
// their hashes alone: that two of a million rows' sides hash alike is a
// chance of about one in thirty million, and a re-test would then name
// the other side's row, which --check finds (refers_to_no_row). The file
// is read in chunks from where the last read ended.
#include "vantrel/record_index.h"

#include <cstdio>
#include <cstring>

namespace {

// The rows, and the two tables that find them; static: far too large for
// the stack.
constexpr std::size_t SLOTS = 2 * RECORD_INDEX_ROWS_MAX;  // a power of two
record_index_row_t rows[RECORD_INDEX_ROWS_MAX];
std::size_t row_count = 0;
struct side_slot_t {
  uint64_t hash;
  uint32_t latest;  // row + 1; 0 for a free slot
};
side_slot_t side_slots[SLOTS];
uint32_t chain_slots[SLOTS];  // row + 1 by the chain's first digits; 0 free

// Where the last read ended: after the last whole line, and its number.
uint64_t read_to = 0;
uint32_t lines_read = 0;

// The buffers, static: too large for the stack.
char chunk[1 << 20];
char line[2 * RECORD_ROW_SIZE];
csv_field_t fields[COLUMN_COUNT + 1];
char storage[2 * RECORD_ROW_SIZE];

// FNV-1a over the bytes, onward from hash.
uint64_t mix(uint64_t hash, const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; i++) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// The hash of a unit's side: its serial number, part number and side,
// each ended by a zero so that no two keys run into each other.
uint64_t side_hash(const char* serial, std::size_t serial_length, const char* part,
                   std::size_t part_length, const char* side, std::size_t side_length) {
  const char zero = '\0';
  uint64_t hash = 14695981039346656037ULL;
  hash = mix(mix(hash, serial, serial_length), &zero, 1);
  hash = mix(mix(hash, part, part_length), &zero, 1);
  return mix(mix(hash, side, side_length), &zero, 1);
}

// The slot of a chain's row, or of where it would go.
std::size_t chain_slot(const char* chain) {
  std::size_t slot = mix(14695981039346656037ULL, chain, 16) & (SLOTS - 1);
  while (chain_slots[slot] != 0 &&
         std::memcmp(rows[chain_slots[slot] - 1].chain, chain, RECORD_CHAIN_SIZE) != 0)
    slot = (slot + 1) & (SLOTS - 1);
  return slot;
}

// The slot of a unit's side, or of where it would go.
std::size_t side_slot(uint64_t hash) {
  std::size_t slot = hash & (SLOTS - 1);
  while (side_slots[slot].latest != 0 && side_slots[slot].hash != hash)
    slot = (slot + 1) & (SLOTS - 1);
  return slot;
}

// The field of the column in a row of the written format.
const csv_field_t& field(record_column_t column) {
  return fields[RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].position[column]];
}

// Notes one whole line of the file: a row of the written format is kept;
// the header, a torn line and a line that is no such row are not.
bool note_line(uint64_t offset, std::size_t length, record_reason_t* reason, const char* path) {
  lines_read++;
  if (lines_read == 1) return true;  // the header
  int count = 0;
  const bool whole = csv_split(line, length, fields, COLUMN_COUNT + 1, &count, storage);
  if (!whole || count != RECORD_LAYOUTS[RECORD_FORMAT_WRITTEN].columns) return true;
  const csv_field_t& chain = field(COLUMN_CHAIN_SHA256);
  if (!record_is_digest(chain)) return true;
  record_result_t result = RESULT_ABORTED;
  bool known = false;
  for (const record_result_t r : {RESULT_PASSED, RESULT_FAILED, RESULT_ABORTED, RESULT_VOID})
    if (record_field_is(field(COLUMN_RESULT), result_name(r))) {
      result = r;
      known = true;
    }
  if (!known) return true;
  if (row_count == RECORD_INDEX_ROWS_MAX) {
    (void)std::snprintf(*reason, sizeof *reason,
                        "%s holds more than %zu rows, more than a bench run looks through for "
                        "the earlier tests of a unit: start a new file",
                        path, RECORD_INDEX_ROWS_MAX);
    return false;
  }
  record_index_row_t& row = rows[row_count];
  row = record_index_row_t{};
  row.offset = offset;
  row.line = lines_read;
  row.result = result;
  std::memcpy(row.chain, chain.text, RECORD_CHAIN_SIZE);
  row.chain[RECORD_CHAIN_SIZE] = '\0';
  const std::size_t by_chain = chain_slot(row.chain);
  if (chain_slots[by_chain] == 0) chain_slots[by_chain] = static_cast<uint32_t>(row_count + 1);
  if (result == RESULT_VOID) {
    const csv_field_t& refers = field(COLUMN_REFERS_TO);
    if (record_is_digest(refers)) {
      char referred[SHA256_HEX_SIZE];
      std::memcpy(referred, refers.text, RECORD_CHAIN_SIZE);
      referred[RECORD_CHAIN_SIZE] = '\0';
      const uint32_t taken_back = chain_slots[chain_slot(referred)];
      if (taken_back != 0) rows[taken_back - 1].voided = true;
    }
  }
  const csv_field_t &serial = field(COLUMN_SERIAL_NUMBER), &part = field(COLUMN_PART_NUMBER),
                    &side = field(COLUMN_SIDE);
  const uint64_t hash =
      side_hash(serial.text, serial.length, part.text, part.length, side.text, side.length);
  side_slot_t& slot = side_slots[side_slot(hash)];
  row.earlier = slot.latest;
  slot.hash = hash;
  slot.latest = static_cast<uint32_t>(++row_count);
  return true;
}

// Forgets everything read, for a file that is read again from its start.
void forget() {
  row_count = 0;
  read_to = 0;
  lines_read = 0;
  std::memset(side_slots, 0, sizeof side_slots);
  std::memset(chain_slots, 0, sizeof chain_slots);
}

// Reads the row's line from the open file into text (without its break);
// false when it cannot be read, or is not the row the index found there.
bool line_of_row(const host_file_t& file, const record_index_row_t& row, char* text,
                 std::size_t size, std::size_t* length) {
  std::size_t got = 0;
  if (!host_read_at(&file, row.offset, text, size, &got)) return false;
  const void* end = std::memchr(text, '\n', got);
  if (end == nullptr) return false;
  *length = static_cast<std::size_t>(static_cast<const char*>(end) - text);
  if (*length > 0 && text[*length - 1] == '\r') --*length;
  return *length >= RECORD_CHAIN_SIZE &&
         std::memcmp(text + *length - RECORD_CHAIN_SIZE, row.chain, RECORD_CHAIN_SIZE) == 0;
}

// True when the file still holds the last row read where it was read: the
// same record, only grown (a file rotated or replaced is read again).
bool still_holds_last_row(const host_file_t& file, uint64_t size) {
  if (row_count == 0) return read_to <= size;
  const record_index_row_t& last = rows[row_count - 1];
  if (last.offset >= size) return false;
  std::size_t length = 0;
  return line_of_row(file, last, line, sizeof line, &length);
}

// Reads the file from read_to to size, noting every whole line.
bool read_lines(const host_file_t& file, uint64_t size, const char* path, record_reason_t* reason) {
  std::size_t line_length = 0;
  uint64_t line_start = read_to;
  bool too_long = false;
  for (uint64_t offset = read_to; offset < size;) {
    const uint64_t left = size - offset;
    const std::size_t wanted = left < sizeof chunk ? static_cast<std::size_t>(left) : sizeof chunk;
    std::size_t got = 0;
    if (!host_read_at(&file, offset, chunk, wanted, &got) || got == 0) {
      record_say(reason, "cannot read", path);
      return false;
    }
    for (std::size_t at = 0; at < got;) {
      const void* found = std::memchr(chunk + at, '\n', got - at);
      const std::size_t end =
          found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - chunk)
                           : got;
      if (line_length + (end - at) <= sizeof line) {
        std::memcpy(line + line_length, chunk + at, end - at);
        line_length += end - at;
      } else {
        too_long = true;  // no row: passed over
      }
      if (found == nullptr) break;
      const bool cr = line_length > 0 && line[line_length - 1] == '\r';
      if (too_long)
        lines_read++;
      else if (!note_line(line_start, cr ? line_length - 1 : line_length, reason, path))
        return false;
      read_to = offset + end + 1;
      line_start = read_to;
      line_length = 0;
      too_long = false;
      at = end + 1;
    }
    offset += got;
  }
  return true;
}

}  // namespace

bool record_index_read(const char* path, record_reason_t* reason) {
  host_file_t file{};
  if (!host_open_to_read(&file, path)) {
    record_say(reason, "cannot open", path);
    return false;
  }
  uint64_t size = 0;
  bool ok = host_size(&file, &size);
  if (!ok) record_say(reason, "cannot read", path);
  if (ok && !still_holds_last_row(file, size)) forget();
  ok = ok && read_lines(file, size, path, reason);
  (void)host_close(&file);  // read only: nothing to lose
  return ok;
}

const record_index_row_t* record_index_latest(const char* serial_number, const char* part_number,
                                              const char* side) {
  const std::size_t serial_length = std::strlen(serial_number),
                    part_length = std::strlen(part_number), side_length = std::strlen(side);
  const uint64_t hash =
      side_hash(serial_number, serial_length, part_number, part_length, side, side_length);
  const side_slot_t& slot = side_slots[side_slot(hash)];
  for (uint32_t r = slot.latest; r != 0; r = rows[r - 1].earlier) {
    const record_index_row_t& row = rows[r - 1];
    if (row.voided || (row.result != RESULT_PASSED && row.result != RESULT_FAILED)) continue;
    return &row;
  }
  return nullptr;
}

const record_index_row_t* record_index_at_line(uint32_t line_number) {
  std::size_t low = 0, high = row_count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (rows[middle].line < line_number)
      low = middle + 1;
    else
      high = middle;
  }
  return low < row_count && rows[low].line == line_number ? &rows[low] : nullptr;
}

bool record_index_line_text(const char* path, const record_index_row_t& row, char* text,
                            std::size_t size, std::size_t* length) {
  host_file_t file{};
  if (!host_open_to_read(&file, path)) return false;
  const bool read = line_of_row(file, row, text, size, length);
  (void)host_close(&file);  // read only: nothing to lose
  return read;
}
