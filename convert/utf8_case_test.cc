#include "convert/utf8_case.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "convert/letter_rules_for_test.h"
#include "format/record_format.h"
#include "letters/letter_set.h"

namespace tirmo::convert {
namespace {

constexpr int RECORD = format::RECORD_LENGTH;

// The record holding `text` at the 1-based position `position`, blanks
// elsewhere, converted: the bytes convert_utf8_record gives, which the
// plain rules give too.
std::string converted(const std::string& text, int position = 1) {
  std::string record(RECORD, ' ');
  record.replace(position - 1, text.size(), text);
  int k = RECORD;
  while (k > 1 && record[k - 1] == ' ') --k;
  const std::string plain =
      convert_by_the_letter_rules(letters::LetterSet::UTF_8, record, k);
  char spare[CONVERTED_RECORD_CAPACITY];
  const std::span<const char> result =
      convert_utf8_record(record.data(), k, spare);
  EXPECT_EQ(std::string(result.data(), result.size()), plain);
  return std::string(result.data(), result.size());
}

struct Case {
  const char* before;
  const char* after;
};

TEST(ConvertUtf8Record, Names) {
  const Case cases[] = {
      {"GONZ\u00C1LEZ M\u00DCLLER \u00C9MILE ZOLA",
       "Gonz\u00E1lez M\u00FCller \u00C9mile Zola"},
      {"\u03A3\u03A9\u039A\u03A1\u0391\u03A4\u0397\u03A3",
       "\u03A3\u03C9\u03BA\u03C1\u03B1\u03C4\u03B7\u03C2"},  // ΣΩΚΡΑΤΗΣ
      {"\u0414\u041C\u0418\u0422\u0420\u0418\u0419",
       "\u0414\u043C\u0438\u0442\u0440\u0438\u0439"},  // ДМИТРИЙ
      {"\u00C5NGSTR\u00D6M", "\u00C5ngstr\u00F6m"},
      {"JOHN SMITH III", "John Smith III"},
      {"NEW YORK, NY 10001", "New York, NY 10001"},
      {"Gonz\u00E1lez", "Gonz\u00E1lez"},  // proper case already
      {"stra\u00DFe STRASSE", "stra\u00DFe Strasse"},
      // Other scripts' letters without case end a run: Lo and Lm.
      {"AB\u6771CD", "Ab\u6771Cd"},
      {"A\u02B0BC", "A\u02B0Bc"},
      // A byte-order mark is neither.
      {"\uFEFFM\u00DCLLER", "\uFEFFM\u00FCller"},
      // Three- and four-byte capitals.
      {"\u1E00\u1E00\u1E00", "\u1E00\u1E01\u1E01"},
      {"\U00010400\U00010400", "\U00010400\U00010428"},
      {"A\U0001D400B", "A\U0001D400b"},  // a capital with no small letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.before), c.after) << c.before;
  }
}

TEST(ConvertUtf8Record, MarksNeitherEndNorLengthenARun) {
  const Case cases[] = {
      {"E\u0301MILE ZOLA", "E\u0301mile Zola"},  // É decomposed
      {"MU\u0308LLER", "Mu\u0308ller"},
      {"\u00C9\u0301MILE", "\u00C9\u0301mile"},
      {"\u0301ABC", "\u0301Abc"},  // a mark first
      {"a\u0301BC", "a\u0301Bc"},  // after a small letter
      {"1\u0301BC", "1\u0301Bc"},
      {"\u0418\u0306\u0418\u0306",
       "\u0418\u0306\u0438\u0306"},  // Й Й decomposed
      {"A\u0301\u0302\u0303B", "A\u0301\u0302\u0303b"},
      // After an exception the next capital begins a run, marks between.
      {"MC\u0301DONALD", "Mc\u0301Donald"},
      {"III\u0301X", "III\u0301X"},
      // The byte after two capitals is a mark, which is no capital.
      {"NY\u0301", "NY\u0301"},
      {"NY\u0301C", "NY\u0301C"},
      {"N\u0301Y", "N\u0301y"},
      {"M\u0301C", "M\u0301c"},
      {"I\u0301II", "I\u0301ii"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.before), c.after) << c.before;
  }
}

TEST(ConvertUtf8Record, TitleCaseLettersAreCapitals) {
  const Case cases[] = {
      {"\u01C5OR\u0110E", "\u01C5or\u0111e"},  // ǅ first
      {"A\u01C5B", "A\u01C6b"},                // ǅ inside a run
      {"\u01C8UBLJANA", "\u01C8ubljana"},      // ǈ
      {"\u01C7UBLJANA", "\u01C7ubljana"},      // Ǉ, Lu
      {"\u1F88\u1F88", "\u1F88\u1F80"},        // ᾈ, Lt
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.before), c.after) << c.before;
  }
}

