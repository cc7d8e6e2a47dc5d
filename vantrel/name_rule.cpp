// The name rule, for the prompts that read names and for a record checked
// again: one definition, so that what a prompt accepts and what --check
// accepts cannot drift apart.
#include "vantrel/name_rule.h"

namespace {

// True for an ASCII letter or digit, whatever the locale.
bool is_letter_or_digit(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// True for a character that a name may hold.
bool is_name_character(int c) {
  return is_letter_or_digit(c) || c == ' ' || c == '-' || c == '/' || c == '.' || c == '_' ||
         c == '\'';
}

}  // namespace

bool is_accepted_name(const char* text, std::size_t length) {
  if (length < 1 || length > NAME_LENGTH_MAX || !is_letter_or_digit(text[0]) ||
      text[length - 1] == ' ')
    return false;
  for (std::size_t i = 0; i < length; i++)
    if (!is_name_character(text[i])) return false;
  return true;
}

void fold_to_capitals(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; i++)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

void name_judge_start(name_judge_t* judge) {
  judge->length = 0;
  judge->spaces = 0;
  judge->leading = true;
  judge->too_long = false;
}

void name_judge_take(name_judge_t* judge, int c) {
  if (c == ' ') {
    if (!judge->leading) judge->spaces++;
    return;
  }
  judge->leading = false;
  if (judge->length + judge->spaces + 1 > NAME_LENGTH_MAX) {
    judge->too_long = true;
    return;
  }
  for (; judge->spaces > 0; judge->spaces--) judge->text[judge->length++] = ' ';
  judge->text[judge->length++] = static_cast<char>(c);
}

bool name_judge_accepts(name_judge_t* judge) {
  judge->text[judge->length] = '\0';
  return !judge->too_long && is_accepted_name(judge->text, judge->length);
}

bool is_accepted_reason(const char* text, std::size_t length) {
  if (length < 1 || length > REASON_LENGTH_MAX || text[0] == ' ' || text[length - 1] == ' ')
    return false;
  for (std::size_t i = 0; i < length; i++)
    if (text[i] < ' ' || text[i] > '~') return false;
  return true;
}
