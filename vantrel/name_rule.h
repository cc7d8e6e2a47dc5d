// The one rule for the names a test record keeps (an operator's name, a
// serial number, a work order), and the one for a reason it keeps: 1 to NAME_LENGTH_MAX characters
// once the spaces at both ends are dropped, ASCII letters, digits, spaces and - / . _ ', the first
// a letter or a digit (so that no spreadsheet takes the name for a
// formula). The prompts judge a typed line by it character by character;
// --check holds a recorded field to it; a serial number is folded to
// capitals by it, so that one unit has one key however it was typed.
#ifndef VANTREL_NAME_RULE_H
#define VANTREL_NAME_RULE_H

#include <cstddef>

// The longest name, without its spaces at both ends.
constexpr std::size_t NAME_LENGTH_MAX = 40;
using name_text_t = char[NAME_LENGTH_MAX + 1];

// True for a name as the rule accepts it, its spaces at both ends already
// dropped.
bool is_accepted_name(const char* text, std::size_t length);

// Folds the name's letters to capitals, as the record keys a unit.
void fold_to_capitals(char* text, std::size_t length);

// A typed line as the name rule judges it, character by character, however
// long the line: its text without the spaces at both ends, as far as
// NAME_LENGTH_MAX characters, and whether it held more.
struct name_judge_t {
  name_text_t text;
  std::size_t length;
  std::size_t spaces;  // spaces after the text so far, kept only if something follows them
  bool leading;        // no character but spaces yet
  bool too_long;       // more than NAME_LENGTH_MAX characters between the spaces
};

// A judge that has seen nothing yet.
void name_judge_start(name_judge_t* judge);

// Takes one character of the line that is not its line feed.
void name_judge_take(name_judge_t* judge, int c);

// True when the whole line is a name the rule accepts; its text is then in
// judge->text.
bool name_judge_accepts(name_judge_t* judge);

// The rule for a reason that a re-test or a VOID gives: 1 to
// REASON_LENGTH_MAX characters of printable ASCII, no space at either end.
constexpr std::size_t REASON_LENGTH_MAX = 200;
bool is_accepted_reason(const char* text, std::size_t length);

#endif  // VANTREL_NAME_RULE_H
