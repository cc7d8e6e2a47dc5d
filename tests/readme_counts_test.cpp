// The README's counts held to the catalogue: every phrase of README.md that
// states a count or a figure the catalogue decides is found there once, and
// each of its numbers held to the one worked out by the code that decides
// it (the index, the sheet's layout and findings, the limit sweep's plan,
// the ln and e^ test's arguments, the evaluation), so that a new unit or a
// changed figure cannot leave the README behind.
//
// Assumptions: README_PATH names the source tree's README.md (CMake sets it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/sheet.h"
#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/evaluate.h"
#include "tests/cr_math_arguments.h"
#include "tests/limit_sweep_plan.h"

namespace {

// The text with every run of white space made one space, so that a phrase
// is found wherever the README's lines happen to break.
std::string one_spaced(const std::string& text) {
  std::string spaced;
  bool space = false;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !spaced.empty()) spaced += ' ';
    space = false;
    spaced += c;
  }
  return spaced;
}

// README.md, one-spaced; empty when it cannot be read.
std::string readme_text() {
  std::ifstream in(README_PATH, std::ios::binary);
  return one_spaced(std::string(std::istreambuf_iterator<char>(in), {}));
}

// A piece of a phrase: its own words, or a slot that the README fills: one
// word ({}), a few words ({...}), or any text between two parts of the
// phrase ({gap}), which is skipped.
struct piece_t {
  enum kind_t { WORDS, WORD_SLOT, WORDS_SLOT, GAP } kind;
  std::string text;
};

// The longest text a {...} slot takes: a few words, not a paragraph.
constexpr std::size_t WORDS_SLOT_MAX = 160;

// The pieces of a phrase pattern: "{} pages for the program's catalogue".
std::vector<piece_t> pieces_of(const std::string& pattern) {
  static const std::pair<std::string, piece_t::kind_t> MARKERS[] = {
      {"{}", piece_t::WORD_SLOT}, {"{...}", piece_t::WORDS_SLOT}, {"{gap}", piece_t::GAP}};
  std::vector<piece_t> pieces;
  for (std::size_t i = 0; i < pattern.size();) {
    const auto* marker = std::find_if(std::begin(MARKERS), std::end(MARKERS), [&](const auto& m) {
      return pattern.compare(i, m.first.size(), m.first) == 0;
    });
    if (marker != std::end(MARKERS)) {
      pieces.push_back({marker->second, ""});
      i += marker->first.size();
      continue;
    }
    if (pieces.empty() || pieces.back().kind != piece_t::WORDS)
      pieces.push_back({piece_t::WORDS, ""});
    pieces.back().text += pattern[i++];
  }
  return pieces;
}

// Whether the pieces match the text from at, with each slot's text in
// *slots. A slot ends where the phrase's next words first follow it.
bool matches_at(const std::string& text, const std::vector<piece_t>& pieces, std::size_t at,
                std::vector<std::string>* slots) {
  for (std::size_t i = 0; i < pieces.size(); i++) {
    const piece_t& piece = pieces[i];
    if (piece.kind == piece_t::WORDS) {
      if (text.compare(at, piece.text.size(), piece.text) != 0) return false;
      at += piece.text.size();
      continue;
    }
    if (i + 1 == pieces.size() || pieces[i + 1].kind != piece_t::WORDS) return false;
    const std::size_t end = text.find(pieces[i + 1].text, at);
    if (end == std::string::npos || end == at) return false;
    const std::string slot = text.substr(at, end - at);
    if (piece.kind == piece_t::WORD_SLOT && slot.find(' ') != std::string::npos) return false;
    if (piece.kind == piece_t::WORDS_SLOT && slot.size() > WORDS_SLOT_MAX) return false;
    if (piece.kind != piece_t::GAP) slots->push_back(slot);
    at = end;
  }
  return true;
}

// Where the phrase may start: at each of its first words, or, after a
// leading one-word slot, at the start of the word before them.
std::vector<std::size_t> starts_of(const std::string& text, const std::vector<piece_t>& pieces) {
  std::vector<std::size_t> starts;
  const bool leading_slot = !pieces.empty() && pieces[0].kind == piece_t::WORD_SLOT;
  if (pieces.size() < (leading_slot ? 2U : 1U)) return starts;
  const std::string& words = pieces[leading_slot ? 1 : 0].text;
  for (std::size_t p = text.find(words); p != std::string::npos; p = text.find(words, p + 1)) {
    const std::size_t space = leading_slot && p > 0 ? text.rfind(' ', p - 1) : std::string::npos;
    starts.push_back(!leading_slot ? p : space == std::string::npos ? 0 : space + 1);
  }
  return starts;
}

// A phrase as the README holds it: how often it is there, and the slots'
// texts where it is first.
struct found_t {
  std::size_t matches;
  std::vector<std::string> slots;
};

