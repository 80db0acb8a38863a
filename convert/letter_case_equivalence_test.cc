// Every set's conversion against the plain rules, on records made from the
// letters that matter to the rules, at every length and at the record's
// end; ascii against convert_record, and UTF-8 of ASCII alone too.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convert/byte_set_case.h"
#include "convert/letter_rules_for_test.h"
#include "convert/proper_case.h"
#include "convert/utf8_case.h"
#include "format/record_format.h"
#include "letters/letter_set.h"

namespace tirmo::convert {
namespace {

using letters::LetterSet;

constexpr int RECORD = format::RECORD_LENGTH;

// The pieces records are made of in `set`: the letters of the exceptions,
// other capitals and small letters, blanks, and the set's own letters,
// marks and bytes of their own.
std::vector<std::string> pieces_of(LetterSet set) {
  std::vector<std::string> pieces = {"I", "M", "C", "N", "Y", "A",
                                     "Q", "x", " ", " ", "1", "'"};
  switch (set) {
    case LetterSet::ASCII:
      pieces.insert(pieces.end(), {"\x9A", "\xC9", "\x90"});
      break;
    case LetterSet::CP437:
      pieces.insert(pieces.end(), {"\x9A", "\x90", "\x81", "\xB5", "\xE1"});
      break;
    case LetterSet::CP1252:
      pieces.insert(pieces.end(), {"\xC9", "\xE9", "\x8A", "\xD7", "\xFF"});
      break;
    case LetterSet::UTF_8:
      pieces.insert(pieces.end(),
                    {"\u00C9", "\u00E9", "\u0301", "\u0308", "\u03A3", "\u0391",
                     "\u0416", "\u01C5", "\u0130", "\u023A", "\u212A", "\u6771",
                     "\uFEFF", "\U00010400", "\xC3", "\xA9", "\xED\xA0\x80",
                     "\xE2\x82", "\xC0\x80"});
      break;
  }
  return pieces;
}

// The set's conversion of `record`, the result without trailing blanks.
std::string converted_in(LetterSet set, const std::string& record) {
  int k = RECORD;
  while (k > 1 && record[k - 1] == ' ') --k;
  if (set == LetterSet::UTF_8) {
    char out[CONVERTED_RECORD_CAPACITY];
    return std::string(out, convert_utf8_record(record.data(), k, out));
  }
  std::string copy = record;
  convert_byte_set_record(set, copy.data(), k);
  while (!copy.empty() && copy.back() == ' ') copy.pop_back();
  return copy;
}

// A record of pieces from `pieces`, its text `length` bytes at most,
// placed at its end when `at_end`.
std::string random_record(const std::vector<std::string>& pieces, size_t length,
                          bool at_end, std::mt19937* random) {
  std::string text;
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  while (true) {
    const std::string& piece = pieces[pick(*random)];
    if (text.size() + piece.size() > length) break;
    text += piece;
  }
  if (text.find_first_not_of(' ') == std::string::npos) text += "A";
  std::string record(RECORD, ' ');
  record.replace(at_end ? RECORD - text.size() : 0, text.size(), text);
  return record;
}

TEST(LetterCaseEquivalence, EverySetAsThePlainRules) {
  std::mt19937 random(20261223);
  for (int s = 0; s < letters::LETTER_SET_COUNT; ++s) {
    const auto set = static_cast<LetterSet>(s);
    const std::vector<std::string> pieces = pieces_of(set);
    for (int round = 0; round < 3000; ++round) {
      const size_t length = 1 + round % 60 + (round % 7 == 0 ? 440 : 0);
      const std::string record =
          random_record(pieces, length, round % 3 == 0, &random);
      int k = RECORD;
      while (k > 1 && record[k - 1] == ' ') --k;
      ASSERT_EQ(converted_in(set, record),
                convert_by_the_letter_rules(set, record, k))
          << letters::letter_set_name(set) << ": "
          << testing::PrintToString(record.substr(0, k));
    }
  }
}

TEST(LetterCaseEquivalence, AsciiRecordsAsConvertRecordInEverySet) {
  std::mt19937 random(7);
  const std::vector<std::string> pieces = pieces_of(LetterSet::ASCII);
  const std::vector<std::string> ascii(pieces.begin(), pieces.begin() + 12);
  for (int round = 0; round < 2000; ++round) {
    const std::string record =
        random_record(round % 2 == 0 ? ascii : pieces, 1 + round % 500,
                      round % 3 == 0, &random);
    std::string expected = record;
    convert_record(expected.data());
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    ASSERT_EQ(converted_in(LetterSet::ASCII, record), expected);
    if (round % 2 == 0) {
      for (LetterSet set :
           {LetterSet::CP437, LetterSet::CP1252, LetterSet::UTF_8}) {
        ASSERT_EQ(converted_in(set, record), expected)
            << letters::letter_set_name(set);
      }
    }
  }
}

}  // namespace
}  // namespace tirmo::convert
