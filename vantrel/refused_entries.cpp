// The refused entries' writer and reader, side by side, so that the field
// --check accepts is the field the prompts write.
#include "vantrel/refused_entries.h"

#include <cstring>

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// True for a lower-case hexadecimal digit, as an escape writes it.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Appends a piece of an entry; once one does not fit, the field is cut
// back to the last piece that leaves room for the "..." that ends it, so
// that no escape is cut in two.
void add_piece(refused_entries_t* entries, const char* piece, std::size_t length) {
  constexpr std::size_t ELLIPSIS = sizeof "..." - 1;
  if (entries->cut) return;
  if (entries->length + length > REFUSED_ENTRIES_MAX) {
    entries->cut = true;
    std::memcpy(entries->text + entries->cut_back_to, "...", ELLIPSIS + 1);
    entries->length = entries->cut_back_to + ELLIPSIS;
    return;
  }
  std::memcpy(entries->text + entries->length, piece, length);
  entries->length += length;
  entries->text[entries->length] = '\0';
  if (entries->length <= REFUSED_ENTRIES_MAX - ELLIPSIS) entries->cut_back_to = entries->length;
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
  if (entries->length > 0) add_piece(entries, "; ", 2);
  add_piece(entries, prompt, std::strlen(prompt));
  add_piece(entries, "=", 1);
  for (std::size_t i = 0; i < length; i++) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      add_piece(entries, "\\\\", 2);
    } else if (byte < ' ' || byte > '~' || byte == ';') {
      const char escape[] = {'\\', 'x', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 15]};
      add_piece(entries, escape, sizeof escape);
    } else {
      add_piece(entries, text + i, 1);
    }
  }
}

bool is_refused_entries(const char* field, std::size_t field_length) {
  if (field_length > REFUSED_ENTRIES_MAX) return false;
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