// The pattern's phrase in the text.
found_t find_phrase(const std::string& text, const std::string& pattern) {
  const std::vector<piece_t> pieces = pieces_of(pattern);
  found_t found{0, {}};
  for (const std::size_t start : starts_of(text, pieces)) {
    std::vector<std::string> slots;
    if (!matches_at(text, pieces, start, &slots)) continue;
    if (found.matches++ == 0) found.slots = slots;
  }
  return found;
}

// A count in digits, as the README writes it: 30, 20,225.
std::string digits(std::size_t n) {
  std::string text = std::to_string(n);
  for (std::size_t i = text.size(); i > 3; i -= 3) text.insert(i - 3, ",");
  return text;
}

// The counts that the README writes as words, with their ordinals.
const struct {
  const char* cardinal;
  const char* ordinal;
} NUMBER_WORDS[] = {
    {"zero", "zeroth"},         {"one", "first"},           {"two", "second"},
    {"three", "third"},         {"four", "fourth"},         {"five", "fifth"},
    {"six", "sixth"},           {"seven", "seventh"},       {"eight", "eighth"},
    {"nine", "ninth"},          {"ten", "tenth"},           {"eleven", "eleventh"},
    {"twelve", "twelfth"},      {"thirteen", "thirteenth"}, {"fourteen", "fourteenth"},
    {"fifteen", "fifteenth"},   {"sixteen", "sixteenth"},   {"seventeen", "seventeenth"},
    {"eighteen", "eighteenth"}, {"nineteen", "nineteenth"}, {"twenty", "twentieth"}};

// A count in words (six), in digits beyond the words.
std::string in_words(std::size_t n) {
  return n < std::size(NUMBER_WORDS) ? NUMBER_WORDS[n].cardinal : digits(n);
}

// The n-th with its article, as in "a seventh changes them little": a
// seventh, an eighth, a 21st.
std::string nth_with_article(std::size_t n) {
  if (n < std::size(NUMBER_WORDS)) {
    const std::string word = NUMBER_WORDS[n].ordinal;
    return (word[0] == 'e' ? "an " : "a ") + word;
  }
  const std::size_t last = n % 10, tens = n / 10 % 10;
  const char* suffix = tens == 1 || last == 0 || last > 3 ? "th"
                       : last == 1                        ? "st"
                       : last == 2                        ? "nd"
                                                          : "rd";
  const std::string number = digits(n);
  return (number[0] == '8' ? "an " : "a ") + number + suffix;
}

// A count in millions to one decimal: 2.1.
std::string millions(std::size_t n) {
  char text[32];
  (void)std::snprintf(text, sizeof text, "%.1f", static_cast<double>(n) / 1e6);
  return text;
}

// A double as Python prints a float: 150.0, 1.07.
std::string python_float(double value) {
  const std::string text = sheet::shortest(value);
  return text.find_first_not_of("-0123456789") == std::string::npos ? text + ".0" : text;
}

// The manual number that ends a unit's description: "21-53-88".
std::string manual_of(const heat_exchanger_data_t& unit) {
  const std::string description = unit.heat_exchanger_description;
  return description.substr(description.rfind(' ') + 1);
}

// The sides of the catalogue that the README names by manual number, part
// number (any when empty) and side.
std::vector<const air_passage_data_t*> sides_named(const std::vector<catalogue_place_t>& places,
                                                   const std::string& manual,
                                                   const std::string& part_number,
                                                   const std::string& side) {
  std::vector<const air_passage_data_t*> named;
  for (const catalogue_place_t& place : places)
    if (manual_of(*place.unit) == manual && place.side->air_passage_description == side &&
        (part_number.empty() || place.part_number->part_number_description == part_number))
      named.push_back(place.side);
  return named;
}

using texts_t = std::vector<std::string>;

// The texts one after the other, with the separator between two.
std::string joined(const texts_t& texts, const std::string& separator) {
  std::string text;
  for (const std::string& t : texts) text += (text.empty() ? "" : separator) + t;
  return text;
}

// What the named sides give for the slots, one text per slot: the sides'
// own where they agree, each of theirs where they differ.
texts_t agreed(const std::vector<const air_passage_data_t*>& sides, std::size_t slots,
               const std::function<texts_t(const air_passage_data_t&)>& worked) {
  if (sides.empty()) return texts_t(slots, "(no side of that name)");
  std::vector<texts_t> distinct(slots);
  for (const air_passage_data_t* side : sides) {
    const texts_t own = worked(*side);
    for (std::size_t i = 0; i < slots && i < own.size(); i++)
      if (std::find(distinct[i].begin(), distinct[i].end(), own[i]) == distinct[i].end())
        distinct[i].push_back(own[i]);
  }
  texts_t texts;
  for (const texts_t& d : distinct) texts.push_back(joined(d, " or "));
  return texts;
}

