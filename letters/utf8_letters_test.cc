#include "letters/utf8_letters.h"

#include <gtest/gtest.h>

#include <string>

#include "letters/letter_class.h"
#include "letters/unicode_letters.h"
#include "letters/utf8_sequence.h"

namespace tirmo::letters {
namespace {

const unsigned char* bytes_of(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(Utf8Sequence, WellFormedAndNot) {
  const struct {
    const char* bytes;
    int length;  // of the sequence at the start; 0 for a byte of its own
  } cases[] = {
      {"A", 1},
      {"\x7F", 1},
      {"\xC3\xA9", 2},          // é
      {"\xC2\x80", 2},          // the first of two bytes
      {"\xDF\xBF", 2},          // the last of two bytes
      {"\xE0\xA0\x80", 3},      // the first of three bytes
      {"\xE2\x82\xAC", 3},      // €
      {"\xED\x9F\xBF", 3},      // the last before the surrogates
      {"\xEE\x80\x80", 3},      // the first after them
      {"\xEF\xBB\xBF", 3},      // the byte-order mark
      {"\xF0\x90\x80\x80", 4},  // the first of four bytes
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\x80", 0},              // a continuation byte alone
      {"\xBF\x80", 0},
      {"\xC0\x80", 0},  // overlong NUL
      {"\xC1\xBF", 0},  // overlong
      {"\xC3", 0},      // cut short
      {"\xC3 ", 0},
      {"\xC3\xC3\xA9", 0},
      {"\xE0\x80\x80", 0},  // overlong
      {"\xE0\x9F\xBF", 0},  // overlong
      {"\xE2\x82", 0},      // cut short
      {"\xE2\x82 ", 0},
      {"\xED\xA0\x80", 0},  // a surrogate encoded
      {"\xED\xBF\xBF", 0},
      {"\xF0\x80\x80\x80", 0},  // overlong
      {"\xF0\x8F\xBF\xBF", 0},  // overlong
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xF0\x9F\x98", 0},  // cut short
      {"\xFF", 0},
      {"\xFE", 0},
  };
  for (const auto& c : cases) {
    const std::string s = c.bytes;
    EXPECT_EQ(utf8_sequence_length(bytes_of(s), s.size()), c.length)
        << testing::PrintToString(s);
  }
  // A sequence that the bytes at hand cut short is none.
  EXPECT_EQ(utf8_sequence_length(bytes_of("\xE2\x82\xAC"), 2), 0);
  EXPECT_EQ(utf8_sequence_length(bytes_of("\xF0\x9F\x98\x80"), 3), 0);
}

TEST(Utf8Sequence, EveryScalarValueEncodesAndDecodesAgain) {
  for (char32_t c = 0; c < CODE_POINT_LIMIT; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char encoded[4];
    const int length = utf8_encode(c, encoded);
    const auto* bytes = reinterpret_cast<const unsigned char*>(encoded);
    ASSERT_EQ(utf8_sequence_length(bytes, 4), length)
        << static_cast<unsigned>(c);
    ASSERT_EQ(utf8_decode(bytes, length), c);
  }
}

TEST(Utf8Letters, TwoByteTableAgreesWithTheData) {
  for (char32_t c = 0x80; c < 0x800; ++c) {
    char encoded[4];
    ASSERT_EQ(utf8_encode(c, encoded), 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(encoded);
    const PairLetter& pair = PAIR_LETTERS.at[pair_index(bytes[0], bytes[1])];
    ASSERT_EQ(pair.letter_class, unicode_letter_class(c))
        << static_cast<unsigned>(c);
    const Utf8Letter letter = utf8_letter_at(bytes, 2);
    ASSERT_EQ(letter.letter_class, unicode_letter_class(c));
    ASSERT_EQ(letter.length, 2);
    ASSERT_EQ(pair.lowers_in_place != 0,
              unicode_letter_class(c) == LetterClass::CAPITAL &&
                  unicode_lowered(c) >= 0x80 && unicode_lowered(c) < 0x800 &&
                  c != CAPITAL_SIGMA)
        << static_cast<unsigned>(c);
    if (pair.lowers_in_place != 0) {
      char lowered[4];
      ASSERT_EQ(utf8_encode(unicode_lowered(c), lowered), 2)
          << static_cast<unsigned>(c);
      ASSERT_EQ(std::string(pair.lowered, 2), std::string(lowered, 2))
          << static_cast<unsigned>(c);
    }
  }
}

TEST(Utf8Letters, ClassesAndLengthsOfCharacters) {
  const struct {
    const char* bytes;
    LetterClass letter_class;
    int length;
  } cases[] = {
      {"A", LetterClass::CAPITAL, 1},
      {"z", LetterClass::SMALL, 1},
      {"@", LetterClass::NEITHER, 1},
      {"[", LetterClass::NEITHER, 1},
      {"`", LetterClass::NEITHER, 1},
      {"{", LetterClass::NEITHER, 1},
      {"\xC3\x89", LetterClass::CAPITAL, 2},          // É
      {"\xCC\x81", LetterClass::MARK, 2},             // combining acute
      {"\xE1\xB8\x80", LetterClass::CAPITAL, 3},      // Ḁ
      {"\xE6\x9D\xB1", LetterClass::NEITHER, 3},      // 東
      {"\xEF\xBB\xBF", LetterClass::NEITHER, 3},      // byte-order mark
      {"\xF0\x90\x90\x80", LetterClass::CAPITAL, 4},  // Deseret long I
      {"\xF0\x90\x90\xA8", LetterClass::SMALL, 4},
      {"\xC3", LetterClass::NEITHER, 1},  // a byte of its own
      {"\xED\xA0\x80", LetterClass::NEITHER, 1},
  };
  for (const auto& c : cases) {
    const std::string s = c.bytes;
    const Utf8Letter letter = utf8_letter_at(bytes_of(s), s.size());
    EXPECT_EQ(letter.letter_class, c.letter_class) << testing::PrintToString(s);
    EXPECT_EQ(letter.length, c.length) << testing::PrintToString(s);
  }
}

TEST(Utf8Letters, Lowerings) {
  const struct {
    const char* capital;
    bool final_sigma;
    const char* small;
  } cases[] = {
      {"\xC3\x89", false, "\xC3\xA9"},      // É é
      {"\xC4\xB0", false, "i"},             // İ i
      {"\xC8\xBA", false, "\xE2\xB1\xA5"},  // Ⱥ ⱥ
      {"\xE2\x84\xAA", false, "k"},         // Kelvin sign
      {"\xCE\xA3", false, "\xCF\x83"},      // Σ σ
      {"\xCE\xA3", true, "\xCF\x82"},       // Σ ς
      {"\xC3\x89", true, "\xC3\xA9"},       // only sigma has a final
      {"\xF0\x90\x90\x80", false, "\xF0\x90\x90\xA8"},
  };
  for (const auto& c : cases) {
    const std::string capital = c.capital;
    char small[8];
    const int length =
        lowered_utf8(bytes_of(capital), static_cast<int>(capital.size()),
                     c.final_sigma, small);
    EXPECT_EQ(std::string(small, length), c.small)
        << testing::PrintToString(capital);
  }
}

}  // namespace
}  // namespace tirmo::letters
