// The refused entries' writer and reader, side by side, so that the field
// --check accepts is the field the prompts write.
#include "vantrel/refused_entries.h"

#include <cstring>

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// True for a lower-case hexadecimal digit, as an escape writes it.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The mark that ends a field cut after its last whole entry.
constexpr char CUT_MARK[] = "; ...";
constexpr std::size_t CUT_MARK_LENGTH = sizeof CUT_MARK - 1;

// One entry as it is put together before it is added, whole or not at all:
// the name of its prompt, "=", and the escaped text (at most 63 bytes of
// four characters each, and a name).
struct entry_t {
  char text[REFUSED_ENTRIES_MAX + 1];
  std::size_t length;
};

// Appends bytes to the entry, as far as it holds them.
void put(entry_t* entry, const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length && entry->length < REFUSED_ENTRIES_MAX; i++)
    entry->text[entry->length++] = bytes[i];
}

// True when the text at field, up to end, is one entry: a known prompt's
// name, "=" and its escaped text.
bool is_entry(const char* field, std::size_t at, std::size_t end) {
  std::size_t equals = at;
  while (equals < end && field[equals] != '=') equals++;
  if (equals == end) return false;
  bool known = false;
  for (const char* prompt : REFUSED_PROMPT_NAMES)
    known = known || (std::strlen(prompt) == equals - at &&
                      std::memcmp(prompt, field + at, equals - at) == 0);
  if (!known) return false;
  for (std::size_t i = equals + 1; i < end; i++) {
    const char c = field[i];
    if (c < ' ' || c > '~' || c == ';') return false;
    if (c != '\\') continue;
    if (i + 1 < end && field[i + 1] == '\\') {
      i++;
    } else if (i + 3 < end && field[i + 1] == 'x' && is_hex_digit(field[i + 2]) &&
               is_hex_digit(field[i + 3])) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// True for entries cut anywhere, as records of format 1.2 cut them: a
// field cut at its limit ends in "...", and its last entry may stop
// anywhere.
bool is_cut_anywhere(const char* field, std::size_t field_length) {
  std::size_t length = field_length;
  const bool cut = length >= 3 && std::memcmp(field + length - 3, "...", 3) == 0;
  if (cut) length -= 3;
  std::size_t at = 0;
  while (at < length) {
    // PROMPT=
    std::size_t end = at;
    while (end < length && field[end] != '=') end++;
    bool known = false;
    for (const char* prompt : REFUSED_PROMPT_NAMES) {
      const std::size_t n = std::strlen(prompt);
      if (end < length ? n == end - at && std::memcmp(prompt, field + at, n) == 0
                       : cut && n >= end - at && std::memcmp(prompt, field + at, end - at) == 0)
        known = true;
    }
    if (!known) return false;
    if (end >= length) return true;  // cut in the prompt's name
    // TEXT, up to "; " or the end.
    for (at = end + 1; at < length && field[at] != ';'; at++) {
      const char c = field[at];
      if (c < ' ' || c > '~') return false;
      if (c != '\\') continue;
      if (at + 1 < length && field[at + 1] == '\\') {
        at++;
        continue;
      }
      const bool hex = at + 3 < length + (cut ? 3 : 0) && field[at + 1] == 'x';
      if (!hex) return cut && at + 1 >= length;
      for (std::size_t k = 2; k <= 3; k++) {
        const char h = at + k < length ? field[at + k] : '0';
        if (!is_hex_digit(h)) return false;
      }
      at += 3;
    }
    if (at >= length) return true;
    if (at + 1 >= length || field[at + 1] != ' ') return cut && at + 1 >= length;
    at += 2;
  }
  return field_length == 0 || cut;
}

}  // namespace

void refused_entries_clear(refused_entries_t* entries) {
  entries->text[0] = '\0';
  entries->length = 0;
  entries->cut_back_to = 0;
  entries->cut = false;
}

void refused_entries_add(refused_entries_t* entries, const char* prompt, const char* text,
                         std::size_t length) {
  if (entries->cut) return;
  entry_t entry{{}, 0};
  if (entries->length > 0) put(&entry, "; ", 2);
  put(&entry, prompt, std::strlen(prompt));
  put(&entry, "=", 1);
  for (std::size_t i = 0; i < length; i++) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      put(&entry, "\\\\", 2);
    } else if (byte < ' ' || byte > '~' || byte == ';') {
      const char escape[] = {'\\', 'x', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 15]};
      put(&entry, escape, sizeof escape);
    } else {
      put(&entry, text + i, 1);
    }
  }
  if (entries->length + entry.length > REFUSED_ENTRIES_MAX) {
    // Cut after the last whole entry that leaves room for the mark.
    entries->cut = true;
    std::memcpy(entries->text + entries->cut_back_to, CUT_MARK, CUT_MARK_LENGTH + 1);
    entries->length = entries->cut_back_to + CUT_MARK_LENGTH;
    return;
  }
  std::memcpy(entries->text + entries->length, entry.text, entry.length);
  entries->length += entry.length;
  entries->text[entries->length] = '\0';
  if (entries->length + CUT_MARK_LENGTH <= REFUSED_ENTRIES_MAX)
    entries->cut_back_to = entries->length;
}

bool is_refused_entries(const char* field, std::size_t field_length, refused_cut_t cut) {
  if (field_length > REFUSED_ENTRIES_MAX) return false;
  if (cut == CUT_ANYWHERE) return is_cut_anywhere(field, field_length);
  std::size_t length = field_length;
  if (length >= CUT_MARK_LENGTH &&
      std::memcmp(field + length - CUT_MARK_LENGTH, CUT_MARK, CUT_MARK_LENGTH) == 0)
    length -= CUT_MARK_LENGTH;
  // Entries joined by "; ", each whole.
  for (std::size_t at = 0; at < length;) {
    const char* next = static_cast<const char*>(std::memchr(field + at, ';', length - at));
    const std::size_t end = next != nullptr ? static_cast<std::size_t>(next - field) : length;
    if (!is_entry(field, at, end)) return false;
    if (end == length) return true;
    if (end + 2 > length || field[end + 1] != ' ' || end + 2 == length) return false;
    at = end + 2;
  }
  return length == field_length;  // no entry before a mark: no field
}