// The range of one figure that the uncorrected sides store, as the README
// names it: the range most of them store (of two as common, the one met
// first in menu order), then each other one with the manuals whose sides
// store it ("15 to 35 C, but 15 to 33 C on 21-53-88").
std::string stored_ranges(const std::vector<catalogue_place_t>& places,
                          const double air_passage_data_t::*min,
                          const double air_passage_data_t::*max, const std::string& unit) {
  struct range_t {
    std::string text;
    std::size_t sides;
    texts_t manuals;
  };
  std::vector<range_t> ranges;
  for (const catalogue_place_t& place : places) {
    if (place.side->recalculated_required) continue;
    const std::string text =
        sheet::shortest(place.side->*min) + " to " + sheet::shortest(place.side->*max) + " " + unit;
    auto range = std::find_if(ranges.begin(), ranges.end(),
                              [&text](const range_t& r) { return r.text == text; });
    if (range == ranges.end()) range = ranges.insert(ranges.end(), {text, 0, {}});
    range->sides++;
    if (range->manuals.empty() || range->manuals.back() != manual_of(*place.unit))
      range->manuals.push_back(manual_of(*place.unit));
  }
  if (ranges.empty()) return "(no uncorrected side)";
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const range_t& a, const range_t& b) { return a.sides > b.sides; });
  std::string text = ranges[0].text;
  for (std::size_t i = 1; i < ranges.size(); i++)
    text += ", but " + ranges[i].text + " on " + joined(ranges[i].manuals, " and ");
  return text;
}

// The example of a side's findings: its largest judged pressure and unit,
// where the limit reaches it, and the airflows the sheet names.
texts_t finding_example(const air_passage_data_t& side) {
  const sheet::no_fail_t found = sheet::no_fail_airflows(side);
  char boundary[32];
  (void)std::snprintf(boundary, sizeof boundary, "%.3f", found.boundary);
  return {sheet::shortest(sheet::largest_judged_pressure(side)),
          pressure_unit_name(side.airflow_pressure_unit), found.any ? boundary : "(nowhere)",
          found.any ? sheet::no_fail_text(found) : "(none)"};
}

// The example of a limit worked out again by hand, at the airflow the
// README chose: the anchors around it, in the README's prose and as Python
// floats, and the limit the program records.
texts_t limit_example(const air_passage_data_t& side, double airflow) {
  if (side.anchors_data_size < 2) return {"(a curve of one anchor)"};
  const airflow_to_pressure_anchors_data_t* curve = side.air_passage_anchors;
  std::size_t i = 0;
  while (i + 2 < side.anchors_data_size && curve[i + 1].airflow < airflow) i++;
  const airflow_to_pressure_anchors_data_t low = curve[i], high = curve[i + 1];
  return {sheet::shortest(low.airflow), sheet::shortest(high.airflow),
          python_float(airflow),        python_float(low.airflow),
          python_float(low.pressure),   python_float(high.airflow),
          python_float(high.pressure),  sheet::shortest(evaluate(side, airflow).limit)};
}

// A phrase of the README that states what the catalogue decides: its
// pattern, how many of its first slots the README chooses (the names of an
// example's side, its airflow), and the texts the catalogue gives for the
// others, worked out from those.
struct phrase_t {
  std::string pattern;
  std::size_t given;
  std::function<texts_t(const texts_t& given)> worked;
};

// Every phrase of the README that states what the catalogue decides.
std::vector<phrase_t> readme_phrases() {
  const std::vector<catalogue_place_t> places = sides_of(program_catalogue);
  const std::size_t findings = static_cast<std::size_t>(std::count_if(
      places.begin(), places.end(),
      [](const catalogue_place_t& place) { return sheet::no_fail_airflows(*place.side).any; }));
  const std::size_t sweep_tests = limit_sweep::sweep_cases(program_catalogue).size();
  const std::size_t arguments = cr_math_arguments::log_arguments(program_catalogue).size() +
                                cr_math_arguments::exp_arguments(program_catalogue).size();
  const std::size_t pages = sheet::sheet_pages(places), units = program_catalogue.size;
  return {
      {"{} pages for the program's catalogue", 0,
       [=](const texts_t&) -> texts_t { return {digits(pages)}; }},
      {"{} of the {} sides have such a range", 0,
       [=](const texts_t&) -> texts_t {
         return {digits(findings), digits(places.size())};
       }},
      {"{} tests over every side in record mode", 0,
       [=](const texts_t&) -> texts_t { return {digits(sweep_tests)}; }},
      {"e^ of {} million arguments", 0,
       [=](const texts_t&) -> texts_t { return {millions(arguments)}; }},
      {"measured on the catalogue of {} units; {...} changes them little", 0,
       [=](const texts_t&) -> texts_t {
         return {in_words(units), nth_with_article(units + 1)};
       }},
      {"(the other uncorrected sides store {...})", 0,
       [=](const texts_t&) -> texts_t {
         return {stored_ranges(places, &air_passage_data_t::min_barometric_pressure,
                               &air_passage_data_t::max_barometric_pressure, "MBAR") +
                 " and " +
                 stored_ranges(places, &air_passage_data_t::min_airflow_temperature,
                               &air_passage_data_t::max_airflow_temperature, "C")};
       }},
      {"({}, {...}: the limit reaches {} {} at {} LB/MIN, named \"{...}\")", 2,
       [=](const texts_t& given) {
         return agreed(sides_named(places, given[0], "", given[1]), 4, finding_example);
       }},
      {"For a row of {}, {}, {...} at {} LB/MIN (between the points at {} and {}):{gap}"
       "a, x1, y1, x2, y2 = {}, {}, {}, {}, {} lx,{gap}prints `{}`, the row's",
       4,
       [=](const texts_t& given) {
         const double airflow = std::strtod(given[3].c_str(), nullptr);
         return agreed(
             sides_named(places, given[0], given[1], given[2]), 8,
             [airflow](const air_passage_data_t& side) { return limit_example(side, airflow); });
       }},
  };
}

