// The letters of the single-byte sets (ascii, cp437, cp1252) as tables of
// 256 entries, one for each byte value.
#ifndef TIRMO_LETTERS_BYTE_LETTERS_H_
#define TIRMO_LETTERS_BYTE_LETTERS_H_

#include <cstdint>

#include "letters/letter_class.h"
#include "letters/letter_set.h"

namespace tirmo::letters {

// The first byte value above ASCII: every set agrees with ascii below it.
constexpr int FIRST_HIGH_BYTE = 0x80;

// One single-byte set. Each table has an entry for each byte value; its
// entries for bytes 80 to FF hex begin at +FIRST_HIGH_BYTE on a 64-byte
// boundary, so that a vector kernel may take them as a table of 128 (two
// 64-byte registers). No set has a mark.
struct ByteLetters {
  // The class of each byte, a LetterClass.
  alignas(64) uint8_t letter_class[256];
  // The small letter a capital becomes; every other byte itself.
  alignas(64) uint8_t lowered[256];
};

// The tables of `set`; for LetterSet::UTF_8 those of ascii, which are
// right for its bytes below FIRST_HIGH_BYTE alone. Constant data, made when
// the program is built.
const ByteLetters& byte_letters(LetterSet set);

// The class of `byte` in `letters`.
inline LetterClass class_of(const ByteLetters& letters, char byte) {
  return static_cast<LetterClass>(
      letters.letter_class[static_cast<unsigned char>(byte)]);
}

}  // namespace tirmo::letters

#endif  // TIRMO_LETTERS_BYTE_LETTERS_H_
