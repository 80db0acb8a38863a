// The tables of the single-byte sets, made at compile time from their
// lists of capitals and small letters.
#include "letters/byte_letters.h"

#include <cstdint>

#include "letters/letter_class.h"
#include "letters/letter_set.h"

namespace tirmo::letters {
namespace {

// A capital and the small letter it lowers to.
struct Pair {
  uint8_t capital;
  uint8_t small;
};

// A set's letters above ASCII: its capitals with their small letters, and
// its other small letters, each list ended by a 0.
struct HighLetters {
  Pair pairs[40];
  uint8_t smalls[40];
};

constexpr ByteLetters make_letters(const HighLetters& high) {
  ByteLetters letters{};
  for (int b = 0; b < 256; ++b) {
    letters.letter_class[b] = static_cast<uint8_t>(LetterClass::NEITHER);
    letters.lowered[b] = static_cast<uint8_t>(b);
  }
  for (int b = 'A'; b <= 'Z'; ++b) {
    letters.letter_class[b] = static_cast<uint8_t>(LetterClass::CAPITAL);
    letters.lowered[b] = static_cast<uint8_t>(b + ('a' - 'A'));
    letters.letter_class[b + ('a' - 'A')] =
        static_cast<uint8_t>(LetterClass::SMALL);
  }
  for (const Pair& pair : high.pairs) {
    if (pair.capital == 0) break;
    letters.letter_class[pair.capital] =
        static_cast<uint8_t>(LetterClass::CAPITAL);
    letters.lowered[pair.capital] = pair.small;
    letters.letter_class[pair.small] = static_cast<uint8_t>(LetterClass::SMALL);
  }
  for (uint8_t small : high.smalls) {
    if (small == 0) break;
    letters.letter_class[small] = static_cast<uint8_t>(LetterClass::SMALL);
  }
  return letters;
}

constexpr HighLetters NO_HIGH_LETTERS{};

// Code page 437: Ç Ä Å É Æ Ö Ü Ñ and their small letters, and the small
// letters that have no capital there: ü é â ä à å ç ê ë è ï î ì (81 to 8D),
// æ, ô ö ò û ù ÿ (93 to 98), á í ó ú ñ (A0 to A4) and ß (E1).
constexpr HighLetters CP437_HIGH{
    {{0x80, 0x87},
     {0x8E, 0x84},
     {0x8F, 0x86},
     {0x90, 0x82},
     {0x92, 0x91},
     {0x99, 0x94},
     {0x9A, 0x81},
     {0xA5, 0xA4}},
    {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
     0x8A, 0x8B, 0x8C, 0x8D, 0x91, 0x93, 0x94, 0x95, 0x96,
     0x97, 0x98, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xE1},
};

// Code page 1252: capitals C0 to DE but D7 (the multiplication sign),
// lowered by 20 hex, and Š Œ Ž Ÿ; the small letters DF (ß) to FF but F7
// (the division sign), and š œ ž.
constexpr HighLetters make_cp1252_high() {
  HighLetters high{};
  int n = 0;
  for (int b = 0xC0; b <= 0xDE; ++b) {
    if (b == 0xD7) continue;
    high.pairs[n++] = {static_cast<uint8_t>(b), static_cast<uint8_t>(b + 0x20)};
  }
  high.pairs[n++] = {0x8A, 0x9A};
  high.pairs[n++] = {0x8C, 0x9C};
  high.pairs[n++] = {0x8E, 0x9E};
  high.pairs[n++] = {0x9F, 0xFF};
  high.smalls[0] = 0xDF;
  return high;
}

constexpr ByteLetters ASCII_LETTERS = make_letters(NO_HIGH_LETTERS);
constexpr ByteLetters CP437_LETTERS = make_letters(CP437_HIGH);
constexpr ByteLetters CP1252_LETTERS = make_letters(make_cp1252_high());

}  // namespace

const ByteLetters& byte_letters(LetterSet set) {
  switch (set) {
    case LetterSet::CP437:
      return CP437_LETTERS;
    case LetterSet::CP1252:
      return CP1252_LETTERS;
    case LetterSet::ASCII:
    case LetterSet::UTF_8:
      break;
  }
  return ASCII_LETTERS;
}

}  // namespace tirmo::letters