// Found once, with the text of each slot, wherever the lines break; not
// found, or found twice, is told apart from found once.
TEST(ReadmeCounts, APhraseIsFoundOnceWithEachOfItsSlots) {
  const struct {
    const char* text;
    const char* pattern;
    std::size_t matches;
    texts_t slots;
  } cases[] = {
      {"then one page per side; 30\n  pages for it", "{} pages for", 1, {"30"}},
      {"14 of the\n   26 sides have", "{} of the {} sides", 1, {"14", "26"}},
      {"named \"74.4 to 200\"). 14", "named \"{...}\")", 1, {"74.4 to 200"}},
      {"at 150 LB/MIN: then\n\n    a = 150.0 lx, and prints `2.13`, the",
       "at {} LB/MIN:{gap}a = {} lx,{gap}prints `{}`, the",
       1,
       {"150", "150.0", "2.13"}},
      {"of six units; a seventh changes", "of {} units; {...} changes", 1, {"six", "a seventh"}},
      {"30 pages and 31 pages", "{} pages", 2, {"30"}},
      {"of thirty whole pages", "of {} pages", 0, {}},
      {"no count here", "{} pages", 0, {}},
  };
  for (const auto& c : cases) {
    const found_t found = find_phrase(one_spaced(c.text), c.pattern);
    EXPECT_EQ(found.matches, c.matches) << c.pattern << " in " << c.text;
    EXPECT_EQ(found.slots, c.slots) << c.pattern << " in " << c.text;
  }
}

// The numbers as the README writes them, beyond the catalogue's own too.
TEST(ReadmeCounts, NumbersAreWrittenAsTheReadmeWritesThem) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {digits(30), "30"},
      {digits(20225), "20,225"},
      {digits(1234567), "1,234,567"},
      {in_words(6), "six"},
      {in_words(21), "21"},
      {nth_with_article(7), "a seventh"},
      {nth_with_article(8), "an eighth"},
      {nth_with_article(11), "an eleventh"},
      {nth_with_article(21), "a 21st"},
      {nth_with_article(112), "a 112th"},
      {millions(2119363), "2.1"},
      {python_float(150.0), "150.0"},
      {python_float(1.07), "1.07"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

// Each phrase once in the README, each of its numbers the catalogue's.
TEST(ReadmeCounts, EveryCountTheCatalogueDecidesIsTheCataloguesOwn) {
  const std::string readme = readme_text();
  ASSERT_FALSE(readme.empty()) << "cannot read " << README_PATH;
  for (const phrase_t& phrase : readme_phrases()) {
    const found_t found = find_phrase(readme, phrase.pattern);
    if (found.matches != 1) {
      ADD_FAILURE() << "README.md: \"" << phrase.pattern << "\" is there " << found.matches
                    << " times, not once";
      continue;
    }
    ASSERT_LE(phrase.given, found.slots.size()) << phrase.pattern;
    const texts_t given(found.slots.begin(),
                        found.slots.begin() + static_cast<std::ptrdiff_t>(phrase.given));
    const texts_t worked = phrase.worked(given);
    ASSERT_EQ(phrase.given + worked.size(), found.slots.size()) << phrase.pattern;
    for (std::size_t i = 0; i < worked.size(); i++)
      if (found.slots[phrase.given + i] != worked[i])
        ADD_FAILURE() << "README.md: \"" << phrase.pattern << "\", slot " << phrase.given + i + 1
                      << ": the README says \"" << found.slots[phrase.given + i]
                      << "\", the catalogue gives \"" << worked[i] << "\"";
  }
}

}  // namespace