TEST(ConvertUtf8Record, FinalSigma) {
  const Case cases[] = {
      {"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u03A5\u03A3",
       "\u039F\u03B4\u03C5\u03C3\u03C3\u03B5\u03C5\u03C2"},  // ΟΔΥΣΣΕΥΣ
      {"\u03A3\u03A3", "\u03A3\u03C2"},
      {"\u03A3", "\u03A3"},  // a first capital stays
      {"\u0391\u03A3 \u0391\u03A3.", "\u0391\u03C2 \u0391\u03C2."},
      {"\u0391\u03A3a", "\u0391\u03C3a"},  // a small letter follows
      {"\u0391\u03A31", "\u0391\u03C21"},
      {"\u0391\u03A3\u0301", "\u0391\u03C2\u0301"},  // only marks follow
      {"\u0391\u03A3\u0301\u0391", "\u0391\u03C3\u0301\u03B1"},
      {"\u0391\u03A3\u0301\u0301b", "\u0391\u03C3\u0301\u0301b"},
      {"\u0391\u03A3\u6771", "\u0391\u03C2\u6771"},  // Lo is no letter here
      {"\u0391\u03A3\xFF", "\u0391\u03C2\xFF"},      // nor a byte of its own
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.before), c.after) << c.before;
  }
  // At the record's end.
  EXPECT_EQ(converted("\u0391\u03A3", RECORD - 3),
            std::string(RECORD - 4, ' ') + "\u0391\u03C2");
}

TEST(ConvertUtf8Record, LoweringsOfOtherLengths) {
  const Case cases[] = {
      {"\u0130STANBUL", "\u0130stanbul"},
      {"D\u0130YARBAKIR", "Diyarbakir"},   // İ to i, a byte shorter
      {"A\u212A", "Ak"},                   // Kelvin sign, two bytes shorter
      {"A\u2126", "A\u03C9"},              // ohm sign
      {"A\u023A\u023E", "A\u2C65\u2C66"},  // a byte longer each
      {"A\u1E9E", "A\u00DF"},
      {"\u023A\u0130 NY", "\u023Ai NY"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.before), c.after) << c.before;
  }
  // The most a record grows to, and a record that shrinks.
  std::string grows;
  std::string grown = "\u023A";
  for (int i = 0; i < RECORD / 2; ++i) grows += "\u023A";
  for (int i = 1; i < RECORD / 2; ++i) grown += "\u2C65";
  EXPECT_EQ(converted(grows), grown);
  EXPECT_EQ(grown.size(), CONVERTED_RECORD_CAPACITY - 1);
  std::string shrinks;
  for (int i = 0; i < RECORD / 2; ++i) shrinks += "\u0130";
  EXPECT_EQ(converted(shrinks), "\u0130" + std::string(RECORD / 2 - 1, 'i'));
}

TEST(ConvertUtf8Record, BytesOfTheirOwn) {
  const Case cases[] = {
      {"M\xC3LLER", "M\xC3Ller"},  // a lead byte alone
      {"M\x9CLLER", "M\x9CLler"},  // a continuation byte
      {"A\xC0\x81"
       "BC",
       "A\xC0\x81"
       "Bc"},  // overlong
      {"A\xE0\x80\x81"
       "BC",
       "A\xE0\x80\x81"
       "Bc"},
      {"A\xED\xA0\x80"
       "BC",
       "A\xED\xA0\x80"
       "Bc"},  // a surrogate encoded
      {"A\xF4\x90\x80\x80"
       "BC",
       "A\xF4\x90\x80\x80"
       "Bc"},
      {"A\xF8\x90\x90\x80"
       "BC",
       "A\xF8\x90\x90\x80"
       "Bc"},  // no lead byte: as a 4-byte lead it would give U+10400
      {"AB\xE2\x82", "Ab\xE2\x82"},  // cut short
      {"\xC3\x89\xC3", "\xC3\x89\xC3"},
      {"\xFF\xFE\xC3\x89\xC3\x89", "\xFF\xFE\xC3\x89\xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.before), c.after) << testing::PrintToString(c.before);
  }
}

TEST(ConvertUtf8Record, ExceptionsNextToCapitalsOfTheSet) {
  const Case cases[] = {
      {"NY\u00C9", "Ny\u00E9"},  // a capital of the set is the third
      {"NY \u00C9", "NY \u00C9"},
      {"NY\u00E9", "NY\u00E9"},  // a small letter is not
      {"NY\u0416", "Ny\u0436"},
      {"MC\u00C9", "Mc\u00C9"},  // the run after Mc begins with it
      {"\u00C9MC", "\u00C9mc"},  // MC inside a run is lowered
      {"III\u00C9", "III\u00C9"},
      {"\u00C9III", "\u00C9iii"},
      {"\u00C9NY", "\u00C9ny"},
      {"\u00C9 NY", "\u00C9 NY"},
      {"MCNY\u00C9", "McNy\u00E9"},
      {"QQQ \u00C9QQ", "Qqq \u00C9qq"},  // the stand-in's own letter
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converted(c.before), c.after) << c.before;
  }
}

TEST(ConvertUtf8Record, TheLastPositionsCountBytes) {
  // Two hundred two-byte capitals fill 400 bytes: NY at bytes 499 and 500
  // gets no exception, as it would at 499 in any record.
  std::string before;
  std::string after = "\u00C9";
  for (int i = 0; i < 200; ++i) before += "\u00C9";
  for (int i = 1; i < 200; ++i) after += "\u00E9";
  before += std::string(98, ' ') + "NY";
  after += std::string(98, ' ') + "Ny";
  EXPECT_EQ(converted(before), after);
  // NY at 497 and 498 with a capital of the set at 499 and 500.
  EXPECT_EQ(converted("NY\u00C9", 497), std::string(496, ' ') + "Ny\u00E9");
  EXPECT_EQ(converted("NY \u00C9", 496), std::string(495, ' ') + "NY \u00C9");
  EXPECT_EQ(converted("III", 498), std::string(497, ' ') + "III");
  EXPECT_EQ(converted("\u00C9NY", 497), std::string(496, ' ') + "\u00C9ny");
}

}  // namespace
}  // namespace tirmo::convert
