// Every set's conversion against the plain rules, on records made from the
// letters that matter to the rules, at every length and at the record's
// end; ascii against convert_record, and UTF-8 of ASCII alone too; and
// texts of lines converted in bulk as their lines are one by one.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "convert/byte_set_case.h"
#include "convert/letter_rules_for_test.h"
#include "convert/proper_case.h"
#include "convert/proper_case_for_test.h"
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
      pieces.insert(
          pieces.end(),
          {"\u00C9",       "\u00E9",     "\u0301",   "\u0308",
           "\u03A3",       "\u0391",     "\u0416",   "\u01C5",
           "\u0130",       "\u023A",     "\u212A",   "\u6771",
           "\uFEFF",       "\U00010400", "\xC3",     "\xA9",
           "\xED\xA0\x80", "\xE2\x82",   "\xC0\x80", "\xF8\x90\x90\x80"});
      break;
  }
  return pieces;
}

// The set's conversion of `record`, the result without trailing blanks.
std::string converted_in(LetterSet set, const std::string& record) {
  int k = RECORD;
  while (k > 1 && record[k - 1] == ' ') --k;
  std::string copy = record;
  if (set == LetterSet::UTF_8) {
    char spare[CONVERTED_RECORD_CAPACITY];
    const std::span<const char> result =
        convert_utf8_record(copy.data(), k, spare);
    return std::string(result.data(), result.size());
  }
  convert_byte_set_record(set, copy.data(), k);
  while (!copy.empty() && copy.back() == ' ') copy.pop_back();
  return copy;
}

// Pieces from `pieces` picked at random, `length` bytes at most.
std::string random_text(const std::vector<std::string>& pieces, size_t length,
                        std::mt19937* random) {
  std::string text;
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  while (true) {
    const std::string& piece = pieces[pick(*random)];
    if (text.size() + piece.size() > length) return text;
    text += piece;
  }
}

// A record of pieces from `pieces`, its text `length` bytes at most,
// placed at its end when `at_end`.
std::string random_record(const std::vector<std::string>& pieces, size_t length,
                          bool at_end, std::mt19937* random) {
  std::string text = random_text(pieces, length, random);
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

// A text of `lines` lines of pieces, each at most a record less three
// bytes, ended by LF or CR LF (the last perhaps by nothing), and the same
// text converted a line at a time as records by the set's conversion, with
// each line's trailing blanks and line end after it.
struct Lines {
  std::string text;
  std::string one_by_one;
};

// Pieces of UTF-8 whose letters beyond ASCII all have two bytes and lower
// to two bytes: Latin-1 and Cyrillic, and others.
std::vector<std::string> two_byte_pieces() {
  return {"I",      "M",      "C",      "N",      "Y",      "A",
          "Q",      "x",      " ",      " ",      "1",      "\u00C9",
          "\u00E9", "\u00D7", "\u00F7", "\u00C0", "\u00DE", "\u00DF",
          "\u0416", "\u0436", "\u0401", "\u0451", "\u042F", "\u044F",
          "\u0410", "\u0460", "\u0461", "\u0160", "\u03A9", "\u0100"};
}

Lines random_lines(LetterSet set, int lines, std::mt19937* random,
                   const std::vector<std::string>& pieces) {
  Lines made;
  for (int i = 0; i < lines; ++i) {
    const size_t length = (*random)() % 5 == 0 ? 497 : (*random)() % 70;
    const std::string line = random_text(pieces, length, random);
    const size_t k = line.find_last_not_of(' ') + 1;  // 0 when all blank
    std::string end = i + 1 == lines && (*random)() % 2 == 0 ? ""
                      : (*random)() % 2 == 0                 ? "\n"
                                                             : "\r\n";
    made.text += line + end;
    std::string record(RECORD, ' ');
    record.replace(0, line.size(), line);
    made.one_by_one +=
        (k == 0 ? "" : converted_in(set, record)) + line.substr(k) + end;
  }
  return made;
}

TEST(LetterCaseEquivalence, LinesInBulkAsOneByOne) {
  std::mt19937 random(11);
  for (int s = 0; s < letters::LETTER_SET_COUNT; ++s) {
    const auto set = static_cast<LetterSet>(s);
    for (int round = 0; round < 60; ++round) {
      const Lines lines = random_lines(set, 1 + round * 4, &random,
                                       set == LetterSet::UTF_8 && round % 2 == 1
                                           ? two_byte_pieces()
                                           : pieces_of(set));
      std::string out;
      if (set == LetterSet::UTF_8) {
        out.resize(converted_lines_capacity(lines.text.size()));
        out.resize(convert_utf8_lines_into(lines.text.data(), lines.text.size(),
                                           out.data()));
      } else {
        out = lines.text;
        convert_byte_set_lines(set, out.data(), out.size());
      }
      ASSERT_EQ(out, lines.one_by_one) << letters::letter_set_name(set);
    }
  }
}

}  // namespace
}  // namespace tirmo::convert
