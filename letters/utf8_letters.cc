// The table of two-byte characters, made at compile time from the Unicode
// tables, and the lookups of longer characters.
#include "letters/utf8_letters.h"

#include "letters/letter_class.h"
#include "letters/unicode_letters.h"
#include "letters/unicode_tables.h"
#include "letters/utf8_sequence.h"

namespace tirmo::letters {
namespace {

constexpr PairLetters make_pair_letters() {
  PairLetters table{};
  for (char32_t c = 0x80; c < 0x800; ++c) {
    PairLetter& letter = table.at[c];
    letter.letter_class = unicode_tables::class_of(c);
    const char32_t lowered = unicode_tables::lowered_of(c);
    if (letter.letter_class == LetterClass::CAPITAL && lowered >= 0x80 &&
        lowered < 0x800 && c != CAPITAL_SIGMA) {
      letter.lowers_in_place = 1;
      letter.lowered[0] = static_cast<char>(0xC0 | (lowered >> 6));
      letter.lowered[1] = static_cast<char>(0x80 | (lowered & 0x3F));
    }
  }
  return table;
}

}  // namespace

const PairLetters PAIR_LETTERS = make_pair_letters();

LetterClass utf8_class(const unsigned char* bytes, int length) {
  return unicode_letter_class(utf8_decode(bytes, length));
}

int lowered_utf8(const unsigned char* bytes, int length, bool final_sigma,
                 char* to) {
  const char32_t capital = utf8_decode(bytes, length);
  if (final_sigma && capital == CAPITAL_SIGMA) {
    return utf8_encode(FINAL_SMALL_SIGMA, to);
  }
  return utf8_encode(unicode_lowered(capital), to);
}

}  // namespace tirmo::letters
