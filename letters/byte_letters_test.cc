#include "letters/byte_letters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "letters/letter_class.h"
#include "letters/letter_set.h"

namespace tirmo::letters {
namespace {

// A single-byte set as its capitals with their small letters and its other
// small letters above ASCII, written out byte by byte.
struct Expected {
  LetterSet set;
  std::map<int, int> capitals;  // capital -> small letter
  std::set<int> smalls;         // all small letters above ASCII
};

Expected cp437() {
  Expected e{LetterSet::CP437, {}, {}};
  e.capitals = {{0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82},
                {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81}, {0xA5, 0xA4}};
  for (int b = 0x81; b <= 0x8D; ++b) e.smalls.insert(b);
  for (int b = 0x93; b <= 0x98; ++b) e.smalls.insert(b);
  for (int b = 0xA0; b <= 0xA4; ++b) e.smalls.insert(b);
  e.smalls.insert({0x91, 0xE1});
  return e;
}

Expected cp1252() {
  Expected e{LetterSet::CP1252, {}, {}};
  for (int b = 0xC0; b <= 0xDE; ++b) {
    if (b != 0xD7) e.capitals[b] = b + 0x20;
  }
  e.capitals[0x8A] = 0x9A;
  e.capitals[0x8C] = 0x9C;
  e.capitals[0x8E] = 0x9E;
  e.capitals[0x9F] = 0xFF;
  for (int b = 0xDF; b <= 0xFF; ++b) {
    if (b != 0xF7) e.smalls.insert(b);
  }
  e.smalls.insert({0x9A, 0x9C, 0x9E});
  return e;
}

TEST(ByteLetters, EveryByteOfEverySet) {
  for (const Expected& e :
       {Expected{LetterSet::ASCII, {}, {}}, cp437(), cp1252()}) {
    const ByteLetters& letters = byte_letters(e.set);
    for (int b = 0; b < 256; ++b) {
      LetterClass want = LetterClass::NEITHER;
      int lowered = b;
      if (b >= 'A' && b <= 'Z') {
        want = LetterClass::CAPITAL;
        lowered = b + 32;
      } else if (e.capitals.count(b) != 0) {
        want = LetterClass::CAPITAL;
        lowered = e.capitals.at(b);
      } else if ((b >= 'a' && b <= 'z') || e.smalls.count(b) != 0) {
        want = LetterClass::SMALL;
      }
      EXPECT_EQ(class_of(letters, static_cast<char>(b)), want)
          << letter_set_name(e.set) << " byte " << b;
      EXPECT_EQ(letters.lowered[b], lowered)
          << letter_set_name(e.set) << " byte " << b;
    }
  }
}

TEST(ByteLetters, HighHalvesLieOnAVectorBoundary) {
  for (LetterSet set :
       {LetterSet::ASCII, LetterSet::CP437, LetterSet::CP1252}) {
    const ByteLetters& letters = byte_letters(set);
    EXPECT_EQ(
        reinterpret_cast<uintptr_t>(letters.letter_class + FIRST_HIGH_BYTE) %
            64,
        0u);
    EXPECT_EQ(
        reinterpret_cast<uintptr_t>(letters.lowered + FIRST_HIGH_BYTE) % 64,
        0u);
  }
  EXPECT_EQ(&byte_letters(LetterSet::UTF_8), &byte_letters(LetterSet::ASCII));
}

}  // namespace
}  // namespace tirmo::letters
