#include "convert/byte_set_case.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/letter_rules_for_test.h"
#include "convert/proper_case.h"
#include "convert/proper_case_for_test.h"
#include "format/record_format.h"
#include "letters/letter_set.h"

namespace tirmo::convert {
namespace {

using letters::LetterSet;

constexpr int RECORD = format::RECORD_LENGTH;

std::string record_with(const std::string& text, int position = 1) {
  std::string record(RECORD, ' ');
  record.replace(position - 1, text.size(), text);
  return record;
}

// `record` converted in `set`, as the plain rules convert it too.
std::string converted(LetterSet set, std::string record) {
  int k = RECORD;
  while (k > 1 && record[k - 1] == ' ') --k;
  const std::string plain = convert_by_the_letter_rules(set, record, k);
  convert_byte_set_record(set, record.data(), k);
  EXPECT_EQ(record.substr(0, plain.size()), plain);
  return record;
}

struct Case {
  LetterSet set;
  const char* before;
  const char* after;
};

TEST(ConvertByteSetRecord, Names) {
  const Case cases[] = {
      // MÜLLER in each set: its Ü lowers where it is a letter.
      {LetterSet::ASCII, "M\x9ALLER", "M\x9ALler"},
      {LetterSet::CP437, "M\x9ALLER", "M\x81ller"},
      {LetterSet::CP1252, "M\xDCLLER", "M\xFCller"},
      {LetterSet::CP437, "\x90MILE ZOLA", "\x90mile Zola"},
      {LetterSet::CP437, "GONZ\xB5LEZ", "Gonz\xB5Lez"},  // Á is no letter
      {LetterSet::CP437, "A\x80\x8E\x8F\x90\x92\x99\x9A\xA5",
       "A\x87\x84\x86\x82\x91\x94\x81\xA4"},
      {LetterSet::CP437,
       "STRA\xE1"
       "E",
       "Stra\xE1"
       "E"},  // ß ends a run
      {LetterSet::CP437, "\xC9\xCDTEST\xCD\xBB", "\xC9\xCDTest\xCD\xBB"},
      {LetterSet::CP1252, "\xC9MILE ZOLA", "\xC9mile Zola"},
      {LetterSet::CP1252, "GONZ\xC1LEZ", "Gonz\xE1lez"},
      {LetterSet::CP1252, "\x8AKODA", "\x8Akoda"},  // Š
      {LetterSet::CP1252, "A\x8A\x8C\x8E\x9F", "A\x9A\x9C\x9E\xFF"},
      {LetterSet::CP1252,
       "A\xD7"
       "BC",
       "A\xD7"
       "Bc"},  // × is neither
      {LetterSet::CP1252, "A\xDE\xC0", "A\xFE\xE0"},
      {LetterSet::CP1252,
       "A\xF7"
       "BC",
       "A\xF7"
       "Bc"},  // nor ÷
      {LetterSet::CP1252,
       "\x9F\xFF"
       "A",
       "\x9F\xFF"
       "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.set, record_with(c.before)), record_with(c.after))
        << letters::letter_set_name(c.set) << ": "
        << testing::PrintToString(c.before);
  }
}

TEST(ConvertByteSetRecord, ExceptionsNextToCapitalsOfTheSet) {
  for (LetterSet set : {LetterSet::CP437, LetterSet::CP1252}) {
    const char e_acute = set == LetterSet::CP437 ? '\x90' : '\xC9';
    const char e_small = set == LetterSet::CP437 ? '\x82' : '\xE9';
    const std::string e(1, e_acute);
    const std::string small(1, e_small);
    const struct {
      std::string before;
      std::string after;
    } cases[] = {
        {"NY" + e, "Ny" + small},     {"NY " + e, "NY " + e},
        {"NY" + small, "NY" + small}, {"MC" + e, "Mc" + e},
        {e + "MC", e + "mc"},         {"III" + e, "III" + e},
        {e + "III", e + "iii"},       {e + "NY", e + "ny"},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(converted(set, record_with(c.before)), record_with(c.after))
          << letters::letter_set_name(set) << ": "
          << testing::PrintToString(c.before);
    }
    // NY at 498 and 499 and the capital at 500; NY at 499 and 500 gets no
    // exception.
    EXPECT_EQ(converted(set, record_with("NY" + e, 498)),
              record_with("Ny" + small, 498));
    EXPECT_EQ(converted(set, record_with(e + "NY", 498)),
              record_with(e + "ny", 498));
    EXPECT_EQ(converted(set, record_with(small + "NY", 498)),
              record_with(small + "Ny", 498));
  }
}

TEST(ConvertByteSetRecord, AsciiIsConvertRecord) {
  for (const char* text :
       {"HELLO WORLD", "MCDONALD III", "M\x9ALLER", "NY\xC9", "\xC9MILE"}) {
    std::string record = record_with(text);
    std::string expected = record;
    convert_record(expected.data());
    EXPECT_EQ(converted(LetterSet::ASCII, record), expected) << text;
  }
}

}  // namespace
}  // namespace tirmo::convert
